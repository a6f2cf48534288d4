/*
 * Tests of the main window, driven through the WindowTest fixture and a TWindowProbe that looks up
 * its named children and parts. Each test sets up ports on an in-memory MIDI service, builds the
 * window with Create or Open, usually shows it and waits for module detection, then works its
 * controls, actions or timers. It then checks the window's state, which ports the service holds
 * open, the messages it recorded as sent, and the dialogs the fixture recorded. The helpers in the
 * anonymous namespace fill a patch slot, read or build the patch tree's row texts, watch events
 * and pick a device the way a user would.
 */
#include <QAction>

#include <algorithm>
#include <functional>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "app/widgets/checkgroup.h"
#include "app/widgets/eventtimer.h"
#include "app/widgets/myecslider.h"
#include "app/widgets/panel.h"
#include "app/widgets/picture.h"
#include "app/widgets/romgrid.h"
#include "app/widgets/shellviews.h"
#include "app/window/settings.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"
#include "windowfixture.h"
#include "windowprobe.h"

namespace {

// Builds a generated dump for the given patch number, with 0 as the first argument. Tests store it
// in a SysEx memory slot so they can check that a device switch empties the slot again.
std::vector<uint8_t> SomeDump(uint8_t patch) {
    std::vector<uint8_t> dump = tw::GeneratedPatch(0, patch);
    return dump;
}

// Collects the column-0 text of each top-level row of TreeViewPatches, in row order. Tests compare
// the result with EmptyTreeTexts or with an earlier snapshot to see whether the tree was rebuilt.
QStringList TreeTexts(const TWindowProbe &w) {
    const QTreeWidget *tree = w.Find<QTreeWidget>("TreeViewPatches");
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

// Builds the 64 rows the patch tree shows when no patch is held, numbered from 0. For example, i =
// 5 gives "5 - empty" and the last row is "63 - empty".
QStringList EmptyTreeTexts() {
    QStringList texts;
    for (int i = 0; i < 64; ++i)
        texts << QStringLiteral("%1 - empty").arg(i);
    return texts;
}

// Calls `seen` for each event of `type` that reaches `object`.
class EventWatch : public QObject {
  public:
    // Installs itself as an event filter on object but does not take a parent. The caller keeps it
    // alive, as the stack instance in the first-paint test does for the rest of that test.
    EventWatch(QObject *object, QEvent::Type type, std::function<void()> seen)
        : type_(type), seen_(std::move(seen)) {
        object->installEventFilter(this);
    }
    // Always returns false, so the event still reaches the watched object. The watch only observes
    // and never swallows a paint or any other event.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == type_)
            seen_();
        return false;
    }

  private:
    // The event type to react to; events of any other type pass without calling seen_.
    QEvent::Type type_;
    // Called once for each matching event. It runs inside event delivery, so it must not block.
    std::function<void()> seen_;
};

// Selects the device the way a user pick does. setCurrentIndex alone does not emit activated, so
// the signal is emitted by hand. It is emitted even when index is already current, which the test
// of re-choosing the same device relies on.
void ChooseDevice(const TWindowProbe &w, int index) {
    QComboBox *device = w.Find<QComboBox>("ComboBoxDevice");
    device->setCurrentIndex(index);
    emit device->activated(index);
}

} // namespace

// The caption is built while the window opens, so the German locale is set before Open. It is put
// back right after detection, before any check, so later tests in the same process see the
// previous default.
TEST_F(WindowTest, CaptionsCarryVersionAndBuildDateWhateverTheLocale) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TWindowProbe w(Open());
    WaitForDetection();
    QLocale::setDefault(previous);
    EXPECT_EQ(w.Form().windowTitle(), QStringLiteral("Tonewright  V 1.00  2021-01-17"));
    EXPECT_EQ(w.Find<QLabel>("StaticTextProgramName")->text(),
              QStringLiteral("Tonewright  V 1.00  "));
}

