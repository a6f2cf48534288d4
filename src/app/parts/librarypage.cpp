// The Library page: the collection's rows read as they are drawn, the filter and the views,
// the import in a worker thread, the marks and the actions on the chosen patches.

// Before Qt's headers: Qt defines "slots" as a word of its own, and a bank has slots.
#include "collection/collection.h"
#include "collection/exportfile.h"
#include "collection/kinds.h"

#include "app/parts/librarypage.h"
#include "app/parts/pagetabs.h"
#include "app/widgets/bankgrid.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIODevice>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>

#include <algorithm>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "app/dialogs/userdialogs.h"
#include "app/parts/filemanagement.h"
#include "app/parts/librarypagewidgets.h"
#include "app/parts/syxloading.h"
#include "app/parts/transfer.h"
#include "app/widgets/shellviews.h"
#include "app/window/collectionfile.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "files/filewrite.h"
#include "synth/devices.h"
#include "synth/sysexmemory.h"

namespace {

// What a drag of patches out of the list carries: their keys as decimal text, a line each.
const QString kPatchKeysMime = QString::fromLatin1(kPatchKeysMimeType);
// The rows whose patches are read at once, and how many such blocks are kept.
constexpr int kBlockRows = 128;
// With 128 rows a block, at most 64 × 128 = 8192 read patches are kept; a 65th block clears every
// kept block at once, not one by one, so a view scrolled back reads its block again.
constexpr size_t kKeptBlocks = 64;
// How many patches "Similar sounds" shows.
constexpr size_t kSimilarCount = 20;
// The chosen rows whose marks the mark buttons show at most: beyond them (a whole large list
// chosen) the buttons show none rather than read every patch.
constexpr qsizetype kMarkedRowsShown = 2000;
// The bad files of an import listed in its message at most; the rest are counted.
constexpr size_t kListedProblems = 20;
// The version of SavedState's bytes.
constexpr qint32 kStateVersion = 1;

// Converts through QString::fromStdString, which takes the bytes as UTF-8.
QString Text(const std::string &text) {
    return QString::fromStdString(text);
}

// An index that DeviceByIndex does not know gives an empty name, so such a Device cell shows blank
// rather than failing.
QString DeviceName(int device) {
    const tw::DeviceInfo *info = tw::DeviceByIndex(device);
    return info ? QString::fromLatin1(info->name) : QString();
}

// An empty list gives an empty text. The Kinds and Tags cells use the default ", ", and other
// names use "; ".
QString Joined(const std::vector<std::string> &words, const char *between = ", ") {
    QStringList texts;
    for (const std::string &w : words)
        texts << Text(w);
    return texts.join(QLatin1String(between));
}

// The first file a patch was seen in, if any.
const tw::PatchSource *FileSource(const tw::CollectionPatch &patch) {
    // Sources come in the order the patch keeps them, and the first that did not come from the
    // module wins. A patch seen only on the module gives null, which is why "Show in files" is
    // disabled for it.
    for (const tw::PatchSource &source : patch.sources)
        if (!source.FromModule())
            return &source;
    return nullptr;
}

// The hook lives in a function-local static so that tests can set it before any page exists.
// StartImport copies it when a worker starts, so a change made during an import reaches only the
// next one.
TLibraryPage::ImportStep &ImportStepForTests() {
    static TLibraryPage::ImportStep step;
    return step;
}

} // namespace

// Replaces the hook for every later import. An empty function makes the worker's progress callback
// skip it.
void TLibraryPage::SetImportStepForTests(ImportStep step) {
    ImportStepForTests() = std::move(step);
}

// The rows of the list: the keys found, each patch read from the collection when its row is
// first drawn, a block of rows at a time.
class TCollectionModel : public QAbstractTableModel {
  public:
    using enum TLibraryPage::Column;

    // The model has no rows and no collection until SetRows, so PatchAt gives null before the
    // first fill.
    explicit TCollectionModel(QObject *parent) : QAbstractTableModel(parent) {}

    // New rows; distances for "Similar sounds", one a key, else none.
    void SetRows(tw::Collection *collection, std::vector<int64_t> keys,
                 std::vector<double> distances = {}) {
        // The reset drops every cached block along with the keys, so no patch read for the old
        // rows is shown against a new row. Views lose their selection on a reset, which is why
        // Refill saves the chosen keys before calling here.
        beginResetModel();
        collection_ = collection;
        keys_ = std::move(keys);
        distances_ = std::move(distances);
        blocks_.clear();
        endResetModel();
    }

    const std::vector<int64_t> &Keys() const { return keys_; }

    // The patch of a row, read when needed; null for none or a fault of the database.
    const tw::CollectionPatch *PatchAt(int row) const {
        // A negative row, a row past the keys, or a model never filled all give null, and data()
        // then shows an empty cell.
        if (!collection_ || row < 0 || row >= static_cast<int>(keys_.size()))
            return nullptr;
        // Example: row 300 is in block 2 (rows 256–383). It is the 44th entry of that block, at
        // index 300 − 256.
        const int block = row / kBlockRows;
        auto found = blocks_.find(block);
        if (found == blocks_.end()) {
            // The cache is emptied before the new block is added, so it never holds more than
            // kKeptBlocks blocks.
            if (blocks_.size() >= kKeptBlocks)
                blocks_.clear();
            const size_t first = static_cast<size_t>(block) * kBlockRows;
            // The last block may be short: with 300 keys, block 2 covers keys 256 to 299 only.
            const size_t last = std::min(keys_.size(), first + kBlockRows);
            const std::vector<int64_t> keys(keys_.begin() + static_cast<std::ptrdiff_t>(first),
                                            keys_.begin() + static_cast<std::ptrdiff_t>(last));
            // One read for the whole block. On a database fault the returned value may be short or
            // empty, and those rows stay empty, so PatchAt gives null for them.
            tw::CollectionResult<std::vector<tw::CollectionPatch>> read =
                collection_->Patches(keys);
            // A key the collection no longer has (a patch gone since the rows were found)
            // leaves its row empty.
            std::vector<std::optional<tw::CollectionPatch>> rows(keys.size());
            // The returned patches are matched against the block's keys by walking forward. With
            // keys [5, 9, 12] and patches for 5 and 12, the row for 9 is skipped and left empty. A
            // patch whose key is not found further on is dropped.
            size_t next = 0;
            for (tw::CollectionPatch &patch : read.value) {
                while (next < keys.size() && keys[next] != patch.key)
                    ++next;
                if (next < keys.size())
                    rows[next++] = std::move(patch);
            }
            // emplace puts the new block in and points found at it, so the lookup below works for
            // a block just read as for one kept from before.
            found = blocks_.emplace(block, std::move(rows)).first;
        }
        const std::optional<tw::CollectionPatch> &patch =
            found->second[static_cast<size_t>(row - block * kBlockRows)];
        return patch ? &*patch : nullptr;
    }

