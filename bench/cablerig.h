#pragma once
// The virtual module behind a MIDI cable both ways, on one in-memory port pair, for the
// benchmarks that measure transfers at cable speed: the module sends at 31250 bit/s (its
// cable-speed option), and what the program sends reaches the module at that speed too (a
// thread here), so a dump needs 214.4 ms to arrive, as it does on a real cable.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "emulator/virtualmodule.h"
#include "midi/inmemoryservice.h"

namespace {

using clock_type = std::chrono::steady_clock;

// The cable from the program to the module: every byte takes 320 us, one message after the
// other.
class Cable {
  public:
    using Deliver = std::function<void(const std::vector<uint8_t> &)>;
    explicit Cable(Deliver deliver) : deliver_(std::move(deliver)), thread_([this] { Run(); }) {}
    ~Cable() {
        {
            std::lock_guard<std::mutex> g(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void Send(const std::vector<uint8_t> &m) {
        std::lock_guard<std::mutex> g(lock_);
        queue_.push_back(m);
        wake_.notify_all();
    }

  private:
    void Run() {
        clock_type::time_point free = clock_type::now();
        std::unique_lock<std::mutex> g(lock_);
        for (;;) {
            wake_.wait(g, [this] { return stop_ || !queue_.empty(); });
            if (stop_)
                return;
            std::vector<uint8_t> m = std::move(queue_.front());
            queue_.pop_front();
            g.unlock();
            free = std::max(free, clock_type::now()) + tw::kCableByteTime * m.size();
            std::this_thread::sleep_until(free);
            deliver_(m);
            g.lock();
        }
    }

    Deliver deliver_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::vector<uint8_t>> queue_;
    bool stop_ = false;
    std::thread thread_;
};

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
