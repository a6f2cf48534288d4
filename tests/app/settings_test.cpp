// The settings kept between runs (restored, reset, the first detection asking the remembered
// output first), the folder the file page works in (never where the program is installed) and
// the window's place on screens of several sizes.

#include <QComboBox>
#include <QDir>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>

#include "app/widgets/shellviews.h"
#include "app/window/screenfit.h"
#include "app/window/settings.h"
#include "synth/sysexmemory.h"
#include "windowfixture.h"
#include "windowprobe.h"

namespace {

// Fixture for the settings tests: every test here records what the MIDI service sends, and can
// simulate a second run of the program on the same stored settings.
class SettingsTest : public WindowTest {
  protected:
    // The MIDI channel box shows channels from 1, while the window's state keeps them from 0: 5
    // here is 4 in State().MidiChannel.
    QSpinBox *SpinEdit_MIDIchannel() const { return Find<QSpinBox>("SpinEdit_MIDIchannel"); }
    QPushButton *ButtonClose() const { return Find<QPushButton>("ButtonClose"); }

    void SetUp() override {
        WindowTest::SetUp();
        // Recording is on from the start, so the detection requests sent when the window opens can
        // be counted per port.
        service->SetRecording(true);
    }
    // A new process on the same settings: new port objects on a new service.
    void Restart() {
        // The window is destroyed first, then the virtual module, and only then is the MIDI layer
        // reset and a new service made. Settings() is not cleared, so the next Open reads what the
        // last window wrote when it closed.
        window.reset();
        module.reset();
        tw::ResetMidiForTests();
        service = std::make_shared<tw::InMemoryMidiService>();
        service->SetRecording(true);
    }
    // The attached module gets the second device index and the given zero-based channel. It is not
    // the device or channel the window starts with, so a default detection does not find it.
    void AttachBass(uint8_t channel) {
        tw::VirtualModuleOptions options;
        options.deviceIndex = 1;
        options.channel = channel;
        module = std::make_unique<tw::AttachedVirtualModule>(service, options);
    }
    // Writes the stored values before the window exists, so the window starts from them, and
    // returns only once the first detection has finished.
    TMainForm &OpenWith(const TSettingsValues &stored) {
        WriteSettings(Settings(), stored);
        TMainForm &w = Open();
        WaitForDetection();
        return w;
    }
    // The window's frame as placed: its place and size with the frame it was placed with.
    QRect Frame(const QWidget &w) const { return {w.pos(), w.size().grownBy(kAssumedFrame)}; }
};

// With no keys at all, every value reads as the default-constructed TSettingsValues.
TEST_F(SettingsTest, ValuesOutOfRangeOrMissingReadAsTheDefaults) {
    EXPECT_EQ(ReadSettings(Settings()), TSettingsValues{});
    TSettingsValues kept;
    kept.DeviceIndex = 1;
    kept.MidiChannel = 15;
    kept.InputPort = QStringLiteral("Module In");
    kept.OutputPort = QStringLiteral("Module Out");
    kept.WindowPos = QPoint(-20, 7);
    kept.FileFolder = QStringLiteral("/home/u/patches");
    kept.LoadFolder = QStringLiteral("/home/u/patches/leads");
    kept.LibraryFolder = QStringLiteral("/home/u/library");
    // The length is given explicitly so the embedded zero byte is kept. The round trip must return
    // the bytes unchanged.
    kept.LibraryPageState = QByteArray("\x00\x01state", 7);
    WriteSettings(Settings(), kept);
    EXPECT_EQ(ReadSettings(Settings()), kept);

    // A device index of 2 and a channel of 16 lie outside what can be stored: channel 15
    // round-trips above, 16 does not. Each falls back to 0, as does a channel that is not a
    // number.
    Settings().setValue(QStringLiteral("device"), 2);
    Settings().setValue(QStringLiteral("midiChannel"), 16);
    EXPECT_EQ(ReadSettings(Settings()).DeviceIndex, 0);
    EXPECT_EQ(ReadSettings(Settings()).MidiChannel, 0);
    Settings().setValue(QStringLiteral("midiChannel"), QStringLiteral("five"));
    EXPECT_EQ(ReadSettings(Settings()).MidiChannel, 0);
}

// The first run finds the module by hand and leaves a folder and a window place behind. The second
// run must restore all of it and ask only the remembered output.
TEST_F(SettingsTest, ANewRunStartsWhereTheLastLeftOffAndAsksOnlyTheModulesOutput) {
    service->AddOutputPort("Interface Out");
    AttachBass(4);
    service->AddOutputPort("Other Out");
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("leads")));
    const QString leads = folder.filePath(QStringLiteral("leads"));
    {
        TWindowProbe w(Open());
        WaitForDetection();
        // The first detection uses the default device and channel, so the module attached as
        // device 1 on channel 4 does not answer.
        EXPECT_LT(w.State().DetectedOutPort, 0) << "a Bass II on channel 5 is no Synth on 1";
        ComboBoxDevice()->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated; the signal is emitted by hand, as a
        // user's choice would emit it.
        emit ComboBoxDevice()->activated(1);
        WaitForDetection();
        SpinEdit_MIDIchannel()->setValue(5);
        w.Find<QPushButton>("ButtonDetectMIDIconnection")->click();
        WaitForDetection();
        ASSERT_EQ(w.State().DetectedOutPort, module->OutputIndex());
        FolderTree()->setCurrentIndex(FolderTree()->NodeOf(leads));
        ASSERT_EQ(SyxFileList()->Directory(), leads);
        // Moving and then closing the window stores its place and folders; the second run reads
        // them back.
        w.Form().move(kLargeScreen.topLeft() + QPoint(40, 30));
        w.Form().close();
    }

    // The ports come in another order this time: the output is known by its name.
    Restart();
    service->AddOutputPort("Other Out");
    service->AddOutputPort("Interface Out");
    AttachBass(4);
    TWindowProbe w(Open());
    // Deliver and processEvents let the detection request go out and the answer come in before any
    // timeout. That is why the restored device, family and ports can be checked right away.
    Deliver();
    QCoreApplication::processEvents();
    EXPECT_EQ(ComboBoxDevice()->currentIndex(), 1);
    EXPECT_EQ(w.State().FamilyID, "020E");
    EXPECT_EQ(SpinEdit_MIDIchannel()->value(), 5);
    EXPECT_EQ(w.State().MidiChannel, 4);
    EXPECT_EQ(w.State().DetectedOutPort, module->OutputIndex());
    EXPECT_EQ(w.State().DetectedInPort, module->InputIndex());
    // Ports 0 and 1 are the two other outputs. Nothing is sent to them, only the single request to
    // the module's output.
    EXPECT_TRUE(service->Sent(0).empty());
    EXPECT_TRUE(service->Sent(1).empty());
    EXPECT_EQ(service->Sent(module->OutputIndex()).size(), 1u);
    // With only one output asked, the timer's interval is the timeout for a single output.
    EXPECT_EQ(TimerTimeout()->Interval(), 75 + 100 + 250) << "one output's timeout";
    EXPECT_EQ(w.Form().pos(), kLargeScreen.topLeft() + QPoint(40, 30));
    EXPECT_EQ(FolderTree()->SelectedPath(), leads);
    EXPECT_EQ(SyxFileList()->Directory(), leads);
    WaitForDetection();
    EXPECT_TRUE(service->Sent(0).empty()) << "the timeout after the answer asks no one else";
}

