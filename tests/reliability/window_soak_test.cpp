// A soak of random use: a seeded sequence of what a user does with the window, on the virtual
// module, while a keyboard and a stray SysEx source on a second input send noise. After every
// action the window must hold only whole patches of the chosen device, show node texts that
// agree with the store, give the controls back, and have shown no message box but the ones
// the action may show. Some actions make the timeouts fire while the answers are still on
// their way: the module is held (it has the requests, it answers nothing yet) while a request
// waits and its timeout runs out, and answers once let go, late, maybe into a second request;
// or the answers have been handed over to the window and not yet taken when the timeout fires.
//
// CI runs 1,000 actions. By hand:
//   TONEWRIGHT_SOAK_ACTIONS=100000 TONEWRIGHT_SOAK_SEED=7 reliability_window_test
//       --gtest_filter='WindowSoak.*'
// A failure prints its seed and the actions up to it; the same seed replays the same actions
// and the same noise. The run prints its resident memory at the start, every 10,000 actions
// and at the end.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialogs/modalformeditpatchname.h"
#include "app/widgets/myecslider.h"
#include "app/widgets/shellviews.h"
#include "emulator/virtualmodule.h"
#include "midi/mididevices.h"
#include "reliability.h"
#include "synth/sysexmemory.h"
#include "windowfixture.h"
#include "windowprobe.h"

