// The Library page on the virtual module: the collection filled from files made by the tests
// and from the module, its filter and marks, loading, sending and exporting a chosen patch,
// the two views, the state kept for the next run, a refused database file and an import
// cancelled.

// Before Qt's headers: Qt defines "slots" as a word of its own, and a bank has slots.
#include "collection/collection.h"
#include "files/library.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/parts/librarypage.h"
#include "app/parts/librarypagewidgets.h"
#include "app/widgets/shellviews.h"
#include "app/window/collectionfile.h"
#include "app/window/settings.h"
#include "filepagefixture.h"
#include "params/parameters.h"
#include "synth/devices.h"
#include "synth/sysexmemory.h"
#include "windowprobe.h"

namespace {

using enum TLibraryPage::Column;

// Returns a copy of the dump with its patch name set and bytes 8 and 6 overwritten by the patch
// and channel arguments, both 0 unless given. Later tests rely on these two offsets: a load
// replaces byte 8 with the target preset and byte 6 with 0. Warm Pad, made with patch 12 and
// channel 2, therefore reaches preset 5 with 5 and 0 in those bytes.
Bytes Named(Bytes dump, const std::string &name, uint8_t patch = 0, uint8_t channel = 0) {
    // The name is written by routing the dump through slot 0 of a TSysExMemory, so the name lands
    // wherever that class's setter puts it rather than at an offset fixed here.
    tw::TSysExMemory one(1);
    one.FillSlot(0, dump);
    one.SetPatchName(0, name);
    Bytes named = one.Slot(0);
    named[8] = patch;
    named[6] = channel;
    return named;
}

// Concatenates the dumps in order into one byte vector, so one file can hold a bank of several
// dumps. The import reports each dump as "dump 0", "dump 1" and so on, in this order. An empty
// list gives an empty vector.
Bytes Joined(const std::vector<Bytes> &dumps) {
    Bytes all;
    for (const Bytes &d : dumps)
        all.insert(all.end(), d.begin(), d.end());
    return all;
}

// Library-page fixture on top of the file-page fixture. It reuses its temporary folders, fake
// dialogs, virtual module and window, and adds lookups of the page's widgets and readers of the
// list as the view shows it.
class LibraryPageTest : public FilePageTest {
  protected:
    QWidget *TabSheet_Library() const { return Find<QWidget>("TabSheet_Library"); }

    // SetImportStepForTests is static, and the cancel test's hooks capture that test's local
    // variables by reference. Clearing the hook here keeps a later test from calling into a
    // finished test's stack.
    void TearDown() override {
        TLibraryPage::SetImportStepForTests(nullptr);
        FilePageTest::TearDown();
    }

    // Each accessor finds a widget of the open window by its object name, so a renamed widget
    // fails here rather than in the middle of a test.
    QPushButton *ButtonImportFolder() const { return Find<QPushButton>("ButtonImportFolder"); }
    QTreeView *TreeViewLibrary() const { return Find<QTreeView>("TreeViewLibrary"); }
    QLabel *LabelLibraryCount() const { return Find<QLabel>("LabelLibraryCount"); }
    QProgressBar *ProgressBarLibrary() const { return Find<QProgressBar>("ProgressBarLibrary"); }
    QPushButton *ButtonCancelImport() const { return Find<QPushButton>("ButtonCancelImport"); }
    QPushButton *ButtonImportFile() const { return Find<QPushButton>("ButtonImportFile"); }
    QPushButton *ButtonFavourite() const { return Find<QPushButton>("ButtonFavourite"); }
    QComboBox *ComboBoxTag() const { return Find<QComboBox>("ComboBoxTag"); }
    QPushButton *ButtonAddTag() const { return Find<QPushButton>("ButtonAddTag"); }
    QLineEdit *EditComment() const { return Find<QLineEdit>("EditComment"); }
    QPushButton *ButtonSetComment() const { return Find<QPushButton>("ButtonSetComment"); }
    QPushButton *ButtonReviewed() const { return Find<QPushButton>("ButtonReviewed"); }
    QPushButton *ButtonRemoveTag() const { return Find<QPushButton>("ButtonRemoveTag"); }
    QPushButton *ButtonHide() const { return Find<QPushButton>("ButtonHide"); }
    QLineEdit *EditLibraryFilter() const { return Find<QLineEdit>("EditLibraryFilter"); }
    QComboBox *ComboBoxLibraryDevice() const { return Find<QComboBox>("ComboBoxLibraryDevice"); }
    QComboBox *ComboBoxLibraryKind() const { return Find<QComboBox>("ComboBoxLibraryKind"); }
    QCheckBox *CheckBoxFavouritesOnly() const { return Find<QCheckBox>("CheckBoxFavouritesOnly"); }
    QComboBox *ComboBoxLibraryHidden() const { return Find<QComboBox>("ComboBoxLibraryHidden"); }
    QPushButton *ButtonAddModulePatches() const {
        return Find<QPushButton>("ButtonAddModulePatches");
    }
    QPushButton *ButtonLibraryLoad() const { return Find<QPushButton>("ButtonLibraryLoad"); }
    QSpinBox *SpinEdit_LibraryTargetPreset() const {
        return Find<QSpinBox>("SpinEdit_LibraryTargetPreset");
    }
    QPushButton *ButtonLibrarySendToPreset() const {
        return Find<QPushButton>("ButtonLibrarySendToPreset");
    }
    QPushButton *ButtonLibraryShowInFiles() const {
        return Find<QPushButton>("ButtonLibraryShowInFiles");
    }
    QPushButton *ButtonExportSyx() const { return Find<QPushButton>("ButtonExportSyx"); }
    QComboBox *ComboBoxLibraryView() const { return Find<QComboBox>("ComboBoxLibraryView"); }
    QLabel *LabelLibraryProblem() const { return Find<QLabel>("LabelLibraryProblem"); }
    // The page and the collection are both reached through the window probe, so they follow the
    // current window. After Reopen they refer to the new one.
    TLibraryPage &Library() { return WindowProbe().LibraryPage(); }
    // Dereferences the collection held by the window's collection file. This is only meaningful
    // when that file opened; the refused-database test never calls it.
    tw::Collection &Collection() { return *WindowProbe().CollectionFile().Get(); }

