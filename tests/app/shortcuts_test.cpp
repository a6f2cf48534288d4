// The keyboard shortcuts: each key reaches its command, is shown in a menu and in the Help list,
// and none is a key a text field uses.

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>
#include <set>

#include "app/parts/keyboard.h"
#include "app/parts/liveediting.h"
#include "app/parts/shortcuts.h"
#include "app/parts/sounddesign.h"
#include "app/widgets/myecslider.h"
#include "app/widgets/shellviews.h"
#include "synth/sysexmemory.h"
#include "windowfixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture that opens the window with one output port and makes it the active, focused window, so
// window-wide shortcuts reach their actions.
class ShortcutsTest : public WindowTest {
  protected:
    // If detection is still waiting, its timeout is fired at once, ending detection without a
    // wait. The output is then opened and the window activated with focus on the notebook. Sends
    // are cleared last, so a test sees only its own messages.
    TWindowProbe OpenActive() {
        port = service->AddOutputPort("Out");
        TWindowProbe w(Open());
        if (TimerTimeout()->Enabled())
            emit TimerTimeout()->Timer();
        tw::MidiOutput().OpenPort(port);
        w.Form().activateWindow();
        QApplication::setActiveWindow(&w.Form());
        ExtendedNotebookMain()->setFocus();
        QCoreApplication::processEvents();
        service->SetRecording(true);
        service->ClearSent();
        return w;
    }
    // Index of the output added by OpenActive; -1 until then.
    int port = -1;
};

// A command whose shortcut clicks its button: the click reaches the button.
struct ButtonCase {
    const char *action;
    QKeySequence key;
    const char *button; // its objectName
};

// Lets gtest print a case by its action name instead of its bytes.
void PrintTo(const ButtonCase &c, std::ostream *os) {
    *os << c.action;
}

const ButtonCase kButtonCases[] = {
    {"ActionDownloadAll", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), "ButtonLoadAllPatches"},
    {"ActionFetchPatch", QKeySequence(Qt::Key_F5), "ButtonSysExDumpRequestSinglePatch"},
    {"ActionStoreSound", QKeySequence(Qt::CTRL | Qt::Key_S), "ButtonSaveSoundToPresetNr"},
    {"ActionSendToPreset", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
     "ButtonSendRAMpatchToPresetNr"},
    {"ActionMutate", QKeySequence(Qt::CTRL | Qt::Key_M), "ButtonMutate"},
    {"ActionTestNote", QKeySequence(Qt::CTRL | Qt::Key_T), "ButtonSendMIDINote"},
};

class ShortcutButtonTest : public ShortcutsTest,
                           public ::testing::WithParamInterface<ButtonCase> {};

// The shortcut must be the action's key, listed in the Patch menu, and click the button once. A
// disabled button must not be clicked by its key.
TEST_P(ShortcutButtonTest, TheKeyClicksTheCommandsButtonAndTheMenuShowsIt) {
    TWindowProbe w(OpenActive());
    const ButtonCase &c = GetParam();
    QAction *action = w.Shortcuts().Action(QString::fromLatin1(c.action));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), c.key);
    EXPECT_TRUE(w.Find<QMenu>("Menu_Patch")->actions().contains(action));
    QPushButton *button = Find<QPushButton>(c.button);
    // The button is enabled by hand so the key's effect does not depend on the window's state
    // after opening.
    button->setEnabled(true);
    QSignalSpy clicked(button, &QPushButton::clicked);
    // Each shortcut is one key combination; its key and modifiers are sent as a single click to
    // the window.
    QTest::keyClick(&w.Form(), static_cast<Qt::Key>(c.key[0].key()), c.key[0].keyboardModifiers());
    EXPECT_EQ(clicked.count(), 1);
    // A locked command stays locked for its key.
    button->setEnabled(false);
    QTest::keyClick(&w.Form(), static_cast<Qt::Key>(c.key[0].key()), c.key[0].keyboardModifiers());
    EXPECT_EQ(clicked.count(), 1);
}

// Each case is named after its action; the action names are distinct valid identifiers, as gtest
// test names must be.
INSTANTIATE_TEST_SUITE_P(Shortcuts, ShortcutButtonTest, ::testing::ValuesIn(kButtonCases),
                         [](const ::testing::TestParamInfo<ButtonCase> &info) {
                             return std::string(info.param.action);
                         });