// Create is used here instead of Open because the checks that follow are of the state right after
// construction. The window is only shown further down.
TEST_F(WindowTest, FormCreateOpensEveryPortButTheWindowsSoftwareSynth) {
    service->AddInputPort("In A");
    service->AddInputPort("In B");
    service->AddOutputPort("Out A");
    service->AddOutputPort("Microsoft GS Wavetable Synth");
    service->AddOutputPort("Microsoft GS Wavetable Synth 2");
    service->AddOutputPort("Out B");
    TWindowProbe w(Create());
    // The output check group lists the same four ports in the service's order. Index i of the
    // group and output i of the service are therefore the same port.
    TCheckGroup *outputs = w.Find<TCheckGroup>("CheckGroupOutputMIDI");

    // Only an exact match of the synth port name stays closed. "Out A" is open, the plain name at
    // index 1 is closed, and the same name with " 2" appended at index 2 is opened like any other
    // port.
    const std::vector<bool> outputsOpen{true, false, true, true};
    ASSERT_EQ(outputs->Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(service->IsOutputOpen(i), outputsOpen[static_cast<size_t>(i)]) << "output " << i;
        EXPECT_EQ(outputs->Checked(i), outputsOpen[static_cast<size_t>(i)]) << "output " << i;
    }
    EXPECT_EQ(w.Find<TCheckGroup>("CheckGroupInputMIDI")->Items(),
              (QStringList{QStringLiteral("In A"), QStringLiteral("In B")}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(service->IsInputOpen(i)) << "input " << i;
        EXPECT_TRUE(w.Find<TCheckGroup>("CheckGroupInputMIDI")->Checked(i)) << "input " << i;
    }

    // From then on the lists are the user's: unticking closes, ticking opens again.
    w.Form().show();
    // After show, detection runs. The settings page is then brought forward so that the clicks
    // land on a visible check box.
    WaitForDetection();
    ShowPage(w.Find<QWidget>("TabSheetSettings"));
    ASSERT_TRUE(service->IsOutputOpen(0));
    // Clicking the box of output 0 toggles it: the first click closes the port in the service and
    // the second one opens it again.
    ClickItem(outputs->ItemBox(0));
    EXPECT_FALSE(service->IsOutputOpen(0));
    ClickItem(outputs->ItemBox(0));
    EXPECT_TRUE(service->IsOutputOpen(0));
}

// Create leaves the window unshown, so the first block sees only what construction set up. The
// family is still empty at that point and is chosen only once the window is shown.
TEST_F(WindowTest, StartUpLeavesTheWindowAsTheUserFirstSeesIt) {
    // FormCreate's adjustments of the designed window.
    TWindowProbe w(Create());
    EXPECT_EQ(w.Form().y(), 0);
    EXPECT_EQ(ExtendedNotebookMain()->currentWidget(), w.Find<QWidget>("TabSheetInfo"));
    EXPECT_FALSE(IsTabVisible(w.Find<QWidget>("TabSheet_DEBUG")));
    EXPECT_TRUE(IsTabVisible(w.Find<QWidget>("TabSheet1")));
    EXPECT_TRUE(w.Find<QPlainTextEdit>("MemoSYSEXDataBlock")->isHidden());
    EXPECT_TRUE(MemoDataInputLog()->isHidden());
    EXPECT_TRUE(MemoDataOutputLog()->isHidden());
    EXPECT_EQ(w.Find<TPanel>("Panel_FileManagement")->width(), 848);
    EXPECT_FALSE(ButtonSaveSoundToPresetNr()->isEnabled());
    EXPECT_EQ(w.Find<QSpinBox>("SpinEdit_MIDIchannel")->value(), 1);
    EXPECT_EQ(w.Find<QSpinBox>("SpinEdit_EditBuffer")->value(), 63);
    EXPECT_EQ(w.State().FamilyID, "");

    // FormShow's.
    w.Find<QTabWidget>("ExtendedNotebookSub1")->setCurrentIndex(3);
    // The first sub-notebook is moved to page 3 before show. Seeing its Main page current
    // afterwards proves that showing the window resets the page rather than keeping what was
    // current.
    w.Form().show();
    WaitForDetection();
    EXPECT_EQ(w.Find<QTabWidget>("ExtendedNotebookSub1")->currentWidget(),
              w.Find<QWidget>("TabSheet_OSC12_Main"));
    EXPECT_EQ(w.Find<QTabWidget>("ExtendedNotebookSub2")->currentWidget(),
              w.Find<QWidget>("TabSheet_OSC34_Main"));
    EXPECT_EQ(Edit_CopyFromROM()->text(), QStringLiteral("64"));
    EXPECT_EQ(TreeTexts(w), EmptyTreeTexts());

    // The Synth is set up: family, offset, its heading and picture, its ROM table in the grid.
    EXPECT_EQ(w.State().FamilyID, "0209");
    EXPECT_EQ(w.State().NoteOffset, 0);
    EXPECT_EQ(w.Find<QLabel>("StaticText1")->text(),
              QStringLiteral("Peavey Spectrum Synth  architecture"));
    EXPECT_EQ(w.Find<TPicture>("ImageSynthFrontpanel")->Resource(),
              QStringLiteral(":/pictures/synth_frontpanel.svg"));
    // The ROM grid is filled from the family's table once the window is shown. Column 1 gets a
    // fixed width of 130.
    EXPECT_EQ(DBGridROMpatches()->RowCount(), 192);
    EXPECT_EQ(DBGridROMpatches()->columnWidth(1), 130);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    // The file page's folder node is named after the fixture's temporary folder, which is passed
    // in as the program folder.
    EXPECT_EQ(w.State().FileFolderNode.data().toString(), QDir(folder.path()).dirName());

    // The navigator browses only; the table is never edited from the window.
    for (auto b :
         {TDBNavigator::Insert, TDBNavigator::Delete, TDBNavigator::Edit, TDBNavigator::Post})
        EXPECT_TRUE(w.Find<TDBNavigator>("DBNavigator1")->ButtonOf(b)->isHidden()) << b;
    for (auto b :
         {TDBNavigator::First, TDBNavigator::Prior, TDBNavigator::Next, TDBNavigator::Last})
        EXPECT_FALSE(w.Find<TDBNavigator>("DBNavigator1")->ButtonOf(b)->isHidden()) << b;

    // Lists the expected interval and enabled state of each timer after the first show. Of the
    // three listed, only TimerDBF is running.
    struct TimerCase {
        TEventTimer *timer;
        int interval;
        bool enabled;
    };
    for (const TimerCase &c : {TimerCase{w.Find<TEventTimer>("TimerMIDImelody"), 250, false},
                               TimerCase{w.Find<TEventTimer>("TimerMIDIchords"), 120, false},
                               TimerCase{w.Find<TEventTimer>("TimerDBF"), 200, true}}) {
        EXPECT_EQ(c.timer->Interval(), c.interval) << c.timer->objectName().toStdString();
        EXPECT_EQ(c.timer->Enabled(), c.enabled) << c.timer->objectName().toStdString();
    }
    // The timeout timer is also idle after start-up, and it is checked apart from the table above.
    EXPECT_FALSE(TimerTimeout()->Enabled());
}

TEST_F(WindowTest, WindowHasAFixedSizeAndNoMaximizeBox) {
    TMainForm &w = Open();
    WaitForDetection();
    // Equal minimum and maximum sizes are what stop the user from resizing the window.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_EQ(w.width(), 1024);
    // Only the central widget's size is pinned here, at 1024 by 792. The outer height also
    // includes the menu bar, so it is not compared.
    EXPECT_EQ(w.centralWidget()->size(), QSize(1024, 792));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(WindowTest, EveryNamedControlExistsOnce) {
    TWindowProbe w(Open());
    WaitForDetection();
    const char *const names[] = {"Panel_Bottom",
                                 "ButtonClose",
                                 "ButtonSendMIDINote",
                                 "ButtonPlayMIDImelody",
                                 "ButtonPlayMIDIchords",
                                 "EditMidiMonIn",
                                 "EditMidiMonOut",
                                 "Panel_Top",
                                 "ComboBoxDevice",
                                 "Label1",
                                 "SpinEdit_MIDIchannel",
                                 "Label2",
                                 "EditRAMnumber",
                                 "ButtonSendRAMpatchToPresetNr",
                                 "SpinEdit_TargetPatchNumber",
                                 "ButtonSaveSoundToPresetNr",
                                 "SpinEdit_EditBuffer",
                                 "ExtendedNotebookMain",
                                 "TabSheetInfo",
                                 "TabSheet_FileManagement",
                                 "TabSheet_CopyFromROM",
                                 "TabSheet_General",
                                 "TabSheetOSC12",
                                 "TabSheetOSC34",
                                 "TabSheet_Reserved",
                                 "TabSheetSettings",
                                 "TabSheet_DEBUG",
                                 "TabSheet1",
                                 "ImageSynthFrontpanel",
                                 "Memo1",
                                 "Panel1",
                                 "StaticText1",
                                 "Image2",
                                 "StaticText5",
                                 "Panel2",
                                 "Label3",
                                 "Button_Load_SYX_file",
                                 "ButtonLoadAllPatches",
                                 "Panel_FileManagement",
                                 "ShellTreeView1",
                                 "Splitter1",
                                 "FileListBox1",
                                 "MemoSYSEXDataBlock",
                                 "TreeViewPatches",
                                 "PanelWarning",
                                 "Label6",
                                 "Label7",
                                 "Label8",
                                 "ButtonSaveAsMIDIfile",
                                 "ButtonSaveAsSYXfiles",
                                 "Label10",
                                 "EditROMpatchName",
                                 "Edit_CopyFromROM",
                                 "ButtonCopyFromROMtoRAM",
                                 "SpinEdit_CopyToRAM",
                                 "DBGridROMpatches",
                                 "DBNavigator1",
                                 "StaticTextPatchNumber",
                                 "Label19",
                                 "Memo2",
                                 "Panel_General",
                                 "Panel8",
                                 "Panel9",
                                 "Panel10",
                                 "Panel11",
                                 "ExtendedNotebookSub1",
                                 "TabSheet_OSC12_Main",
                                 "TabSheet_OSC12",
                                 "Filter1",
                                 "TabSheet_Filter1ADSR",
                                 "TabSheet_Amp1Env",
                                 "TabSheet_AuxEnv1Blk",
                                 "TabSheet_LFO12",
                                 "Panel12",
                                 "Panel_OSC12",
                                 "Panel4",
                                 "Panel5",
                                 "Panel14",
                                 "ImageFilterType",
                                 "Panel_Filter1ADSR",
                                 "Panel17",
                                 "Panel19",
                                 "ImageDAHDSR",
                                 "Panel_Amp1Env",
                                 "Panel20",
                                 "Panel25",
                                 "Panel_AuxEnv1Blk",
                                 "Panel26",
                                 "Panel28",
                                 "Panel22",
                                 "ImageWaveshapeType",
                                 "Label22",
                                 "ExtendedNotebookSub2",
                                 "TabSheet_OSC34_Main",
                                 "TabSheet_OSC34",
                                 "Filter2",
                                 "TabSheet_Filter2ADSR",
                                 "TabSheet_Amp2Env",
                                 "TabSheet_AuxEnv2Blk",
                                 "TabSheet_LFO34",
                                 "Panel13",
                                 "Panel_OSC34",
                                 "Panel6",
                                 "Panel7",
                                 "Panel15",
                                 "Panel_Filter2ADSR",
                                 "Panel16",
                                 "Panel18",
                                 "ImageDAHDSR1",
                                 "Panel_Amp2Env",
                                 "Panel21",
                                 "Panel24",
                                 "Panel_AuxEnv2Blk",
                                 "Panel27",
                                 "Panel29",
                                 "Panel23",
                                 "Label23",
                                 "Panel_Reserved",
                                 "Panel30",
                                 "Panel31",
                                 "ButtonDetectMIDIconnection",
                                 "Label11",
                                 "CheckGroupInputMIDI",
                                 "CheckGroupOutputMIDI",
                                 "Label5",
                                 "ButtonClearMemo2",
                                 "MemoDataInputLog",
                                 "Label4",
                                 "ButtonClearMemo1",
                                 "MemoDataOutputLog",
                                 "ButtonTestSysExDumpRequestEditBuffer",
                                 "ButtonTestWritePatchName",
                                 "ButtonSysExDumpRequestSinglePatch",
                                 "ButtonRaiseTestException",
                                 "Panel3",
                                 "Label9",
                                 "Image1",
                                 "StaticText2",
                                 "StaticText3",
                                 "StaticText4",
                                 "Image3",
                                 "StaticTextProgramName"};
    // findChildren searches recursively by exact object name. A count of exactly 1 catches a
    // missing control and a duplicated name alike.
    for (const char *name : names)
        EXPECT_EQ(w.Form().findChildren<QWidget *>(QString::fromLatin1(name)).size(), 1) << name;
    // Timers, actions and menu items are not widgets, so they are counted as QObject. A QWidget
    // search would report zero for them.
    for (const char *name :
         {"TimerMIDImelody", "TimerMIDIchords", "TimerTimeout", "TimerDBF", "ActionMainForm_Close",
          "ActionHelp", "Menu_File_Close", "Menu_Help_About", "MenuItemRenamePatch"})
        EXPECT_EQ(w.Form().findChildren<QObject *>(QString::fromLatin1(name)).size(), 1) << name;
    // The right-hand panels keep to the right edge of their pages.
    EXPECT_EQ(w.Find<TPanel>("Panel_Reserved")->geometry().right(),
              w.Find<QWidget>("TabSheet_Reserved")->width() - 1);
    EXPECT_EQ(w.Find<TPanel>("Panel_Reserved")->width(), 510);
}

TEST_F(WindowTest, DeviceSwitchSetsUpTheOtherModuleAndForgetsThePatches) {
    service->AddOutputPort("Out A");
    TWindowProbe w(Open());
    WaitForDetection();
    // The first live-editing row is the first oscillator's wave slider. Position 100 is valid
    // under the Synth family but above the Bass II maximum of 77, so after the switch the position
    // must clamp to 77.
    TMyECSlider *osc1Wave = w.LiveEditing().ParameterControls()[0].Slider;
    ASSERT_NE(osc1Wave, nullptr);
    osc1Wave->SetPosition(100);
    // Slot 5 is filled and its tree row renamed. After the switch both must be back to empty,
    // showing that the other module's patches were dropped.
    w.State().SXMem->FillSlot(5, SomeDump(5));
    TreeViewPatches()->topLevelItem(5)->setText(0, QStringLiteral("5 - Fat Bass"));

    // A running melody is stopped before the family changes.
    TEventTimer *melody = w.Find<TEventTimer>("TimerMIDImelody");
    std::string familyAtStop;
    // Records the family at the moment the melody timer emits StopTimer. Seeing "0209" there
    // proves the melody stopped before the family changed to "020E".
    QObject::connect(melody, &TEventTimer::StopTimer, [&] { familyAtStop = w.State().FamilyID; });
    w.Playback().ButtonPlayMIDImelodyClick();
    ASSERT_TRUE(melody->Enabled());

    // Recording is switched on just before the switch, so the probe looked for below must come
    // from the detection the switch starts.
    service->SetRecording(true);
    ChooseDevice(w, 1);
    WaitForDetection();
    EXPECT_FALSE(melody->Enabled());
    EXPECT_EQ(familyAtStop, "0209");
    EXPECT_EQ(w.State().FamilyID, "020E");
    EXPECT_EQ(w.State().NoteOffset, 12);
    EXPECT_EQ(w.Find<QLabel>("StaticText1")->text(),
              QStringLiteral("Peavey Spectrum Bass II  architecture"));
    EXPECT_EQ(w.Find<TPicture>("ImageSynthFrontpanel")->Resource(),
              QStringLiteral(":/pictures/bass2_frontpanel.svg"));
    EXPECT_FALSE(w.State().SXMem->HasDump(5));
    EXPECT_EQ(TreeTexts(w), EmptyTreeTexts());
    EXPECT_TRUE(dialogs.Exceptions.isEmpty());
    // Rows 0, 17, 179 and 196 are samples across the parameter controls. Each one's maximum
    // follows the family: 77 under Bass II here, and 123 again once the Synth is chosen back.
    for (int row : {0, 17, 179, 196})
        EXPECT_EQ(w.LiveEditing().ParameterControls()[static_cast<size_t>(row)].Slider->Max(), 77)
            << row;
    EXPECT_EQ(osc1Wave->Position(), 77);
    // A new detection asks for a dump under the Bass II family.
    const std::vector<uint8_t> probe{0xF0, 0x00, 0x00, 0x1B, 0x02, 0x0E, 0x00, 0x01, 0x00, 0xF7};
    const auto sent = service->Sent(0);
    // std::find compares whole messages, so only a message equal to probe byte for byte counts as
    // sent on output 0.
    EXPECT_NE(std::find(sent.begin(), sent.end(), probe), sent.end());

    ChooseDevice(w, 0);
    WaitForDetection();
    EXPECT_EQ(w.State().FamilyID, "0209");
    EXPECT_EQ(w.State().NoteOffset, 0);
    for (int row : {0, 17, 179, 196})
        EXPECT_EQ(w.LiveEditing().ParameterControls()[static_cast<size_t>(row)].Slider->Max(), 123)
            << row;
}

// Qt reports a pick of the item already shown as a choice as well: only a real change of the
// device forgets the patches and detects the module anew.
TEST_F(WindowTest, ChoosingTheDeviceAlreadyChosenKeepsThePatches) {
    AttachModule();
    TWindowProbe w(Open());
    WaitForDetection();
    // Downloads all patches from the attached module. Each round delivers the module's pending
    // answers and lets the window handle them. The loop stops when no SysEx is expected any more,
    // or after 4 rounds so that a stalled download cannot hang the test.
    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    for (int i = 0; i < 4 && w.Transfer().SysExExpected() != tw::SYSEX_msg_NONE; ++i) {
        Deliver();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE) << "the download ended";
    const QStringList loaded = TreeTexts(w);
    // The last row reading "63 - loaded" shows that all 64 patches arrived before the same device
    // is picked again.
    ASSERT_EQ(loaded.back(), QStringLiteral("63 - loaded"));
    service->SetRecording(true);

    // Index 0 is the device already chosen. Emitting activated for it must leave the dumps, the
    // tree and the detected port as they were, and send nothing to the module.
    ChooseDevice(w, 0);
    WaitForDetection();
    for (uint16_t n = 0; n < 64; ++n)
        EXPECT_TRUE(w.State().SXMem->HasDump(n)) << n;
    EXPECT_EQ(TreeTexts(w), loaded);
    EXPECT_TRUE(service->Sent(module->OutputIndex()).empty()) << "no detection ran";
    EXPECT_EQ(w.State().DetectedOutPort, module->OutputIndex());

    // A real change to index 1 switches the family and clears the loaded dumps and the tree.
    ChooseDevice(w, 1);
    WaitForDetection();
    EXPECT_EQ(w.State().FamilyID, "020E");
    EXPECT_FALSE(w.State().SXMem->HasDump(0));
    EXPECT_EQ(TreeTexts(w), EmptyTreeTexts());
}

// Without a readable table the window goes on without the ROM list: one message, the exact
// "not found" for a missing file and the reason for anything else in its place, and the
// navigator browses only, as it always does.
TEST_F(WindowTest, MissingOrUnreadableSynthTableAtFirstShowIsReportedWithItsReason) {
    // Each case removes whatever is at the table's path, then spoils it in its own way, then opens
    // a fresh window. Only the reason in the message differs between cases.
    const QString table = TableFile("PeaveySpectrumSynthPatches.dbf");
    const QString head = QStringLiteral("Exception:  Database \"PeaveySpectrumSynthPatches.dbf\" ");
    const struct {
        const char *what;
        std::function<void()> spoil;
        QString message;
    } cases[] = {
        {"missing", [] {}, head + QStringLiteral("not found")},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(table)); },
         head + QStringLiteral("cannot be read: Is a directory")},
        {"not a table",
         [&] {
             QFile junk(table);
             ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
             junk.write("not a dBase table at all");
         },
         head + QStringLiteral("cannot be read: not a dBase table")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Everything the last case touched is replaced before the next one: the window, the MIDI
        // layer, a new in-memory service and the recorded dialogs. This makes each Open start from
        // scratch.
        window.reset();
        tw::ResetMidiForTests();
        service = std::make_shared<tw::InMemoryMidiService>();
        dialogs.Clear();
        // Both the file and a folder of that name are removed, so every case starts from a missing
        // table before its spoil step runs.
        QFile::remove(table);
        QDir(table).removeRecursively();
        c.spoil();
        service->AddOutputPort("Out A");
        service->SetRecording(true);
        TWindowProbe w(Open());
        WaitForDetection();
        // Nothing may be sent when the table cannot be read, even with an output port present and
        // recording on.
        EXPECT_TRUE(service->Sent(0).empty());
        EXPECT_EQ(dialogs.Messages.size(), 1);
        EXPECT_EQ(dialogs.Messages.value(0).toStdString(), c.message.toStdString());
        EXPECT_TRUE(dialogs.Exceptions.isEmpty());
        EXPECT_EQ(w.State().FamilyID, "0209");
        EXPECT_EQ(DBGridROMpatches()->RowCount(), 0);
        // Walks every navigator button. The browse buttons, First through Last plus Cancel and
        // Refresh, stay visible, and every other one is hidden.
        for (int b = 0; b < TDBNavigator::ButtonCount; ++b) {
            const bool browses =
                b <= TDBNavigator::Last || b == TDBNavigator::Cancel || b == TDBNavigator::Refresh;
            EXPECT_EQ(w.Find<TDBNavigator>("DBNavigator1")
                          ->ButtonOf(static_cast<TDBNavigator::Button>(b))
                          ->isHidden(),
                      !browses)
                << b;
        }
    }
}