    // Creates every missing parent folder first, so names with subfolders such as
    // "pads/x/copy.syx" can be written. It returns the path WriteFile gives back, which tests
    // later compare with the file page's chosen file.
    QString Make(const QString &name, const Bytes &bytes) {
        QDir().mkpath(QFileInfo(files.path() + QLatin1Char('/') + name).absolutePath());
        return WriteFile(name, bytes);
    }

    // The folder imported through "Import folder ...", the page shown first; waits for the
    // import to end.
    void ImportFolder(const QString &folder) {
        // The page is shown before the click, because the import button lives on it.
        ShowPage(Find<QWidget>("TabSheet_Library"));
        // Queued answer for the next folder dialog the page opens. Each import click takes one.
        dialogs.Folders.push_back(folder);
        QTest::mouseClick(ButtonImportFolder(), Qt::LeftButton);
        // Returns only when the import has ended, so the list and count label read afterwards are
        // final.
        WaitForImport();
    }
    void WaitForImport() {
        // Polls the page's Importing flag for at most kStuckMs. A hung import fails the test
        // instead of blocking it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Library().Importing(); }, kStuckMs));
        // One more event pass lets the updates the page queued at the import's end reach the view
        // and labels before the test reads them.
        QCoreApplication::processEvents();
    }

    // The window closed, and opened again as the next run of the program would open it.
    TMainForm &Reopen() {
        // The order matters. The window is closed and destroyed before the module and MIDI state
        // it uses are dropped. A fresh in-memory service then replaces the old one. Settings and
        // the collection file on disk are left alone, which is what the next run would find.
        window->close();
        window.reset();
        module.reset();
        tw::ResetMidiForTests();
        service = std::make_shared<tw::InMemoryMidiService>();
        return OpenOnModule();
    }

