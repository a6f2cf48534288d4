// A download of all RAM patches that goes wrong: 1000 random messages arriving on the same
// input in the middle of it, a dump cut off half-way, the device switched while dumps are
// still coming. The module's answers travel through the in-memory ports and the port layer;
// the receipt step's decisions are applied to the patch store as the window applies them,
// with the receipt and completion steps queued in the order the window's events would be.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "emulator/virtualmodule.h"
#include "files/syxfiles.h"
#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"
#include "reliability.h"
#include "synth/connection.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"

namespace {

using namespace twrel;
using namespace std::chrono_literals;

class DownloadRig {
  public:
    // onAnswer sees every answer of the module before it is sent and may change it.
    explicit DownloadRig(std::function<void(Bytes &)> onAnswer = {})
        : onAnswer_(std::move(onAnswer)) {
        inPort_ = service_->AddInputPort("Module");
        outPort_ = service_->AddOutputPort("Module");
        tw::VirtualModuleOptions options;
        options.bankGap = 2ms; // the dumps arrive over some time, as from a module
        module_ = std::make_unique<tw::VirtualModule>(options, [this](const Bytes &answer) {
            Bytes m = answer;
            if (onAnswer_)
                onAnswer_(m);
            if (!m.empty())
                service_->FeedInput(inPort_, std::move(m));
        });
        service_->SetOutputPeer(outPort_,
                                [this](const Bytes &m) { module_->Receive(m.data(), m.size()); });
        input_ = std::make_unique<tw::TMidiInput>(service_);
        output_ = std::make_unique<tw::TMidiOutput>(service_);
        input_->SetOnShortMessage([this](int, uint8_t, uint8_t, uint8_t) { ++shortMessages_; });
        // The hand-over: a copy of the bytes, queued for the window.
        input_->SetOnSysExMessage([this](int, tw::MemoryStream &stream) {
            std::lock_guard<std::mutex> guard(lock_);
            events_.push_back({0, stream.Bytes()});
            ++sysExMessages_;
        });
        input_->OpenPort(inPort_);
        output_->OpenPort(outPort_);
    }
    ~DownloadRig() {
        input_.reset();
        output_.reset();
        service_->SetOutputPeer(outPort_, nullptr);
        module_.reset();
    }

    // ButtonLoadAllPatchesClick: the state, then the request.
    void StartDownload() {
        expected = tw::SYSEX_msg_ALL_RAM_PATCHES;
        output_->SendSysExText(outPort_, tw::SYSEXstr_DumpRequest_All_64_RAMpatches("0209", 0));
    }
    void Feed(Bytes m) { service_->FeedInput(inPort_, std::move(m)); }

    // Runs the queued receipt and completion steps, as the window's event loop would.
    void Drain() {
        for (;;) {
            Event e;
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (events_.empty())
                    return;
                e = std::move(events_.front());
                events_.pop_front();
            }
            if (e.completionKind != 0)
                Complete();
            else
                Receive(e.bytes);
        }
    }
    // Waits until the module has answered everything and every event has been handled.
    void Settle() {
        for (int round = 0; round < 3; ++round) {
            service_->WaitIdle();
            module_->WaitIdle();
            Drain();
        }
    }

    tw::VirtualModule &Module() { return *module_; }
    int ShortMessages() const { return shortMessages_; }
    int SysExMessages() const { return sysExMessages_; }

    // The window's state of the transfer.
    uint8_t expected = tw::SYSEX_msg_NONE;
    bool detecting = false;
    uint8_t currentPatch = 0;
    tw::TSysExMemory store{64};
    std::vector<std::string> nodeText = std::vector<std::string>(64);
    std::vector<std::string> inputLog;
    int probeAnswers = 0;