    int rowCount(const QModelIndex &parent) const override {
        // A flat table: only the invisible root has children, so a tree view shows no expanders.
        return parent.isValid() ? 0 : static_cast<int>(keys_.size());
    }
    int columnCount(const QModelIndex &parent) const override {
        // Same as rowCount: only the root has columns.
        return parent.isValid() ? 0 : ColumnCount;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // The titles go by index in the order of the Column enum. Adding a column means adding its
        // title here at the same place, or the headers shift.
        static const char *const titles[ColumnCount] = {
            "Name",      "Distance", "Other names", "Device", "Kinds",  "Tags",
            "Favourite", "Reviewed", "Sources",     "Added",  "Comment"};
        // An out-of-range section gives an empty QVariant instead of reading past the array.
        return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section])
                                                     : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex &at) const override {
        // Each valid cell can be dragged; together with mimeTypes and mimeData this lets chosen
        // patches be dropped elsewhere as keys.
        return at.isValid() ? QAbstractTableModel::flags(at) | Qt::ItemIsDragEnabled
                            : Qt::NoItemFlags;
    }

    QStringList mimeTypes() const override { return {kPatchKeysMime}; }

    // Qt passes one index per dragged cell. The set keeps each row once and in list order, so a
    // row dragged across 10 columns gives one line, not 10.
    QMimeData *mimeData(const QModelIndexList &indexes) const override {
        std::set<int> rows;
        for (const QModelIndex &at : indexes)
            if (at.isValid())
                rows.insert(at.row());
        QString text;
        for (const int row : rows)
            text += QString::number(keys_[static_cast<size_t>(row)]) + QLatin1Char('\n');
        auto *mime = new QMimeData;
        // The text holds only digits and newlines, so Latin-1 keeps it unchanged.
        mime->setData(kPatchKeysMime, text.toLatin1());
        return mime;
    }

    QVariant data(const QModelIndex &at, int role) const override {
        if (!at.isValid())
            return {};
        // Each role reads the row through the block cache, so drawing many cells of one block
        // costs one database read.
        const tw::CollectionPatch *patch = PatchAt(at.row());
        if (!patch)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return Cell(*patch, at.row(), at.column());
        case Qt::ToolTipRole:
            // The Sources cell shows only the first source. Its tooltip lists every source, one
            // per line.
            if (at.column() == Sources) {
                QStringList sources;
                for (const tw::PatchSource &source : patch->sources)
                    sources << Text(tw::SourceText(source));
                return sources.join(QLatin1Char('\n'));
            }
            return {};
        case Qt::ForegroundRole:
            // Hidden patches are greyed; other rows use the view's own colour.
            return patch->hidden ? QVariant(QColor(Qt::gray)) : QVariant();
        default:
            return {};
        }
    }

  private:
    QVariant Cell(const tw::CollectionPatch &patch, int row, int column) const {
        switch (column) {
        case Name:
            return Text(patch.name);
        case OtherNames:
            return Joined(patch.aliases, "; ");
        case Device:
            return DeviceName(patch.device);
        case Kinds:
            return Joined(patch.kinds);
        case Tags:
            return Joined(patch.tags);
        case Favourite:
            return patch.favourite ? QStringLiteral("\u2605") : QString();
        case Reviewed:
            return patch.reviewed ? QStringLiteral("\u2713") : QString();
        case Sources: {
            if (patch.sources.empty())
                return {};
            // The file's name alone (the whole path in the tooltip).
            const tw::PatchSource &first = patch.sources.front();
            // A module source shows SourceText as it is. A file source shows the file name and its
            // place, e.g. "bank.syx, dump 4".
            QString text = first.FromModule() ? Text(tw::SourceText(first))
                                              : QStringLiteral("%1, dump %2")
                                                    .arg(QFileInfo(Text(first.file)).fileName())
                                                    .arg(first.place);
            // With three sources the cell reads like "bank.syx, dump 4 (+2)".
            if (patch.sources.size() > 1)
                text += QStringLiteral(" (+%1)").arg(patch.sources.size() - 1);
            return text;
        }
        case Added:
            return Text(patch.added);
        case Comment:
            return Text(patch.comment);
        case Distance:
            // Distances exist only for the "Similar sounds" rows. In any other view the column is
            // empty. A distance of 0.5 shows as "0.5000".
            return static_cast<size_t>(row) < distances_.size()
                       ? QVariant(QString::number(distances_[static_cast<size_t>(row)], 'f', 4))
                       : QVariant();
        }
        // Reached for ColumnCount or any index outside the enum.
        return {};
    }

    tw::Collection *collection_ = nullptr;
    std::vector<int64_t> keys_;
    std::vector<double> distances_;
    // The patches of the rows read so far, by block of rows; a row whose key is gone: none.
    mutable std::unordered_map<int, std::vector<std::optional<tw::CollectionPatch>>> blocks_;
};

// What the worker thread and the GUI thread share during one import.
struct TLibraryPage::ImportShared {
    // Set by Cancel or StopImport and handed to Import through ImportOptions, which checks it
    // between files.
    std::atomic<bool> cancel{false};
    // Written by the worker's progress callback and read by TakeImportProgress. They are separate
    // atomics, so the GUI may see a done from one report and a found from the next.
    std::atomic<size_t> done{0};
    std::atomic<size_t> found{0};
    // A progress message is on its way to the GUI thread; no second one is posted meanwhile.
    std::atomic<bool> progressPosted{false};
    // The import's report, handed over under the lock: the calls posted to the GUI thread
    // carry nothing, so ThreadSanitizer sees everything that passes between the threads.
    std::mutex lock;
    // Stays empty until the worker stores its report under the lock. TakeImportResult swaps it
    // out, so a report is taken only once.
    std::optional<tw::ImportReport> result;
};

