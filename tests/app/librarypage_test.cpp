// The Library page on the virtual module: the listing of a folder, its filter and duplicates,
// loading and sending a listed patch, the file page shown, the index kept and refreshed, and the
// folder remembered for the next run.

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "app/parts/librarypage.h"
#include "app/window/settings.h"
#include "app/widgets/shellviews.h"
#include "filepagefixture.h"
#include "synth/devices.h"
#include "synth/sysexmemory.h"

namespace {

Bytes Named(Bytes dump, const std::string &name, uint8_t patch = 0, uint8_t channel = 0) {
    tw::TSysExMemory one(1);
    one.FillSlot(0, dump);
    one.SetPatchName(0, name);
    Bytes named = one.Slot(0);
    named[8] = patch;
    named[6] = channel;
    return named;
}

Bytes Joined(const std::vector<Bytes> &dumps) {
    Bytes all;
    for (const Bytes &d : dumps)
        all.insert(all.end(), d.begin(), d.end());
    return all;
}

class LibraryPageTest : public FilePageTest {
  protected:
    TLibraryPageWidgets &Page() { return window->LibraryPageWidgets(); }
    TLibraryPage &Library() { return window->LibraryPage(); }

    QString Make(const QString &name, const Bytes &bytes) {
        QDir().mkpath(QFileInfo(files.path() + QLatin1Char('/') + name).absolutePath());
        return WriteFile(name, bytes);
    }

    // The folder typed into the folder box and opened; waits for its scan to end.
    void OpenLibrary(const QString &folder) {
        Page().EditLibraryFolder->setText(folder);
        QTest::keyClick(Page().EditLibraryFolder, Qt::Key_Return);
        WaitForScan();
    }
    void WaitForScan() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Library().Scanning(); }, kStuckMs));
        QCoreApplication::processEvents();
    }

    // The window closed, and opened again as the next run of the program would open it.
    TMainForm &Reopen() {
        window->close();
        window.reset();
        module.reset();
        tw::ResetMidiForTests();
        service = std::make_shared<tw::InMemoryMidiService>();
        return OpenOnModule();
    }

    QString Cell(int row, int column, int role = Qt::DisplayRole) {
        const QAbstractItemModel *model = Page().TreeViewLibrary->model();
        return model->data(model->index(row, column), role).toString();
    }
    int RowCount() { return Page().TreeViewLibrary->model()->rowCount(); }
    // Column 0 of every row.
    QStringList Names() {
        QStringList names;
        for (int row = 0; row < RowCount(); ++row)
            names << Cell(row, 0);
        return names;
    }
    // Chooses the row whose name and file are given, as a click on it would.
    void Choose(const QString &name, const QString &file = QString()) {
        for (int row = 0; row < RowCount(); ++row) {
            if (Cell(row, 0) == name && (file.isEmpty() || Cell(row, 3) == file)) {
                Page().TreeViewLibrary->setCurrentIndex(
                    Page().TreeViewLibrary->model()->index(row, 0));
                return;
            }
        }
        ADD_FAILURE() << "no row " << name.toStdString();
    }
};

} // namespace