TEST_F(WindowTest, MissingTableOnDeviceSwitchStillForgetsTheOtherModulesPatches) {
    // Only the Bass II table is removed. The Synth table is still in place, so the first show
    // succeeds and the failure comes only with the switch.
    ASSERT_TRUE(QFile::remove(TableFile("PeaveySpectrumBass2Patches.dbf")));
    TWindowProbe w(Open());
    WaitForDetection();
    w.State().SXMem->FillSlot(7, SomeDump(7));
    TreeViewPatches()->topLevelItem(7)->setText(0, QStringLiteral("7 - Lead"));

    ChooseDevice(w, 1);
    WaitForDetection();
    // On a device switch the missing table is reported through the exception display. At first
    // show it went to the message list instead.
    ASSERT_EQ(dialogs.Exceptions.size(), 1);
    EXPECT_EQ(dialogs.Exceptions[0],
              QStringLiteral("Exception:  Database \"PeaveySpectrumBass2Patches.dbf\" not found"));
    EXPECT_EQ(w.State().FamilyID, "020E");
    // A Synth dump kept now would be saved and sent as a Bass II patch.
    EXPECT_FALSE(w.State().SXMem->HasDump(7));
    EXPECT_EQ(TreeTexts(w), EmptyTreeTexts());
    EXPECT_EQ(w.State().NoteOffset, 12);
}

