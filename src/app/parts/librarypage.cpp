// The Library page: the index built in a worker thread, its rows in the list, the filter and
// the duplicates, the folder watcher and the actions on the chosen patch.

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <map>
#include <utility>

#include "app/parts/librarypage.h"

#include <mutex>

#include "app/dialogs/userdialogs.h"
#include "app/parts/filemanagement.h"
#include "app/parts/syxloading.h"
#include "app/parts/transfer.h"
#include "app/widgets/shellviews.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "files/filewrite.h"
#include "synth/devices.h"

namespace {

// Folders opened before whose index is kept.
constexpr size_t kRecentFolders = 4;
// How many folders are watched for changes at most: each takes a watch of the system's
// limited supply. Changes beyond them are found by "Refresh" or when the page is shown.
constexpr int kMaxWatchedFolders = 1000;
// Changes are refreshed once the files have stayed put this long.
constexpr int kRefreshAfterChangeMs = 300;

QString Text(const std::string &text) {
    return QString::fromStdString(text);
}

QString DeviceName(int device) {
    const tw::DeviceInfo *info = tw::DeviceByIndex(device);
    return info ? QString::fromLatin1(info->name) : QString();
}

QString FileDateText(const tw::LocalDateTime &t) {
    return QStringLiteral("%1 %2:%3")
        .arg(Text(tw::DateText(t)))
        .arg(t.hour, 2, 10, QLatin1Char('0'))
        .arg(t.minute, 2, 10, QLatin1Char('0'));
}

QString FolderTextOf(const tw::LibraryIndex &index) {
    return Text(tw::PathText(index.folder));
}

// The full path of a listed file, as the file page names it.
QString FilePathOf(const tw::LibraryIndex &index, const tw::LibraryFile &file) {
    return Text(tw::PathText(index.folder / file.relativePath));
}

} // namespace

// The rows of the list: a patch each, or a file's own row with its reason, greyed.
class TLibraryModel : public QAbstractTableModel {
  public:
    enum Column { Name, Device, Patch, File, Date, Copies, ColumnCount };

    explicit TLibraryModel(QObject *parent) : QAbstractTableModel(parent) {}

    // A new index: its duplicate groups are found once.
    void SetIndex(std::shared_ptr<const tw::LibraryIndex> index) {
        index_ = std::move(index);
        group_.assign(index_->files.size(), {});
        groupSizes_.clear();
        for (const std::vector<tw::LibraryPlace> &group : tw::DuplicateGroups(*index_)) {
            for (const tw::LibraryPlace &place : group) {
                std::vector<int> &groups = group_[place.file];
                groups.resize(index_->files[place.file].patches.size(), -1);
                groups[place.patch] = static_cast<int>(groupSizes_.size());
            }
            groupSizes_.push_back(static_cast<int>(group.size()));
        }
    }

    void SetRows(std::vector<tw::LibraryPlace> rows, bool grouped) {
        beginResetModel();
        rows_ = std::move(rows);
        // Groups shown one after another are told apart by a shade on every other group.
        shaded_.assign(rows_.size(), false);
        if (grouped) {
            bool shade = false;
            for (size_t r = 1; r < rows_.size(); ++r) {
                if (GroupOf(rows_[r]) != GroupOf(rows_[r - 1]))
                    shade = !shade;
                shaded_[r] = shade;
            }
        }
        endResetModel();
    }

    const std::vector<tw::LibraryPlace> &Rows() const { return rows_; }