    // Reads through the view's model, so rows come in the order and filter the view shows, not in
    // storage order. Pass Qt::ToolTipRole to read the full source paths.
    QString Cell(int row, int column, int role = Qt::DisplayRole) {
        const QAbstractItemModel *model = TreeViewLibrary()->model();
        return model->data(model->index(row, column), role).toString();
    }
    int RowCount() { return TreeViewLibrary()->model()->rowCount(); }
    // One cell per visible row of the given column. With Name, the result is the list of names
    // exactly as the user sees them, top to bottom.
    QStringList Column(int column) {
        QStringList cells;
        for (int row = 0; row < RowCount(); ++row)
            cells << Cell(row, column);
        return cells;
    }
    // Gives -1 when no visible row has that name, for instance when the filter hides it.
    int RowOf(const QString &name) { return static_cast<int>(Column(Name).indexOf(name)); }
    // Chooses the rows of these names, the first one current, as clicks with Ctrl would.
    void Choose(const QStringList &names) {
        // Clearing first makes the choice exactly the given names, with nothing left from an
        // earlier Choose.
        QItemSelectionModel *selection = TreeViewLibrary()->selectionModel();
        selection->clearSelection();
        for (const QString &name : names) {
            const int row = RowOf(name);
            // A name that is not shown fails the test and returns from this helper. Any names
            // after it stay unchosen.
            ASSERT_GE(row, 0) << name.toStdString();
            const QModelIndex at = TreeViewLibrary()->model()->index(row, 0);
            if (name == names.front())
                selection->setCurrentIndex(at,
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            else
                selection->select(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Returns the stored record of the visible row with that name. It relies on Library().Keys()
    // listing keys in the same order as the view's rows.
    tw::CollectionPatch Stored(const QString &name) {
        const int row = RowOf(name);
        EXPECT_GE(row, 0) << name.toStdString();
        return Collection().Patches({Library().Keys().at(static_cast<size_t>(row))}).value.at(0);
    }
};

} // namespace

// Builds a tree of good, duplicate, bad, ignored and odd-named files, imports it, and checks the
// rows, sources, count label and error message.
TEST_F(LibraryPageTest, AnImportKeepsEachSoundOnceWithItsNamesAndListsEachBadFileOnce) {
    OpenOnModule();
    // The Library tab sits directly after the File Management tab.
    QTabWidget *notebook = ExtendedNotebookMain();
    EXPECT_EQ(notebook->indexOf(TabSheet_Library()),
              notebook->indexOf(TabSheet_FileManagement()) + 1);
    EXPECT_EQ(notebook->tabText(notebook->indexOf(TabSheet_Library())), QStringLiteral("Library"));

    // Warm Pad and the copy below are generated from the same arguments, so they carry one sound.
    // Only names, preset and channel differ between them.
    const Bytes warm = Named(tw::GeneratedPatch(0, 100), "Warm Pad", 12);
    Make(QStringLiteral("pads/warm.syx"), warm);
    // The same sound on another channel and preset, under another name.
    Make(QStringLiteral("pads/x/copy.syx"), Named(tw::GeneratedPatch(0, 100), "Old Copy", 40, 5));
    // Two dumps in one file give two patches with sources "bank.syx, dump 0" and "dump 1".
    Make(QStringLiteral("bank.syx"), Joined({Named(tw::GeneratedPatch(1, 101), "Alpha", 3),
                                             Named(tw::GeneratedPatch(1, 102), "Beta", 4)}));
    // Bytes that form no dump, and an empty file in a nested folder, are the two bad files the
    // message must list.
    Make(QStringLiteral("noise.syx"), Bytes(700, 0x55));
    Make(QStringLiteral("deep/er/empty.syx"), {});
    // A valid dump under a .txt name is passed over by the folder scan. The later "Import file"
    // step shows it is imported when chosen directly.
    Make(QStringLiteral("notes.txt"), Named(tw::GeneratedPatch(0, 103), "Not Imported"));
    // A folder that leads back to its own parent, and a file name that is no UTF-8.
    const std::filesystem::path root(files.path().toStdString());
    // A link to its own folder: the scan must not follow it forever, and the patches inside must
    // not be counted twice.
    std::filesystem::create_directory_symlink(".", root / "loop");
    const Bytes latin = Named(tw::GeneratedPatch(0, 104), "Latin");
    // The file is written through std::filesystem with raw bytes in its name, so the import has to
    // read a path that is not valid UTF-8.
    std::ofstream(root / "caf\xe9.syx", std::ios::binary)
        .write(reinterpret_cast<const char *>(latin.data()),
               static_cast<std::streamsize>(latin.size()));

    // Nothing before the first import: the collection is empty, and nothing was scanned.
    ShowPage(Find<QWidget>("TabSheet_Library"));
    // The page does not scan on its own before the first import.
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(LabelLibraryCount()->text(), QStringLiteral("0 patches"));

    ImportFolder(files.path());
    EXPECT_EQ(dialogs.FolderCaptions.size(), 1);
    EXPECT_FALSE(ProgressBarLibrary()->isVisible());
    EXPECT_FALSE(ButtonCancelImport()->isVisible());
    // Sorted by name. Five patches were read from warm, copy, both bank dumps and Latin. The copy
    // folds into Warm Pad, giving four rows.
    EXPECT_EQ(Column(Name), (QStringList{"Alpha", "Beta", "Latin", "Warm Pad"}));
    // GeneratedPatch with first argument 1 gives Bass II patches; with 0 it gives Synth patches.
    EXPECT_EQ(Column(Device), (QStringList{"Bass II", "Bass II", "Synth", "Synth"}));
    const int pad = RowOf(QStringLiteral("Warm Pad"));
    EXPECT_EQ(Cell(pad, OtherNames), QStringLiteral("Old Copy"));
    EXPECT_EQ(Cell(pad, Kinds), QStringLiteral("pad"));
    // The first file's name in the cell, every source with its path in the tooltip.
    EXPECT_EQ(Cell(pad, Sources), QStringLiteral("warm.syx, dump 0 (+1)"));
    const QString sources = Cell(pad, Sources, Qt::ToolTipRole);
    EXPECT_TRUE(sources.contains(files.path() + QStringLiteral("/pads/warm.syx, dump 0")))
        << sources.toStdString();
    EXPECT_TRUE(sources.contains(files.path() + QStringLiteral("/pads/x/copy.syx, dump 0")));
    EXPECT_FALSE(Cell(pad, Added).isEmpty());

    // Each bad file once with its reason, in one message; the rest went in.
    ASSERT_EQ(dialogs.Messages.size(), 1);
    const QString bad = dialogs.Messages[0];
    EXPECT_EQ(bad.count(QStringLiteral("noise.syx")), 1) << bad.toStdString();
    EXPECT_EQ(bad.count(QStringLiteral("empty.syx")), 1);
    EXPECT_FALSE(bad.contains(QStringLiteral("notes.txt")));
    // Worked count: 4 files gave patches (warm, copy, bank, the odd-named file), holding 5
    // patches, 4 of them new, and 2 files were bad. The figure after the dash is the collection's
    // total.
    EXPECT_EQ(LabelLibraryCount()->text(),
              QStringLiteral("4 files imported, 5 patches, 4 new, 2 bad \u2014 4 patches"));
    EXPECT_TRUE(dialogs.Exceptions.isEmpty());

    // "Import file ..." takes the files chosen, whatever their names; the folder again skips
    // what it stored.
    dialogs.Clear();
    // Overwrites notes.txt with a differently named patch. Picked through the file dialog, it is
    // imported despite its extension.
    const QString text =
        Make(QStringLiteral("notes.txt"), Named(tw::GeneratedPatch(0, 103), "Txt"));
    dialogs.Files.push_back({text});
    QTest::mouseClick(ButtonImportFile(), Qt::LeftButton);
    WaitForImport();
    EXPECT_EQ(dialogs.FileCaptions.size(), 1);
    EXPECT_EQ(Column(Name), (QStringList{"Alpha", "Beta", "Latin", "Txt", "Warm Pad"}));
    dialogs.Clear();
    ImportFolder(files.path());
    // A second scan skips the 4 files already stored, so nothing is counted as imported. notes.txt
    // is still left out by name, leaving 5 rows.
    EXPECT_TRUE(LabelLibraryCount()->text().startsWith(
        QStringLiteral("0 files imported, 0 patches, 0 new, 4 files imported before")))
        << LabelLibraryCount()->text().toStdString();
    EXPECT_EQ(RowCount(), 5);

    // A folder that is not there: its reason, and nothing else changes.
    dialogs.Clear();
    // A folder that does not exist gives one message naming it and leaves the collection at 5
    // rows.
    ImportFolder(files.path() + QStringLiteral("/missing"));
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].contains(QStringLiteral("missing: no such file or folder")))
        << dialogs.Messages[0].toStdString();
    EXPECT_EQ(RowCount(), 5);
    EXPECT_TRUE(dialogs.Exceptions.isEmpty());
    // The name is one the folder's own removal cannot spell.
    std::filesystem::remove(root / "caf\xe9.syx");
}

// Marks set on several chosen rows at once, a refused tag, and a table of filter settings, each
// checked against the visible names.
TEST_F(LibraryPageTest, MarksTagsAndCommentsGoOnEveryChosenPatchAndTheFilterFindsThem) {
    OpenOnModule();
    Make(QStringLiteral("a.syx"), Joined({Named(tw::GeneratedPatch(0, 110), "Sharp Lead"),
                                          Named(tw::GeneratedPatch(0, 111), "Warm Pad"),
                                          Named(tw::GeneratedPatch(0, 112), "Glass Bell")}));
    Make(QStringLiteral("b.syx"), Named(tw::GeneratedPatch(1, 113), "Low End Bass"));
    ImportFolder(files.path());
    // Four patches: three Synth ones from one file and one Bass II from another.
    ASSERT_EQ(RowCount(), 4);

    // Two patches at once: a favourite, a tag, a comment; the buttons show the marks.
    Choose({QStringLiteral("Sharp Lead"), QStringLiteral("Warm Pad")});
    EXPECT_FALSE(ButtonFavourite()->isChecked());
    QTest::mouseClick(ButtonFavourite(), Qt::LeftButton);
    EXPECT_TRUE(ButtonFavourite()->isChecked());
    // The tag is typed in mixed case and stored lower-case: "Analog" becomes "analog", as the
    // checks below show.
    ComboBoxTag()->setCurrentText(QStringLiteral("Analog"));
    QTest::mouseClick(ButtonAddTag(), Qt::LeftButton);
    EditComment()->setText(QStringLiteral("for the gig"));
    QTest::mouseClick(ButtonSetComment(), Qt::LeftButton);
    // One click on the reviewed button marks both chosen patches as reviewed.
    QTest::mouseClick(ButtonReviewed(), Qt::LeftButton);
    for (const QString &name : {QStringLiteral("Sharp Lead"), QStringLiteral("Warm Pad")}) {
        SCOPED_TRACE(name.toStdString());
        const tw::CollectionPatch patch = Stored(name);
        EXPECT_TRUE(patch.favourite);
        EXPECT_TRUE(patch.reviewed);
        EXPECT_EQ(patch.tags, std::vector<std::string>{"analog"});
        EXPECT_EQ(patch.comment, "for the gig");
        EXPECT_EQ(Cell(RowOf(name), Favourite), QStringLiteral("\u2605"));
        EXPECT_EQ(Cell(RowOf(name), Tags), QStringLiteral("analog"));
    }
    // An unchosen patch keeps none of the marks.
    EXPECT_FALSE(Stored(QStringLiteral("Glass Bell")).favourite);
    // The two stay chosen after the list is read again.
    EXPECT_EQ(Library().ChosenKeys().size(), 2u);

    // A kind taken off by the user, and a patch hidden.
    Choose({QStringLiteral("Glass Bell")});
    ComboBoxTag()->setCurrentText(QStringLiteral("bell"));
    QTest::mouseClick(ButtonRemoveTag(), Qt::LeftButton);
    EXPECT_TRUE(Stored(QStringLiteral("Glass Bell")).kinds.empty());
    Choose({QStringLiteral("Low End Bass")});
    // Hidden patches leave the default list. Low End Bass comes back only through the hidden
    // choice below.
    QTest::mouseClick(ButtonHide(), Qt::LeftButton);
    EXPECT_EQ(Column(Name), (QStringList{"Glass Bell", "Sharp Lead", "Warm Pad"}));
    // A tag that is no word is refused with its reason.
    Choose({QStringLiteral("Glass Bell")});
    ComboBoxTag()->setCurrentText(QStringLiteral("two words"));
    QTest::mouseClick(ButtonAddTag(), Qt::LeftButton);
    // Exactly one refusal message, and the patch keeps no tags.
    EXPECT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(Stored(QStringLiteral("Glass Bell")).tags.empty());

    struct Case {
        const char *text;
        int device; // 0 any, 1 Synth, 2 Bass II
        const char *kind;
        bool favourites;
        int hidden; // TLibraryPage::HiddenChoice
        QStringList names;
    };
    // Every case sets all five controls, so no case depends on the one before it. The last rows
    // trace hiding: with hidden choice 0, Bass II shows nothing. Choice 1 adds the hidden patch,
    // and choice 2 shows it alone. The Synth device with kind "bass" finds nothing even with
    // hidden patches included.
    const Case cases[] = {
        {"", 0, "All kinds", false, 0, {"Glass Bell", "Sharp Lead", "Warm Pad"}},
        {"ANALOG", 0, "All kinds", false, 0, {"Sharp Lead", "Warm Pad"}}, // a tag
        {"gig", 0, "All kinds", false, 0, {"Sharp Lead", "Warm Pad"}},    // the comment
        {"pad", 0, "All kinds", false, 0, {"Warm Pad"}},
        {"", 0, "lead", false, 0, {"Sharp Lead"}},
        {"", 0, "bell", false, 0, {}},
        {"", 0, "All kinds", true, 0, {"Sharp Lead", "Warm Pad"}},
        {"", 2, "All kinds", false, 0, {}},
        {"", 2, "All kinds", false, 1, {"Low End Bass"}},
        {"", 0, "All kinds", false, 2, {"Low End Bass"}},
        {"", 1, "bass", false, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.kind);
        EditLibraryFilter()->setText(QString::fromLatin1(c.text));
        ComboBoxLibraryDevice()->setCurrentIndex(c.device);
        ComboBoxLibraryKind()->setCurrentText(QString::fromLatin1(c.kind));
        CheckBoxFavouritesOnly()->setChecked(c.favourites);
        ComboBoxLibraryHidden()->setCurrentIndex(c.hidden);
        EXPECT_EQ(Column(Name), c.names);
    }
    // A hidden patch, shown, is greyed.
    ComboBoxLibraryDevice()->setCurrentIndex(0);
    ComboBoxLibraryKind()->setCurrentIndex(0);
    ComboBoxLibraryHidden()->setCurrentIndex(TLibraryPage::HiddenOnly);
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(TreeViewLibrary()->model()->data(TreeViewLibrary()->model()->index(0, 0),
                                               Qt::ForegroundRole),
              QVariant(QColor(Qt::gray)));

    // Pressed again with every chosen patch marked: the mark comes off all of them.
    ComboBoxLibraryHidden()->setCurrentIndex(0);
    Choose({QStringLiteral("Sharp Lead"), QStringLiteral("Warm Pad")});
    // The button shows checked because every chosen patch is a favourite. A click then clears the
    // mark on all of them.
    EXPECT_TRUE(ButtonFavourite()->isChecked());
    QTest::mouseClick(ButtonFavourite(), Qt::LeftButton);
    EXPECT_FALSE(Stored(QStringLiteral("Sharp Lead")).favourite);
    EXPECT_FALSE(Stored(QStringLiteral("Warm Pad")).favourite);
    EXPECT_TRUE(dialogs.Exceptions.isEmpty());
}

// Adding the module's patches before any download gives one message and no rows. After a full
// download, every preset goes in, folded by sound.
TEST_F(LibraryPageTest, AddTheModulesPatchesTakesTheDownloadedOnesWithTheirPresets) {
    TWindowProbe w(OpenOnModule());
    ShowPage(Find<QWidget>("TabSheet_Library"));
    QTest::mouseClick(ButtonAddModulePatches(), Qt::LeftButton);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith(QStringLiteral("No patch has been downloaded")));
    EXPECT_EQ(RowCount(), 0);
    dialogs.Clear();