// The edit moves a slider 5 above its stored value. While F9 is held the slider shows the stored
// value, and on release the edit returns.
TEST_F(ShortcutsTest, CompareSoundsTheStoredPatchWhileItsKeyIsHeld) {
    TWindowProbe w(OpenActive());
    // An edit of a stored patch: there is something to compare.
    ASSERT_TRUE(w.State().SXMem->FillSlot(3, tw::GeneratedPatch(0, 3)));
    w.State().CurrentPatchNr = 3;
    w.LiveEditing().ShowPatchInControls(3);
    TMyECSlider *slider = w.LiveEditing().SliderOf(1);
    const int stored = slider->Value();
    slider->SetPosition(stored + 5);
    QPushButton *compare = ButtonCompare();
    ASSERT_TRUE(compare->isEnabled());
    QTest::keyPress(&w.Form(), Qt::Key_F9);
    EXPECT_TRUE(w.SoundDesign().Comparing());
    EXPECT_EQ(slider->Value(), stored);
    // Repeated presses while the key is held must leave comparing on; only the release ends it.
    QTest::keyPress(&w.Form(), Qt::Key_F9, Qt::NoModifier, -1); // the key repeats while held
    QTest::keyEvent(QTest::Press, &w.Form(), Qt::Key_F9, Qt::NoModifier);
    EXPECT_TRUE(w.SoundDesign().Comparing());
    QTest::keyRelease(&w.Form(), Qt::Key_F9);
    EXPECT_FALSE(w.SoundDesign().Comparing());
    EXPECT_EQ(slider->Value(), stored + 5);
    EXPECT_EQ(w.Shortcuts().Action(QStringLiteral("ActionCompare"))->shortcut(),
              QKeySequence(Qt::Key_F9));
}