    int rowCount(const QModelIndex &parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex &parent) const override {
        return parent.isValid() ? 0 : ColumnCount;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case Name:
            return QStringLiteral("Name");
        case Device:
            return QStringLiteral("Device");
        case Patch:
            return QStringLiteral("Patch");
        case File:
            return QStringLiteral("File");
        case Date:
            return QStringLiteral("File date");
        case Copies:
            return QStringLiteral("Copies");
        }
        return {};
    }

    QVariant data(const QModelIndex &at, int role) const override {
        if (!at.isValid() || at.row() >= static_cast<int>(rows_.size()))
            return {};
        const tw::LibraryPlace &place = rows_[static_cast<size_t>(at.row())];
        const tw::LibraryFile &file = index_->files[place.file];
        const bool fileRow = place.patch == tw::kFileRow;
        switch (role) {
        case Qt::DisplayRole:
            return fileRow ? FileRowText(file, at.column()) : PatchRowText(place, at.column());
        case Qt::ToolTipRole:
            return file.error.empty() ? QVariant() : QVariant(Text(file.error));
        case Qt::ForegroundRole:
            return fileRow ? QVariant(QColor(Qt::gray)) : QVariant();
        case Qt::BackgroundRole:
            return shaded_[static_cast<size_t>(at.row())] ? QVariant(QColor(232, 240, 255))
                                                          : QVariant();
        default:
            return {};
        }
    }

  private:
    int GroupOf(const tw::LibraryPlace &place) const {
        const std::vector<int> &groups = group_[place.file];
        return place.patch < groups.size() ? groups[place.patch] : -1;
    }

    QVariant PatchRowText(const tw::LibraryPlace &place, int column) const {
        const tw::LibraryFile &file = index_->files[place.file];
        const tw::LibraryPatch &patch = file.patches[place.patch];
        switch (column) {
        case Name:
            return Text(patch.name);
        case Device:
            return DeviceName(file.device);
        case Patch:
            return patch.patchNumber;
        case File:
            return Text(file.path);
        case Date:
            return FileDateText(file.date);
        case Copies: {
            const int group = GroupOf(place);
            return group < 0 ? QVariant() : QVariant(groupSizes_[static_cast<size_t>(group)]);
        }
        }
        return {};
    }

    static QVariant FileRowText(const tw::LibraryFile &file, int column) {
        switch (column) {
        case Name:
            return Text(file.error);
        case Device:
            return DeviceName(file.device);
        case File:
            return Text(file.path);
        case Date:
            return file.isFolder ? QVariant() : QVariant(FileDateText(file.date));
        }
        return {};
    }

    std::shared_ptr<const tw::LibraryIndex> index_ = std::make_shared<tw::LibraryIndex>();
    std::vector<tw::LibraryPlace> rows_;
    std::vector<bool> shaded_;
    // The duplicate group of each patch (-1: none), by file, and each group's size.
    std::vector<std::vector<int>> group_;
    std::vector<int> groupSizes_;
};

// What the worker thread and the GUI thread share during one scan.
struct TLibraryPage::ScanShared {
    std::atomic<bool> cancel{false};
    std::atomic<size_t> done{0};
    std::atomic<size_t> found{0};
    // A progress message is on its way to the GUI thread; no second one is posted meanwhile.
    std::atomic<bool> progressPosted{false};
    // The scan's result, handed over under the lock: the calls posted to the GUI thread carry
    // nothing, so ThreadSanitizer sees everything that passes between the threads (it cannot
    // see into Qt's event queue).
    std::mutex lock;
    std::optional<tw::LibraryScan> result;
};

TLibraryPage::TLibraryPage(const TLibraryPageParts &parts)
    : state_(parts.State), notebook_(parts.Notebook), library_(parts.Library), file_(parts.File),
      dialogs_(parts.Dialogs), transfer_(parts.Transfer), syxLoading_(parts.SyxLoading),
      fileManagement_(parts.FileManagement), model_(new TLibraryModel(this)),
      watcher_(new QFileSystemWatcher(this)), index_(std::make_shared<const tw::LibraryIndex>()) {
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(kRefreshAfterChangeMs);
}

TLibraryPage::~TLibraryPage() {
    StopScan();
}

const tw::LibraryIndex &TLibraryPage::Index() const {
    return *index_;
}

