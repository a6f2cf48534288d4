#pragma once
// The Library page: the collection (collection/collection.h), every patch the musician has
// imported or added from the module, one row per sound, with a filter by text, device, kind,
// favourite and hidden, the marks and tags set on the chosen patches, and the chosen patch
// loaded into the current preset, sent to a preset, shown on the file page or exported.
//
// Two other views: "Same sound, other names" (the sounds that came with more than one name)
// and "Similar sounds" (the 20 patches nearest the one in the editor, nearest first).
//
// The page opens the collection when it is first shown and lists it at once: nothing is
// scanned. The list's model reads the patches of the rows drawn, a block at a time, so that a
// collection of any size shows its first rows at once. An import runs in a worker thread on a
// connection of its own, a file per transaction; the list answers meanwhile, and Cancel stops
// it after the file in progress, the files stored so far kept. A collection file that is
// refused (not a database, in use by another program, of a newer version) is left as it is
// and the page says why.
//
// Reads from the editor state CurrentPatchNr and SXMem. Works on its own page's widgets and
// the notebook; loads and sends through the file page's loading (TSyxLoading), waits for no
// transfer (TTransfer) and shows a file on the file page (TFileManagement).

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class TPageTabs;
class TCollectionFile;
class TCollectionModel;
class TFileManagement;
class TSyxLoading;
class TTransfer;
class TUserDialogs;
struct TEditorState;
struct TLibraryPageWidgets;

namespace tw {
class Collection;
struct CollectionPatch;
struct ImportReport;
} // namespace tw

// The pages and parts the Library page works on.
struct TLibraryPageParts {
    TEditorState &State;
    // The window's pages, its own among them.
    TPageTabs &Tabs;
    TLibraryPageWidgets &Library;
    TUserDialogs &Dialogs;
    TTransfer &Transfer;
    TSyxLoading &SyxLoading;
    TFileManagement &FileManagement;
    TCollectionFile &CollectionFile;
};

class TLibraryPage : public QObject {
    Q_OBJECT

  public:
    // The entries of the view box.
    enum View { AllPatches, SameSoundOtherNames, SimilarSounds };
    // The entries of the hidden box.
    enum HiddenChoice { HiddenLeftOut, HiddenToo, HiddenOnly };
    // The list's columns. The distance, shown in "Similar sounds" alone, comes next to the
    // name.
    enum Column {
        Name,
        Distance,
        OtherNames,
        Device,
        Kinds,
        Tags,
        Favourite,
        Reviewed,
        Sources,
        Added,
        Comment,
        ColumnCount
    };

    explicit TLibraryPage(const TLibraryPageParts &parts);
    // Stops an import under way and waits for its thread.
    ~TLibraryPage() override;

    // Binds the page's controls and the list's double click.
    void ConnectHandlers();

    void ButtonImportFolderClick();
    void ButtonImportFileClick();
    void ButtonAddModulePatchesClick();
    void ButtonCancelImportClick();
    // A box of the filter or the view changed, or the sort.
    void FilterChange();
    void ButtonFavouriteClick();
    void ButtonHideClick();
    void ButtonReviewedClick();
    void ButtonAddTagClick();
    void ButtonRemoveTagClick();
    void ButtonSetCommentClick();
    void ButtonLibraryLoadClick();
    void ButtonLibrarySendToPresetClick();
    void ButtonLibraryShowInFilesClick();
    void ButtonExportSyxClick();
    void TreeViewLibraryDblClick();

    // Opens the collection where it is not open yet and lists it as the filter says (the
    // page shown does it).
    void ShowCollection();
    // Files and folders imported in the worker thread; an import under way is not doubled.
    void StartImport(const std::vector<std::filesystem::path> &paths);
    // An import runs in the worker thread.
    bool Importing() const { return worker_.joinable(); }
    // The keys of the rows shown, in order.
    const std::vector<int64_t> &Keys() const;
    // The keys of the chosen rows, in the list's order.
    std::vector<int64_t> ChosenKeys() const;
    // The folder the imports and the export start in (empty: the home folder).
    QString Folder() const { return folder_; }
    void SetFolder(const QString &folder) { folder_ = folder; }
    // Called in the worker thread after each file an import has stored (files done so far,
    // the import's Cancel); the tests hold an import there. Empty: none.
    using ImportStep = std::function<void(size_t done, const std::atomic<bool> &cancel)>;
    static void SetImportStepForTests(ImportStep step);
    // The filter, the view, the sort and the columns, kept between runs.
    QByteArray SavedState() const;
    void RestoreState(const QByteArray &state);

  private:
    struct ImportShared;
    // The open collection; null (and the page saying why) where it is refused.
    tw::Collection *Open();
    // The rows found again as the filter and the view say, the chosen ones kept chosen.
    void Refill();
    void ShowCount();
    void ChosenRowChanged();
    // The patch of the current row, read again from the collection.
    std::optional<tw::CollectionPatch> CurrentPatch();
    void LoadChosen(uint8_t preset);
    // Sets a mark on every chosen patch: on, unless every one of them has it already.
    void ToggleMark(int mark);
    void ChangeTag(bool add);
    // A change of the collection's: a fault shown, the list read again.
    void AfterChange(const std::string &error);
    // Posted by the worker thread, by name and carrying nothing: the progress and the result
    // are taken from the import's shared state.
    Q_INVOKABLE void TakeImportProgress();
    Q_INVOKABLE void TakeImportResult();
    void ImportEnded(const tw::ImportReport &report);
    void StopImport();
    void SetImportControls(bool importing);

    TEditorState &state_;
    TPageTabs &tabs_;
    TLibraryPageWidgets &library_;
    TUserDialogs &dialogs_;
    TTransfer &transfer_;
    TSyxLoading &syxLoading_;
    TFileManagement &fileManagement_;
    TCollectionFile &collectionFile_;

    TCollectionModel *model_ = nullptr;
    QString folder_;
    // The sort as the header last took it (a click on a column that does not sort is undone).
    int sortColumn_ = 0;
    bool descending_ = false;
    // What the status line says after an import or an addition, before the count.
    QString lastDone_;
    bool shown_ = false;

    std::thread worker_;
    std::shared_ptr<ImportShared> import_;
};