TEST_F(WindowTest, TestErrorReachesTheExceptionDisplayAndTheWindowGoesOn) {
    TWindowProbe w(Open());
    WaitForDetection();
    // The logs are hidden at start-up, so they are shown here and filled with text. That way each
    // clear button's effect can be seen.
    ShowPage(w.Find<QWidget>("TabSheet_DEBUG"));
    QPlainTextEdit *outputLog = MemoDataOutputLog();
    QPlainTextEdit *inputLog = MemoDataInputLog();
    outputLog->show();
    inputLog->show();
    outputLog->setPlainText(QStringLiteral("90 3C 7F"));
    inputLog->setPlainText(QStringLiteral("F0 00 00 1B"));

    QTest::mouseClick(w.Find<QPushButton>("ButtonRaiseTestException"), Qt::LeftButton);
    // The test exception goes to the exception display only, and the window stays visible
    // afterwards.
    EXPECT_EQ(dialogs.Exceptions, QStringList{QStringLiteral("Raising a Exception, testwise ..")});

    // Each clear button empties its own log only.
    QTest::mouseClick(w.Find<QPushButton>("ButtonClearMemo1"), Qt::LeftButton);
    EXPECT_TRUE(outputLog->toPlainText().isEmpty());
    EXPECT_FALSE(inputLog->toPlainText().isEmpty());
    QTest::mouseClick(w.Find<QPushButton>("ButtonClearMemo2"), Qt::LeftButton);
    EXPECT_TRUE(inputLog->toPlainText().isEmpty());
    EXPECT_TRUE(w.Form().isVisible());
}

