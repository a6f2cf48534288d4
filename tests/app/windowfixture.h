#pragma once
// The window on the in-memory MIDI service, offscreen, with recorded dialogs and pauses that
// do not sleep. Each test starts as a fresh process would: new port objects, a new service,
// a program folder of its own holding the two ROM tables (unless a test leaves them out).
//
// The window's timers do not run by themselves: a test makes a timeout come by emitting the
// timer's event, at the point where it means the interval to have passed. Nothing depends on
// how fast the machine is; where a test waits for another thread (the file system, a JACK
// server) it waits for a condition, with kStuckMs as the cap that only a stuck run reaches.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/dialogs/userdialogs.h"
#include "app/parts/auxcommands.h"
#include "app/parts/connection.h"
#include "app/parts/filemanagement.h"
#include "app/parts/liveediting.h"
#include "app/parts/patchnaming.h"
#include "app/parts/playback.h"
#include "app/parts/presetwriting.h"
#include "app/parts/romlist.h"
#include "app/parts/shell.h"
#include "app/parts/syxloading.h"
#include "app/parts/transfer.h"
#include "app/widgets/eventtimer.h"
#include "app/widgets/picture.h"
#include "app/widgets/romgrid.h"
#include "app/widgets/shellviews.h"
#include "app/window/mainform.h"
#include "app/window/pause.h"
#include "emulator/virtualmodule.h"
#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"
#include "synth/sysex.h"
#include "windowprobe.h"

// The cap of a wait for a condition: long enough that only a stuck run reaches it.
inline constexpr int kStuckMs = 60000;

// The request for RAM preset `patch` of the Synth on channel 1: every write into a preset is
// framed by two of them, the backup's fetch before it and the read-back after it.
inline std::vector<uint8_t> PresetRequest(int patch) {
    std::vector<uint8_t> bytes;
    tw::SysExTextToStream(
        tw::SYSEXstr_DumpRequest_singleRAMpatch("0209", 0, static_cast<uint8_t>(patch)), bytes);
    return bytes;
}

// The lines of a log; none for an empty one.
inline QStringList Lines(const QPlainTextEdit *memo) {
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    if (lines == QStringList{QString()})
        return {};
    return lines;
}

// A click on a check box's tick mark, as the user makes it.
inline void ClickItem(QCheckBox *box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// The screens of the offscreen platform in the window tests, side by side: a large desktop
// (the primary screen, where every window opens unless a test places it), one of 1280 x 1024
// and a laptop's 1366 x 768.
inline const QRect kDesktopScreen(0, 0, 2560, 1600);
inline const QRect kLargeScreen(2560, 0, 1280, 1024);
inline const QRect kLaptopScreen(3840, 0, 1366, 768);

// The platform's screens as above (only on the offscreen platform, which knows one 800 x 600
// screen of its own), and settings kept in a folder of the run's own: no test reads or
// writes the user's.
inline void SetUpTestPlatform() {
    static QTemporaryDir scratch;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile config(scratch.filePath(QStringLiteral("screens.json")));
        if (config.open(QIODevice::WriteOnly)) {
            QString screens;
            for (const QRect &r : {kDesktopScreen, kLargeScreen, kLaptopScreen})
                screens += QStringLiteral("%1{\"name\": \"S%2\", \"x\": %2, \"y\": %3, "
                                          "\"width\": %4, \"height\": %5, \"logicalDpi\": 96}")
                               .arg(screens.isEmpty() ? QString() : QStringLiteral(","))
                               .arg(r.x())
                               .arg(r.y())
                               .arg(r.width())
                               .arg(r.height());
            config.write(QStringLiteral("{\"screens\": [%1]}").arg(screens).toUtf8());
            config.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
        }
    }
    for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
        QSettings::setPath(QSettings::NativeFormat, scope, scratch.path());
}

inline QApplication &TestApplication() {
    static int argc = 1;
    static char name[] = "app_tests";
    static char *argv[] = {name, nullptr};
    static QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app) {
        SetUpTestPlatform();
        app = new QApplication(argc, argv);
    }
    return *app;
}

