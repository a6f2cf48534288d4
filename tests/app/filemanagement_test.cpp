// The file-management page: folder tree and file list with the load button, the folder tree
// opened at the program folder, the patch tree moving between pages, the press on the
// current patch.

#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

#include "app/widgets/romgrid.h"
#include "filepagefixture.h"
#include "midi/mididevices.h"
#include "synth/sysexmemory.h"

namespace {

// The bank-select and program-change messages for `patch`, collected in the shape that ToModule()
// and service->Sent() return, so they can be compared directly.
Messages Selection(int patch) {
    Messages m;
    for (const Bytes &b : tw::BankAndProgramChangeBytes(0, static_cast<uint8_t>(patch)))
        m.push_back(b);
    return m;
}

class FileManagementTest : public FilePageTest {
  protected:
    // The file list reads its folder in the background.
    QStringList Listed(int expected) {
        // Polls the list in 20 ms event-loop slices until it holds `expected` names or kStuckMs
        // runs out. It then returns the names sorted, so the result does not depend on the model's
        // row order; on a timeout, the shorter list makes the caller's comparison fail.
        TFileListBox *list = SyxFileList();
        QDeadlineTimer deadline(kStuckMs);
        QStringList names;
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            names.clear();
            const QModelIndex root = list->rootIndex();
            for (int r = 0; r < list->Model()->rowCount(root); ++r)
                names << list->Model()->index(r, 0, root).data().toString();
        } while (names.size() != expected && !deadline.hasExpired());
        names.sort();
        return names;
    }

    void ChooseFolder(const QString &path) {
        // Setting the tree's current index is what makes the file list switch folders.
        FolderTree()->setCurrentIndex(FolderTree()->NodeOf(path));
    }

    void LeftPress(int node) {
        QTreeWidget *tree = TreeViewPatches();
        QTreeWidgetItem *item = tree->topLevelItem(node);
        // Scrolls the item into view first, because visualItemRect gives a point inside the
        // viewport only for a visible item.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).center());
        settle();
    }
};

} // namespace

TEST_F(FileManagementTest, LoadButtonFollowsTheChosenFile) {
    OpenOnModule();
    ASSERT_TRUE(QDir(files.path()).mkdir(QStringLiteral("none")));
    ASSERT_TRUE(QDir(files.path()).mkdir(QStringLiteral("patches")));
    const QString none = files.path() + QStringLiteral("/none");
    const QString patches = files.path() + QStringLiteral("/patches");
    WriteFile(QStringLiteral("patches/b.syx"), tw::GeneratedPatch(0, 1));
    WriteFile(QStringLiteral("patches/a.syx"), tw::GeneratedPatch(0, 2));
    // The .txt file and the folder named "inner.syx" must both stay out of the list, leaving only
    // the two .syx files.
    WriteFile(QStringLiteral("patches/notes.txt"), {0x41});
    ASSERT_TRUE(QDir(patches).mkdir(QStringLiteral("inner.syx"))); // a folder, not a file

    ChooseFolder(none);
    EXPECT_EQ(SyxFileList()->Directory(), none);
    // The folder is empty, so this returns once the first poll finds no rows.
    EXPECT_EQ(Listed(0), QStringList{});
    EXPECT_FALSE(Button_Load_SYX_file()->isEnabled());

    ChooseFolder(patches);
    EXPECT_EQ(Listed(2), (QStringList{QStringLiteral("a.syx"), QStringLiteral("b.syx")}));
    // With the folder listed but no file chosen, Load stays disabled.
    EXPECT_FALSE(Button_Load_SYX_file()->isEnabled());
    SyxFileList()->setCurrentIndex(
        SyxFileList()->Model()->index(patches + QStringLiteral("/a.syx")));
    EXPECT_TRUE(Button_Load_SYX_file()->isEnabled());

    ChooseFolder(none);
    // Changing folders drops the chosen file, which disables Load again.
    EXPECT_TRUE(SyxFileList()->FileName().isEmpty());
    EXPECT_FALSE(Button_Load_SYX_file()->isEnabled());
}