TEST_F(LibraryPageTest, ListsEveryPatchUnderTheFolderAndEachBadFileOnceWithItsReason) {
    TMainForm &w = OpenOnModule();
    QTabWidget *notebook = w.Notebook().ExtendedNotebookMain;
    EXPECT_EQ(notebook->indexOf(w.Notebook().TabSheet_Library),
              notebook->indexOf(w.Notebook().TabSheet_FileManagement) + 1);
    EXPECT_EQ(notebook->tabText(notebook->indexOf(w.Notebook().TabSheet_Library)),
              QStringLiteral("Library"));

    Make(QStringLiteral("pads/warm.syx"), Named(tw::GeneratedPatch(0, 100), "Warm Pad", 12));
    Make(QStringLiteral("bank.syx"), Joined({Named(tw::GeneratedPatch(1, 101), "Alpha", 3),
                                             Named(tw::GeneratedPatch(1, 102), "Beta", 4)}));
    Make(QStringLiteral("noise.syx"), Bytes(700, 0x55));
    Make(QStringLiteral("deep/er/empty.syx"), {});
    Make(QStringLiteral("notes.txt"), Named(tw::GeneratedPatch(0, 103), "Not Listed"));
    const std::filesystem::path root(files.path().toStdString());
    std::filesystem::create_directory_symlink(".", root / "loop");
    std::ofstream(root / "caf\xe9.syx", std::ios::binary)
        .write(reinterpret_cast<const char *>(Named(tw::GeneratedPatch(0, 104), "Latin").data()),
               static_cast<std::streamsize>(tw::DumpSize));

    w.ShowPage(w.Notebook().TabSheet_Library);
    dialogs.Folders.push_back(files.path());
    QTest::mouseClick(Page().ButtonChooseLibraryFolder, Qt::LeftButton);
    EXPECT_EQ(dialogs.FolderCaptions.size(), 1);
    WaitForScan();

    EXPECT_FALSE(Page().ProgressBarLibrary->isVisible());
    // File after file in byte order; the bad files greyed, their reason in the name column.
    ASSERT_EQ(RowCount(), 6);
    const QStringList paths = {QStringLiteral("bank.syx"),      QStringLiteral("bank.syx"),
                               QStringLiteral("caf\u00e9.syx"), QStringLiteral("deep/er/empty.syx"),
                               QStringLiteral("noise.syx"),     QStringLiteral("pads/warm.syx")};
    for (int row = 0; row < RowCount(); ++row)
        EXPECT_EQ(Cell(row, 3), paths[row]) << row;
    EXPECT_EQ(Cell(0, 0), QStringLiteral("Alpha"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("Bass II"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("3"));
    EXPECT_EQ(Cell(1, 0), QStringLiteral("Beta"));
    EXPECT_EQ(Cell(1, 2), QStringLiteral("4"));
    EXPECT_EQ(Cell(2, 0), QStringLiteral("Latin"));
    EXPECT_EQ(Cell(5, 0), QStringLiteral("Warm Pad"));
    EXPECT_EQ(Cell(5, 1), QStringLiteral("Synth"));
    EXPECT_EQ(Cell(5, 2), QStringLiteral("12"));
    const QFileInfo warm(files.path() + QStringLiteral("/pads/warm.syx"));
    EXPECT_EQ(Cell(5, 4), warm.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    for (int row : {3, 4}) {
        EXPECT_FALSE(Cell(row, 0).isEmpty()) << row;
        EXPECT_TRUE(Cell(row, 2).isEmpty()) << row;
        EXPECT_EQ(Page().TreeViewLibrary->model()->data(
                      Page().TreeViewLibrary->model()->index(row, 0), Qt::ForegroundRole),
                  QVariant(QColor(Qt::gray)))
            << row;
    }
    EXPECT_TRUE(Cell(3, 0).contains(QStringLiteral("too short"))) << Cell(3, 0).toStdString();
    EXPECT_EQ(Cell(4, 0), QStringLiteral("No SYSEX_STATUS_EXCLUSIVE found"));
    EXPECT_EQ(Page().LabelLibraryCount->text(),
              QStringLiteral("4 patches in 5 files, 2 with a problem"));
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_TRUE(dialogs.Exceptions.isEmpty());

    // A file row has no patch to load, but its file can be shown.
    Choose(Cell(4, 0));
    EXPECT_FALSE(Page().ButtonLibraryLoad->isEnabled());
    EXPECT_FALSE(Page().ButtonLibrarySendToPreset->isEnabled());
    EXPECT_TRUE(Page().ButtonLibraryShowInFiles->isEnabled());
    Choose(QStringLiteral("Beta"));
    EXPECT_TRUE(Page().ButtonLibraryLoad->isEnabled());
    QCoreApplication::processEvents();

    // A folder that is not there: its reason instead of the rows.
    OpenLibrary(files.path() + QStringLiteral("/missing"));
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(Page().LabelLibraryCount->text(),
              QStringLiteral("The folder cannot be read: No such file or directory"));
    EXPECT_TRUE(dialogs.Exceptions.isEmpty());
    // The name is one the folder's own removal cannot spell.
    std::filesystem::remove(root / "caf\xe9.syx");
}

TEST_F(LibraryPageTest, FilterByTextAndDeviceAndTheDuplicatesGroupedOnTheirOwn) {
    OpenOnModule();
    // "Same" on another channel and preset is the same sound; "Almost" differs in one byte.
    const Bytes same = Named(tw::GeneratedPatch(0, 110), "Same");
    Bytes almost = same;
    almost[100] ^= 1;
    Make(QStringLiteral("a/same.syx"), same);
    Make(QStringLiteral("b/copy.syx"), Named(tw::GeneratedPatch(0, 110), "Same", 40, 5));
    Make(QStringLiteral("c/almost.syx"), almost);
    Make(QStringLiteral("d/bass.syx"), Joined({Named(tw::GeneratedPatch(1, 111), "Low End"),
                                               Named(tw::GeneratedPatch(1, 111), "Low End", 9)}));
    Make(QStringLiteral("e/lead.syx"), Named(tw::GeneratedPatch(0, 112), "Sharp Lead"));
    OpenLibrary(files.path());
    ASSERT_EQ(RowCount(), 6);

    // The copies column marks each duplicate with the size of its group.
    for (int row = 0; row < RowCount(); ++row) {
        const bool duplicate =
            Cell(row, 0) == QStringLiteral("Same") && Cell(row, 3) != QLatin1String("c/almost.syx");
        const bool bass = Cell(row, 0) == QStringLiteral("Low End");
        EXPECT_EQ(Cell(row, 5), duplicate || bass ? QStringLiteral("2") : QString()) << row;
    }

    struct Case {
        const char *text;
        int device; // the device box's entry: 0 any, 1 Synth, 2 Bass II
        bool duplicatesOnly;
        QStringList files;
    };
    const Case cases[] = {
        {"",
         0,
         false,
         {"a/same.syx", "b/copy.syx", "c/almost.syx", "d/bass.syx", "d/bass.syx", "e/lead.syx"}},
        {"sHaRp", 0, false, {"e/lead.syx"}},
        {"b/", 0, false, {"b/copy.syx"}}, // part of the file's path
        {"low", 1, false, {}},
        {"", 2, false, {"d/bass.syx", "d/bass.syx"}},
        {"", 0, true, {"a/same.syx", "b/copy.syx", "d/bass.syx", "d/bass.syx"}},
        {"", 1, true, {"a/same.syx", "b/copy.syx"}},
        // One of a pair left by the filter is no group.
        {"copy", 0, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.device);
        Page().EditLibraryFilter->setText(QString::fromLatin1(c.text));
        Page().ComboBoxLibraryDevice->setCurrentIndex(c.device);
        Page().CheckBoxDuplicatesOnly->setChecked(c.duplicatesOnly);
        QStringList shown;
        for (int row = 0; row < RowCount(); ++row)
            shown << Cell(row, 3);
        EXPECT_EQ(shown, c.files);
    }

    // Grouped, every other group is shaded, so that two groups side by side stay apart.
    Page().EditLibraryFilter->clear();
    Page().ComboBoxLibraryDevice->setCurrentIndex(0);
    Page().CheckBoxDuplicatesOnly->setChecked(true);
    ASSERT_EQ(RowCount(), 4);
    auto shade = [&](int row) {
        return Page().TreeViewLibrary->model()->data(Page().TreeViewLibrary->model()->index(row, 0),
                                                     Qt::BackgroundRole);
    };
    EXPECT_EQ(shade(0), shade(1));
    EXPECT_EQ(shade(2), shade(3));
    EXPECT_NE(shade(1), shade(2));
    EXPECT_EQ(Page().LabelLibraryCount->text(), QStringLiteral("6 patches in 5 files; 4 shown"));
}

TEST_F(LibraryPageTest, LoadIsTheFilePagesLoadAndTakesJustTheChosenPatchOfABank) {
    TMainForm &w = OpenOnModule();
    w.Transfer().SelectPatch(5);
    settle();
    const Bytes warm = Named(tw::GeneratedPatch(0, 120), "Warm Pad", 12, 2);
    const QString warmFile = Make(QStringLiteral("warm.syx"), warm);
    const Bytes second = Named(tw::GeneratedPatch(0, 122), "Second", 30, 7);
    Make(QStringLiteral("bank.syx"), Joined({Named(tw::GeneratedPatch(0, 121), "First"), second}));
    service->ClearSent();

    // The file page's own load of the file, for comparison.
    ChooseFile(w, warmFile);
    QTest::mouseClick(w.FilePage().Button_Load_SYX_file, Qt::LeftButton);
    settle();
    const Messages byFilePage = ToModule();
    const Bytes slotByFilePage = w.State().SXMem->Slot(5);
    // The write is guarded: the backup's fetch of preset 5, the dump, the read-back.
    ASSERT_EQ(byFilePage.size(), 3u);
    EXPECT_EQ(byFilePage.front(), PresetRequest(5));
    EXPECT_EQ(byFilePage.back(), PresetRequest(5));
    w.State().SXMem->ClearSlot(5);
    w.FilePage().TreeViewPatches->topLevelItem(5)->setText(0, QStringLiteral("Patch 5"));
    w.State().PatchEdited = true;
    service->ClearSent();

    w.ShowPage(w.Notebook().TabSheet_Library);
    OpenLibrary(files.path());
    Choose(QStringLiteral("Warm Pad"));
    QTest::mouseClick(Page().ButtonLibraryLoad, Qt::LeftButton);
    settle();
    EXPECT_EQ(ToModule(), byFilePage);
    EXPECT_EQ(w.State().SXMem->Slot(5), slotByFilePage);
    EXPECT_EQ(module->Module().PatchDump(5), slotByFilePage);
    EXPECT_EQ(w.FilePage().TreeViewPatches->topLevelItem(5)->text(0),
              QStringLiteral("Warm Pad loaded"));
    EXPECT_EQ(w.BottomStrip().EditMidiMonIn->text(),
              QStringLiteral("Preset 5 written and verified"));
    EXPECT_FALSE(w.State().PatchEdited);
    EXPECT_TRUE(dialogs.Messages.isEmpty());

    // The second patch of the bank, by a double click: that dump alone, nothing split.
    service->ClearSent();
    const QStringList before = Entries(folder.path());
    Choose(QStringLiteral("Second"));
    const QModelIndex chosen = Page().TreeViewLibrary->currentIndex();
    QCoreApplication::processEvents();
    ASSERT_FALSE(Page().TreeViewLibrary->visualRect(chosen).isEmpty());
    const QPoint at = Page().TreeViewLibrary->visualRect(chosen).center();
    QTest::mouseClick(Page().TreeViewLibrary->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(Page().TreeViewLibrary->viewport(), Qt::LeftButton, {}, at);
    settle();
    Bytes expected = second;
    expected[8] = 5;
    expected[6] = 0;
    // The backup's fetch of preset 5, the dump, the read-back.
    EXPECT_EQ(ToModule(), (Messages{PresetRequest(5), expected, PresetRequest(5)}));
    EXPECT_EQ(w.State().SXMem->Slot(5), expected);
    EXPECT_EQ(Entries(folder.path()), before);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_TRUE(dialogs.Exceptions.isEmpty());
    EXPECT_EQ(w.Notebook().ExtendedNotebookMain->currentWidget(), w.Notebook().TabSheet_Library);
}

TEST_F(LibraryPageTest, SendToPresetStoresThatPresetAndLeavesTheCurrentOneShown) {
    TMainForm &w = OpenOnModule();
    w.Transfer().SelectPatch(5);
    settle();
    const Bytes current = w.State().SXMem->Slot(5);
    const QTreeWidgetItem *currentNode = w.FilePage().TreeViewPatches->currentItem();
    const Bytes pad = Named(tw::GeneratedPatch(0, 130), "Far Pad", 1);
    Make(QStringLiteral("pad.syx"), pad);
    w.ShowPage(w.Notebook().TabSheet_Library);
    OpenLibrary(files.path());
    service->ClearSent();

    Choose(QStringLiteral("Far Pad"));
    Page().SpinEdit_LibraryTargetPreset->setValue(20);
    QTest::mouseClick(Page().ButtonLibrarySendToPreset, Qt::LeftButton);
    settle();
    Bytes expected = pad;
    expected[8] = 20;
    // The backup's fetch of preset 20, the dump, the read-back.
    EXPECT_EQ(ToModule(), (Messages{PresetRequest(20), expected, PresetRequest(20)}));
    EXPECT_EQ(module->Module().PatchDump(20), expected);
    EXPECT_EQ(w.State().SXMem->Slot(20), expected);
    EXPECT_EQ(w.FilePage().TreeViewPatches->topLevelItem(20)->text(0),
              QStringLiteral("Far Pad loaded"));
    EXPECT_EQ(w.BottomStrip().EditMidiMonIn->text(),
              QStringLiteral("Preset 20 written and verified"));
    EXPECT_EQ(w.State().CurrentPatchNr, 5);
    EXPECT_EQ(w.State().SXMem->Slot(5), current);
    EXPECT_EQ(w.FilePage().TreeViewPatches->currentItem(), currentNode);
    EXPECT_TRUE(w.FilePage().TreeViewPatches->isEnabled());
}

TEST_F(LibraryPageTest, APatchThatCannotBeLoadedIsRefusedWithItsReasonAndNothingIsSent) {
    TMainForm &w = OpenOnModule();
    Make(QStringLiteral("changing.syx"), Named(tw::GeneratedPatch(0, 140), "Before"));
    Make(QStringLiteral("bass.syx"), Named(tw::GeneratedPatch(1, 141), "Bass Only"));
    w.ShowPage(w.Notebook().TabSheet_Library);
    OpenLibrary(files.path());
    const Bytes slot = w.State().SXMem->Slot(w.State().CurrentPatchNr);
    service->ClearSent();

    // A Bass II patch while the Synth is chosen: the file page's header check refuses it.
    Choose(QStringLiteral("Bass Only"));
    QTest::mouseClick(Page().ButtonLibraryLoad, Qt::LeftButton);
    settle();
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(ToModule().empty());

    // A file changed since it was listed: refused, and the list refreshed.
    dialogs.Clear();
    WriteFile(QStringLiteral("changing.syx"), Named(tw::GeneratedPatch(0, 142), "After"));
    Choose(QStringLiteral("Before"));
    QTest::mouseClick(Page().ButtonLibraryLoad, Qt::LeftButton);
    settle();
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].contains(QStringLiteral("has changed since it was listed")));
    EXPECT_TRUE(ToModule().empty());
    EXPECT_EQ(w.State().SXMem->Slot(w.State().CurrentPatchNr), slot);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Names().contains(QStringLiteral("After")); }, kStuckMs));
    EXPECT_FALSE(Names().contains(QStringLiteral("Before")));
}

