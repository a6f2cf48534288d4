#pragma once
// The virtual module behind a MIDI cable both ways, on one in-memory port pair, for the
// benchmarks that measure transfers at cable speed: the module sends at 31250 bit/s (its
// cable-speed option), and what the program sends reaches the module at that speed too (the
// Cable of cable.h), so a dump needs 214.4 ms to arrive, as it does on a real cable.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "cable.h"
#include "emulator/virtualmodule.h"
#include "midi/inmemoryservice.h"

namespace {

using clock_type = std::chrono::steady_clock;

// The virtual module behind a cable both ways, on one in-memory port pair.
struct Rig {
    Rig()
        : service(std::make_shared<tw::InMemoryMidiService>()),
          in(service->AddInputPort("Module on a cable")),
          out(service->AddOutputPort("Module on a cable")),
          module(Options(),
                 [this](const std::vector<uint8_t> &m) {
                     answers.fetch_add(1);
                     answerBytes.fetch_add(m.size());
                     lastAnswer.store(clock_type::now().time_since_epoch().count());
                     service->FeedInput(in, m);
                 }),
          cable([this](const std::vector<uint8_t> &m) { module.Receive(m.data(), m.size()); }) {
        service->SetOutputPeer(out, [this](const std::vector<uint8_t> &m) { cable.Send(m); });
    }
    ~Rig() { service->SetOutputPeer(out, nullptr); }
    static tw::VirtualModuleOptions Options() {
        tw::VirtualModuleOptions o;
        o.cableSpeed = true;
        return o;
    }

    // What the module has sent back, messages and bytes, and when the last of it came.
    std::atomic<size_t> answers{0};
    std::atomic<size_t> answerBytes{0};
    std::atomic<clock_type::rep> lastAnswer{0};
    std::shared_ptr<tw::InMemoryMidiService> service;
    int in;
    int out;
    tw::VirtualModule module;
    Cable cable;
};

} // namespace