TEST_F(FileManagementTest, DoubleClickOnAFileLoadsItUnlessALoadIsRunning) {
    TWindowProbe w(OpenOnModule());
    w.Transfer().SelectPatch(4);
    settle();
    ASSERT_TRUE(QDir(files.path()).mkdir(QStringLiteral("patches")));
    const Bytes dump = tw::GeneratedPatch(0, 90);
    WriteFile(QStringLiteral("patches/a.syx"), dump);
    ChooseFolder(files.path() + QStringLiteral("/patches"));
    ASSERT_EQ(Listed(1), QStringList{QStringLiteral("a.syx")});
    const QModelIndex file = SyxFileList()->Model()->index(0, 0, SyxFileList()->rootIndex());
    const QPoint at = SyxFileList()->visualRect(file).center();
    service->ClearSent();

    // While a load is flagged as running, neither the click nor the double-click may send anything
    // or fill slot 4.
    w.SyxLoading().SetLoadingSyx(true); // a load that has not ended yet
    QTest::mouseClick(SyxFileList()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(SyxFileList()->viewport(), Qt::LeftButton, {}, at);
    settle();
    EXPECT_TRUE(ToModule().empty());
    EXPECT_TRUE(w.State().SXMem->Slot(4).empty());

    w.SyxLoading().SetLoadingSyx(false);
    w.State().PatchEdited = true;
    QTest::mouseDClick(SyxFileList()->viewport(), Qt::LeftButton, {}, at);
    settle();
    // The three messages are the request for the slot's backup, the dump itself, and the request
    // to read it back.
    ASSERT_EQ(ToModule().size(), 3u); // the backup's request, the dump, the read-back's
    // The dump was generated for patch 90 but is stored with 4, the selected slot, in byte 8; byte
    // 100 comes from the file unchanged.
    EXPECT_EQ(w.State().SXMem->Slot(4)[8], 4);
    EXPECT_EQ(w.State().SXMem->Slot(4)[100], dump[100]);
    EXPECT_FALSE(w.State().PatchEdited);
}

TEST_F(FileManagementTest, FolderTreeOpensDownToTheProgramFolderWithoutChoosingIt) {
    TWindowProbe w(OpenOnModule());
    FolderTree()->collapseAll();
    FolderTree()->setCurrentIndex(QModelIndex());
    const QString before = SyxFileList()->Directory();

    const QPersistentModelIndex node = w.FileManagement().OpenShellTreeAtFileFolder();
    ASSERT_TRUE(node.isValid());
    // Opening the tree at the program folder returns that folder's node, with its path cleaned the
    // same way QDir::cleanPath cleans it.
    EXPECT_EQ(FolderTree()->PathOf(node), QDir::cleanPath(folder.path()));
    // One root, "/", and every folder on the way is open.
    QModelIndex up = node;
    // Walks up from the node to the root, and every ancestor passed must be expanded.
    while (up.parent().isValid()) {
        up = up.parent();
        EXPECT_TRUE(FolderTree()->isExpanded(up)) << FolderTree()->PathOf(up).toStdString();
    }
    EXPECT_EQ(FolderTree()->PathOf(up), QStringLiteral("/"));
    // The tree opens without making the node current, so the file list's folder stays as it was.
    EXPECT_FALSE(FolderTree()->currentIndex().isValid());
    EXPECT_EQ(SyxFileList()->Directory(), before);
}

// A folder such as /usr/bin: thousands of entries, programs that are no .syx files among them.
TEST_F(FileManagementTest, AFolderOfThousandsOfEntriesListsItsSyxFilesAndTheTreeItsFolders) {
    QStringList syx, folders;
    for (int n = 0; n < 2000; ++n) {
        const QString name = QString::number(n);
        // The 2000 entries split as follows: every 40th number (0, 40 … 1960) gives 50 .syx files;
        // the remaining multiples of 10 give 150 folders; and the other 1800 entries are plain
        // files.
        if (n % 40 == 0) {
            // Only the part after the last '/' is kept, because the list shows bare file names.
            syx << WriteFile(name + QStringLiteral(".syx"), {0xF0, 0xF7})
                       .section(QLatin1Char('/'), -1);
        } else if (n % 10 == 0) {
            ASSERT_TRUE(QDir(files.path()).mkdir(QStringLiteral("folder") + name));
            folders << QStringLiteral("folder") + name;
        } else {
            WriteFile(QStringLiteral("program") + name, {0x7F, 'E', 'L', 'F', 2, 1, 1});
        }
    }
    // Both lists are sorted as strings, so "1000.syx" comes before "120.syx" on both sides of the
    // comparison.
    syx.sort();
    folders.sort();
    OpenOnModule();
    ChooseFolder(files.path());
    EXPECT_EQ(Listed(static_cast<int>(syx.size())), syx);

    TShellTreeView *tree = FolderTree();
    const QModelIndex node = tree->NodeOf(files.path());
    ASSERT_TRUE(node.isValid());
    tree->expand(node);
    QStringList shown;
    QDeadlineTimer deadline(kStuckMs);
    // The tree's folder model fills in the background, so it is polled in the same way as Listed()
    // until the 150 folders appear or the deadline passes.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        shown.clear();
        for (int r = 0; r < tree->Model()->rowCount(node); ++r)
            shown << tree->Model()->index(r, 0, node).data().toString();
    } while (shown.size() != folders.size() && !deadline.hasExpired());
    shown.sort();
    EXPECT_EQ(shown, folders);
}

