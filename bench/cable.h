#pragma once
// A MIDI cable from the program to the module for the benches: every byte takes 320 us, one
// message after the other, delivered on a thread of its own once its last byte is through. A
// message starts down the cable when it is sent or when the one before is through, whichever is
// later, so a late wake of the thread delays that delivery but not the messages after it.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "emulator/virtualmodule.h"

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
        queue_.emplace_back(std::chrono::steady_clock::now(), m);
        wake_.notify_all();
    }

  private:
    void Run() {
        using Clock = std::chrono::steady_clock;
        Clock::time_point free = Clock::now();
        std::unique_lock<std::mutex> g(lock_);
        for (;;) {
            wake_.wait(g, [this] { return stop_ || !queue_.empty(); });
            if (stop_)
                return;
            auto [sent, m] = std::move(queue_.front());
            queue_.pop_front();
            g.unlock();
            free = std::max(free, sent) + tw::kCableByteTime * m.size();
            std::this_thread::sleep_until(free);
            deliver_(m);
            g.lock();
        }
    }

    Deliver deliver_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::vector<uint8_t>>> queue_;
    bool stop_ = false;
    std::thread thread_;
};