// Port 0 is remembered but silent. The first round asks it alone; when that round times out, a
// second round asks every output, port 0 included.
TEST_F(SettingsTest, ARememberedOutputThatDoesNotAnswerIsFollowedByEveryOutput) {
    service->AddOutputPort("Interface Out");
    AttachModule(0);
    TSettingsValues stored;
    stored.OutputPort = QStringLiteral("Interface Out");
    WriteSettings(Settings(), stored);
    TWindowProbe w(Open());
    Deliver();
    QCoreApplication::processEvents();
    // Before any timeout, the remembered port 0 has had one request and the module's output none.
    EXPECT_EQ(service->Sent(0).size(), 1u);
    EXPECT_TRUE(service->Sent(module->OutputIndex()).empty());
    WaitForDetection(); // the first round's timeout, which starts the second round
    WaitForDetection();
    EXPECT_EQ(service->Sent(0).size(), 2u);
    EXPECT_EQ(service->Sent(module->OutputIndex()).size(), 1u);
    EXPECT_EQ(w.State().DetectedOutPort, module->OutputIndex());
    w.Form().close();
    // On close, the stored output becomes the name of the port that answered, the second entry of
    // the output list, instead of the silent one first remembered.
    EXPECT_EQ(ReadSettings(Settings()).OutputPort,
              QString::fromStdString(tw::MidiOutput().DeviceList()[1]));
}