    ShowPage(TabSheet_FileManagement());
    // Downloads all presets through the file page, then waits for the transfer to stop. Slot 63
    // holding a dump shows the last of the 64 arrived.
    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Transfer().TransferRunning(); }, kStuckMs));
    ASSERT_TRUE(w.State().SXMem->HasDump(63));
    ShowPage(Find<QWidget>("TabSheet_Library"));
    QTest::mouseClick(ButtonAddModulePatches(), Qt::LeftButton);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    // Counts distinct sounds by fingerprint digest. Presets with the same sound share one row, so
    // the row count equals this count, not 64.
    std::set<std::string> sounds;
    for (int p = 0; p < 64; ++p)
        sounds.insert(tw::SoundDigestText(tw::SoundFingerprint(module->Module().PatchDump(p))));
    EXPECT_EQ(RowCount(), static_cast<int>(sounds.size()));
    EXPECT_TRUE(LabelLibraryCount()->text().startsWith(
        QStringLiteral("64 of the module's patches added, %1 new").arg(sounds.size())))
        << LabelLibraryCount()->text().toStdString();
    const tw::CollectionPatch first = Collection().Patches({Library().Keys().at(0)}).value.at(0);
    ASSERT_FALSE(first.sources.empty());
    EXPECT_TRUE(first.sources[0].FromModule());
    EXPECT_TRUE(Cell(0, Sources).startsWith(QStringLiteral("module, preset ")));
    // The patch in the collection is the module's dump.
    const int preset = first.sources[0].place;
    Bytes dump = Collection().Dump(first.key).value;
    EXPECT_EQ(tw::SoundFingerprint(dump), tw::SoundFingerprint(module->Module().PatchDump(preset)));
}

