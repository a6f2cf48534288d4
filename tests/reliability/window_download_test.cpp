// The window's download of all RAM patches disturbed: 1000 random messages on the module's
// input while it runs, the device switched half-way, a dump cut off in the middle. The window
// runs offscreen on the in-memory ports; the module answers with a gap between its dumps, so
// that the disturbance really falls inside the download.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "emulator/virtualmodule.h"
#include "midi/mididevices.h"
#include "reliability.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"
#include "windowfixture.h"
#include "windowprobe.h"

namespace {

using namespace std::chrono_literals;
using twrel::Bytes;

// The module on ports of its own making, so that a test can change what it sends.
class GappedModule {
  public:
    GappedModule(tw::InMemoryMidiService &service, std::function<void(Bytes &)> onAnswer)
        : service_(service), onAnswer_(std::move(onAnswer)) {
        input_ = service.AddInputPort("Module");
        output_ = service.AddOutputPort("Module");
        tw::VirtualModuleOptions options;
        options.bankGap = 3ms;
        module_ = std::make_unique<tw::VirtualModule>(options, [this](const Bytes &answer) {
            Bytes m = answer;
            if (onAnswer_)
                onAnswer_(m);
            service_.FeedInput(input_, std::move(m));
        });
        service.SetOutputPeer(output_,
                              [this](const Bytes &m) { module_->Receive(m.data(), m.size()); });
    }
    ~GappedModule() {
        service_.SetOutputPeer(output_, nullptr);
        module_.reset();
    }
    tw::VirtualModule &Module() { return *module_; }
    int Input() const { return input_; }

  private:
    tw::InMemoryMidiService &service_;
    std::function<void(Bytes &)> onAnswer_;
    int input_;
    int output_;
    std::unique_ptr<tw::VirtualModule> module_;
};

class WindowDownload : public WindowTest {
  protected:
    void TearDown() override {
        window.reset();
        gapped.reset();
        WindowTest::TearDown();
    }
    TMainForm &OpenOnGappedModule(std::function<void(Bytes &)> onAnswer = {}) {
        gapped = std::make_unique<GappedModule>(*service, std::move(onAnswer));
        TMainForm &w = Open();
        EndDetection();
        dialogs.Clear();
        return w;
    }
    // Whatever the module sends arrives, then the detection's timeout comes (after an answer
    // as well).
    void EndDetection() {
        Settle();
        if (TimerTimeout()->Enabled())
            emit TimerTimeout()->Timer();
        Settle();
    }
    // Handles events until done() or the run is stuck.
    bool Pump(const std::function<bool()> &done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStuckMs);
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (done())
                return true;
        }
        return false;
    }
    void Settle() {
        for (int i = 0; i < 3; ++i) {
            gapped->Module().WaitIdle();
            service->WaitIdle();
            QCoreApplication::processEvents();
        }
    }
    // "Load down all RAM Patches" to its end: every slot but `skipped` holds the module's dump.
    void DownloadAllBut(const TWindowProbe &w, uint16_t skipped) {
        QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
        ASSERT_TRUE(Pump(
            [&] { return w.State().SXMem->HasDump(63) && ButtonLoadAllPatches()->isEnabled(); }));
        Settle();
        for (uint16_t p = 0; p < 64; ++p) {
            if (p == skipped)
                continue;
            SCOPED_TRACE(p);
            EXPECT_EQ(w.State().SXMem->Slot(p), gapped->Module().PatchDump(p));
        }
    }
    QString NodeText(int node) { return TreeViewPatches()->topLevelItem(node)->text(0); }
    int LogLines() {
        const QString text = MemoDataInputLog()->toPlainText();
        return text.isEmpty() ? 0 : static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    }

    std::unique_ptr<GappedModule> gapped;
};

TEST_F(WindowDownload, ThousandRandomMessagesDuringTheDownload) {
    TWindowProbe w(OpenOnGappedModule());
    const int logBefore = LogLines();
    twrel::Noise noise(7);
    std::vector<Bytes> flood;
    int floodSysEx = 0;
    for (int i = 0; i < 1000; ++i) {
        Bytes m;
        if (noise.Below(2)) {
            m = {static_cast<uint8_t>(0x80 + noise.Below(0x70)), noise.DataByte(),
                 noise.DataByte()};
        } else {
            m.push_back(0xF0);
            for (int k = noise.Below(700); k > 0; --k)
                m.push_back(noise.DataByte());
            m.push_back(0xF7);
            if (tw::IsPatchDumpMessage(m))
                m[7] = 0x01;
            ++floodSysEx;
        }
        flood.push_back(std::move(m));
    }

    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    std::atomic<bool> flooded{false};
    std::thread flooder([&] {
        for (const Bytes &m : flood) {
            service->FeedInput(gapped->Input(), m);
            std::this_thread::sleep_for(150us);
        }
        flooded = true;
    });
    const bool done = Pump([&] {
        return flooded && w.State().SXMem->HasDump(63) && ButtonLoadAllPatches()->isEnabled();
    });
    flooder.join();
    Settle();
    ASSERT_TRUE(done);

    for (uint16_t p = 0; p < 64; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(w.State().SXMem->Slot(p), gapped->Module().PatchDump(p));
        EXPECT_EQ(NodeText(p), QString::number(p) + QStringLiteral(" - loaded"));
    }
    EXPECT_TRUE(dialogs.Messages.isEmpty())
        << dialogs.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs.Exceptions.isEmpty())
        << dialogs.Exceptions.join(QLatin1Char('|')).toStdString();
    // Each message of the flood that came as SysEx left its line in the input log.
    EXPECT_EQ(LogLines() - logBefore, floodSysEx);
    EXPECT_TRUE(TreeViewPatches()->isEnabled());
}