  private:
    struct Event {
        int completionKind = 0;
        Bytes bytes;
    };
    void Receive(const Bytes &m) {
        const tw::SysExDecision d = tw::ClassifySysEx(expected, detecting, m);
        switch (d.Action) {
        case tw::SysExAction::StoreBankDump: {
            store.FillSlotByPatchNumber(m);
            std::string name;
            store.GetPatchName(static_cast<uint16_t>(d.PatchNr), name);
            nodeText[static_cast<size_t>(d.PatchNr)] = tw::LoadedNodeText(d.PatchNr, name);
            break;
        }
        case tw::SysExAction::KeepSinglePatch:
            single_ = m;
            break;
        case tw::SysExAction::ProbeAnswer:
            ++probeAnswers;
            detecting = false;
            break;
        default:
            break;
        }
        if (d.LogLine)
            inputLog.push_back(tw::UnexpectedSysExLogLine(0));
        expected = d.NextExpected;
        if (d.CompletionKind != 0) {
            std::lock_guard<std::mutex> guard(lock_);
            events_.push_back({d.CompletionKind, {}});
        }
    }
    void Complete() {
        if (tw::CompletionStoresSinglePatch(expected)) {
            store.ClearSlot(currentPatch);
            store.FillSlot(currentPatch, single_);
        }
        expected = tw::SYSEX_msg_NONE;
    }

    std::function<void(Bytes &)> onAnswer_;
    std::shared_ptr<tw::InMemoryMidiService> service_ = std::make_shared<tw::InMemoryMidiService>();
    int inPort_ = -1;
    int outPort_ = -1;
    std::unique_ptr<tw::VirtualModule> module_;
    std::unique_ptr<tw::TMidiInput> input_;
    std::unique_ptr<tw::TMidiOutput> output_;
    std::mutex lock_;
    std::deque<Event> events_;
    Bytes single_;
    std::atomic<int> shortMessages_{0};
    std::atomic<int> sysExMessages_{0};
};

// Random traffic of every kind a merged MIDI input can bring, none of it a Peavey patch dump
// (which the program cannot tell from the module's own, by design).
struct Flood {
    std::vector<Bytes> messages;
    int shorts = 0;
    int sysEx = 0;
};
Flood MakeFlood(int count, uint64_t seed) {
    Noise noise(seed);
    Flood f;
    for (int i = 0; i < count; ++i) {
        Bytes m;
        switch (noise.Below(6)) {
        case 0: // a channel message
            m = {static_cast<uint8_t>(0x80 + noise.Below(0x70)), noise.DataByte(),
                 noise.DataByte()};
            if ((m[0] & 0xF0) == 0xC0 || (m[0] & 0xF0) == 0xD0)
                m.pop_back();
            break;
        case 1: // clock, active sensing
            m = {noise.Below(2) ? uint8_t{0xF8} : uint8_t{0xFE}};
            break;
        case 2: { // SysEx of any length and content
            m.push_back(0xF0);
            for (int k = noise.Below(700); k > 0; --k)
                m.push_back(noise.DataByte());
            m.push_back(0xF7);
            if (tw::IsPatchDumpMessage(m))
                m[7] = 0x01;
            break;
        }
        case 3: // the program's own request, echoed by a merging interface
            tw::SysExTextToStream(tw::SYSEXstr_DumpRequest_All_64_RAMpatches("0209", 0), m);
            break;
        case 4: // another maker's dump of the same size
            m = Bytes(670, 0x11);
            m[0] = 0xF0;
            m[1] = 0x43;
            m.back() = 0xF7;
            break;
        default: // a SysEx message cut off before its F7
            m = {0xF0, 0x7E, 0x00, 0x06};
            for (int k = noise.Below(40); k > 0; --k)
                m.push_back(noise.DataByte());
            break;
        }
        (m[0] == 0xF0 ? f.sysEx : f.shorts)++;
        f.messages.push_back(std::move(m));
    }
    return f;
}