// A detection with only a silent output must not overwrite the stored device, channel or ports. A
// start with ResetSettings set then drops every key and runs on the defaults.
TEST_F(SettingsTest, AModuleNotFoundKeepsTheRememberedPortsAndResetForgetsEverything) {
    service->AddOutputPort("Silent Out");
    TSettingsValues stored;
    stored.DeviceIndex = 1;
    stored.MidiChannel = 6;
    stored.InputPort = QStringLiteral("Module In");
    stored.OutputPort = QStringLiteral("Module Out");
    stored.WindowPos = kLargeScreen.topLeft() + QPoint(10, 10);
    OpenWith(stored).close();
    const TSettingsValues after = ReadSettings(Settings());
    EXPECT_EQ(after.InputPort, stored.InputPort);
    EXPECT_EQ(after.OutputPort, stored.OutputPort);
    EXPECT_EQ(after.DeviceIndex, 1);
    EXPECT_EQ(after.MidiChannel, 6);

    Restart();
    service->AddOutputPort("Silent Out");
    // Restart made a new service; this window is built by hand with ResetSettings, so the service
    // is installed here first.
    tw::SetMidiService(service);
    TMainFormOptions options;
    options.CollectionFile = CollectionFile();
    options.HistoryFolder = HistoryFolder();
    options.Dialogs = &dialogs;
    options.ProgramFolder = folder.path();
    options.Settings = &Settings();
    options.ResetSettings = true;
    window = std::make_unique<TMainForm>(options);
    // The keys are gone as soon as the window is constructed, before it is shown or any detection
    // runs.
    EXPECT_TRUE(Settings().allKeys().isEmpty());
    window->show();
    WaitForDetection();
    EXPECT_EQ(ComboBoxDevice()->currentIndex(), 0);
    EXPECT_EQ(WindowProbe().State().FamilyID, "0209");
    EXPECT_EQ(WindowProbe().State().MidiChannel, 0);
    // With no stored place, the window sits at the designed position, 550 pixels from the left
    // with its top edge at 0.
    EXPECT_EQ(window->pos(), QPoint(550, 0)) << "the designed place, top edge at 0";
    EXPECT_EQ(WindowProbe().Settings().FileFolder(), folder.path());
}

// A program laid out as `cmake --install` lays it out: bin/ and share/tonewright/ with the ROM
// tables under a prefix; and the folders a user has.
class InstallLayout {
  public:
    // Each ROM table is an empty file, in prefix/share/tonewright as an install lays them out and
    // in build beside a built program. Only where the files are matters to the folder tests, not
    // what they hold.
    InstallLayout() {
        for (const char *sub : {"prefix/bin", "prefix/share/tonewright", "build", "documents",
                                "home", "patches", "nodocuments/Tonewright"})
            QDir().mkpath(Path(sub));
        for (const char *table :
             {"PeaveySpectrumSynthPatches.dbf", "PeaveySpectrumBass2Patches.dbf"})
            for (const char *folder : {"prefix/share/tonewright", "build"})
                QFile(Path(folder) + QLatin1Char('/') + QLatin1String(table))
                    .open(QIODevice::WriteOnly);
        // "Tonewright" cannot be made in this documents folder: a file has the name.
        QDir().mkpath(Path("blocked"));
        // A file named Tonewright in blocked means no folder of that name can be made there.
        QFile(Path("blocked/Tonewright")).open(QIODevice::WriteOnly);
    }
    QString Path(const char *sub) const { return root_.filePath(QLatin1String(sub)); }

  private:
    // The whole layout lives in one temporary folder, removed with the object.
    QTemporaryDir root_;
};

// Which folder counts as installed: a program with ROM tables beside it is not installed, nor is a
// writable folder without any tables. A folder with tables in ../share/tonewright, or one that
// cannot be written into (including one that does not exist), counts as installed.
TEST(FileFolder, AnInstalledProgramIsKnownByWhereItsRomTablesAreNotByWritingIntoItsFolder) {
    const InstallLayout at;
    EXPECT_FALSE(IsInstalledProgram(at.Path("build"))) << "the ROM tables beside the program";
    EXPECT_FALSE(IsInstalledProgram(at.Path("patches"))) << "no ROM tables anywhere";
    EXPECT_TRUE(IsInstalledProgram(at.Path("prefix/bin"))) << "writable, tables in ../share";
    EXPECT_TRUE(IsInstalledProgram(at.Path("gone"))) << "a folder that cannot be written into";
    EXPECT_TRUE(IsInstalledProgram(QStringLiteral("/usr/bin"))) << "writable for root";
    EXPECT_TRUE(IsInstalledProgram(QStringLiteral("/usr/local/bin")));
}