TEST_F(WindowTest, AboutAndDonation) {
    TWindowProbe w(Open());
    WaitForDetection();
    QAction *about = w.Find<QAction>("Menu_Help_About");
    // The self-test and About come first; the list of keyboard shortcuts follows them.
    EXPECT_EQ(w.Find<QMenu>("Menu_Help")->actions().mid(0, 2),
              (QList<QAction *>{w.Find<QAction>("Menu_Help_SelfTest"), about}));
    // The About action's visible text is its action name as given.
    EXPECT_EQ(about->text(), QStringLiteral("ActionHelp"));
    about->trigger();
    EXPECT_EQ(dialogs.Messages,
              QStringList{QStringLiteral("Tonewright  V 1.00  \n\n    If You have any questions\n"
                                         "    please mail to " TONEWRIGHT_SUPPORT_EMAIL)});
    EXPECT_EQ(w.Find<QLabel>("StaticText4")->text(),
              QStringLiteral("please write to " TONEWRIGHT_SUPPORT_EMAIL));

    ShowPage(w.Find<QWidget>("TabSheet1"));
    // Clicking either static text opens nothing: no URL is recorded.
    QTest::mouseClick(w.Find<QLabel>("StaticText2"), Qt::LeftButton);
    QTest::mouseClick(w.Find<QLabel>("StaticText3"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.Urls.isEmpty());
    // The recorded URL open is made to fail. The check that the messages still hold only the About
    // text shows that the failure is not reported.
    dialogs.OpenUrlResult = false; // no browser: nothing is shown
    QTest::mouseClick(w.Find<TPicture>("Image3"), Qt::LeftButton);
    EXPECT_EQ(dialogs.Urls, QStringList{QStringLiteral(TONEWRIGHT_DONATION_URL)});
    EXPECT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Exceptions.isEmpty());
}