// The model is given this page as its Qt parent, so it is deleted along with the page.
TLibraryPage::TLibraryPage(const TLibraryPageParts &parts)
    : state_(parts.State), tabs_(parts.Tabs), library_(parts.Library), dialogs_(parts.Dialogs),
      transfer_(parts.Transfer), syxLoading_(parts.SyxLoading),
      fileManagement_(parts.FileManagement), collectionFile_(parts.CollectionFile),
      model_(new TCollectionModel(this)) {}

// Cancels and joins the worker before any member goes away, since the worker's thread captures
// this.
TLibraryPage::~TLibraryPage() {
    StopImport();
}

const std::vector<int64_t> &TLibraryPage::Keys() const {
    return model_->Keys();
}

// selectedRows returns rows in the order they were clicked; sorting puts the keys in the list's
// order. Rows at or past the key count are skipped.
std::vector<int64_t> TLibraryPage::ChosenKeys() const {
    std::vector<int> rows;
    for (const QModelIndex &at : library_.TreeViewLibrary->selectionModel()->selectedRows())
        rows.push_back(at.row());
    std::sort(rows.begin(), rows.end());
    std::vector<int64_t> keys;
    for (const int row : rows)
        if (row < static_cast<int>(Keys().size()))
            keys.push_back(Keys()[static_cast<size_t>(row)]);
    return keys;
}

// Gives null whenever the collection cannot be opened. The problem label, the hidden list and the
// disabled controls are set up only once, while the label is still hidden, so repeated calls do
// not rewrite them.
tw::Collection *TLibraryPage::Open() {
    tw::Collection *collection = collectionFile_.Get();
    if (!collection && library_.LabelLibraryProblem->isHidden()) {
        library_.LabelLibraryProblem->setText(
            QStringLiteral("The collection cannot be opened, and it is left as it is:\n\n") +
            Text(collectionFile_.Error()));
        library_.LabelLibraryProblem->show();
        library_.TreeViewLibrary->hide();
        // Any disabled control stays disabled for the rest of the run, since nothing here turns
        // them back on while the collection is unopened.
        for (QWidget *w : std::initializer_list<QWidget *>{
                 library_.ButtonImportFolder, library_.ButtonImportFile,
                 library_.ButtonAddModulePatches, library_.EditLibraryFilter,
                 library_.ComboBoxLibraryDevice, library_.ComboBoxLibraryKind,
                 library_.CheckBoxFavouritesOnly, library_.ComboBoxLibraryHidden,
                 library_.ComboBoxLibraryView})
            w->setEnabled(false);
        library_.LabelLibraryCount->setText(QStringLiteral("No collection"));
    }
    return collection;
}

void TLibraryPage::ShowCollection() {
    // Until this first call, FilterChange changes only the controls, so the collection is not read
    // before the page is seen.
    shown_ = true;
    Refill();
}

void TLibraryPage::FilterChange() {
    // "Similar sounds" ignores the text, device, kind, favourites and hidden filters, so they are
    // greyed out there. With a collection error they stay disabled in every view.
    const bool similar = library_.ComboBoxLibraryView->currentIndex() == SimilarSounds;
    for (QWidget *w : std::initializer_list<QWidget *>{
             library_.EditLibraryFilter, library_.ComboBoxLibraryDevice,
             library_.ComboBoxLibraryKind, library_.CheckBoxFavouritesOnly,
             library_.ComboBoxLibraryHidden})
        w->setEnabled(!similar && collectionFile_.Error().empty());
    // The distance column appears only in "Similar sounds", and that view takes its order from
    // SimilarTo, so the sort arrow is hidden there.
    library_.TreeViewLibrary->setColumnHidden(TLibraryPage::Distance, !similar);
    library_.TreeViewLibrary->header()->setSortIndicatorShown(!similar);
    if (shown_)
        Refill();
}