// All cases share one layout, so a Tonewright folder made in documents by an earlier case is still
// there for later ones.
TEST(FileFolder, TheUsersFilesNeverGoWhereTheProgramIsInstalled) {
    const InstallLayout at;
    const QString documentsOwn = at.Path("documents") + QStringLiteral("/Tonewright");
    struct Case {
        const char *what;
        QString program;
        bool installed;
        QString remembered, documents, chosen;
    } cases[] = {
        // Run where it was built: today's choices.
        {"built, nothing remembered",
         at.Path("build"),
         false,
         {},
         at.Path("documents"),
         at.Path("build")},
        {"built, a folder of the user's", at.Path("build"), false, at.Path("patches"),
         at.Path("documents"), at.Path("patches")},
        {"built, a folder gone since", at.Path("build"), false, at.Path("gone"),
         at.Path("documents"), at.Path("build")},
        {"built, /usr/bin remembered", at.Path("build"), false, QStringLiteral("/usr/bin"),
         at.Path("documents"), at.Path("build")},
        {"built, /bin: /usr/bin by another name", at.Path("build"), false, QStringLiteral("/bin"),
         at.Path("documents"), at.Path("build")},
        // Installed: "Tonewright" in the documents folder, made when missing.
        {"installed, nothing remembered",
         at.Path("prefix/bin"),
         true,
         {},
         at.Path("documents"),
         documentsOwn},
        {"installed, its own folder", at.Path("prefix/bin"), true, at.Path("prefix/bin"),
         at.Path("documents"), documentsOwn},
        {"installed, its ROM tables' folder", at.Path("prefix/bin"), true,
         at.Path("prefix/share/tonewright"), at.Path("documents"), documentsOwn},
        {"installed, /usr/local/bin", at.Path("prefix/bin"), true, QStringLiteral("/usr/local/bin"),
         at.Path("documents"), documentsOwn},
        {"installed, a folder of the user's", at.Path("prefix/bin"), true, at.Path("patches"),
         at.Path("documents"), at.Path("patches")},
        {"installed, the documents folder's own", at.Path("prefix/bin"), true, documentsOwn,
         at.Path("documents"), documentsOwn},
        {"installed, no documents folder", at.Path("prefix/bin"), true, {}, {}, at.Path("home")},
        {"installed, the documents folder missing",
         at.Path("prefix/bin"),
         true,
         {},
         at.Path("nodocuments/gone"),
         at.Path("home")},
        {"installed, \"Tonewright\" cannot be made",
         at.Path("prefix/bin"),
         true,
         {},
         at.Path("blocked"),
         at.Path("home")},
    };
    // Besides the expected folder, each choice must be an existing directory. The installed cases
    // therefore prove that documents/Tonewright is created when it is missing.
    for (const Case &c : cases) {
        const QString chosen =
            ChooseFileFolder({c.program, c.installed, c.remembered, c.documents, at.Path("home")});
        EXPECT_EQ(chosen, c.chosen) << c.what;
        EXPECT_TRUE(QFileInfo(chosen).isDir()) << c.what;
    }
}

// As installed from the package, by a user who ran a version that wrote into its own folder.
TEST_F(SettingsTest, AnInstalledWindowKeepsTheUsersFilesInTheDocumentsFolder) {
    // The empty placeholder tables are replaced with real ones, so the window can load its tables
    // from ../share/tonewright. Each file is removed first because QFile::copy does not overwrite
    // an existing file.
    const InstallLayout at;
    for (const char *table : {"PeaveySpectrumSynthPatches.dbf", "PeaveySpectrumBass2Patches.dbf"}) {
        const QString installed =
            at.Path("prefix/share/tonewright") + QLatin1Char('/') + QLatin1String(table);
        QFile::remove(installed);
        ASSERT_TRUE(QFile::copy(TableFile(table), installed));
    }
    const QString bin = at.Path("prefix/bin");
    const QString own = at.Path("documents") + QStringLiteral("/Tonewright");
    TSettingsValues stored;
    // Both stored folders point at the installed program's own bin folder, the place an installed
    // program must never be given.
    stored.FileFolder = bin;
    stored.LoadFolder = bin;
    WriteSettings(Settings(), stored);
    AttachModule();
    tw::SetMidiService(service);
    TMainFormOptions options;
    options.CollectionFile = CollectionFile();
    options.Dialogs = &dialogs;
    options.ProgramFolder = bin;
    options.DocumentsFolder = at.Path("documents");
    options.Settings = &Settings();
    options.HistoryFolder = HistoryFolder();
    window = std::make_unique<TMainForm>(options);
    window->show();
    WaitForDetection();
    TWindowProbe w(*window);
    EXPECT_TRUE(dialogs.Messages.isEmpty())
        << dialogs.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w.State().FamilyID, "0209") << "the ROM tables found in ../share/tonewright";
    EXPECT_EQ(w.Settings().FileFolder(), own);
    EXPECT_EQ(FolderTree()->PathOf(w.State().FileFolderNode), own);
    EXPECT_EQ(SyxFileList()->Directory(), own) << "not the remembered load folder";

    // One filled slot is enough for a save: it must create exactly one folder under
    // documents/Tonewright and leave bin empty.
    w.State().SXMem->FillSlot(0, tw::GeneratedPatch(0, 0));
    QTest::mouseClick(ButtonSaveAsSYXfiles(), Qt::LeftButton);
    EXPECT_EQ(QDir(own).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    EXPECT_TRUE(QDir(bin).isEmpty());
    w.Form().close();
    // On close, both the file folder and the load folder are stored as documents/Tonewright,
    // replacing the bin folder.
    EXPECT_EQ(ReadSettings(Settings()).FileFolder, own);
    EXPECT_EQ(ReadSettings(Settings()).LoadFolder, own);
}