const std::vector<tw::LibraryPlace> &TLibraryPage::Rows() const {
    return model_->Rows();
}

QStringList TLibraryPage::WatchedFolders() const {
    return watcher_->directories();
}

QString TLibraryPage::Folder() const {
    return index_->folder.empty() ? FolderText() : FolderTextOf(*index_);
}

void TLibraryPage::SetFolder(const QString &folder) {
    library_.EditLibraryFolder->setText(QDir::toNativeSeparators(folder));
}

QString TLibraryPage::FolderText() const {
    const QString text = library_.EditLibraryFolder->text().trimmed();
    return text.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(text).absoluteFilePath());
}

void TLibraryPage::ButtonChooseLibraryFolderClick() {
    const QString start =
        FolderText().isEmpty() ? QDir::homePath() : library_.EditLibraryFolder->text();
    const QString folder =
        dialogs_.ChooseFolder(QStringLiteral("Choose the library folder"), start);
    if (folder.isEmpty())
        return;
    library_.EditLibraryFolder->setText(QDir::toNativeSeparators(folder));
    OpenFolder();
}

void TLibraryPage::OpenFolder() {
    const QString folder = FolderText();
    if (folder.isEmpty())
        return;
    const std::filesystem::path path = tw::PathFromText(folder.toStdString());
    if (index_->folder == path && folderError_.empty()) {
        StartScan(folder, index_);
        return;
    }
    for (const auto &recent : recent_) {
        if (recent->folder == path) {
            folderError_.clear();
            ShowIndex(recent);
            StartScan(folder, recent);
            return;
        }
    }
    auto empty = std::make_shared<tw::LibraryIndex>();
    empty->folder = path;
    folderError_.clear();
    ShowIndex(empty);
    StartScan(folder, nullptr);
}

void TLibraryPage::ButtonRefreshLibraryClick() {
    OpenFolder();
}

void TLibraryPage::StartScan(const QString &folder,
                             std::shared_ptr<const tw::LibraryIndex> previous) {
    StopScan();
    refreshTimer_.stop();
    ++generation_;
    auto shared = std::make_shared<ScanShared>();
    scan_ = shared;
    library_.ProgressBarLibrary->setRange(0, 0);
    library_.ProgressBarLibrary->show();
    library_.LabelLibraryCount->setText(QStringLiteral("Looking for .syx files ..."));
    const std::filesystem::path path = tw::PathFromText(folder.toStdString());
    worker_ = std::thread([this, shared, path, previous = std::move(previous)] {
        tw::LibraryScanOptions options;
        options.cancel = &shared->cancel;
        options.progress = [&](size_t done, size_t found) {
            shared->done = done;
            shared->found = found;
            if (!shared->progressPosted.exchange(true))
                QMetaObject::invokeMethod(this, "TakeScanProgress", Qt::QueuedConnection);
        };
        tw::LibraryScan scan =
            previous ? tw::RefreshLibrary(*previous, options) : tw::IndexLibrary(path, options);
        {
            std::lock_guard<std::mutex> guard(shared->lock);
            shared->result = std::move(scan);
        }
        QMetaObject::invokeMethod(this, "TakeScanResult", Qt::QueuedConnection);
    });
}

void TLibraryPage::TakeScanProgress() {
    // A call of a scan stopped since shows the scan under way, if any.
    if (!scan_)
        return;
    scan_->progressPosted = false;
    ShowProgress(generation_, scan_->done, scan_->found);
}

void TLibraryPage::TakeScanResult() {
    if (!scan_)
        return;
    std::optional<tw::LibraryScan> result;
    {
        std::lock_guard<std::mutex> guard(scan_->lock);
        result.swap(scan_->result);
    }
    // Nothing yet: the call came from a scan stopped since, and this one has not ended.
    if (result)
        ScanEnded(generation_, std::move(*result));
}