void TLibraryPage::Refill() {
    tw::Collection *collection = Open();
    if (!collection)
        return;
    // The chosen keys and the current row's key are saved before SetRows, because the model reset
    // clears the selection.
    const std::vector<int64_t> chosen = ChosenKeys();
    const QModelIndex current = library_.TreeViewLibrary->currentIndex();
    const int64_t currentKey = current.isValid() && current.row() < static_cast<int>(Keys().size())
                                   ? Keys()[static_cast<size_t>(current.row())]
                                   : 0;

    std::vector<int64_t> keys;
    std::vector<double> distances;
    std::string error;
    if (library_.ComboBoxLibraryView->currentIndex() == SimilarSounds) {
        // The patch number is checked against PatchCount before HasDump or Slot is used. With no
        // dump in that slot, the list stays empty with no error.
        const uint8_t shown = state_.CurrentPatchNr;
        if (shown < state_.SXMem->PatchCount() && state_.SXMem->HasDump(shown)) {
            tw::CollectionResult<std::vector<tw::SimilarPatch>> near =
                collection->SimilarTo(state_.SXMem->Slot(shown), kSimilarCount);
            error = near.error;
            for (const tw::SimilarPatch &s : near.value) {
                keys.push_back(s.key);
                distances.push_back(s.distance);
            }
        }
    } else {
        tw::CollectionFilter filter;
        filter.text = library_.EditLibraryFilter->text().toStdString();
        // The first entry of the device box gives −1; each later entry gives its index minus one.
        filter.device = library_.ComboBoxLibraryDevice->currentIndex() - 1;
        // Index 0 of the kind box ("All kinds") leaves filter.kind unset, so kind does not filter
        // the rows.
        if (library_.ComboBoxLibraryKind->currentIndex() > 0)
            filter.kind = library_.ComboBoxLibraryKind->currentText().toStdString();
        filter.favouriteOnly = library_.CheckBoxFavouritesOnly->isChecked();
        // Any index other than HiddenToo and HiddenOnly, including −1 for an empty box, falls back
        // to showing only patches that are not hidden.
        switch (library_.ComboBoxLibraryHidden->currentIndex()) {
        case HiddenToo:
            filter.hidden = tw::HiddenFilter::All;
            break;
        case HiddenOnly:
            filter.hidden = tw::HiddenFilter::OnlyHidden;
            break;
        default:
            filter.hidden = tw::HiddenFilter::Shown;
        }
        filter.otherNamesOnly = library_.ComboBoxLibraryView->currentIndex() == SameSoundOtherNames;
        // Only Name, Device and Added can become sortColumn_, through the header handler and
        // RestoreState. Anything else falls back to name order.
        filter.sort = sortColumn_ == TLibraryPage::Device  ? tw::CollectionSort::Device
                      : sortColumn_ == TLibraryPage::Added ? tw::CollectionSort::Added
                                                           : tw::CollectionSort::Name;
        filter.descending = descending_;
        tw::CollectionResult<std::vector<int64_t>> found = collection->Find(filter);
        error = found.error;
        keys = std::move(found.value);
    }
    // An error from Find or SimilarTo still refills with whatever keys came back, possibly none.
    model_->SetRows(collection, std::move(keys), std::move(distances));

    // The patches chosen before stay chosen where they are listed still.
    if (!chosen.empty()) {
        const std::unordered_set<int64_t> wanted(chosen.begin(), chosen.end());
        QItemSelection selection;
        // One pass over the new rows selects every saved key that is still listed and restores the
        // current row. Patches that were filtered out are no longer chosen.
        for (size_t row = 0; row < Keys().size(); ++row) {
            if (!wanted.count(Keys()[row]))
                continue;
            const QModelIndex at = model_->index(static_cast<int>(row), 0);
            selection.select(at, at);
            if (Keys()[row] == currentKey)
                library_.TreeViewLibrary->selectionModel()->setCurrentIndex(
                    at, QItemSelectionModel::NoUpdate);
        }
        // The whole selection is applied in one call, so selectionChanged fires once rather than
        // once per row.
        library_.TreeViewLibrary->selectionModel()->select(
            selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The read error goes into the count label through lastDone_ instead of a dialog, so it stays
    // shown until some later action replaces lastDone_.
    if (!error.empty())
        lastDone_ = QStringLiteral("The collection could not be read: ") + Text(error);
    ShowCount();
    // Called directly because the selection changes above may have fired nothing, e.g. when no row
    // was chosen before the refill.
    ChosenRowChanged();
}

void TLibraryPage::ShowCount() {
    // While importing, the label shows progress, and with an open error it keeps "No collection".
    // Returning leaves either text in place.
    if (Importing() || !collectionFile_.Error().empty())
        return;
    tw::Collection *collection = collectionFile_.Get();
    const size_t all = collection ? collection->Count().value : 0;
    QString text;
    if (library_.ComboBoxLibraryView->currentIndex() == SimilarSounds) {
        const uint8_t shown = state_.CurrentPatchNr;
        // "Similar sounds" names the editor's current preset, e.g. "20 nearest to preset 7".
        text = state_.SXMem->HasDump(shown)
                   ? QStringLiteral("%1 nearest to preset %2").arg(Keys().size()).arg(shown)
                   : QStringLiteral("No patch in the editor to compare with");
    } else {
        text = QStringLiteral("%1 patches").arg(all);
        // With 500 patches of which 30 pass the filter, the label reads "500 patches; 30 shown".
        if (Keys().size() != all)
            text += QStringLiteral("; %1 shown").arg(Keys().size());
    }
    if (!lastDone_.isEmpty())
        text = lastDone_ + QStringLiteral(" \u2014 ") + text;
    library_.LabelLibraryCount->setText(text);
    library_.LabelLibraryCount->setToolTip(text);
}

// Reads the current row's patch directly from the collection instead of from the model's cache, so
// the load and the file lookup use what is stored now.
std::optional<tw::CollectionPatch> TLibraryPage::CurrentPatch() {
    const QModelIndex current = library_.TreeViewLibrary->currentIndex();
    tw::Collection *collection = collectionFile_.Get();
    if (!collection || !current.isValid() || current.row() >= static_cast<int>(Keys().size()))
        return std::nullopt;
    tw::CollectionResult<std::vector<tw::CollectionPatch>> read =
        collection->Patches({Keys()[static_cast<size_t>(current.row())]});
    if (read.value.empty())
        return std::nullopt;
    return std::move(read.value.front());
}

void TLibraryPage::ChosenRowChanged() {
    const std::vector<int64_t> chosen = ChosenKeys();
    const QModelIndex current = library_.TreeViewLibrary->currentIndex();
    // Load, send and "Show in files" act on the current row, not on the whole selection; the mark,
    // tag, comment and export buttons act on the chosen rows.
    const tw::CollectionPatch *patch = current.isValid() ? model_->PatchAt(current.row()) : nullptr;
    const bool any = !chosen.empty();
    for (QWidget *w : std::initializer_list<QWidget *>{
             library_.ButtonFavourite, library_.ButtonHide, library_.ButtonReviewed,
             library_.ButtonAddTag, library_.ButtonRemoveTag, library_.ButtonSetComment,
             library_.ButtonExportSyx})
        w->setEnabled(any);
    library_.ButtonLibraryLoad->setEnabled(patch);
    library_.ButtonLibrarySendToPreset->setEnabled(patch);
    library_.ButtonLibraryShowInFiles->setEnabled(patch && FileSource(*patch));

    // A mark button is pressed while every chosen patch has the mark.
    bool favourite = any, hidden = any, reviewed = any;
    std::optional<std::string> comment;
    bool oneComment = true;
    const QModelIndexList rows = library_.TreeViewLibrary->selectionModel()->selectedRows();
    // Past 2000 chosen rows, no patch is read at all. Every mark button shows unpressed and the
    // comment field is emptied. With 2500 rows chosen, that is the case.
    if (rows.size() > kMarkedRowsShown)
        favourite = hidden = reviewed = oneComment = false;
    for (const QModelIndex &at : rows.size() > kMarkedRowsShown ? QModelIndexList() : rows) {
        // Each chosen row's patch comes through the block cache; a row whose patch is gone is
        // ignored.
        const tw::CollectionPatch *p = model_->PatchAt(at.row());
        if (!p)
            continue;
        favourite = favourite && p->favourite;
        hidden = hidden && p->hidden;
        reviewed = reviewed && p->reviewed;
        // The comment field shows a comment only when every chosen patch has the same one. If one
        // of two patches differs, the field is blank.
        if (!comment)
            comment = p->comment;
        else if (*comment != p->comment)
            oneComment = false;
    }
    library_.ButtonFavourite->setChecked(favourite);
    library_.ButtonHide->setChecked(hidden);
    library_.ButtonReviewed->setChecked(reviewed);
    library_.EditComment->setText(comment && oneComment ? Text(*comment) : QString());
}

// A failed change is reported, and the list is refilled in either case, so the marks and rows
// shown match the collection again.
void TLibraryPage::AfterChange(const std::string &error) {
    if (!error.empty())
        dialogs_.ShowMessage(Text(error));
    Refill();
}

void TLibraryPage::ToggleMark(int mark) {
    tw::Collection *collection = collectionFile_.Get();
    const std::vector<int64_t> keys = ChosenKeys();
    if (!collection || keys.empty())
        return;
    // The mark number is an index into this array: 0 favourite, 1 hidden, 2 reviewed. The switch
    // below must use the same order.
    const QPushButton *buttons[] = {library_.ButtonFavourite, library_.ButtonHide,
                                    library_.ButtonReviewed};
    // The click has toggled the button already: pressed now means "set it".
    const bool on = buttons[mark]->isChecked();
    tw::Status done;
    switch (mark) {
    case 0:
        done = collection->SetFavourite(keys, on);
        break;
    case 1:
        done = collection->SetHidden(keys, on);
        break;
    default:
        // Any mark other than 0 or 1 sets the reviewed mark.
        done = collection->SetReviewed(keys, on);
    }
    AfterChange(done.error);
}

void TLibraryPage::ButtonFavouriteClick() {
    ToggleMark(0);
}

void TLibraryPage::ButtonHideClick() {
    ToggleMark(1);
}

void TLibraryPage::ButtonReviewedClick() {
    ToggleMark(2);
}

void TLibraryPage::ChangeTag(bool add) {
    tw::Collection *collection = collectionFile_.Get();
    const std::vector<int64_t> keys = ChosenKeys();
    if (!collection || keys.empty())
        return;
    // The tag is taken as the combo box's text, so a tag typed in by hand as well as one of the
    // listed kinds can be added or removed.
    const std::string tag = library_.ComboBoxTag->currentText().toStdString();
    const tw::Status done = add ? collection->AddTag(keys, tag) : collection->RemoveTag(keys, tag);
    AfterChange(done.error);
}

void TLibraryPage::ButtonAddTagClick() {
    ChangeTag(true);
}

void TLibraryPage::ButtonRemoveTagClick() {
    ChangeTag(false);
}

void TLibraryPage::ButtonSetCommentClick() {
    tw::Collection *collection = collectionFile_.Get();
    const std::vector<int64_t> keys = ChosenKeys();
    if (!collection || keys.empty())
        return;
    // The comment is trimmed of surrounding whitespace before it is set on every chosen patch; an
    // empty field gives them all an empty comment.
    AfterChange(
        collection->SetComment(keys, library_.EditComment->text().trimmed().toStdString()).error);
}

void TLibraryPage::LoadChosen(uint8_t preset) {
    // Nothing is loaded while a transfer or another .syx load is running; the click then does
    // nothing, with no message.
    if (transfer_.TransferRunning() || syxLoading_.LoadingSyx())
        return;
    const std::optional<tw::CollectionPatch> patch = CurrentPatch();
    if (!patch)
        return;
    // CurrentPatch gave a patch, so the collection was open when it was read; the dump is read by
    // that patch's key.
    tw::CollectionResult<std::vector<uint8_t>> dump = collectionFile_.Get()->Dump(patch->key);
    if (!dump.ok()) {
        dialogs_.ShowMessage(Text(dump.error));
        return;
    }
    // The loading names the patch's file in its messages; a patch from the module alone, its
    // name.
    const tw::PatchSource *source = FileSource(*patch);
    syxLoading_.LoadSyxDump(source ? Text(source->file) : Text(patch->name), std::move(dump.value),
                            preset);
}

void TLibraryPage::ButtonLibraryLoadClick() {
    // The library's load button and a double click both load into the preset shown in the editor;
    // only "Send to preset" uses the number in the spin box.
    LoadChosen(state_.CurrentPatchNr);
}

void TLibraryPage::ButtonLibrarySendToPresetClick() {
    LoadChosen(static_cast<uint8_t>(library_.SpinEdit_LibraryTargetPreset->value()));
}

void TLibraryPage::TreeViewLibraryDblClick() {
    LoadChosen(state_.CurrentPatchNr);
}

void TLibraryPage::ButtonLibraryShowInFilesClick() {
    const std::optional<tw::CollectionPatch> patch = CurrentPatch();
    const tw::PatchSource *source = patch ? FileSource(*patch) : nullptr;
    if (!source)
        return;
    // The stored path is cleaned before the check, so a file moved or deleted since the import
    // gives a message instead of an empty file page.
    const QString path = QDir::cleanPath(Text(source->file));
    if (!QFileInfo::exists(path)) {
        dialogs_.ShowMessage(QStringLiteral("%1 is not there any more.").arg(path));
        return;
    }
    fileManagement_.ShowFileInFilePage(path);
}

void TLibraryPage::ButtonExportSyxClick() {
    tw::Collection *collection = collectionFile_.Get();
    const std::vector<int64_t> keys = ChosenKeys();
    if (!collection || keys.empty())
        return;
    const QString folder = dialogs_.ChooseFolder(QStringLiteral("Export as .syx into the folder"),
                                                 folder_.isEmpty() ? QDir::homePath() : folder_);
    if (folder.isEmpty())
        return;
    // Every dump read before anything is written.
    tw::CollectionResult<std::vector<tw::CollectionPatch>> patches = collection->Patches(keys);
    if (!patches.ok()) {
        dialogs_.ShowMessage(Text(patches.error));
        return;
    }
    std::vector<std::vector<uint8_t>> dumps;
    for (const tw::CollectionPatch &patch : patches.value) {
        tw::CollectionResult<std::vector<uint8_t>> dump = collection->Dump(patch.key);
        if (!dump.ok()) {
            dialogs_.ShowMessage(Text(dump.error));
            return;
        }
        dumps.push_back(std::move(dump.value));
    }
    const std::filesystem::path to = tw::PathFromText(folder.toStdString());
    std::set<std::string> taken;
    // patches.value[i] and dumps[i] belong to the same patch, since dumps was filled in the order
    // of patches.value. Each path written goes into taken, and taken is passed to the next
    // ExportPath call.
    for (size_t i = 0; i < dumps.size(); ++i) {
        const std::filesystem::path path = tw::ExportPath(to, patches.value[i], dumps[i], taken);
        if (const tw::WriteResult written = tw::ReplaceFileWithBytes(path, dumps[i]); !written.ok) {
            dialogs_.ShowMessage(QStringLiteral("%1 cannot be written: %2")
                                     .arg(Text(tw::PathText(path)), Text(written.error)));
            // The first write that fails stops the export. Files written before it remain, and the
            // message below counts only those.
            break;
        }
        taken.insert(tw::PathText(path));
    }
    // The chosen folder is remembered even after a failed write, and the next import or export
    // dialog opens there.
    folder_ = folder;
    lastDone_ = QStringLiteral("%1 exported to %2").arg(taken.size()).arg(folder);
    ShowCount();
}

void TLibraryPage::ButtonImportFolderClick() {
    if (Importing() || !Open())
        return;
    const QString folder = dialogs_.ChooseFolder(QStringLiteral("Import a folder of .syx files"),
                                                 folder_.isEmpty() ? QDir::homePath() : folder_);
    if (folder.isEmpty())
        return;
    // The folder is remembered before the import starts, whatever its outcome.
    folder_ = folder;
    StartImport({tw::PathFromText(folder.toStdString())});
}

void TLibraryPage::ButtonImportFileClick() {
    if (Importing() || !Open())
        return;
    const QStringList files = dialogs_.ChooseFiles(
        QStringLiteral("Import .syx files"), folder_.isEmpty() ? QDir::homePath() : folder_,
        QStringLiteral("SysEx files (*.syx *.SYX);;All files (*)"));
    if (files.isEmpty())
        return;
    // For the next dialog, the folder of the first chosen file is remembered.
    folder_ = QFileInfo(files.front()).absolutePath();
    std::vector<std::filesystem::path> paths;
    for (const QString &file : files)
        paths.push_back(tw::PathFromText(file.toStdString()));
    StartImport(paths);
}

void TLibraryPage::ButtonAddModulePatchesClick() {
    tw::Collection *collection = Open();
    if (!collection || Importing())
        return;
    // The store's slots as far as downloaded; a slot without a dump is given empty and left
    // out of the report.
    std::vector<std::vector<uint8_t>> presets(state_.SXMem->PatchCount());
    size_t present = 0;
    for (uint16_t i = 0; i < presets.size(); ++i) {
        if (state_.SXMem->HasDump(i)) {
            presets[i] = state_.SXMem->Slot(i);
            ++present;
        }
    }
    // If no slot has a dump, nothing is handed to the collection and the user is told to download
    // first.
    if (present == 0) {
        dialogs_.ShowMessage(QStringLiteral("No patch has been downloaded from the module yet: "
                                            "download them first."));
        return;
    }
    // Runs on the GUI thread with the page's own connection, unlike a file import, which runs in
    // its worker.
    const tw::ImportReport report =
        collection->AddModulePatches(presets, tw::CurrentLocalDateTime());
    if (!report.error.empty()) {
        AfterChange(report.error);
        return;
    }
    lastDone_ = QStringLiteral("%1 of the module's patches added, %2 new")
                    .arg(report.patchesRead)
                    .arg(report.patchesAdded);
    // With 128 slots of which 100 were downloaded, " (28 not downloaded)" is added.
    if (present < presets.size())
        lastDone_ += QStringLiteral(" (%1 not downloaded)").arg(presets.size() - present);
    Refill();
}

void TLibraryPage::StartImport(const std::vector<std::filesystem::path> &paths) {
    if (Importing() || !Open())
        return;
    // The worker holds its own share of the state, so it can keep writing to it after import_ is
    // reset.
    auto shared = std::make_shared<ImportShared>();
    import_ = shared;
    SetImportControls(true);
    library_.LabelLibraryCount->setText(QStringLiteral("Looking for .syx files ..."));
    const std::filesystem::path file = collectionFile_.File();
    // The hook is copied when the thread starts. Everything the worker needs is captured by value,
    // except this, which it uses only to post calls back.
    worker_ = std::thread([this, shared, file, paths, step = ImportStepForTests()] {
        tw::ImportReport report;
        // A connection of the thread's own: one connection serves one thread.
        tw::CollectionOpen opened = tw::Collection::Open(file);
        if (!opened.collection) {
            report.error = opened.error;
        } else {
            tw::ImportOptions options;
            options.cancel = &shared->cancel;
            // Called from the worker thread. It only stores counts and posts TakeImportProgress by
            // name, so that method must stay invokable through Qt's meta-object system.
            options.progress = [&](size_t done, size_t found) {
                if (step)
                    step(done, shared->cancel);
                shared->done = done;
                shared->found = found;
                if (!shared->progressPosted.exchange(true))
                    QMetaObject::invokeMethod(this, "TakeImportProgress", Qt::QueuedConnection);
            };
            // Import returns once every path is done, a cancel has been seen, or an error has
            // stopped it; any of these yields a report.
            report = opened.collection->Import(paths, options);
        }
        {
            std::lock_guard<std::mutex> guard(shared->lock);
            shared->result = std::move(report);
        }
        QMetaObject::invokeMethod(this, "TakeImportResult", Qt::QueuedConnection);
    });
}

void TLibraryPage::SetImportControls(bool importing) {
    // A range of 0 to 0 makes the bar a busy indicator until the first progress report gives it a
    // real range.
    library_.ProgressBarLibrary->setRange(0, 0);
    library_.ProgressBarLibrary->setVisible(importing);
    library_.ButtonCancelImport->setVisible(importing);
    library_.ButtonCancelImport->setEnabled(importing);
    for (QWidget *w :
         std::initializer_list<QWidget *>{library_.ButtonImportFolder, library_.ButtonImportFile,
                                          library_.ButtonAddModulePatches})
        w->setEnabled(!importing);
}

void TLibraryPage::TakeImportProgress() {
    if (!import_)
        return;
    // The flag is cleared before the counts are read, so a report arriving meanwhile posts a fresh
    // call rather than being lost.
    import_->progressPosted = false;
    const size_t done = import_->done;
    const size_t found = import_->found;
    // Counts above INT_MAX would not fit the bar's int range.
    library_.ProgressBarLibrary->setRange(0, static_cast<int>(found));
    library_.ProgressBarLibrary->setValue(static_cast<int>(done));
    library_.LabelLibraryCount->setText(
        QStringLiteral("Importing .syx files: %1 of %2").arg(done).arg(found));
}

void TLibraryPage::TakeImportResult() {
    // A call queued by a worker that StopImport has already joined finds import_ reset and does
    // nothing.
    if (!import_)
        return;
    std::optional<tw::ImportReport> result;
    {
        std::lock_guard<std::mutex> guard(import_->lock);
        result.swap(import_->result);
    }
    if (!result)
        return;
    // The worker has stored its report, so join waits at most for its last posted call to return.
    worker_.join();
    import_.reset();
    SetImportControls(false);
    ImportEnded(*result);
}

void TLibraryPage::ButtonCancelImportClick() {
    if (!import_)
        return;
    // The cancel is seen by Import during the file in progress or after it; the report then
    // arrives through TakeImportResult as usual.
    import_->cancel = true;
    library_.ButtonCancelImport->setEnabled(false);
    library_.LabelLibraryCount->setText(QStringLiteral("Stopping after the file in progress ..."));
}

void TLibraryPage::StopImport() {
    // With no worker started, or one already joined by TakeImportResult, the thread is not
    // joinable and there is nothing to stop.
    if (!worker_.joinable())
        return;
    import_->cancel = true;
    // This blocks the GUI thread until the worker's file in progress ends. The result it stores is
    // dropped with the shared state.
    worker_.join();
    import_.reset();
}

void TLibraryPage::ImportEnded(const tw::ImportReport &report) {
    // Example label: "12 files imported, 300 patches, 45 new", with ", 3 files imported before"
    // added when some files were unchanged.
    lastDone_ = QStringLiteral("%1 files imported, %2 patches, %3 new")
                    .arg(report.filesStored)
                    .arg(report.patchesRead)
                    .arg(report.patchesAdded);
    if (report.filesUnchanged > 0)
        lastDone_ += QStringLiteral(", %1 files imported before").arg(report.filesUnchanged);
    if (report.cancelled)
        lastDone_ = QStringLiteral("Import cancelled: ") + lastDone_;
    // Each bad file once, with its reason; the import went on past them.
    if (!report.problems.empty()) {
        lastDone_ += QStringLiteral(", %1 bad").arg(report.problems.size());
        QStringList lines;
        // Only the first 20 bad files are named; e.g. 25 bad files list 20 and add "... and 5
        // more".
        for (size_t i = 0; i < report.problems.size() && i < kListedProblems; ++i)
            lines << Text(report.problems[i].path) + QStringLiteral(": ") +
                         Text(report.problems[i].reason);
        if (report.problems.size() > kListedProblems)
            lines
                << QStringLiteral("... and %1 more").arg(report.problems.size() - kListedProblems);
        dialogs_.ShowMessage(QStringLiteral("These files were not imported:\n") +
                             lines.join(QLatin1Char('\n')));
    }
    // An error is shown on its own dialog after the list of bad files. The list is refilled in
    // every case, so what was stored appears.
    if (!report.error.empty())
        dialogs_.ShowMessage(QStringLiteral("The import stopped; the files before it are kept.\n") +
                             Text(report.error));
    Refill();
}

QByteArray TLibraryPage::SavedState() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The fields are written in a fixed order that RestoreState reads back in the same order.
    // Changing the order or the field types requires a new kStateVersion.
    out << kStateVersion << library_.EditLibraryFilter->text()
        << library_.ComboBoxLibraryDevice->currentIndex()
        << library_.ComboBoxLibraryKind->currentText()
        << library_.CheckBoxFavouritesOnly->isChecked()
        << library_.ComboBoxLibraryHidden->currentIndex()
        << library_.ComboBoxLibraryView->currentIndex() << qint32(sortColumn_) << descending_
        << library_.TreeViewLibrary->header()->saveState();
    return bytes;
}

void TLibraryPage::RestoreState(const QByteArray &state) {
    QDataStream in(state);
    qint32 version = 0;
    QString text, kind;
    int device = 0, hidden = 0, view = 0;
    bool favourites = false, descending = false;
    qint32 sortColumn = 0;
    QByteArray header;
    in >> version >> text >> device >> kind >> favourites >> hidden >> view >> sortColumn >>
        descending >> header;
    // Short or malformed bytes, or a different version, restore nothing at all; the page then
    // keeps its defaults.
    if (in.status() != QDataStream::Ok || version != kStateVersion)
        return;
    QHeaderView *columns = library_.TreeViewLibrary->header();
    columns->restoreState(header);
    // The column menu's checks follow the columns the restored header hides. The blocker keeps
    // each toggled handler from hiding or showing the column a second time.
    for (QAction *action : columns->actions()) {
        const QSignalBlocker block(action);
        action->setChecked(!columns->isSectionHidden(action->data().toInt()));
    }
    library_.EditLibraryFilter->setText(text);
    // Indexes out of the box's range are ignored and the box keeps its current entry.
    if (device >= 0 && device < library_.ComboBoxLibraryDevice->count())
        library_.ComboBoxLibraryDevice->setCurrentIndex(device);
    // The kind is found by text, not index. A kind no longer listed gives −1, which is raised to
    // 0, "All kinds".
    const int kindIndex = library_.ComboBoxLibraryKind->findText(kind);
    library_.ComboBoxLibraryKind->setCurrentIndex(std::max(0, kindIndex));
    library_.CheckBoxFavouritesOnly->setChecked(favourites);
    if (hidden >= 0 && hidden < library_.ComboBoxLibraryHidden->count())
        library_.ComboBoxLibraryHidden->setCurrentIndex(hidden);
    if (view >= 0 && view < library_.ComboBoxLibraryView->count())
        library_.ComboBoxLibraryView->setCurrentIndex(view);
    // Only the three sortable columns are taken; with any other value, both the saved column and
    // the saved order are ignored.
    if (sortColumn == TLibraryPage::Name || sortColumn == TLibraryPage::Device ||
        sortColumn == TLibraryPage::Added) {
        sortColumn_ = sortColumn;
        descending_ = descending;
    }
    library_.TreeViewLibrary->header()->setSortIndicator(
        sortColumn_, descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    // Applies the restored view to the filter controls and the distance column, and refills the
    // list if the page has been shown.
    FilterChange();
}

void TLibraryPage::ConnectHandlers() {
    // Index 0 must be "All kinds", since Refill treats index 0 as "no kind filter"; the kinds
    // follow in tw::kKinds order.
    library_.ComboBoxLibraryKind->addItem(QStringLiteral("All kinds"));
    for (const std::string_view kind : tw::kKinds) {
        const QString text = QString::fromLatin1(kind.data(), static_cast<qsizetype>(kind.size()));
        library_.ComboBoxLibraryKind->addItem(text);
        library_.ComboBoxTag->addItem(text);
    }
    library_.ComboBoxTag->setCurrentText(QString());

    QTreeView *list = library_.TreeViewLibrary;
    list->setModel(model_);
    QHeaderView *header = list->header();
    // Widths are set for every column but Comment, which keeps the header's default.
    for (const auto &[column, width] : {std::pair{TLibraryPage::Name, 170},
                                        {TLibraryPage::Distance, 70},
                                        {TLibraryPage::OtherNames, 120},
                                        {TLibraryPage::Device, 56},
                                        {TLibraryPage::Kinds, 90},
                                        {TLibraryPage::Tags, 80},
                                        {TLibraryPage::Favourite, 60},
                                        {TLibraryPage::Reviewed, 60},
                                        {TLibraryPage::Sources, 170},
                                        {TLibraryPage::Added, 120}})
        header->resizeSection(column, width);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(TLibraryPage::Name, Qt::AscendingOrder);
    // The header's menu shows and hides the columns (the distance belongs to its view).
    header->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Distance gets no menu entry, since FilterChange alone shows or hides it with its view.
    for (int column = 0; column < TLibraryPage::ColumnCount; ++column) {
        if (column == TLibraryPage::Distance)
            continue;
        auto *action = new QAction(
            model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), header);
        action->setData(column);
        action->setCheckable(true);
        header->addAction(action);
        action->setChecked(true);
        connect(action, &QAction::toggled, this,
                [list, column](bool on) { list->setColumnHidden(column, !on); });
    }
    // The list sorts by name, device or date added; a click on another column is undone.
    ConnectGuarded(dialogs_, header, &QHeaderView::sortIndicatorChanged, this,
                   [this, header](int column, Qt::SortOrder order) {
                       // A click on a column the collection cannot sort by puts the arrow back on
                       // the current sort column. The blocker keeps that change from calling this
                       // handler again.
                       if (column != TLibraryPage::Name && column != TLibraryPage::Device &&
                           column != TLibraryPage::Added) {
                           const QSignalBlocker block(header);
                           header->setSortIndicator(sortColumn_, descending_ ? Qt::DescendingOrder
                                                                             : Qt::AscendingOrder);
                           return;
                       }
                       sortColumn_ = column;
                       descending_ = order == Qt::DescendingOrder;
                       // FilterChange refills the list, so the new order is read from the
                       // collection rather than sorted in the view.
                       FilterChange();
                   });

    // Both a selection change and a current-row change update the buttons, since the load buttons
    // follow the current row and the marks follow the selection.
    ConnectGuarded(dialogs_, list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   &TLibraryPage::ChosenRowChanged);
    ConnectGuarded(dialogs_, list->selectionModel(), &QItemSelectionModel::currentChanged, this,
                   &TLibraryPage::ChosenRowChanged);
    ConnectGuarded(dialogs_, list, &QTreeView::doubleClicked, this,
                   &TLibraryPage::TreeViewLibraryDblClick);
    ConnectGuarded(dialogs_, library_.EditLibraryFilter, &QLineEdit::textChanged, this,
                   &TLibraryPage::FilterChange);
    // Any change of device, kind, hidden state or view refills the list through FilterChange.
    for (QComboBox *box : {library_.ComboBoxLibraryDevice, library_.ComboBoxLibraryKind,
                           library_.ComboBoxLibraryHidden, library_.ComboBoxLibraryView})
        ConnectGuarded(dialogs_, box, &QComboBox::currentIndexChanged, this,
                       &TLibraryPage::FilterChange);
    ConnectGuarded(dialogs_, library_.CheckBoxFavouritesOnly, &QCheckBox::toggled, this,
                   &TLibraryPage::FilterChange);
    const std::pair<QPushButton *, void (TLibraryPage::*)()> buttons[] = {
        {library_.ButtonImportFolder, &TLibraryPage::ButtonImportFolderClick},
        {library_.ButtonImportFile, &TLibraryPage::ButtonImportFileClick},
        {library_.ButtonAddModulePatches, &TLibraryPage::ButtonAddModulePatchesClick},
        {library_.ButtonCancelImport, &TLibraryPage::ButtonCancelImportClick},
        {library_.ButtonFavourite, &TLibraryPage::ButtonFavouriteClick},
        {library_.ButtonHide, &TLibraryPage::ButtonHideClick},
        {library_.ButtonReviewed, &TLibraryPage::ButtonReviewedClick},
        {library_.ButtonAddTag, &TLibraryPage::ButtonAddTagClick},
        {library_.ButtonRemoveTag, &TLibraryPage::ButtonRemoveTagClick},
        {library_.ButtonSetComment, &TLibraryPage::ButtonSetCommentClick},
        {library_.ButtonLibraryLoad, &TLibraryPage::ButtonLibraryLoadClick},
        {library_.ButtonLibrarySendToPreset, &TLibraryPage::ButtonLibrarySendToPresetClick},
        {library_.ButtonLibraryShowInFiles, &TLibraryPage::ButtonLibraryShowInFilesClick},
        {library_.ButtonExportSyx, &TLibraryPage::ButtonExportSyxClick},
    };
    for (const auto &[button, handler] : buttons)
        ConnectGuarded(dialogs_, button, &QPushButton::clicked, this, handler);
    // Enter in the comment field sets the comment, as the button does.
    ConnectGuarded(dialogs_, library_.EditComment, &QLineEdit::returnPressed, this,
                   &TLibraryPage::ButtonSetCommentClick);

    // The page shown lists the collection as it is now (another page may have changed it, and
    // "Similar sounds" follows the patch in the editor).
    ConnectGuarded(dialogs_, &tabs_, &TPageTabs::PageShown, this, [this](QWidget *page, QWidget *) {
        // Other pages switching in are ignored; only the Library sheet triggers a refill.
        if (page == tabs_.Sheet(TPage::Library))
            ShowCollection();
    });
    // Sets the filter controls and columns for the starting view. The list stays empty until the
    // page is shown, since shown_ is still false.
    FilterChange();
    ChosenRowChanged();
}