// A wanted place inside the available area is kept. Otherwise the window is centred and cut to the
// area. With 1280x1024, the x is (1280-1032)/2 = 124 and the y is (1024-848)/2 = 88. With
// 1366x768, the height is cut to 768 at y 0 and the x is 167.
TEST(WindowPlacement, InsideTheAvailableAreaCentredWhenItDoesNotFit) {
    const QRect fullHd(0, 0, 1920, 1050); // a panel takes 30 pixels
    const QRect designed(550, 0, 1032, 848);
    struct Case {
        QRect wanted, available, placed;
    } cases[] = {
        {designed, fullHd, designed},
        {designed, QRect(0, 0, 1280, 1024), QRect(124, 88, 1032, 848)},
        {designed, QRect(0, 0, 1366, 768), QRect(167, 0, 1032, 768)},
        {designed, QRect(0, 0, 1024, 600), QRect(0, 0, 1024, 600)},
        // A second screen to the left, and the place of a screen no longer there.
        {QRect(-1500, 100, 1032, 848), QRect(-1920, 0, 1920, 1080), QRect(-1500, 100, 1032, 848)},
        {QRect(3000, 100, 1032, 848), fullHd, QRect(444, 101, 1032, 848)},
        {QRect(1000, 300, 1032, 848), fullHd, QRect(444, 101, 1032, 848)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlaceWindow(c.wanted, c.available), c.placed) << c.available.width();
}

// Each case restarts and places the window at 550,0 from the screen's top-left. The window must
// fit its screen; a scroll area is added only where the designed 1024x792 client does not fit.
TEST_F(SettingsTest, OnASmallScreenTheContentScrollsAndTheWindowFitsOnALargeOneNothingChanges) {
    struct Case {
        QRect screen;
        bool scrolls;
    } cases[] = {{kLaptopScreen, true}, {kLargeScreen, false}, {kDesktopScreen, false}};
    for (const Case &c : cases) {
        Restart();
        TSettingsValues stored;
        stored.WindowPos = c.screen.topLeft() + QPoint(550, 0);
        TMainForm &w = OpenWith(stored);
        // The designed window height is the 792-pixel client plus the menu bar's height.
        const QSize designed(1024, 792 + w.menuBar()->height());
        EXPECT_TRUE(c.screen.contains(Frame(w))) << c.screen.width();
        auto *scroll = qobject_cast<QScrollArea *>(w.centralWidget());
        EXPECT_EQ(scroll != nullptr, c.scrolls) << c.screen.width();
        if (scroll) {
            EXPECT_EQ(scroll->widget()->objectName(), QStringLiteral("MainFormClient"));
            EXPECT_EQ(scroll->widget()->size(), QSize(1024, 792));
            // When the client scrolls, the frame is exactly as tall as the screen.
            EXPECT_EQ(Frame(w).height(), c.screen.height());
            // Every part of the content can be scrolled into view.
            scroll->ensureWidgetVisible(ButtonClose());
            // After scrolling to the Close button, part of it must be visible, so nothing lies
            // beyond the scroll range.
            EXPECT_TRUE(ButtonClose()->visibleRegion().isEmpty() == false);
        } else {
            EXPECT_EQ(w.centralWidget()->objectName(), QStringLiteral("MainFormClient"));
            EXPECT_EQ(w.size(), designed);
        }
    }
}

} // namespace