void TLibraryPage::StopScan() {
    if (!worker_.joinable())
        return;
    scan_->cancel = true;
    worker_.join();
    scan_.reset();
    library_.ProgressBarLibrary->hide();
}

void TLibraryPage::ShowProgress(int generation, size_t done, size_t found) {
    if (generation != generation_)
        return;
    if (done == 0) {
        library_.LabelLibraryCount->setText(
            QStringLiteral("Looking for .syx files: %1 found").arg(found));
        return;
    }
    library_.ProgressBarLibrary->setRange(0, static_cast<int>(found));
    library_.ProgressBarLibrary->setValue(static_cast<int>(done));
    library_.LabelLibraryCount->setText(
        QStringLiteral("Reading .syx files: %1 of %2").arg(done).arg(found));
}

void TLibraryPage::ScanEnded(int generation, tw::LibraryScan scan) {
    if (generation != generation_)
        return;
    worker_.join();
    scan_.reset();
    library_.ProgressBarLibrary->hide();
    if (!scan.cancelled) {
        folderError_ = scan.folderError;
        if (folderError_.empty()) {
            auto index = std::make_shared<const tw::LibraryIndex>(std::move(scan.index));
            std::erase_if(recent_, [&](const auto &r) { return r->folder == index->folder; });
            recent_.insert(recent_.begin(), index);
            if (recent_.size() > kRecentFolders)
                recent_.pop_back();
            ShowIndex(index);
        } else {
            std::erase_if(recent_, [&](const auto &r) { return r->folder == scan.index.folder; });
            auto empty = std::make_shared<tw::LibraryIndex>();
            empty->folder = scan.index.folder;
            ShowIndex(empty);
        }
        WatchListedFolders();
    }
    ShowCount();
    if (refreshAfterScan_) {
        refreshAfterScan_ = false;
        StartScan(FolderTextOf(*index_), folderError_.empty() ? index_ : nullptr);
    }
}

void TLibraryPage::ShowIndex(std::shared_ptr<const tw::LibraryIndex> index) {
    // The chosen row stays chosen when its file and patch are listed again.
    std::optional<std::pair<std::filesystem::path, size_t>> chosen;
    if (const std::optional<tw::LibraryPlace> place = ChosenPlace())
        chosen.emplace(index_->files[place->file].relativePath, place->patch);
    index_ = std::move(index);
    model_->SetIndex(index_);
    FilterChange();
    if (!chosen)
        return;
    const std::vector<tw::LibraryPlace> &rows = model_->Rows();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (index_->files[rows[r].file].relativePath == chosen->first &&
            rows[r].patch == chosen->second) {
            library_.TreeViewLibrary->setCurrentIndex(model_->index(static_cast<int>(r), 0));
            break;
        }
    }
}

void TLibraryPage::FilterChange() {
    tw::LibraryFilter filter;
    filter.text = library_.EditLibraryFilter->text().toStdString();
    filter.device = library_.ComboBoxLibraryDevice->currentIndex() - 1;
    const bool duplicatesOnly = library_.CheckBoxDuplicatesOnly->isChecked();
    model_->SetRows(tw::FilterLibrary(*index_, filter, duplicatesOnly), duplicatesOnly);
    ShowCount();
    ChosenRowChanged();
}

void TLibraryPage::ShowCount() {
    if (Scanning())
        return;
    if (index_->folder.empty()) {
        library_.LabelLibraryCount->setText(QStringLiteral("Choose a folder of .syx files"));
        return;
    }
    if (!folderError_.empty()) {
        library_.LabelLibraryCount->setText(QStringLiteral("The folder cannot be read: ") +
                                            Text(folderError_));
        return;
    }
    size_t patches = 0;
    size_t files = 0;
    size_t problems = 0;
    for (const tw::LibraryFile &file : index_->files) {
        patches += file.patches.size();
        files += file.isFolder ? 0 : 1;
        problems += file.error.empty() ? 0 : 1;
    }
    QString text = QStringLiteral("%1 patches in %2 files").arg(patches).arg(files);
    if (problems > 0)
        text += QStringLiteral(", %1 with a problem").arg(problems);
    const size_t shown = model_->Rows().size();
    if (shown != patches + problems)
        text += QStringLiteral("; %1 shown").arg(shown);
    library_.LabelLibraryCount->setText(text);
}

