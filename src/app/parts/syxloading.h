#pragma once
// .syx and MIDI files of the file page: a single-patch file loaded into the current preset
// and sent to the module, a multi-patch file split into single-patch files, every RAM patch
// saved as a .syx file, and the store exported as a Standard MIDI File.
//
// Reads from the editor state FamilyID, MidiChannel, CurrentPatchNr and FileFolderNode;
// writes the loaded dump into SXMem and clears PatchEdited. Owns the load and save buttons
// (TSyxLoadingWidgets); asks the file page (TFileManagement) for its chosen file, its folder
// tree and its data block, and the patch tree (TPatchTree) to choose a loaded patch; locks the
// controls through the transfer (TTransfer) and shows a loaded patch (TLiveEditing). Files are
// written under the file folder.

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TPatchTree;
class TFileManagement;
class TLiveEditing;
class TTransfer;
class TWriteGuard;
class TPatchStore;
class TPorts;
class TUserDialogs;
struct TEditorState;
struct TSyxLoadingWidgets;

// The pages and parts the file loading and saving works on.
struct TSyxLoadingParts {
    TEditorState &State;
    TSyxLoadingWidgets &Widgets;
    TUserDialogs &Dialogs;
    // Every write into the store, with the node text that follows it.
    TPatchStore &Store;
    TTransfer &Transfer;
    TLiveEditing &LiveEditing;
    // The folder the files are written into (settings.h: TSettings::FileFolder).
    QString FileFolder;
    // A loaded patch written into the module keeps a backup first and is read back.
    TWriteGuard &WriteGuard;
    // The MIDI ports it sends to and listens on.
    const TPorts &Ports;
    // The patch tree, whose choice it follows and moves.
    TPatchTree &Tree;
    // The file page: the file chosen in its list, its folder tree.
    TFileManagement &FileManagement;
};

class TSyxLoading : public QObject {
  public:
    explicit TSyxLoading(const TSyxLoadingParts &parts);

    // Binds the file page's load and save buttons and the file list's double click.
    void ConnectHandlers();
    // Locks its controls while a transfer runs (busy) and gives them back at its end.
    void LockForTransfer(bool busy);

    void Button_Load_SYX_fileClick();
    // Loads a .syx file as the load button does: a single patch into the current preset and
    // the module, a multi-patch file split into single-patch files.
    void LoadSyxFile(const QString &path);
    // Loads one dump read from the .syx file at path (the library's choice in a bank) as a
    // single-patch file is loaded, into the preset given; a preset other than the current one
    // is stored and sent, and the controls stay on the current patch.
    void LoadSyxDump(const QString &path, std::vector<uint8_t> dump, uint8_t preset);
    void FileListBox1DblClick();
    void ButtonSaveAsSYXfilesClick();
    // The MIDI file export (smfexport.cpp).
    void ButtonSaveAsMIDIfileClick();
    // A message of the file layer, whose line break is "\r", in a message box.
    void ShowFileMessage(const std::string &text);

    // A .syx load is under way; a second one is not started.
    bool LoadingSyx() const { return loadingSyx_; }
    // Stands for a load that has not ended yet (the tests use it).
    void SetLoadingSyx(bool loading) { loadingSyx_ = loading; }

  private:
    // The dump given, or else the file at path, into preset.
    void LoadSyx(const QString &path, uint8_t preset, std::optional<std::vector<uint8_t>> dump);

    TEditorState &state_;
    TSyxLoadingWidgets &w_;
    const TPorts &ports_;
    TUserDialogs &dialogs_;
    TPatchStore &store_;
    TTransfer &transfer_;
    TLiveEditing &liveEditing_;
    TWriteGuard &writeGuard_;
    const QString fileFolder_;

    bool loadingSyx_ = false;
    TPatchTree &tree_;
    TFileManagement &fileManagement_;
};
