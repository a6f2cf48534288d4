#pragma once
// What a test or a bench reaches inside a window: its parts and their shared state, through
// the window's one friend, and its widgets by objectName, as a user's script would find
// them. The window itself offers only what the program's start needs.

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

#include "app/window/editorstate.h"
#include "app/window/mainform.h"

class TWindowProbe {
  public:
    explicit TWindowProbe(TMainForm &form) : form_(form) {}

    TMainForm &Form() const { return form_; }

    TShell &Shell() const { return *form_.shell_; }
    TAuxCommands &AuxCommands() const { return *form_.auxCommands_; }
    TLiveEditing &LiveEditing() const { return *form_.liveEditing_; }
    TConnection &Connection() const { return *form_.connection_; }
    TTransfer &Transfer() const { return *form_.transfer_; }
    TPlayback &Playback() const { return *form_.playback_; }
    TPresetWriting &PresetWriting() const { return *form_.presetWriting_; }
    TRomList &RomList() const { return *form_.romList_; }
    TSyxLoading &SyxLoading() const { return *form_.syxLoading_; }
    TPatchNaming &PatchNaming() const { return *form_.patchNaming_; }
    TPatchStore &PatchStore() const { return *form_.patchStore_; }
    TFileManagement &FileManagement() const { return *form_.fileManagement_; }
    TSoundDesign &SoundDesign() const { return *form_.soundDesign_; }
    TSettings &Settings() const { return *form_.settings_; }
    TWriteGuard &WriteGuard() const { return *form_.writeGuard_; }
    TLibraryPage &LibraryPage() const { return *form_.libraryPage_; }
    TCollectionFile &CollectionFile() const { return *form_.collectionFile_; }
    TBanksPage &BanksPage() const { return *form_.banksPage_; }
    TPatchSheets &PatchSheets() const { return *form_.patchSheets_; }
    TModuleSelfTest &ModuleSelfTest() const { return *form_.moduleSelfTest_; }
    TKeyboard &Keyboard() const { return *form_.keyboard_; }
    TShortcuts &Shortcuts() const { return *form_.shortcuts_; }
    TParameterLocking &ParameterLocking() const { return *form_.parameterLocking_; }
    TEditBufferSender &EditBufferSender() const { return *form_.editBufferSender_; }
    THillClimbPage &HillClimbPage() const { return *form_.hillClimbPage_; }
    TMorphPage &MorphPage() const { return *form_.morphPage_; }
    TSectionCopying &SectionCopying() const { return *form_.sectionCopying_; }
    TUserDialogs &Dialogs() const { return *form_.dialogs_; }
    TEditorState &State() const { return form_.state_; }
    bool StartUpCompleted() const { return form_.startUpCompleted_; }

    // The one widget, action or timer of the window with this objectName; a name that
    // finds none or several is the test's fault and throws, naming it.
    template <class T> T *Find(const char *objectName) const {
        const QList<T *> found = form_.findChildren<T *>(QString::fromLatin1(objectName));
        if (found.size() != 1)
            throw std::logic_error(std::string("the window has ") + std::to_string(found.size()) +
                                   " objects named " + objectName + " of that kind");
        return found.front();
    }

  private:
    TMainForm &form_;
};
