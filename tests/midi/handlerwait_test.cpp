// Handler calls meet closing, handler changes and the process-wide objects: a close or a
// handler change made on another thread waits for a handler call already running; one made
// from inside the handler returns; no lock of the port layer or of the in-memory service is
// held while a handler or a peer runs.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"

namespace tw {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// A flag one thread raises and others wait for.
class Flag {
  public:
    void Raise() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            raised_ = true;
        }
        cv_.notify_all();
    }
    bool Raised() {
        std::lock_guard<std::mutex> guard(lock_);
        return raised_;
    }
    void Wait() {
        std::unique_lock<std::mutex> guard(lock_);
        cv_.wait(guard, [this] { return raised_; });
    }
    // Waits for this flag or `other`, whichever is raised first; true if this one was.
    bool WaitEither(Flag &other) {
        for (;;) {
            if (Raised())
                return true;
            if (other.Raised())
                return false;
            std::unique_lock<std::mutex> guard(lock_);
            cv_.wait_for(guard, 1ms, [this] { return raised_; });
        }
    }

  private:
    std::mutex lock_;
    std::condition_variable cv_;
    bool raised_ = false;
};

// One input, delivered on whichever thread calls Deliver(), and a close that does not wait
// for a receiver call in progress (as a driver whose cancel only stops later calls).
class BareService : public MidiService {
  public:
    Flag closed;
    std::vector<std::string> InputNames() const override { return {"In"}; }
    std::vector<std::string> OutputNames() const override { return {}; }
    uint32_t OpenInput(int, MidiReceiver receiver) override {
        std::lock_guard<std::mutex> guard(lock_);
        receiver_ = std::make_shared<MidiReceiver>(std::move(receiver));
        return kMidiOk;
    }
    uint32_t CloseInput(int) override {
        {
            std::lock_guard<std::mutex> guard(lock_);
            receiver_.reset();
        }
        closed.Raise();
        return kMidiOk;
    }
    uint32_t OpenOutput(int) override { return kMidiErrBadIndex; }
    uint32_t CloseOutput(int) override { return kMidiErrBadIndex; }
    uint32_t SendShort(int, uint8_t, uint8_t, uint8_t) override { return kMidiErrBadIndex; }
    uint32_t SendSysEx(int, const uint8_t *, size_t) override { return kMidiErrBadIndex; }

    void Deliver(const Bytes &message) {
        std::shared_ptr<MidiReceiver> r;
        {
            std::lock_guard<std::mutex> guard(lock_);
            r = receiver_;
        }
        if (r)
            (*r)(0, message.data(), message.size());
    }

  private:
    std::mutex lock_;
    std::shared_ptr<MidiReceiver> receiver_;
};

// A handler held inside its call until released, on a thread of its own; `other` is what
// the test does meanwhile on the main thread, raising `returned` when it has returned.
struct HeldHandler {
    std::shared_ptr<BareService> service = std::make_shared<BareService>();
    TMidiInput in{service};
    Flag entered;
    Flag released;
    std::atomic<bool> otherReturnedInside{false};

    // Runs `other` while the handler is held; the handler lets go when released, or as soon
    // as `watch` is raised (which a correct port layer never does while the handler runs).
    void Run(Flag &watch, const std::function<void()> &other) {
        in.SetOnShortMessage([this, &watch](int, uint8_t, uint8_t, uint8_t) {
            entered.Raise();
            if (!released.WaitEither(watch))
                otherReturnedInside = true;
        });
        in.OpenPort(0);
        std::thread midi([this] { service->Deliver({0x90, 60, 100}); });
        entered.Wait();
        Flag started;
        std::thread caller([&] {
            started.Raise();
            other();
        });
        started.Wait();
        // The handler is released after a moment: time for a call that does not wait to
        // return. A call that waits returns only after the release, however long it is.
        std::this_thread::sleep_for(20ms);
        released.Raise();
        caller.join();
        midi.join();
    }
};

TEST(HandlerWait, ClosingAPortWaitsForItsRunningHandler) {
    HeldHandler h;
    h.Run(h.service->closed, [&] { h.in.ClosePort(0); });
    EXPECT_FALSE(h.otherReturnedInside) << "the service was told to close while the handler ran";
    EXPECT_TRUE(h.service->closed.Raised());
    EXPECT_FALSE(h.in.IsPortOpen(0));
}

