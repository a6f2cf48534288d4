#pragma once
// The editor state that several parts of the window share. Each part keeps the rest of its
// state to itself; the comment on a field says who writes it and who reads it.

#include <QPersistentModelIndex>

#include <cstdint>
#include <memory>
#include <string>

namespace tw {
class TSysExMemory;
} // namespace tw

struct TEditorState {
    // The family of the chosen device. Written by the device switch; read by connection,
    // transfer, preset writing, live editing and .syx loading for the messages they build.
    std::string FamilyID;
    // The module's MIDI channel, 0-based. Written by the channel spin edit (connection); read
    // by every part that sends.
    uint8_t MidiChannel = 0;
    // The patch shown in the controls and chosen in the patch tree. Written by the transfer
    // (SelectPatch); read by preset writing, patch naming and the file page.
    uint8_t CurrentPatchNr = 0;
    // The patch whose dump the parameter rows were set from, edited or not (-1: none since the
    // start or the last device switch). Written by live editing (showing a patch), the sound
    // design tools (the undo and redo of a show) and the device switch; read by the sound design
    // tools (Compare and Mutate work on it) and the transfer (the tree's highlight after a
    // download).
    int ShownPatchNr = -1;
    // The ports the detection found (-1: none). Written by connection and the transfer's
    // receipt; DetectedInPort is read by MIDI thru on the MIDI thread as well.
    int8_t DetectedInPort = -1;
    int8_t DetectedOutPort = -1;
    // The note offset of the chosen device. Written by the device switch; read by playback.
    uint8_t NoteOffset = 0;
    // The 64 patch dumps of the module's RAM as far as known. Written by the transfer, live
    // editing, .syx loading, preset writing, patch naming and the device switch; read by all
    // of them and by the MIDI file export.
    std::unique_ptr<tw::TSysExMemory> SXMem;
    // The patch in the controls has been edited since it was loaded. Written by live editing,
    // the transfer and .syx loading; read by preset writing and the file page.
    bool PatchEdited = false;
    // The file folder's node in the folder tree (the folder the file page writes into). Written by
    // the start-up; read by .syx loading after a split.
    QPersistentModelIndex FileFolderNode;
};