TEST(DownloadUnderStress, ThousandRandomMessagesDuringTheDownload) {
    DownloadRig rig;
    const Flood flood = MakeFlood(1000, 42);
    rig.StartDownload();
    std::thread flooder([&] {
        for (const Bytes &m : flood.messages) {
            rig.Feed(m);
            std::this_thread::sleep_for(100us);
        }
    });
    // The window handles its events while the flood and the dumps come in.
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (rig.SysExMessages() < 64 + flood.sysEx && std::chrono::steady_clock::now() < until) {
        rig.Drain();
        std::this_thread::sleep_for(1ms);
    }
    flooder.join();
    rig.Settle();

    // Every message arrived, in its kind; every RAM patch is the module's own, unharmed.
    EXPECT_EQ(rig.ShortMessages(), flood.shorts);
    EXPECT_EQ(rig.SysExMessages(), 64 + flood.sysEx);
    for (uint16_t p = 0; p < 64; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(rig.store.Slot(p), rig.Module().PatchDump(p));
        EXPECT_EQ(rig.nodeText[p], std::to_string(p) + " - loaded");
    }
    // The flood only left lines in the input log, one per message it sent.
    EXPECT_EQ(rig.inputLog.size(), static_cast<size_t>(flood.sysEx));
    EXPECT_TRUE(rig.expected == tw::SYSEX_msg_NONE ||
                rig.expected == tw::SYSEX_msg_UNKNOWN_UNEXPECTED);
}

// The module's dump of patch 20 is cut off after 335 bytes (no F7). It fills slot 20 as it
// came, as every received dump does; the slot is then not a patch: it has no name, and a save
// reports it as corrupted and writes the other 63. Every other dump is stored whole.
TEST(DownloadUnderStress, DumpCutOffInTheMiddle) {
    DownloadRig rig([](Bytes &m) {
        if (m.size() == 670 && m[8] == 20)
            m.resize(335);
    });
    // Preset 20 held a patch from an earlier download: a piece must not replace it.
    const Bytes older = tw::GeneratedPatch(0, 100);
    rig.store.FillSlot(20, older, 20);
    const Bytes olderAs20 = rig.store.Slot(20);
    rig.nodeText[20] = "20 - loaded";
    rig.StartDownload();
    rig.Settle();
    for (uint16_t p = 0; p < 64; ++p) {
        SCOPED_TRACE(p);
        if (p != 20) {
            EXPECT_EQ(rig.store.Slot(p), rig.Module().PatchDump(p));
        }
    }
    EXPECT_EQ(rig.store.Slot(20), olderAs20);
    EXPECT_EQ(rig.nodeText[20], "20 - loaded");
    EXPECT_EQ(rig.inputLog.size(), 1u); // the piece gets the diagnostic line
    EXPECT_EQ(rig.expected, tw::SYSEX_msg_NONE);

    Folder folder;
    const tw::SaveAllResult saved =
        tw::SaveAllRamPatchesAsSyx(folder.path(), "0209", &rig.store, {2021, 1, 17, 14, 5, 9});
    EXPECT_TRUE(saved.messages.empty());
    EXPECT_EQ(saved.files.size(), 64u);
    EXPECT_FALSE(HasTemporaryFile(folder.path()));
}

// The user picks Bass II after 31 of the Synth's dumps: the store is emptied and the port
// detection for the new device starts (state 3, detecting). The Synth's remaining 33 dumps
// must not reach the Bass II store.
TEST(DownloadUnderStress, DeviceSwitchDuringTheDownload) {
    std::promise<void> switched;
    std::shared_future<void> switchedFuture = switched.get_future().share();
    DownloadRig rig([switchedFuture](Bytes &m) {
        if (m.size() == 670 && m[8] == 32)
            switchedFuture.wait_for(10s);
    });
    rig.StartDownload();
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (rig.SysExMessages() < 32 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    rig.Drain();
    ASSERT_TRUE(rig.store.HasDump(31));

    // ComboBoxDeviceChange: the tree and the store are emptied, then the detection begins.
    for (int p = 0; p < 64; ++p)
        rig.nodeText[static_cast<size_t>(p)] = tw::EmptyNodeText(p);
    rig.store.ClearAll();
    rig.expected = tw::SYSEX_msg_SINGLE_PATCH;
    rig.detecting = true;
    switched.set_value();
    rig.Settle();
    // The detection's timeout, had nothing ended it.
    rig.expected = tw::ExpectedAfterTimeout(rig.detecting, rig.expected);
    rig.detecting = false;

    for (uint16_t p = 0; p < 64; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(rig.store.Slot(p).empty());
        EXPECT_EQ(rig.nodeText[p], std::to_string(p) + " - empty");
    }
    EXPECT_EQ(rig.SysExMessages(), 64);
    EXPECT_NE(rig.expected, tw::SYSEX_msg_ALL_RAM_PATCHES);
}

} // namespace