// Load, double click and send from the library go through the file page's guarded write. A patch
// for the other device is refused.
TEST_F(LibraryPageTest, LoadAndSendAreTheFilePagesGuardedLoadOfTheChosenPatch) {
    TWindowProbe w(OpenOnModule());
    // Preset 5 becomes current; the Load button writes to it.
    w.Transfer().SelectPatch(5);
    settle();
    const Bytes warm = Named(tw::GeneratedPatch(0, 120), "Warm Pad", 12, 2);
    Make(QStringLiteral("warm.syx"), warm);
    const Bytes second = Named(tw::GeneratedPatch(0, 122), "Second", 30, 7);
    Make(QStringLiteral("bank.syx"), Joined({Named(tw::GeneratedPatch(0, 121), "First"), second}));
    Make(QStringLiteral("bass.syx"), Named(tw::GeneratedPatch(1, 123), "Bass Only"));
    ImportFolder(files.path());
    service->ClearSent();
    dialogs.Clear();

    Choose({QStringLiteral("Warm Pad")});
    QTest::mouseClick(ButtonLibraryLoad(), Qt::LeftButton);
    settle();
    // The file's preset 12 and channel 2 are replaced by the current preset 5 and channel 0.
    Bytes expected = warm;
    expected[8] = 5;
    expected[6] = 0;
    // The write is guarded: the backup's fetch of preset 5, the dump, the read-back.
    EXPECT_EQ(ToModule(), (Messages{PresetRequest(5), expected, PresetRequest(5)}));
    EXPECT_EQ(w.State().SXMem->Slot(5), expected);
    EXPECT_EQ(module->Module().PatchDump(5), expected);
    EXPECT_EQ(TreeViewPatches()->topLevelItem(5)->text(0), QStringLiteral("Warm Pad loaded"));
    EXPECT_EQ(EditMidiMonIn()->text(), QStringLiteral("Preset 5 written and verified"));
    EXPECT_FALSE(w.State().PatchEdited);

    // The second dump of a bank by a double click: that dump alone, nothing split.
    service->ClearSent();
    // The folder listing is kept so the test can show the double click wrote no split file next to
    // the bank.
    const QStringList before = Entries(folder.path());
    Choose({QStringLiteral("Second")});
    const QModelIndex chosen = TreeViewLibrary()->currentIndex();
    QCoreApplication::processEvents();
    ASSERT_FALSE(TreeViewLibrary()->visualRect(chosen).isEmpty());
    const QPoint at = TreeViewLibrary()->visualRect(chosen).center();
    // A single click first, so the double click that follows lands on a row already current.
    QTest::mouseClick(TreeViewLibrary()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(TreeViewLibrary()->viewport(), Qt::LeftButton, {}, at);
    settle();
    expected = second;
    expected[8] = 5;
    expected[6] = 0;
    EXPECT_EQ(ToModule(), (Messages{PresetRequest(5), expected, PresetRequest(5)}));
    EXPECT_EQ(Entries(folder.path()), before);

    // Sent to preset 20: that preset is written, the current one stays shown.
    service->ClearSent();
    const QTreeWidgetItem *currentNode = TreeViewPatches()->currentItem();
    Choose({QStringLiteral("Warm Pad")});
    SpinEdit_LibraryTargetPreset()->setValue(20);
    QTest::mouseClick(ButtonLibrarySendToPreset(), Qt::LeftButton);
    settle();
    expected = warm;
    expected[8] = 20;
    expected[6] = 0;
    EXPECT_EQ(ToModule(), (Messages{PresetRequest(20), expected, PresetRequest(20)}));
    EXPECT_EQ(module->Module().PatchDump(20), expected);
    EXPECT_EQ(w.State().CurrentPatchNr, 5);
    EXPECT_EQ(TreeViewPatches()->currentItem(), currentNode);
    EXPECT_TRUE(dialogs.Messages.isEmpty());

    // A Bass II patch while the Synth is chosen: the file page's header check refuses it.
    service->ClearSent();
    const Bytes slot = w.State().SXMem->Slot(5);
    Choose({QStringLiteral("Bass Only")});
    QTest::mouseClick(ButtonLibraryLoad(), Qt::LeftButton);
    settle();
    EXPECT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(ToModule().empty());
    EXPECT_EQ(w.State().SXMem->Slot(5), slot);
    EXPECT_TRUE(dialogs.Exceptions.isEmpty());
    // A refusal leaves the user on the Library page.
    EXPECT_EQ(ExtendedNotebookMain()->currentWidget(), TabSheet_Library());
}

// The button switches to the file page and points its folder tree, file list and chosen file at
// the patch's source file.
TEST_F(LibraryPageTest, ShowInFileManagementChoosesThePatchsFileOnTheFilePage) {
    OpenOnModule();
    const QString path =
        Make(QStringLiteral("sub/folder/pad.syx"), Named(tw::GeneratedPatch(0, 150), "Shown Pad"));
    Make(QStringLiteral("sub/folder/other.syx"), Named(tw::GeneratedPatch(0, 151), "Other"));
    ImportFolder(files.path());

    Choose({QStringLiteral("Shown Pad")});
    EXPECT_TRUE(ButtonLibraryShowInFiles()->isEnabled());
    QTest::mouseClick(ButtonLibraryShowInFiles(), Qt::LeftButton);
    settle();
    EXPECT_EQ(ExtendedNotebookMain()->currentWidget(), TabSheet_FileManagement());
    EXPECT_EQ(SyxFileList()->Directory(), QFileInfo(path).absolutePath());
    EXPECT_EQ(SyxFileList()->FileName(), path);
    EXPECT_EQ(FolderTree()->SelectedPath(), QFileInfo(path).absolutePath());
    EXPECT_TRUE(Button_Load_SYX_file()->isEnabled());
}

// Exports each chosen patch to a file named after it, holding its stored dump. A drag of the
// chosen rows carries their keys.
TEST_F(LibraryPageTest, ExportWritesEachChosenPatchAsASyxFileAndADragCarriesTheirKeys) {
    OpenOnModule();
    Make(QStringLiteral("a.syx"), Joined({Named(tw::GeneratedPatch(0, 160), "Fat Brass"),
                                          Named(tw::GeneratedPatch(0, 161), "Thin Reed"),
                                          Named(tw::GeneratedPatch(0, 162), "Left Out")}));
    ImportFolder(files.path());
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());

    Choose({QStringLiteral("Fat Brass"), QStringLiteral("Thin Reed")});
    dialogs.Folders.push_back(out.path());
    QTest::mouseClick(ButtonExportSyx(), Qt::LeftButton);
    // Only the two chosen patches are written; Left Out is not.
    EXPECT_EQ(Entries(out.path()), (QStringList{"Fat Brass.syx", "Thin Reed.syx"}));
    for (const QString &name : {QStringLiteral("Fat Brass"), QStringLiteral("Thin Reed")})
        EXPECT_EQ(ReadFile(out.path() + QLatin1Char('/') + name + QStringLiteral(".syx")),
                  Collection().Dump(Stored(name).key).value)
            << name.toStdString();
    EXPECT_TRUE(dialogs.Messages.isEmpty());

    const QModelIndexList rows = TreeViewLibrary()->selectionModel()->selectedIndexes();
    std::unique_ptr<QMimeData> drag(TreeViewLibrary()->model()->mimeData(rows));
    ASSERT_TRUE(drag->hasFormat(QStringLiteral("application/x-tonewright-patch-keys")));
    // Each key is followed by a newline, including the last, in the order of the chosen rows.
    EXPECT_EQ(
        QString::fromLatin1(drag->data(QStringLiteral("application/x-tonewright-patch-keys"))),
        QStringLiteral("%1\n%2\n")
            .arg(Stored(QStringLiteral("Fat Brass")).key)
            .arg(Stored(QStringLiteral("Thin Reed")).key));
}

