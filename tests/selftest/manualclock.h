#pragma once
// A clock that moves only when told to: the self-test reads it for its timings, and a late
// virtual module moves it on by its lateness instead of pausing.

#include <atomic>
#include <chrono>

#include "emulator/virtualmodule.h"

namespace twtest {

class ManualClock {
  public:
    std::chrono::steady_clock::time_point Now() const {
        return base_ + std::chrono::milliseconds(ms_.load());
    }
    void Advance(std::chrono::milliseconds d) { ms_ += d.count(); }
    std::function<std::chrono::steady_clock::time_point()> Reader() {
        return [this] { return Now(); };
    }
    // The module's options with this clock as its own.
    tw::VirtualModuleOptions ModuleOptions(tw::ModuleFault fault) {
        tw::VirtualModuleOptions o;
        o.fault = fault;
        o.passTime = [this](std::chrono::milliseconds d) { Advance(d); };
        return o;
    }

  private:
    std::chrono::steady_clock::time_point base_ = std::chrono::steady_clock::now();
    std::atomic<long long> ms_{0};
};

} // namespace twtest