TEST_F(FileManagementTest, PatchTreeMovesBetweenTheFileAndTheRomPage) {
    TWindowProbe w(OpenOnModule());
    QTreeWidget *tree = TreeViewPatches();

    ShowPage(TabSheet_CopyFromROM());
    EXPECT_EQ(tree->parentWidget(), TabSheet_CopyFromROM());
    // On the ROM page the tree has a fixed place and size, and a tooltip about copying ROM
    // patches.
    EXPECT_EQ(tree->geometry(), QRect(301, 80, 166, 584));
    EXPECT_EQ(tree->toolTip(),
              QStringLiteral("Select a patch number to copy a ROM patch to RAM !"));
    EXPECT_TRUE(tree->isVisible());
    LeftPress(7);
    ASSERT_EQ(w.State().CurrentPatchNr, 7);
    ASSERT_EQ(tree->selectedItems().size(), 1);

    ShowPage(TabSheet_FileManagement());
    EXPECT_EQ(tree->parentWidget(), TabSheet_FileManagement());
    EXPECT_EQ(tree->geometry(), QRect(862, 28, 128, 584));
    EXPECT_EQ(tree->toolTip(), QStringLiteral("Click on a patch to load it from Your Synth !"));
    EXPECT_TRUE(tree->isVisible());
    // On the file page the selection is empty, but the current patch number stays at 7.
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    EXPECT_EQ(w.State().CurrentPatchNr, 7);
    EXPECT_EQ(tree->topLevelItemCount(), 64);

    // The selection stays when the tree goes back to the ROM page.
    LeftPress(9);
    ShowPage(TabSheet_CopyFromROM());
    ASSERT_EQ(tree->selectedItems().size(), 1);
    // The node pressed on the file page is still the one selected after the tree moves back to the
    // ROM page.
    EXPECT_EQ(tree->selectedItems().front(), tree->topLevelItem(9));
}

TEST_F(FileManagementTest, LeftPressOnTheCurrentPatchSelectsItOnEveryOpenOutputAgain) {
    const int second = service->AddOutputPort("Second Output");
    TWindowProbe w(OpenOnModule());
    ShowPage(TabSheet_FileManagement());
    LeftPress(7); // selected: fetched from the module
    ASSERT_EQ(w.State().CurrentPatchNr, 7);
    // The second output opens after the first press, so the repeated press is the first thing it
    // receives.
    tw::MidiOutput().OpenPort(second);
    // Clearing the label lets the test see the press write "7" into it again.
    StaticTextPatchNumber()->clear();
    service->ClearSent();

    LeftPress(7);
    // A press on the node that is already current sends exactly the bank and program selection, to
    // each open output.
    EXPECT_EQ(ToModule(), Selection(7));
    EXPECT_EQ(service->Sent(second), Selection(7));
    EXPECT_EQ(StaticTextPatchNumber()->text(), QStringLiteral("7"));

    // A press on another node is the selection change's: patch 7 is not selected once more.
    service->ClearSent();
    LeftPress(9);
    EXPECT_EQ(w.State().CurrentPatchNr, 9);
    const Messages sent = ToModule();
    // 0xC0 0x07 is a program change to program 7 on channel 1; it must not appear, while program 9
    // must appear at least once.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Bytes{0xC0, 0x07}), 0);
    EXPECT_GE(std::count(sent.begin(), sent.end(), Bytes{0xC0, 0x09}), 1);

    // A disabled tree takes no press.
    service->ClearSent();
    TreeViewPatches()->setEnabled(false);
    // Calls the mouse-down handler directly, because a click from QTest would not reach a disabled
    // widget.
    w.FileManagement().TreeViewPatchesMouseDown(Qt::LeftButton, {}, 1, 1);
    EXPECT_TRUE(ToModule().empty());
}