// Uses a sound in the editor and 24 patches at growing distances. The similar view lists the
// nearest 20, ordered by distance, and the same-sound view lists sounds saved under more than one
// name.
TEST_F(LibraryPageTest, TheTwoViewsShowSoundsWithOtherNamesAndTheNearestToTheEditorsPatch) {
    TWindowProbe w(OpenOnModule());
    // A sound in the editor, and patches at growing distances from it: one parameter of a
    // wide range moved further and further.
    int wide = -1;
    // Looks for the first row that is not reserved, whose range on device 0 spans at least 30 and
    // whose device-1 maximum exceeds the minimum. That way min + 24 stays in range.
    for (int row = 0; row < tw::ParameterCount && wide < 0; ++row) {
        const int min = tw::ParameterTable[static_cast<size_t>(row)].Min;
        if (!tw::IsReservedRow(row) && tw::RowMax(row, 0) - min >= 30 && tw::RowMax(row, 1) > min)
            wide = row;
    }
    ASSERT_GE(wide, 0);
    const int min = tw::ParameterTable[static_cast<size_t>(wide)].Min;
    Bytes shown = Named(tw::GeneratedPatch(0, 170), "In The Editor");
    ASSERT_TRUE(tw::SetSliderValueInDump(shown, tw::ParameterNumber(wide), min));
    std::vector<Bytes> near;
    QStringList nearest;
    // Neighbour n has the parameter at min + n, so distance grows with n. Only Near 1 to Near 20
    // are expected in the similar view.
    for (int n = 1; n <= 24; ++n) {
        Bytes d = shown;
        ASSERT_TRUE(tw::SetSliderValueInDump(d, tw::ParameterNumber(wide), min + n));
        near.push_back(Named(d, "Near " + std::to_string(n)));
        if (n <= 20)
            nearest << QStringLiteral("Near %1").arg(n);
    }
    Make(QStringLiteral("near.syx"), Joined(near));
    // The editor's sound itself, under two names: it is no neighbour of its own.
    Make(QStringLiteral("self.syx"), Joined({shown, Named(shown, "Same Again")}));
    Make(QStringLiteral("bass.syx"), Named(tw::GeneratedPatch(1, 171), "Other Device"));
    ImportFolder(files.path());

    // Only the editor's sound was stored under two names, so it is the one row. Its second name
    // shows under other names.
    ComboBoxLibraryView()->setCurrentIndex(TLibraryPage::SameSoundOtherNames);
    EXPECT_EQ(Column(Name), QStringList{QStringLiteral("In The Editor")});
    EXPECT_EQ(Column(OtherNames), QStringList{QStringLiteral("Same Again")});

    // The current slot now holds the editor's sound, the reference the similar view measures from.
    w.State().SXMem->FillSlot(w.State().CurrentPatchNr, shown);
    ComboBoxLibraryView()->setCurrentIndex(TLibraryPage::SimilarSounds);
    EXPECT_FALSE(TreeViewLibrary()->isColumnHidden(Distance));
    // The text filter is disabled in this view.
    EXPECT_FALSE(EditLibraryFilter()->isEnabled());
    // The 20 nearest, nearest first; neither the editor's own sound nor the other device's.
    EXPECT_EQ(Column(Name), nearest);
    // Starting from 0, each distance must be strictly larger than the row above, so a zero
    // distance to the editor's own sound would fail.
    double last = 0;
    for (int row = 0; row < RowCount(); ++row) {
        const double distance = Cell(row, Distance).toDouble();
        EXPECT_GT(distance, last) << row;
        last = distance;
    }

    ComboBoxLibraryView()->setCurrentIndex(TLibraryPage::AllPatches);
    EXPECT_TRUE(TreeViewLibrary()->isColumnHidden(Distance));
    // 26 rows: the 24 neighbours, the editor's sound once for its two names, and the Bass II
    // patch.
    EXPECT_EQ(RowCount(), 26);
}