namespace {

using twrel::Bytes;

uint64_t EnvNumber(const char *name, uint64_t otherwise) {
    const char *text = std::getenv(name);
    if (!text || !*text)
        return otherwise;
    return std::strtoull(text, nullptr, 10);
}

// The process's resident memory in kB (VmRSS), 0 where it cannot be read.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// The texts an action may show, besides none at all.
const QString kNoSourcePatch = QStringLiteral("ERROR:\n\nplease first load");
const QString kNoPatchReceived = QStringLiteral("Error:  no Patch Data received");
const QString kNoRomPatch = QStringLiteral("Please choose the ROM patch");
// A write into a preset is read back: a module on another channel or device does not answer,
// and noise may answer for it.
const QString kReadBackWarning = QStringLiteral("Preset ");
// A write whose module does not answer the fetch before it is not made, and says so.
const QString kNoAnswer = QStringLiteral("No answer from the module");

class WindowSoak : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        seed = EnvNumber("TONEWRIGHT_SOAK_SEED", 1912);
        count = EnvNumber("TONEWRIGHT_SOAK_ACTIONS", 1000);
        actions = std::make_unique<twrel::Noise>(seed);
        noise = std::make_unique<twrel::Noise>(seed * 2654435761u + 1);
        AttachModule();
        // While held, the module takes what it is sent and answers nothing.
        module->Module().SetObserver([this](const Bytes &) {
            std::unique_lock<std::mutex> lock(gateLock);
            gateOpen.wait(lock, [this] { return !moduleHeld; });
        });
        noiseInput = service->AddInputPort("Keyboard and stray SysEx");
        // Every wait of the window lets noise in, then everything sent so far is delivered.
        // Nothing is recorded: a long run keeps no list of its pauses.
        tw::SetPauseHandler([this](tw::PauseKind kind, int) {
            if (kind != tw::PauseKind::ProcessEvents)
                return;
            FeedNoise(1);
            DeliverSent();
            QCoreApplication::processEvents();
        });
    }

    void TearDown() override {
        HoldModule(false);
        WindowTest::TearDown();
    }

    void HoldModule(bool hold) {
        {
            std::lock_guard<std::mutex> lock(gateLock);
            moduleHeld = hold;
        }
        gateOpen.notify_all();
    }

    // Everything sent so far is delivered; while the module is held, up to the module.
    void DeliverSent() {
        bool held = false;
        {
            std::lock_guard<std::mutex> lock(gateLock);
            held = moduleHeld;
        }
        if (held)
            service->WaitIdle();
        else
            Deliver();
    }

    // The transfer's timeout comes, as if its interval had passed.
    void FireTimeout() {
        if (TimerTimeout()->Enabled())
            emit TimerTimeout()->Timer();
    }

    // A burst of up to `most` messages on the noise input: channel messages on any channel
    // (MIDI thru passes them to the module), real-time bytes, and SysEx that is no whole
    // patch dump: random bytes, dump requests, and dumps of this device cut short.
    void FeedNoise(int most) {
        for (int n = noise->Below(most + 1); n > 0; --n) {
            Bytes m;
            switch (noise->Below(6)) {
            case 0:
            case 1:
            case 2: {
                const uint8_t status = static_cast<uint8_t>(0x80 + noise->Below(0x70));
                m = {status, noise->DataByte(), noise->DataByte()};
                m.resize(tw::ShortMessageLength(status));
                break;
            }
            case 3:
                m = {static_cast<uint8_t>(0xF8 + noise->Below(8))};
                break;
            case 4:
                m.push_back(0xF0);
                for (int k = noise->Below(40); k > 0; --k)
                    m.push_back(noise->DataByte());
                m.push_back(0xF7);
                break;
            default: {
                m = tw::GeneratedPatch(DeviceIndex(), 64 + noise->Below(192));
                m[8] = static_cast<uint8_t>(noise->Below(64));
                m.resize(static_cast<size_t>(9 + noise->Below(660)));
                m.push_back(0xF7);
                break;
            }
            }
            if (!m.empty())
                service->FeedInput(noiseInput, std::move(m));
        }
    }

    int DeviceIndex() const { return window ? ComboBoxDevice()->currentIndex() : 0; }

    // Lets everything sent be delivered and every posted event run. A wait the module will
    // not answer (another device or channel is chosen) is let run out: its timeout is
    // fired as if its interval had passed. False when the controls do not come back.
    bool Settle() {
        for (int round = 0; round < 100; ++round) {
            DeliverSent();
            QCoreApplication::processEvents();
            if (ControlsBack())
                return true;
            DeliverSent();
            QCoreApplication::processEvents();
            if (ControlsBack())
                return true;
            if (!TimerTimeout()->Enabled())
                continue;
            emit TimerTimeout()->Timer();
        }
        return ControlsBack();
    }

    bool ControlsBack() const {
        TWindowProbe w(*window);
        return !w.Transfer().TransferRunning() && !w.Transfer().DetectingConnection() &&
               ButtonLoadAllPatches()->isEnabled() && TreeViewPatches()->isEnabled();
    }

    // Empty, or one whole dump of the chosen device.
    QString SlotFault(int p) const {
        const Bytes &slot = WindowProbe().State().SXMem->Slot(static_cast<uint16_t>(p));
        if (slot.empty())
            return {};
        const uint8_t model = DeviceIndex() == 1 ? 0x0E : 0x09;
        if (slot.size() != 670)
            return QStringLiteral("slot %1 holds %2 bytes").arg(p).arg(slot.size());
        if (slot[0] != 0xF0 || slot[1] != 0x00 || slot[2] != 0x00 || slot[3] != 0x1B ||
            slot[4] != 0x02 || slot[7] != 0x00 || slot.back() != 0xF7)
            return QStringLiteral("slot %1 holds no patch dump").arg(p);
        if (slot[5] != model)
            return QStringLiteral("slot %1 holds a dump of the other device").arg(p);
        return {};
    }

    // The node says what the slot holds, in one of the texts the window gives a node: empty,
    // or loaded (with the slot's name where it shows one). A rename names the node even over
    // an empty slot, as the window does; that text is allowed until the node changes.
    QString NodeFault(const QTreeWidget &tree, int p) const {
        const QString text = tree.topLevelItem(p)->text(0);
        const QString number = QString::number(p);
        if (WindowProbe().State().SXMem->Slot(static_cast<uint16_t>(p)).empty()) {
            if (text == number + QStringLiteral(" - empty") ||
                text == number + QStringLiteral(" - still empty") ||
                (renamedEmpty.count(p) && text == renamedEmpty.at(p)))
                return {};
            return QStringLiteral("node %1 reads \"%2\" over an empty slot").arg(p).arg(text);
        }
        std::string stored;
        WindowProbe().State().SXMem->GetPatchName(static_cast<uint16_t>(p), stored);
        const QString name = QString::fromStdString(stored);
        const QStringList texts =
            name.isEmpty()
                ? QStringList{number + QStringLiteral(" - loaded"),
                              QStringLiteral("Patch ") + number,
                              QStringLiteral("Patch ") + number + QStringLiteral(" loaded")}
                : QStringList{number + QStringLiteral(" - ") + name,
                              QStringLiteral("Patch ") + number, name + QStringLiteral(" loaded")};
        if (texts.contains(text))
            return {};
        return QStringLiteral("node %1 reads \"%2\", the slot's name is \"%3\"")
            .arg(p)
            .arg(text, name);
    }

    // What the action just done left wrong; empty when nothing.
    QString Check(const QStringList &mayShow) {
        if (!Settle()) {
            TWindowProbe w(*window);
            return QStringLiteral(
                       "the controls did not come back (holds %1, held by the caller %2, transfer "
                       "active %3, detecting %4, timeout running %5, download button %6, tree %7)")
                .arg(w.Transfer().TransferHolds())
                .arg(w.Transfer().ControlsHeldByCaller())
                .arg(w.Transfer().TransferActive())
                .arg(w.Transfer().DetectingConnection())
                .arg(TimerTimeout()->Enabled())
                .arg(ButtonLoadAllPatches()->isEnabled())
                .arg(TreeViewPatches()->isEnabled());
        }
        const QTreeWidget *tree = TreeViewPatches();
        for (int p = 0; p < 64; ++p) {
            QString fault = SlotFault(p);
            if (fault.isEmpty())
                fault = NodeFault(*tree, p);
            if (!fault.isEmpty())
                return fault;
        }
        if (!dialogs.Exceptions.isEmpty())
            return QStringLiteral("error box: ") + dialogs.Exceptions.join(QStringLiteral(" | "));
        for (const QString &shown : dialogs.Messages) {
            bool allowed = !shown.startsWith(QStringLiteral("EXCEPTION"));
            bool listed = false;
            for (const QString &start : mayShow)
                listed = listed || shown.startsWith(start);
            allowed = allowed && listed;
            if (!allowed)
                return QStringLiteral("message box: ") + shown;
        }
        dialogs.Clear();
        return {};
    }

    TMainForm &Start() {
        TMainForm &w = Open();
        Settle();
        dialogs.Clear();
        return w;
    }

    QString WriteSyx(const QString &name, const Bytes &bytes) {
        const QString path = files.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }

    void Click(QTreeWidget *tree, int node, Qt::MouseButton button) {
        QTreeWidgetItem *item = tree->topLevelItem(node);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), button, {}, tree->visualItemRect(item).center());
    }

    // One random action on the window; `what` says what was done, `mayShow` the message
    // boxes it may show.
    void Act(std::string &what, QStringList &mayShow) {
        TWindowProbe w(*window);
        twrel::Noise &r = *actions;
        std::ostringstream say;
        const int pick = r.Below(100);
        if (pick < 22) {
            Ask(kClickNode, say, mayShow);
        } else if (pick < 42) {
            int row = r.Below(274);
            while (!w.LiveEditing().ParameterControls()[static_cast<size_t>(row)].Slider)
                row = (row + 1) % 274;
            TMyECSlider *slider =
                w.LiveEditing().ParameterControls()[static_cast<size_t>(row)].Slider;
            const int value = slider->Min() + r.Below(slider->Max() - slider->Min() + 1);
            say << "slider " << row << " to " << value;
            slider->SetPosition(value);
        } else if (pick < 47) {
            Ask(kDownloadAll, say, mayShow);
        } else if (pick < 51) {
            Ask(kFetchCurrent, say, mayShow);
        } else if (pick < 53) {
            Ask(kFetchEditBuffer, say, mayShow);
        } else if (pick < 56) {
            const int device = r.Below(4) == 0 ? 1 : 0; // mostly back to the module's own
            say << "device " << device;
            ComboBoxDevice()->setCurrentIndex(device);
            emit ComboBoxDevice()->activated(device);
        } else if (pick < 59) {
            const int channel = r.Below(3) == 0 ? 1 + r.Below(16) : 1;
            say << "channel " << channel;
            w.Find<QSpinBox>("SpinEdit_MIDIchannel")->setValue(channel);
        } else if (pick < 64) {
            const int kind = r.Below(4);
            const int device = kind == 1 ? 1 - DeviceIndex() : DeviceIndex();
            Bytes bytes = tw::GeneratedPatch(device, 64 + r.Below(192));
            bytes[8] = static_cast<uint8_t>(r.Below(64));
            if (kind == 2)
                bytes.resize(669);
            if (kind == 3) {
                Bytes second = tw::GeneratedPatch(device, 64 + r.Below(192));
                bytes.insert(bytes.end(), second.begin(), second.end());
            }
            const QString file = WriteSyx(QStringLiteral("soak%1.syx").arg(kind), bytes);
            say << "load a .syx file of kind " << kind;
            SyxFileList()->SetDirectory(files.path());
            SyxFileList()->setCurrentIndex(SyxFileList()->Model()->index(file));
            QTest::mouseClick(Button_Load_SYX_file(), Qt::LeftButton);
            // A file of the other device, cut short or holding two patches is refused or
            // split, and says so.
            if (kind != 0)
                mayShow << QString();
            mayShow << kReadBackWarning << kNoAnswer;
        } else if (pick < 68) {
            const int node = r.Below(64);
            const QString name = QStringLiteral("Soak %1").arg(r.Below(1000));
            say << "rename node " << node << " to " << name.toStdString();
            Click(TreeViewPatches(), node, Qt::RightButton);
            w.Find<QMenu>("PopupMenuTreeView")->hide();
            QTimer::singleShot(0, [name] {
                auto *dialog =
                    qobject_cast<TModalFormEditPatchName *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                dialog->EditNewName->clear();
                QTest::keyClicks(dialog->EditNewName, name);
                QTest::mouseClick(dialog->ButtonOK, Qt::LeftButton);
            });
            const bool empty = w.State().SXMem->Slot(static_cast<uint16_t>(node)).empty();
            w.Find<QAction>("MenuItemRenamePatch")->trigger();
            mayShow << kReadBackWarning << kNoAnswer;
            if (empty)
                renamedEmpty[node] = QString::number(node) + QStringLiteral(" - ") + name;
        } else if (pick < 72) {
            Ask(kCopyRom, say, mayShow);
        } else if (pick < 76) {
            Ask(kStoreEdited, say, mayShow);
        } else if (pick < 79) {
            Ask(kSendCurrent, say, mayShow);
        } else if (pick < 85) {
            say << "melody start/stop";
            QTest::mouseClick(w.Find<QPushButton>("ButtonPlayMIDImelody"), Qt::LeftButton);
        } else if (pick < 87) {
            Ask(kDetect, say, mayShow);
        } else if (pick < 89) {
            say << "clear the logs";
            w.Find<QPushButton>("ButtonClearMemo1")->click();
            w.Find<QPushButton>("ButtonClearMemo2")->click();
        } else if (pick < 91) {
            // The user closes the program and starts it again; now and then the window goes
            // without a close event, with the noise still arriving.
            const bool closeEvent = r.Below(3) != 0;
            say << (closeEvent ? "close and start again"
                               : "window destroyed without closing, start again");
            if (closeEvent)
                w.Find<QAction>("ActionMainForm_Close")->trigger();
            FeedNoise(5);
            window.reset();
            FeedNoise(5);
            renamedEmpty.clear();
            Start();
        } else if (pick < 95) {
            // The timeouts fire while the answers are still on their way. Either the module is
            // held: it takes the request but answers only once let go, after the request's own
            // wait and its timeout have run out, and now and then after a second request; or
            // the answers have been handed over to the window, and not yet taken, when the
            // timeout fires.
            const bool handedOver = r.Below(4) == 0;
            const bool second = !handedOver && r.Below(2) == 0;
            say << (handedOver ? "answers handed over, timeout: " : "module held, timeout: ");
            if (!handedOver)
                HoldModule(true);
            Ask(r.Below(kAskKinds), say, mayShow);
            if (handedOver)
                Deliver();
            FireTimeout();
            if (second) {
                say << "; then ";
                Ask(r.Below(kAskKinds), say, mayShow);
                FireTimeout();
            }
            say << "; the module answers";
            HoldModule(false);
        } else {
            say << "noise";
            FeedNoise(20);
        }
        what = say.str();
    }

    // The requests: what asks the module for something and waits for it.
    enum AskKind {
        kClickNode,
        kDownloadAll,
        kFetchCurrent,
        kFetchEditBuffer,
        kCopyRom,
        kStoreEdited,
        kSendCurrent,
        kDetect,
        kAskKinds
    };
    void Ask(int kind, std::ostringstream &say, QStringList &mayShow) {
        TWindowProbe w(*window);
        twrel::Noise &r = *actions;
        switch (kind) {
        case kClickNode: {
            const int node = r.Below(64);
            say << "click node " << node;
            Click(TreeViewPatches(), node, Qt::LeftButton);
            break;
        }
        case kDownloadAll:
            say << "download all";
            QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
            break;
        case kFetchCurrent:
            say << "fetch the current patch";
            ButtonSysExDumpRequestSinglePatch()->click();
            break;
        case kFetchEditBuffer:
            say << "fetch the edit buffer";
            w.Find<QPushButton>("ButtonTestSysExDumpRequestEditBuffer")->click();
            break;
        case kCopyRom: {
            const int rom = r.Below(10) == 0 ? r.Below(300) : 64 + r.Below(192);
            const int target = r.Below(64);
            say << "copy ROM " << rom << " to RAM " << target;
            Edit_CopyFromROM()->setText(QString::number(rom));
            SpinEdit_CopyToRAM()->setValue(target);
            QTest::mouseClick(ButtonCopyFromROMtoRAM(), Qt::LeftButton);
            mayShow << kNoRomPatch << kNoPatchReceived << kReadBackWarning << kNoAnswer;
            break;
        }
        case kStoreEdited: {
            const int preset = r.Below(64);
            say << "store the edited sound into " << preset;
            w.Find<QSpinBox>("SpinEdit_EditBuffer")->setValue(preset);
            QTest::mouseClick(ButtonSaveSoundToPresetNr(), Qt::LeftButton);
            mayShow << kReadBackWarning << kNoAnswer;
            break;
        }
        case kSendCurrent: {
            const int target = r.Below(64);
            say << "send the current patch to preset " << target;
            w.Find<QSpinBox>("SpinEdit_TargetPatchNumber")->setValue(target);
            QTest::mouseClick(ButtonSendRAMpatchToPresetNr(), Qt::LeftButton);
            mayShow << kNoSourcePatch << kReadBackWarning << kNoAnswer;
            break;
        }
        default:
            say << "detect the connection";
            QTest::mouseClick(w.Find<QPushButton>("ButtonDetectMIDIconnection"), Qt::LeftButton);
            break;
        }
    }

    QTemporaryDir files;
    uint64_t seed = 0;
    uint64_t count = 0;
    std::unique_ptr<twrel::Noise> actions;
    std::unique_ptr<twrel::Noise> noise;
    int noiseInput = -1;
    std::map<int, QString> renamedEmpty;
    // The gate the module's thread waits at while the module is held.
    std::mutex gateLock;
    std::condition_variable gateOpen;
    bool moduleHeld = false;
};