TEST_F(LibraryPageTest, ShowInFileManagementChoosesTheFileOnTheFilePage) {
    TMainForm &w = OpenOnModule();
    const QString path =
        Make(QStringLiteral("sub/folder/pad.syx"), Named(tw::GeneratedPatch(0, 150), "Shown Pad"));
    Make(QStringLiteral("sub/folder/other.syx"), Named(tw::GeneratedPatch(0, 151), "Other"));
    w.ShowPage(w.Notebook().TabSheet_Library);
    OpenLibrary(files.path());

    Choose(QStringLiteral("Shown Pad"));
    QTest::mouseClick(Page().ButtonLibraryShowInFiles, Qt::LeftButton);
    settle();
    EXPECT_EQ(w.Notebook().ExtendedNotebookMain->currentWidget(),
              w.Notebook().TabSheet_FileManagement);
    EXPECT_EQ(w.FilePage().SyxFileList->Directory(), QFileInfo(path).absolutePath());
    EXPECT_EQ(w.FilePage().SyxFileList->FileName(), path);
    EXPECT_EQ(w.FilePage().FolderTree->SelectedPath(), QFileInfo(path).absolutePath());
    EXPECT_TRUE(w.FilePage().Button_Load_SYX_file->isEnabled());
}

TEST_F(LibraryPageTest, AFolderOpenedAgainIsListedAtOnceAndChangesAreFoundWithoutAsking) {
    TMainForm &w = OpenOnModule();
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    Make(QStringLiteral("one/a.syx"), Named(tw::GeneratedPatch(0, 160), "In First"));
    QFile::copy(files.path() + QStringLiteral("/one/a.syx"),
                other.path() + QStringLiteral("/b.syx"));
    w.ShowPage(w.Notebook().TabSheet_Library);
    OpenLibrary(files.path());
    EXPECT_TRUE(Library().WatchedFolders().contains(files.path() + QStringLiteral("/one")));

    // Another folder chosen and the first one chosen again before the other's scan has
    // ended: the first is listed from memory at once, and the other's scan is given up.
    Page().EditLibraryFolder->setText(other.path());
    QTest::keyClick(Page().EditLibraryFolder, Qt::Key_Return);
    Page().EditLibraryFolder->setText(files.path());
    QTest::keyClick(Page().EditLibraryFolder, Qt::Key_Return);
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(0, 3), QStringLiteral("one/a.syx"));
    WaitForScan();
    EXPECT_EQ(Library().Index().folder, std::filesystem::path(files.path().toStdString()));
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(0, 3), QStringLiteral("one/a.syx"));

    // A new file in a listed folder is found by the watcher; the chosen row stays chosen.
    Choose(QStringLiteral("In First"));
    Make(QStringLiteral("one/new.syx"), Named(tw::GeneratedPatch(0, 161), "Arrived"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Names().contains(QStringLiteral("Arrived")); }, kStuckMs));
    WaitForScan();
    ASSERT_TRUE(Library().ChosenPlace());
    EXPECT_EQ(Cell(Page().TreeViewLibrary->currentIndex().row(), 0), QStringLiteral("In First"));

    // A file written over in place, found when the page is shown again.
    w.ShowPage(w.Notebook().TabSheet_FileManagement);
    WriteFile(QStringLiteral("one/a.syx"), Named(tw::GeneratedPatch(0, 162), "Rewritten"));
    w.ShowPage(w.Notebook().TabSheet_Library);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Names().contains(QStringLiteral("Rewritten")); }, kStuckMs));

    // The window closed in the middle of a scan stops it.
    OpenLibrary(other.path());
    Page().EditLibraryFolder->setText(files.path());
    QTest::keyClick(Page().EditLibraryFolder, Qt::Key_Return);
    window.reset();
}