// Bass II is chosen after 21 of the Synth's dumps. The switch empties the store and the tree
// and detects the module anew; the Synth's remaining dumps must not reach the Bass II store.
// The module holds its dump of patch 21 until the switch is made, however slow the machine.
TEST_F(WindowDownload, DeviceSwitchDuringTheDownload) {
    auto held = std::make_shared<std::atomic<bool>>(true);
    struct Release {
        std::shared_ptr<std::atomic<bool>> held;
        ~Release() { *held = false; }
    } release{held};
    TWindowProbe w(OpenOnGappedModule([held](Bytes &m) {
        if (m.size() == 670 && m[8] == 21)
            while (*held)
                std::this_thread::sleep_for(1ms);
    }));
    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    ASSERT_TRUE(Pump([&] { return w.State().SXMem->HasDump(20); }));
    ASSERT_FALSE(w.State().SXMem->HasDump(63));

    ComboBoxDevice()->setCurrentIndex(1);
    emit ComboBoxDevice()->activated(1);
    *held = false;
    Settle();
    EndDetection();
    Settle();

    EXPECT_EQ(w.State().FamilyID, "020E");
    for (uint16_t p = 0; p < 64; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(w.State().SXMem->Slot(p).empty());
        EXPECT_EQ(NodeText(p), QString::number(p) + QStringLiteral(" - empty"));
    }
    EXPECT_TRUE(dialogs.Exceptions.isEmpty())
        << dialogs.Exceptions.join(QLatin1Char('|')).toStdString();
    EXPECT_NE(w.Transfer().SysExExpected(), tw::SYSEX_msg_ALL_RAM_PATCHES);
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
}

// The dump of patch 20 arrives cut off after 335 bytes. The others are stored whole; slot 20
// holds the piece that came. Selecting node 20 then must not read past that piece.
TEST_F(WindowDownload, DumpCutOffInTheMiddle) {
    TWindowProbe w(OpenOnGappedModule([](Bytes &m) {
        if (m.size() == 670 && m[8] == 20)
            m.resize(335);
    }));
    ASSERT_NO_FATAL_FAILURE(DownloadAllBut(w, 20));
    // The piece is no patch: slot 20 stays empty, its node says so, the input log has a line.
    EXPECT_TRUE(w.State().SXMem->Slot(20).empty());
    EXPECT_EQ(TreeViewPatches()->topLevelItem(20)->text(0), QStringLiteral("20 - empty"));
    EXPECT_FALSE(MemoDataInputLog()->toPlainText().isEmpty());

    TreeViewPatches()->setCurrentItem(TreeViewPatches()->topLevelItem(20));
    Settle();
    EXPECT_EQ(w.State().CurrentPatchNr, 20);
    // Fetched again on selection, it comes cut again: the node says the preset is still empty.
    EXPECT_TRUE(w.State().SXMem->Slot(20).empty());
    EXPECT_EQ(TreeViewPatches()->topLevelItem(20)->text(0), QStringLiteral("20 - still empty"));
    EXPECT_TRUE(dialogs.Exceptions.isEmpty())
        << dialogs.Exceptions.join(QLatin1Char('|')).toStdString();
    for (uint16_t p = 0; p < 64; ++p) {
        if (p == 20)
            continue;
        EXPECT_EQ(w.State().SXMem->Slot(p), gapped->Module().PatchDump(p)) << p;
    }
}

// A Bass II on the same cable answers with the Synth: its dump for patch 20 comes in the
// middle of the download, in place of the Synth's. It is no Synth patch: slot 20 stays empty,
// the download goes on to its end, and the input log says why in one line. Fetched on its
// own when the node is selected, it comes again and is not taken either.
TEST_F(WindowDownload, ADumpOfTheOtherDeviceIsNotStored) {
    TWindowProbe w(OpenOnGappedModule([](Bytes &m) {
        if (m.size() == 670 && m[8] == 20)
            m[5] = 0x0E;
    }));
    MemoDataInputLog()->clear();
    ASSERT_NO_FATAL_FAILURE(DownloadAllBut(w, 20));
    EXPECT_TRUE(w.State().SXMem->Slot(20).empty());
    EXPECT_EQ(NodeText(20), QStringLiteral("20 - empty"));
    const QString line =
        QStringLiteral("--> <SysEx = SYSEX_msg_ALL_RAM_PATCHES - dump of patch 20 is for the Bass "
                       "II (family bytes 02 0E), not for the Synth: not stored)");
    EXPECT_EQ(Lines(MemoDataInputLog()), QStringList{line});

    MemoDataInputLog()->clear();
    TreeViewPatches()->setCurrentItem(TreeViewPatches()->topLevelItem(20));
    Settle();
    EXPECT_EQ(w.State().CurrentPatchNr, 20);
    EXPECT_TRUE(w.State().SXMem->Slot(20).empty());
    EXPECT_EQ(NodeText(20), QStringLiteral("20 - still empty"));
    EXPECT_EQ(Lines(MemoDataInputLog()),
              QStringList{QStringLiteral("--> <SysEx = SYSEX_msg_SINGLE_PATCH - dump of patch 20 "
                                         "is for the Bass II (family bytes 02 0E), not for the "
                                         "Synth: not stored)")});
    EXPECT_TRUE(dialogs.Messages.isEmpty())
        << dialogs.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs.Exceptions.isEmpty())
        << dialogs.Exceptions.join(QLatin1Char('|')).toStdString();
}

} // namespace