void TLibraryPage::WatchListedFolders() {
    QStringList folders;
    if (!index_->folder.empty()) {
        const QString top = FolderTextOf(*index_);
        folders << top;
        for (const tw::LibraryFile &file : index_->files) {
            if (file.isFolder)
                continue;
            for (std::filesystem::path part = file.relativePath.parent_path(); !part.empty();
                 part = part.parent_path())
                folders << top + QLatin1Char('/') + Text(tw::PathText(part));
        }
        folders.removeDuplicates();
        if (folders.size() > kMaxWatchedFolders)
            folders.resize(kMaxWatchedFolders);
    }
    QStringList watched = watcher_->directories();
    std::sort(folders.begin(), folders.end());
    std::sort(watched.begin(), watched.end());
    if (folders == watched)
        return;
    if (!watched.isEmpty())
        watcher_->removePaths(watched);
    if (!folders.isEmpty())
        watcher_->addPaths(folders);
}

std::optional<tw::LibraryPlace> TLibraryPage::ChosenPlace() const {
    const QModelIndex current = library_.TreeViewLibrary->currentIndex();
    const std::vector<tw::LibraryPlace> &rows = model_->Rows();
    if (!current.isValid() || current.row() >= static_cast<int>(rows.size()))
        return std::nullopt;
    return rows[static_cast<size_t>(current.row())];
}

void TLibraryPage::ChosenRowChanged() {
    const std::optional<tw::LibraryPlace> place = ChosenPlace();
    const bool patch = place && place->patch != tw::kFileRow;
    library_.ButtonLibraryLoad->setEnabled(patch);
    library_.ButtonLibrarySendToPreset->setEnabled(patch);
    library_.ButtonLibraryShowInFiles->setEnabled(place && !index_->files[place->file].isFolder);
}

void TLibraryPage::LoadChosen(uint8_t preset) {
    const std::optional<tw::LibraryPlace> place = ChosenPlace();
    if (!place || place->patch == tw::kFileRow || transfer_.TransferRunning() ||
        syxLoading_.LoadingSyx())
        return;
    tw::LibraryDumpRead read = tw::ReadLibraryDump(*index_, *place);
    if (!read.ok) {
        dialogs_.ShowMessage(Text(read.error));
        if (!Scanning())
            StartScan(FolderTextOf(*index_), index_);
        return;
    }
    syxLoading_.LoadSyxDump(FilePathOf(*index_, index_->files[place->file]), std::move(read.dump),
                            preset);
}

void TLibraryPage::ButtonLibraryLoadClick() {
    LoadChosen(state_.CurrentPatchNr);
}

void TLibraryPage::ButtonLibrarySendToPresetClick() {
    LoadChosen(static_cast<uint8_t>(library_.SpinEdit_LibraryTargetPreset->value()));
}

void TLibraryPage::TreeViewLibraryDblClick() {
    LoadChosen(state_.CurrentPatchNr);
}

void TLibraryPage::ButtonLibraryShowInFilesClick() {
    const std::optional<tw::LibraryPlace> place = ChosenPlace();
    if (!place || index_->files[place->file].isFolder)
        return;
    const QString path = FilePathOf(*index_, index_->files[place->file]);
    const QString folder = QFileInfo(path).absolutePath();
    notebook_.ExtendedNotebookMain->setCurrentWidget(notebook_.TabSheet_FileManagement);
    const QModelIndex node = file_.FolderTree->NodeOf(folder);
    if (node.isValid()) {
        // The tree's change shows the folder in the file list.
        file_.FolderTree->setCurrentIndex(node);
        file_.FolderTree->scrollTo(node);
    }
    if (file_.SyxFileList->Directory() != folder)
        fileManagement_.ShellTreeView1Change(folder);
    const QModelIndex entry = file_.SyxFileList->Model()->index(path);
    if (entry.isValid()) {
        file_.SyxFileList->setCurrentIndex(entry);
        file_.SyxFileList->scrollTo(entry);
    }
}