TEST(HandlerWait, ChangingAHandlerWaitsForTheOldOneToReturn) {
    for (bool sysex : {false, true}) {
        SCOPED_TRACE(sysex);
        HeldHandler h;
        Flag changed;
        h.Run(changed, [&] {
            if (sysex)
                h.in.SetOnSysExMessage(nullptr);
            else
                h.in.SetOnShortMessage(nullptr);
            changed.Raise();
        });
        EXPECT_FALSE(h.otherReturnedInside) << "the change returned while the old handler ran";
    }
}

// A handler that closes its own port or changes the handlers, on the delivering thread,
// returns (it would wait for itself), and the change holds for the next message.
TEST(HandlerWait, CloseAndHandlerChangeFromInsideTheHandlerReturn) {
    auto service = std::make_shared<InMemoryMidiService>();
    service->AddInputPort("In 0");
    service->AddInputPort("In 1");
    TMidiInput in(service);
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    in.SetOnSysExMessage([&](int, MemoryStream &) {
        ++first;
        in.SetOnSysExMessage([&](int, MemoryStream &) { ++second; });
        in.SetOnShortMessage(nullptr);
        in.ClosePort(1);
    });
    in.OpenPort(0);
    in.OpenPort(1);
    service->FeedInput(1, {0xF0, 0x01, 0xF7});
    service->FeedInput(0, {0xF0, 0x02, 0xF7});
    service->FeedInput(1, {0xF0, 0x03, 0xF7});
    service->WaitIdle();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(in.IsPortOpen(1));
    EXPECT_FALSE(service->IsInputOpen(1));
    EXPECT_TRUE(in.IsPortOpen(0));
}

// The in-memory service runs a receiver without its lock: while one is held, another thread
// changes a peer, closes another input and sends; each returns at once.
TEST(HandlerWait, TheInMemoryServiceCallsItsReceiversWithoutItsLock) {
    auto service = std::make_shared<InMemoryMidiService>();
    service->AddInputPort("In 0");
    service->AddInputPort("In 1");
    service->AddOutputPort("Out 0");
    service->SetRecording(true);
    Flag entered;
    Flag done;
    std::atomic<bool> doneInside{false};
    ASSERT_EQ(service->OpenInput(0,
                                 [&](int, const uint8_t *, size_t) {
                                     entered.Raise();
                                     // Bounded, so that a service that holds its lock
                                     // fails here instead of hanging.
                                     for (int i = 0; i < 10000 && !done.Raised(); ++i)
                                         std::this_thread::sleep_for(1ms);
                                     doneInside = done.Raised();
                                 }),
              kMidiOk);
    ASSERT_EQ(service->OpenInput(1, [](int, const uint8_t *, size_t) {}), kMidiOk);
    ASSERT_EQ(service->OpenOutput(0), kMidiOk);
    service->FeedInput(0, {0x90, 1, 1});
    entered.Wait();
    service->SetOutputPeer(0, [](const Bytes &) {});
    EXPECT_EQ(service->CloseInput(1), kMidiOk);
    EXPECT_EQ(service->SendShort(0, 0xC0, 5, 0), kMidiOk);
    EXPECT_EQ(service->InputNames().size(), 2u);
    done.Raise();
    service->WaitIdle();
    EXPECT_TRUE(doneInside);
    EXPECT_EQ(service->Sent(0), (std::vector<Bytes>{{0xC0, 5}}));
}

// MIDI thru reaches MidiOutput() from the service's thread while the GUI thread makes the
// objects (which reads the service's lists): neither waits for the other. Under
// ThreadSanitizer (scripts/sanitize.sh) a lock held across either call shows as a lock cycle.
TEST(HandlerWait, AHandlerReachesTheProcessWideObjectsWhileTheyAreMade) {
    ResetMidiForTests();
    auto service = std::make_shared<InMemoryMidiService>();
    service->AddInputPort("Keyboard");
    service->AddOutputPort("Module");
    service->SetRecording(true);
    ASSERT_TRUE(SetMidiService(service));
    std::atomic<int> forwarded{0};
    MidiInput().SetOnShortMessage([&](int, uint8_t status, uint8_t d1, uint8_t d2) {
        TMidiOutput &out = MidiOutput();
        if (out.IsPortOpen(0))
            out.SendShortMessage(0, status, d1, d2);
        ++forwarded;
    });
    MidiInput().OpenPort(0);
    for (int i = 0; i < 200; ++i)
        service->FeedInput(0, {0x90, 60, static_cast<uint8_t>(i % 128)});
    MidiOutput().OpenPort(0);
    service->WaitIdle();
    EXPECT_EQ(forwarded, 200);
    for (const Bytes &m : service->Sent(0))
        EXPECT_EQ(m.size(), 3u);
    ResetMidiForTests();
}

} // namespace
} // namespace tw