TEST_F(LibraryPageTest, TheFolderListedIsListedAgainInTheNextRunOnceThePageIsShown) {
    TMainForm *w = &OpenOnModule();
    Make(QStringLiteral("kept.syx"), Named(tw::GeneratedPatch(0, 170), "Kept"));
    w->ShowPage(w->Notebook().TabSheet_Library);
    OpenLibrary(files.path());
    ASSERT_EQ(Names(), QStringList{QStringLiteral("Kept")});
    w->ShowPage(w->Notebook().TabSheet_FileManagement);

    // A run that never shows the page lists nothing, and keeps the folder for the next one.
    w = &Reopen();
    EXPECT_EQ(ReadSettings(Settings()).LibraryFolder, files.path());
    EXPECT_EQ(Page().EditLibraryFolder->text(), QDir::toNativeSeparators(files.path()));
    EXPECT_FALSE(Library().Scanning());
    EXPECT_EQ(RowCount(), 0);

    w = &Reopen();
    EXPECT_EQ(RowCount(), 0);
    w->ShowPage(w->Notebook().TabSheet_Library);
    WaitForScan();
    EXPECT_EQ(Names(), QStringList{QStringLiteral("Kept")});
    EXPECT_EQ(Library().Index().folder, std::filesystem::path(files.path().toStdString()));
}