// Puts the transfer's protocol into a state that only a module's misbehaviour would leave it
// in, where a test begins from that state.
class TTransferTestAccess {
  public:
    static void Expect(TTransfer &transfer, uint8_t kind) { transfer.sysExExpected_ = kind; }
};

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApplication();
        TEventTimer::SetClocksHeld(true);
        tw::ResetMidiForTests();
        service = std::make_shared<tw::InMemoryMidiService>();
        // A wait (and a pause that Cancel may end) lets the module and the ports deliver
        // everything sent so far, then handles the events: the module answers in order, so the
        // waits need no time at all.
        tw::SetPauseHandler([this](tw::PauseKind kind, int ms) {
            pauses.emplace_back(kind, ms);
            if (kind == tw::PauseKind::Sleep)
                return;
            Deliver();
            QCoreApplication::processEvents();
        });
        ASSERT_TRUE(folder.isValid());
        CopyRomTable("PeaveySpectrumSynthPatches.dbf");
        CopyRomTable("PeaveySpectrumBass2Patches.dbf");
    }

    void Deliver() {
        if (module)
            module->WaitIdle();
        service->WaitIdle();
    }

    // Handles events until `done` holds; false when only a stuck run would still be waiting.
    bool Pump(const std::function<bool()> &done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStuckMs);
        do {
            Deliver();
            QCoreApplication::processEvents();
            if (done())
                return true;
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    void TearDown() override {
        window.reset();
        module.reset();
        tw::ResetMidiForTests();
        tw::SetPauseHandler(nullptr);
        TEventTimer::SetClocksHeld(false);
    }

    // The tables are generated beside the test program.
    void CopyRomTable(const char *name) {
        const QString from =
            QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(QFile::copy(from, TableFile(name))) << "missing " << from.toStdString();
    }
    // The history of overwritten presets, inside the test's own folder.
    QString HistoryFolder() const { return folder.path() + QStringLiteral("/history"); }
    // The collection's database, inside the test's own folder.
    QString CollectionFile() const { return folder.path() + QStringLiteral("/collection.sqlite"); }
    QString TableFile(const char *name) const {
        return folder.path() + QLatin1Char('/') + QLatin1String(name);
    }

    // The virtual module's two ports, added to the service's lists.
    void AttachModule(int deviceIndex = 0) {
        tw::VirtualModuleOptions options;
        options.deviceIndex = deviceIndex;
        module = std::make_unique<tw::AttachedVirtualModule>(service, options);
    }

    // Builds the window on the service (its ports as added so far) and shows it.
    TMainForm &Open() {
        tw::SetMidiService(service);
        TMainFormOptions options;
        options.Dialogs = &dialogs;
        options.ProgramFolder = folder.path();
        options.Settings = &Settings();
        options.HistoryFolder = HistoryFolder();
        options.CollectionFile = CollectionFile();
        window = std::make_unique<TMainForm>(options);
        window->show();
        QCoreApplication::processEvents();
        // The rest of the start-up follows the first paint; the tests need it done.
        window->CompleteStartUp();
        return *window;
    }

    // Builds the whole window (constructor and CompleteCreate, FormCreate with it) without
    // showing it: FormShow, with the device set-up and the first detection, has not run.
    TMainForm &Create() {
        tw::SetMidiService(service);
        TMainFormOptions options;
        options.Dialogs = &dialogs;
        options.ProgramFolder = folder.path();
        options.Settings = &Settings();
        options.HistoryFolder = HistoryFolder();
        options.CollectionFile = CollectionFile();
        window = std::make_unique<TMainForm>(options);
        window->CompleteCreate();
        return *window;
    }

    // Ends the detection FormShow started as a moment would: the module's answer, if one
    // comes, is handled, then the detection's timeout comes (it also comes after an answer).
    // The editing controls are enabled again.
    void WaitForDetection() {
        window->CompleteStartUp();
        for (int i = 0; i < 2; ++i) {
            Deliver();
            QCoreApplication::processEvents();
        }
        if (TimerTimeout()->Enabled())
            emit TimerTimeout()->Timer();
        QCoreApplication::processEvents();
    }

    // The open window's parts and widgets, as a test reaches them.
    TWindowProbe WindowProbe() const { return TWindowProbe(*window); }
    template <class T> T *Find(const char *objectName) const {
        return WindowProbe().Find<T>(objectName);
    }

    // The page of the main notebook in front, as a click on its tab brings it there, and
    // whether its tab is shown.
    void ShowPage(QWidget *page) const { ExtendedNotebookMain()->setCurrentWidget(page); }
    bool IsTabVisible(QWidget *page) const {
        const int index = ExtendedNotebookMain()->indexOf(page);
        return index >= 0 && ExtendedNotebookMain()->isTabVisible(index);
    }

    // The widgets, actions and timers that many tests reach, by objectName.
    QTabWidget *ExtendedNotebookMain() const { return Find<QTabWidget>("ExtendedNotebookMain"); }
    QWidget *TabSheet_FileManagement() const { return Find<QWidget>("TabSheet_FileManagement"); }
    QWidget *TabSheet_CopyFromROM() const { return Find<QWidget>("TabSheet_CopyFromROM"); }
    QWidget *TabSheetOSC12() const { return Find<QWidget>("TabSheetOSC12"); }
    QWidget *TabSheetOSC34() const { return Find<QWidget>("TabSheetOSC34"); }

    QComboBox *ComboBoxDevice() const { return Find<QComboBox>("ComboBoxDevice"); }
    QLineEdit *EditRAMnumber() const { return Find<QLineEdit>("EditRAMnumber"); }
    QPushButton *ButtonSendRAMpatchToPresetNr() const {
        return Find<QPushButton>("ButtonSendRAMpatchToPresetNr");
    }
    QPushButton *ButtonSaveSoundToPresetNr() const {
        return Find<QPushButton>("ButtonSaveSoundToPresetNr");
    }

    QLineEdit *EditMidiMonIn() const { return Find<QLineEdit>("EditMidiMonIn"); }
    QLineEdit *EditMidiMonOut() const { return Find<QLineEdit>("EditMidiMonOut"); }
    QPushButton *ButtonCancelTransfer() const { return Find<QPushButton>("ButtonCancelTransfer"); }

    TShellTreeView *FolderTree() const { return Find<TShellTreeView>("ShellTreeView1"); }
    TFileListBox *SyxFileList() const { return Find<TFileListBox>("FileListBox1"); }
    QPushButton *Button_Load_SYX_file() const { return Find<QPushButton>("Button_Load_SYX_file"); }
    QPushButton *ButtonLoadAllPatches() const { return Find<QPushButton>("ButtonLoadAllPatches"); }
    QTreeWidget *TreeViewPatches() const { return Find<QTreeWidget>("TreeViewPatches"); }
    QPushButton *ButtonSaveAsSYXfiles() const { return Find<QPushButton>("ButtonSaveAsSYXfiles"); }
    QPushButton *ButtonSaveAsMIDIfile() const { return Find<QPushButton>("ButtonSaveAsMIDIfile"); }

    QLineEdit *Edit_CopyFromROM() const { return Find<QLineEdit>("Edit_CopyFromROM"); }
    QPushButton *ButtonCopyFromROMtoRAM() const {
        return Find<QPushButton>("ButtonCopyFromROMtoRAM");
    }
    QSpinBox *SpinEdit_CopyToRAM() const { return Find<QSpinBox>("SpinEdit_CopyToRAM"); }
    TRomGrid *DBGridROMpatches() const { return Find<TRomGrid>("DBGridROMpatches"); }
    QLabel *StaticTextPatchNumber() const { return Find<QLabel>("StaticTextPatchNumber"); }

    TPicture *ImageFilterType() const { return Find<TPicture>("ImageFilterType"); }
    TPicture *ImageWaveshapeType() const { return Find<TPicture>("ImageWaveshapeType"); }

    QAction *ActionUndo() const { return Find<QAction>("ActionUndo"); }
    QAction *ActionRedo() const { return Find<QAction>("ActionRedo"); }
    QPushButton *ButtonCompare() const { return Find<QPushButton>("ButtonCompare"); }
    QSpinBox *SpinEdit_MutateAmount() const { return Find<QSpinBox>("SpinEdit_MutateAmount"); }
    QPushButton *ButtonMutate() const { return Find<QPushButton>("ButtonMutate"); }

    QPlainTextEdit *MemoDataInputLog() const { return Find<QPlainTextEdit>("MemoDataInputLog"); }
    QPlainTextEdit *MemoDataOutputLog() const { return Find<QPlainTextEdit>("MemoDataOutputLog"); }
    QPushButton *ButtonSysExDumpRequestSinglePatch() const {
        return Find<QPushButton>("ButtonSysExDumpRequestSinglePatch");
    }

    TEventTimer *TimerTimeout() const { return Find<TEventTimer>("TimerTimeout"); }

    // The settings the test's windows keep between runs: a file of the test's own.
    QSettings &Settings() {
        if (!settings)
            settings = std::make_unique<QSettings>(
                settingsFolder.filePath(QStringLiteral("t.conf")), QSettings::IniFormat);
        return *settings;
    }

    std::shared_ptr<tw::InMemoryMidiService> service;
    std::unique_ptr<tw::AttachedVirtualModule> module;
    TRecordingDialogs dialogs;
    std::vector<std::pair<tw::PauseKind, int>> pauses;
    QTemporaryDir folder;
    QTemporaryDir settingsFolder;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<TMainForm> window;
};
