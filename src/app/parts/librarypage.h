#pragma once
// The Library page: every patch in the .syx files under a chosen folder, one row each, with
// the files that are no dump of either device listed with their reason; a filter by text and
// device, the duplicates marked or grouped, and the chosen patch loaded into the current
// preset, sent to another preset or shown on the file page.
//
// The index is built by a worker thread (IndexLibrary, RefreshLibrary) and handed to the GUI
// thread whole; the last few folders' indexes are kept, so that a folder chosen again is
// listed at once and only refreshed. A change in a listed folder, the page shown again or
// "Refresh" refreshes the index: only files whose size or time changed are read again. The
// folder listed in the last run (settings.h) is listed when the page is first shown.
//
// Reads from the editor state CurrentPatchNr. Works on its own page's widgets and the
// notebook; loads and sends through the file page's loading (TSyxLoading), waits for no
// transfer (TTransfer) and shows a file on the file page (TFileManagement).

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "files/library.h"

class QFileSystemWatcher;
class TFileManagement;
class TLibraryModel;
class TSyxLoading;
class TTransfer;
class TUserDialogs;
struct TEditorState;
struct TFilePage;
struct TLibraryPageWidgets;
struct TNotebook;

// The pages and parts the Library page works on.
struct TLibraryPageParts {
    TEditorState &State;
    TNotebook &Notebook;
    TLibraryPageWidgets &Library;
    TFilePage &File;
    TUserDialogs &Dialogs;
    TTransfer &Transfer;
    TSyxLoading &SyxLoading;
    TFileManagement &FileManagement;
};

class TLibraryPage : public QObject {
    Q_OBJECT

  public:
    explicit TLibraryPage(const TLibraryPageParts &parts);
    // Stops a scan under way and waits for its thread.
    ~TLibraryPage() override;

    // Binds the page's controls, the list's double click and the folder watcher.
    void ConnectHandlers();

    void ButtonChooseLibraryFolderClick();
    // The folder in the folder box: listed at once when it was indexed before (and then
    // refreshed), else indexed.
    void OpenFolder();
    void ButtonRefreshLibraryClick();
    // The filter box, the device choice or "Show duplicates only" changed.
    void FilterChange();
    void ButtonLibraryLoadClick();
    void ButtonLibrarySendToPresetClick();
    void ButtonLibraryShowInFilesClick();
    void TreeViewLibraryDblClick();

    // A scan runs in the worker thread.
    bool Scanning() const { return worker_.joinable(); }
    // The index shown (empty before the first scan has ended).
    const tw::LibraryIndex &Index() const;
    // The rows shown, in order.
    const std::vector<tw::LibraryPlace> &Rows() const;
    // The row chosen in the list, if any.
    std::optional<tw::LibraryPlace> ChosenPlace() const;
    // The folders watched for changes.
    QStringList WatchedFolders() const;
    // The folder listed; while none has been, the one in the folder box (empty: none).
    QString Folder() const;
    // Puts the folder in the folder box; it is listed when the page is shown.
    void SetFolder(const QString &folder);

  private:
    struct ScanShared;
    // Starts a scan of folder in the worker thread (a refresh of previous when given); a scan
    // under way is stopped first.
    void StartScan(const QString &folder, std::shared_ptr<const tw::LibraryIndex> previous);
    void StopScan();
    // Posted by the worker thread, by name and carrying nothing: the progress and the result
    // are taken from the scan's shared state.
    Q_INVOKABLE void TakeScanProgress();
    Q_INVOKABLE void TakeScanResult();
    void ShowProgress(int generation, size_t done, size_t found);
    void ScanEnded(int generation, tw::LibraryScan scan);
    void ShowIndex(std::shared_ptr<const tw::LibraryIndex> index);
    void ShowCount();
    void WatchListedFolders();
    void ChosenRowChanged();
    // The chosen patch, read again from its file, into preset.
    void LoadChosen(uint8_t preset);
    QString FolderText() const;

    TEditorState &state_;
    TNotebook &notebook_;
    TLibraryPageWidgets &library_;
    TFilePage &file_;
    TUserDialogs &dialogs_;
    TTransfer &transfer_;
    TSyxLoading &syxLoading_;
    TFileManagement &fileManagement_;

    TLibraryModel *model_ = nullptr;
    QFileSystemWatcher *watcher_ = nullptr;
    // A change seen by the watcher is refreshed once the changes have settled.
    QTimer refreshTimer_;
    std::shared_ptr<const tw::LibraryIndex> index_;
    // The indexes of the folders opened last, the newest first.
    std::vector<std::shared_ptr<const tw::LibraryIndex>> recent_;
    std::string folderError_;

    std::thread worker_;
    std::shared_ptr<ScanShared> scan_;
    // Counts the scans started; a scan's messages that arrive after a newer one has started
    // are dropped.
    int generation_ = 0;
    // A refresh was asked for while a scan ran.
    bool refreshAfterScan_ = false;
};