// Slots 3 to 7 are filled, so choosing those tree rows shows them without a fetch. Ctrl+Down from
// row 5 gives 6, and two Ctrl+Up from 6 give 4.
TEST_F(ShortcutsTest, NextAndPreviousPatchMoveTheTreesChoice) {
    TWindowProbe w(OpenActive());
    // Patches the store holds: choosing them shows them without a fetch.
    for (uint16_t n = 3; n <= 7; ++n)
        ASSERT_TRUE(w.State().SXMem->FillSlot(n, tw::GeneratedPatch(0, n)));
    QTreeWidget *tree = TreeViewPatches();
    tree->setEnabled(true);
    tree->setCurrentItem(tree->topLevelItem(5));
    QTest::keyClick(&w.Form(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(tree->indexOfTopLevelItem(tree->currentItem()), 6);
    EXPECT_EQ(w.State().CurrentPatchNr, 6); // the tree's handler chose it
    QTest::keyClick(&w.Form(), Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(&w.Form(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(tree->indexOfTopLevelItem(tree->currentItem()), 4);
}

// Ctrl+O is the first entry of the File menu. The chosen file is shown on the file page with Load
// enabled, and a cancelled dialog changes nothing.
TEST_F(ShortcutsTest, OpenSyxFileShowsTheChosenFileOnTheFilePageReadyToLoad) {
    TWindowProbe w(OpenActive());
    const QString path = folder.filePath(QStringLiteral("Brass.syx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::vector<uint8_t> dump = tw::GeneratedPatch(0, 1);
    file.write(reinterpret_cast<const char *>(dump.data()), static_cast<qint64>(dump.size()));
    file.close();
    QAction *open = w.Shortcuts().Action(QStringLiteral("ActionOpenSyxFile"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(w.Find<QMenu>("Menu_File")->actions().value(0), open);

    // The dialog stub returns this queued path; the second Ctrl+O below has none queued and so
    // acts as a cancel.
    dialogs.Files.push_back({path});
    QTest::keyClick(&w.Form(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialogs.FileCaptions, QStringList{QStringLiteral("Open .syx file")});
    EXPECT_EQ(ExtendedNotebookMain()->currentWidget(), TabSheet_FileManagement());
    // The file list selects the file asynchronously, so events are processed in 10 ms slices. The
    // clock starts on the first pass, and waiting longer than kStuckMs fails the test.
    for (QElapsedTimer clock; SyxFileList()->FileName() != path;) {
        if (!clock.isValid())
            clock.start();
        ASSERT_LT(clock.elapsed(), kStuckMs) << "the file is not chosen in the list";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_TRUE(Button_Load_SYX_file()->isEnabled());

    // Cancelled: nothing changes.
    ShowPage(w.Find<QWidget>("TabSheetInfo"));
    QTest::keyClick(&w.Form(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(ExtendedNotebookMain()->currentWidget(), w.Find<QWidget>("TabSheetInfo"));
}

// Channel 2 in the box appears as 0xB1 in the expected messages, since MIDI numbers channels from
// zero. The last two messages sent after Ctrl+. are checked in order.
TEST_F(ShortcutsTest, StopAllSoundEndsTheSequencesAndKeyboardNotesAndSilencesTheModule) {
    TWindowProbe w(OpenActive());
    w.Find<QSpinBox>("SpinEdit_MIDIchannel")->setValue(2);
    w.Find<QPushButton>("ButtonPlayMIDImelody")->click();
    service->WaitIdle();
    service->ClearSent();
    QTest::keyClick(&w.Form(), Qt::Key_Period, Qt::ControlModifier);
    EXPECT_FALSE(w.Find<TEventTimer>("TimerMIDImelody")->Enabled());
    service->WaitIdle();
    const std::vector<Bytes> sent = service->Sent(port);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], (Bytes{0xB1, 0x7B, 0x00}));
    EXPECT_EQ(sent.back(), (Bytes{0xB1, 0x78, 0x00}));
}

// Ctrl+2 is the file page. Ctrl+N counts the tab bar's pages with the debug page left out.
TEST_F(ShortcutsTest, CtrlDigitsGoToThePagesAndKeyboardStripAndHelpListHaveTheirs) {
    TWindowProbe w(OpenActive());
    QTabWidget *notebook = ExtendedNotebookMain();
    QTest::keyClick(&w.Form(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(notebook->currentWidget(), TabSheet_FileManagement());
    // Ctrl+N is the N-th page of the tab bar, the debug page not counted.
    QList<QWidget *> pages;
    for (int i = 0; i < notebook->count(); ++i)
        if (notebook->widget(i) != w.Find<QWidget>("TabSheet_DEBUG"))
            pages.push_back(notebook->widget(i));
    ASSERT_GE(pages.size(), 9);
    QTest::keyClick(&w.Form(), Qt::Key_9, Qt::ControlModifier);
    EXPECT_EQ(notebook->currentWidget(), pages[8]);
    // A page the program type hides is not gone to.
    const int osc34 = static_cast<int>(pages.indexOf(TabSheetOSC34())) + 1;
    ASSERT_GE(osc34, 1);
    ASSERT_LE(osc34, 8);
    notebook->setTabVisible(notebook->indexOf(TabSheetOSC34()), false);
    QTest::keyClick(&w.Form(), static_cast<Qt::Key>(Qt::Key_0 + osc34), Qt::ControlModifier);
    EXPECT_EQ(notebook->currentWidget(), pages[8]);

    QTest::keyClick(&w.Form(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(w.Keyboard().Shown());

    // The Help list is one message that must hold every action's shortcut in native text, plus
    // lines in the form key, tab, name.
    Find<QAction>("Menu_Help_KeyboardShortcuts")->trigger();
    ASSERT_EQ(dialogs.Messages.size(), 1);
    for (QAction *action : w.Shortcuts().Actions())
        EXPECT_TRUE(
            dialogs.Messages[0].contains(action->shortcut().toString(QKeySequence::NativeText)))
            << action->objectName().toStdString();
    EXPECT_TRUE(dialogs.Messages[0].contains(QStringLiteral("Ctrl+Shift+D\tDownload all patches")));
    EXPECT_TRUE(dialogs.Messages[0].contains(QStringLiteral("Ctrl+Z\tUndo")));
}

// A key a text field uses claims its shortcut override; none of the window's shortcuts may be
// such a key, and no two commands share one.
TEST_F(ShortcutsTest, NoShortcutIsAKeyOfATextFieldAndEachIsUsedOnce) {
    TWindowProbe w(OpenActive());
    QLineEdit line;
    QPlainTextEdit text;
    std::set<QKeySequence> seen;
    for (QAction *action : w.Shortcuts().Actions()) {
        const QKeySequence key = action->shortcut();
        // Only one-key shortcuts are expected; the checks below look at the first key alone.
        ASSERT_EQ(key.count(), 1) << action->objectName().toStdString();
        // insert returns false for a key seen before, which catches two actions sharing one key.
        EXPECT_TRUE(seen.insert(key).second) << key.toString().toStdString();
        for (QWidget *field : {static_cast<QWidget *>(&line), static_cast<QWidget *>(&text)}) {
            QKeyEvent override(QEvent::ShortcutOverride, key[0].key(), key[0].keyboardModifiers());
            override.ignore();
            QCoreApplication::sendEvent(field, &override);
            EXPECT_FALSE(override.isAccepted()) << key.toString().toStdString() << " is a key of "
                                                << field->metaObject()->className();
        }
    }
}

} // namespace