// The filter, sort and hidden columns are saved with the window. On the next run the page lists
// the stored patches without a new import.
TEST_F(LibraryPageTest, TheFilterSortAndColumnsAreKeptAndTheNextRunListsAtOnce) {
    OpenOnModule();
    Make(QStringLiteral("one.syx"), Named(tw::GeneratedPatch(0, 180), "Alpha Lead"));
    Make(QStringLiteral("two.syx"), Named(tw::GeneratedPatch(0, 181), "Beta Lead"));
    Make(QStringLiteral("three.syx"), Named(tw::GeneratedPatch(0, 182), "Gamma Pad"));
    ImportFolder(files.path());
    EditLibraryFilter()->setText(QStringLiteral("lead"));
    QHeaderView *header = TreeViewLibrary()->header();
    header->setSortIndicator(Name, Qt::DescendingOrder);
    EXPECT_EQ(Column(Name), (QStringList{"Beta Lead", "Alpha Lead"}));
    // A column that does not sort leaves the sort as it was.
    header->setSortIndicator(Kinds, Qt::AscendingOrder);
    EXPECT_EQ(header->sortIndicatorSection(), Name);
    EXPECT_EQ(Column(Name), (QStringList{"Beta Lead", "Alpha Lead"}));
    TreeViewLibrary()->setColumnHidden(Comment, true);
    // Leaving the Library page before reopening means the new window starts on another page. This
    // is why the list stays empty until the page is shown.
    ShowPage(TabSheet_FileManagement());

    Reopen();
    EXPECT_EQ(ReadSettings(Settings()).LibraryFolder, files.path());
    EXPECT_EQ(RowCount(), 0);
    ShowPage(Find<QWidget>("TabSheet_Library"));
    // Showing the page lists the stored rows without starting an import of the remembered folder.
    EXPECT_FALSE(Library().Importing());
    EXPECT_EQ(EditLibraryFilter()->text(), QStringLiteral("lead"));
    EXPECT_EQ(Column(Name), (QStringList{"Beta Lead", "Alpha Lead"}));
    EXPECT_EQ(TreeViewLibrary()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(TreeViewLibrary()->isColumnHidden(Comment));
    EXPECT_FALSE(TreeViewLibrary()->isColumnHidden(Name));
}

// A collection file that cannot be read as a database disables the page and explains why. The file
// is left byte for byte as it was.
TEST_F(LibraryPageTest, ADatabaseFileThatIsRefusedIsLeftAsItIsAndThePageSaysWhy) {
    // 4096 'x' bytes are written to the collection path before the window opens, so they are what
    // it finds.
    const QByteArray notADatabase(4096, 'x');
    {
        QFile file(CollectionFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(notADatabase);
    }
    TWindowProbe w(OpenOnModule());
    ShowPage(Find<QWidget>("TabSheet_Library"));
    EXPECT_TRUE(LabelLibraryProblem()->isVisible());
    // The problem label takes the list's place and names the file's path.
    EXPECT_FALSE(TreeViewLibrary()->isVisible());
    EXPECT_TRUE(LabelLibraryProblem()->text().contains(CollectionFile()))
        << LabelLibraryProblem()->text().toStdString();
    EXPECT_FALSE(w.CollectionFile().Error().empty());
    EXPECT_FALSE(ButtonImportFolder()->isEnabled());
    EXPECT_FALSE(ButtonAddModulePatches()->isEnabled());
    EXPECT_FALSE(EditLibraryFilter()->isEnabled());
    EXPECT_TRUE(dialogs.Exceptions.isEmpty());
    w.Form().close();
    window.reset();
    QFile file(CollectionFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Closing the window rewrites nothing in the file, and no file with the "-wal" suffix is left
    // beside it.
    EXPECT_EQ(file.readAll(), notADatabase);
    EXPECT_FALSE(QFileInfo::exists(CollectionFile() + QStringLiteral("-wal")));
}

// Cancel stops an import at a step and keeps what is already stored, and the list can still be
// filtered meanwhile. Destroying the window mid-import cancels it too.
TEST_F(LibraryPageTest, CancelStopsAnImportAndKeepsTheFilesStoredWhileTheListAnswers) {
    OpenOnModule();
    for (int n = 0; n < 10; ++n)
        Make(QStringLiteral("f%1.syx").arg(n),
             Named(tw::GeneratedPatch(0, 200 + n), "Patch " + std::to_string(n)));
    // The import is held after its third file until Cancel is pressed.
    std::atomic<bool> held{false};
    // The hook runs after each stored file, with the count so far. At count 3 it blocks the import
    // thread until the cancel flag is raised, so exactly three files are stored.
    TLibraryPage::SetImportStepForTests([&](size_t done, const std::atomic<bool> &cancel) {
        if (done != 3)
            return;
        held = true;
        while (!cancel)
            std::this_thread::yield();
    });
    ShowPage(Find<QWidget>("TabSheet_Library"));
    dialogs.Folders.push_back(files.path());
    QTest::mouseClick(ButtonImportFolder(), Qt::LeftButton);
    // Waits until the import is actually held, so the checks below see it running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.load(); }, kStuckMs));
    EXPECT_TRUE(Library().Importing());
    EXPECT_TRUE(ProgressBarLibrary()->isVisible());
    EXPECT_TRUE(ButtonCancelImport()->isVisible());
    EXPECT_FALSE(ButtonImportFolder()->isEnabled());

    // The list answers meanwhile, and shows what is stored so far.
    EditLibraryFilter()->setText(QStringLiteral("patch"));
    EXPECT_EQ(RowCount(), 3);

    QTest::mouseClick(ButtonCancelImport(), Qt::LeftButton);
    WaitForImport();
    EXPECT_EQ(Column(Name), (QStringList{"Patch 0", "Patch 1", "Patch 2"}));
    EXPECT_TRUE(LabelLibraryCount()->text().startsWith(
        QStringLiteral("Import cancelled: 3 files imported")))
        << LabelLibraryCount()->text().toStdString();
    EXPECT_FALSE(ProgressBarLibrary()->isVisible());
    EXPECT_TRUE(ButtonImportFolder()->isEnabled());

    // The next import of the folder stores the rest.
    TLibraryPage::SetImportStepForTests(nullptr);
    ImportFolder(files.path());
    EXPECT_EQ(RowCount(), 10);

    // A window closed in the middle of an import stops it and waits for it.
    held = false;
    // This hook lets the first step through and then blocks every later step until cancel is
    // raised. The import thread can only end if destroying the window raises the flag.
    TLibraryPage::SetImportStepForTests([&](size_t done, const std::atomic<bool> &cancel) {
        held = true;
        while (done > 0 && !cancel)
            std::this_thread::yield();
    });
    Make(QStringLiteral("more/g.syx"), Named(tw::GeneratedPatch(0, 230), "Late"));
    Make(QStringLiteral("more/h.syx"), Named(tw::GeneratedPatch(0, 231), "Later"));
    dialogs.Folders.push_back(files.path() + QStringLiteral("/more"));
    QTest::mouseClick(ButtonImportFolder(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.load(); }, kStuckMs));
    // Destroying the window in the middle of the import must stop it. The fixture's TearDown then
    // clears the hook, which refers to this test's variables.
    window.reset();
}