TEST_F(WindowTest, CloseStopsPlaybackAndClosesEveryPort) {
    AttachModule();
    TWindowProbe w(Open());
    WaitForDetection();
    ASSERT_TRUE(service->IsOutputOpen(module->OutputIndex()));
    ASSERT_TRUE(service->IsInputOpen(module->InputIndex()));
    w.Playback().ButtonPlayMIDIchordsClick();
    // The spy is created after the chords start, so it counts only the stop caused by closing.
    QSignalSpy stopped(w.Find<TEventTimer>("TimerMIDIchords"), &TEventTimer::StopTimer);

    // Closing through the menu must stop the chords timer once, hide the window and close both of
    // the module's ports.
    w.Find<QAction>("Menu_File_Close")->trigger();
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(w.Form().isVisible());
    EXPECT_FALSE(service->IsOutputOpen(module->OutputIndex()));
    EXPECT_FALSE(service->IsInputOpen(module->InputIndex()));
}

// The window is on the screen at once: what its first paint shows is built before it, in its
// remembered state, and the rest of the start-up (the MIDI set-up first) follows the paint.
TEST_F(WindowTest, TheFirstPaintShowsTheFirstPageAndTheRestOfTheStartUpFollowsIt) {
    AttachModule(1);
    TSettingsValues remembered;
    // The remembered device is 1 and the channel 5. The spin box is expected to show one more than
    // the stored channel: 5 is shown as 6.
    remembered.DeviceIndex = 1;
    remembered.MidiChannel = 5;
    WriteSettings(Settings(), remembered);
    tw::SetMidiService(service);
    int midiSetUps = 0;
    bool portOpenBeforeSetUp = true;
    TMainFormOptions options;
    options.CollectionFile = CollectionFile();
    options.Dialogs = &dialogs;
    options.ProgramFolder = folder.path();
    options.Settings = &Settings();
    options.HistoryFolder = HistoryFolder();
    // Counts calls to the MIDI set-up hook and records whether the module's output port was
    // already open when it ran. Both are checked after the start-up.
    options.SetUpMidi = [&] {
        ++midiSetUps;
        portOpenBeforeSetUp = service->IsOutputOpen(module->OutputIndex());
    };
    // Constructing the window does not show it. Everything checked before show was therefore built
    // by the constructor from the remembered settings.
    window = std::make_unique<TMainForm>(options);
    TWindowProbe w(*window);

    EXPECT_EQ(w.Find<QLabel>("StaticText1")->text(),
              QStringLiteral("Peavey Spectrum Bass II  architecture"));
    EXPECT_EQ(w.Find<TPicture>("ImageSynthFrontpanel")->Resource(),
              QStringLiteral(":/pictures/bass2_frontpanel.svg"));
    EXPECT_EQ(ComboBoxDevice()->currentIndex(), 1);
    EXPECT_EQ(w.Find<QSpinBox>("SpinEdit_MIDIchannel")->value(), 6);
    EXPECT_EQ(w.State().MidiChannel, 5);
    EXPECT_FALSE(ButtonSaveSoundToPresetNr()->isEnabled());
    EXPECT_NE(ButtonCompare(), nullptr);
    EXPECT_FALSE(IsTabVisible(w.Find<QWidget>("TabSheet_DEBUG")));
    EXPECT_EQ(w.Form().y(), 0);
    EXPECT_EQ(midiSetUps, 0);
    // Not built yet: findChild, as Find would throw for a missing name.
    EXPECT_EQ(w.Form().findChild<TCheckGroup *>(QStringLiteral("CheckGroupOutputMIDI")), nullptr)
        << "built before the paint";
    EXPECT_FALSE(w.StartUpCompleted());

    QSignalSpy startedUp(&w.Form(), &TMainForm::StartedUp);
    bool painted = false, builtAtFirstPaint = false;
    // std::exchange returns the old flag, so only the first paint records whether the output check
    // group already exists. Later paints change nothing.
    EventWatch paints(&w.Form(), QEvent::Paint, [&] {
        if (!std::exchange(painted, true))
            builtAtFirstPaint = w.Form().findChild<TCheckGroup *>(
                                    QStringLiteral("CheckGroupOutputMIDI")) != nullptr;
    });
    w.Form().show();
    // Waits up to kStuckMs for the start-up queued behind the first paint to finish. A timeout
    // fails the test with the reason given.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.StartUpCompleted(); }, kStuckMs))
        << "the start-up did not follow the first paint";
    EXPECT_TRUE(painted);
    EXPECT_FALSE(builtAtFirstPaint);
    EXPECT_EQ(midiSetUps, 1);
    // The hook ran while the module's port was still closed. The port is open only afterwards.
    EXPECT_FALSE(portOpenBeforeSetUp);
    EXPECT_TRUE(service->IsOutputOpen(module->OutputIndex()));
    EXPECT_EQ(w.State().FamilyID, "020E");
    EXPECT_EQ(w.State().MidiChannel, 5) << "the channel box's handler took nothing else";
    EXPECT_EQ(DBGridROMpatches()->RowCount(), 192);
    EXPECT_EQ(TreeTexts(w), EmptyTreeTexts());
    // An extra call once start-up has completed leaves the StartedUp signal seen once in all and
    // the MIDI hook run once.
    w.Form().CompleteStartUp();
    EXPECT_EQ(startedUp.count(), 1);
    EXPECT_EQ(midiSetUps, 1);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

// Closed before its start-up, the window has reached no port and keeps nothing new.
TEST_F(WindowTest, AWindowClosedBeforeItsStartUpKeepsNothing) {
    tw::SetMidiService(service);
    bool midiSetUp = false;
    TMainFormOptions options;
    options.CollectionFile = CollectionFile();
    options.HistoryFolder = HistoryFolder();
    options.Dialogs = &dialogs;
    options.ProgramFolder = folder.path();
    options.Settings = &Settings();
    options.SetUpMidi = [&] { midiSetUp = true; };
    window = std::make_unique<TMainForm>(options);
    // The window is closed and destroyed without ever being shown. The MIDI hook never runs, and
    // the settings store gets no keys.
    window->close();
    window.reset();
    EXPECT_FALSE(midiSetUp);
    EXPECT_TRUE(Settings().allKeys().isEmpty());
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(WindowTest, ProgramFolderMissingOpensTheFilePageAtHomeAndTheDeviceIsSetUp) {
    service->AddOutputPort("Out A");
    service->SetRecording(true);
    tw::SetMidiService(service);
    TMainFormOptions options;
    options.CollectionFile = CollectionFile();
    options.HistoryFolder = HistoryFolder();
    options.Dialogs = &dialogs;
    // Neither the program folder nor the documents folder exists. The file page therefore falls
    // back to the home folder, as checked below.
    options.ProgramFolder = folder.path() + QStringLiteral("/gone");
    options.DocumentsFolder = folder.path() + QStringLiteral("/no documents");
    options.Settings = &Settings();
    window = std::make_unique<TMainForm>(options);
    window->show();
    WaitForDetection();
    // Nothing can be written into a folder that is not there: the file page works where an
    // installed program's does, and without a documents folder that is the home folder. The
    // device is set up all the same (its ROM table is not in the missing folder: the message
    // says so) and nothing stays half-initialised.
    const TWindowProbe w(*window);
    // Both the stored file folder and the folder tree's current node point to the home folder.
    EXPECT_EQ(w.Settings().FileFolder(), QDir::homePath());
    EXPECT_EQ(FolderTree()->PathOf(w.State().FileFolderNode), QDir::homePath());
    // The device is still set up under the Synth family, and the patch tree is still rebuilt
    // empty.
    EXPECT_EQ(w.State().FamilyID, "0209");
    EXPECT_EQ(TreeTexts(w), EmptyTreeTexts());
}