TEST_F(WindowSoak, RandomUseKeepsWholePatchesAgreeingNodesAndTheControls) {
    Start();
    const long residentAtStart = ResidentKb();
    const auto began = std::chrono::steady_clock::now();
    std::printf("soak: seed %llu, %llu actions, resident memory at the start %ld kB\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(count),
                residentAtStart);
    std::fflush(stdout);
    std::vector<std::string> done;
    for (uint64_t i = 0; i < count; ++i) {
        std::string what;
        QStringList mayShow;
        FeedNoise(3);
        Act(what, mayShow);
        done.push_back(std::to_string(i) + ": " + what);
        const QString fault = Check(mayShow);
        if ((i + 1) % 10000 == 0) {
            std::printf("soak: %llu actions done, resident memory %ld kB\n",
                        static_cast<unsigned long long>(i + 1), ResidentKb());
            std::fflush(stdout);
        }
        if (fault.isEmpty())
            continue;
        // The list goes to a file as well, as a long run's list is long.
        const std::string listFile =
            (files.path() + QStringLiteral("/../tonewright-soak-%1.txt").arg(seed)).toStdString();
        std::ofstream(listFile) << [&] {
            std::string all;
            for (const std::string &line : done)
                all += line + "\n";
            return all;
        }();
        std::string tail;
        for (size_t k = done.size() > 200 ? done.size() - 200 : 0; k < done.size(); ++k)
            tail += "  " + done[k] + "\n";
        FAIL() << "seed " << seed << ", after action " << i << " (" << what
               << "): " << fault.toStdString() << "\nTONEWRIGHT_SOAK_SEED=" << seed
               << " replays it; the actions (all of them in " << listFile << "):\n"
               << tail;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("soak: seed %llu, %llu actions in %.1f s, resident memory %ld kB at the start, "
                "%ld kB at the end\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(count),
                seconds, residentAtStart, ResidentKb());
    std::fflush(stdout);
}

} // namespace