void TLibraryPage::ConnectHandlers() {
    library_.TreeViewLibrary->setModel(model_);
    for (const auto &[column, width] : {std::pair{TLibraryModel::Name, 220},
                                        {TLibraryModel::Device, 70},
                                        {TLibraryModel::Patch, 50},
                                        {TLibraryModel::File, 400},
                                        {TLibraryModel::Date, 120}})
        library_.TreeViewLibrary->header()->resizeSection(column, width);
    ConnectGuarded(dialogs_, library_.TreeViewLibrary->selectionModel(),
                   &QItemSelectionModel::currentChanged, this, &TLibraryPage::ChosenRowChanged);
    ConnectGuarded(dialogs_, library_.TreeViewLibrary, &QTreeView::doubleClicked, this,
                   &TLibraryPage::TreeViewLibraryDblClick);
    ConnectGuarded(dialogs_, library_.ButtonChooseLibraryFolder, &QPushButton::clicked, this,
                   &TLibraryPage::ButtonChooseLibraryFolderClick);
    ConnectGuarded(dialogs_, library_.EditLibraryFolder, &QLineEdit::returnPressed, this,
                   &TLibraryPage::OpenFolder);
    ConnectGuarded(dialogs_, library_.ButtonRefreshLibrary, &QPushButton::clicked, this,
                   &TLibraryPage::ButtonRefreshLibraryClick);
    ConnectGuarded(dialogs_, library_.EditLibraryFilter, &QLineEdit::textChanged, this,
                   &TLibraryPage::FilterChange);
    ConnectGuarded(dialogs_, library_.ComboBoxLibraryDevice, &QComboBox::currentIndexChanged, this,
                   &TLibraryPage::FilterChange);
    ConnectGuarded(dialogs_, library_.CheckBoxDuplicatesOnly, &QCheckBox::toggled, this,
                   &TLibraryPage::FilterChange);
    ConnectGuarded(dialogs_, library_.ButtonLibraryLoad, &QPushButton::clicked, this,
                   &TLibraryPage::ButtonLibraryLoadClick);
    ConnectGuarded(dialogs_, library_.ButtonLibrarySendToPreset, &QPushButton::clicked, this,
                   &TLibraryPage::ButtonLibrarySendToPresetClick);
    ConnectGuarded(dialogs_, library_.ButtonLibraryShowInFiles, &QPushButton::clicked, this,
                   &TLibraryPage::ButtonLibraryShowInFilesClick);

    // A change in a listed folder, or the page shown again, refreshes the index quietly.
    auto refresh = [this] {
        if (index_->folder.empty())
            return;
        if (Scanning()) {
            refreshAfterScan_ = true;
            return;
        }
        StartScan(FolderTextOf(*index_), folderError_.empty() ? index_ : nullptr);
    };
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this,
            [this] { refreshTimer_.start(); });
    ConnectGuarded(dialogs_, &refreshTimer_, &QTimer::timeout, this, refresh);
    // The page shown before anything is listed lists the folder in the folder box (the one
    // listed in the last run).
    ConnectGuarded(dialogs_, notebook_.ExtendedNotebookMain, &QTabWidget::currentChanged, this,
                   [this, refresh](int index) {
                       if (notebook_.ExtendedNotebookMain->widget(index) !=
                               notebook_.TabSheet_Library ||
                           Scanning())
                           return;
                       if (index_->folder.empty())
                           OpenFolder();
                       else
                           refresh();
                   });
    ChosenRowChanged();
    ShowCount();
}
