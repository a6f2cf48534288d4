#pragma once
// The editor state that several parts of the window share. Each part keeps the rest of its
// state to itself (the protocol's state is the transfer's); the comment on a field says who
// writes it and who reads it.

#include <QPersistentModelIndex>

#include <cstdint>
#include <memory>
#include <string>

namespace tw {
class TSysExMemory;
} // namespace tw

struct TEditorState {
    // The family of the chosen device. Written by the device switch (shell); read by the
    // transfer, live editing, the sound design tools, .syx loading and the write guard for the
    // messages and files they handle.
    std::string FamilyID;
    // The chosen device's index in the device box. Written by the device switch (shell) as it
    // begins and by the settings of the last run; read by every part that names the device's
    // patches or parameters, and kept for the next run.
    int DeviceIndex = 0;
    // The module's MIDI channel, 0-based. Written by the channel box (connection) and the
    // settings of the last run; read by every part that sends.
    uint8_t MidiChannel = 0;
    // The patch shown in the controls and chosen in the patch tree. Written by the transfer
    // (SelectPatch, MakePatchCurrent) and, for the time of a ROM copy, by preset writing; read
    // by preset writing, patch naming, the file page, .syx loading and the library page.
    uint8_t CurrentPatchNr = 0;
    // The patch whose dump the parameter rows were set from, edited or not (-1: none since the
    // start or the last device switch). Written by live editing (showing a patch), the sound
    // design tools (the undo and redo of a show) and the device switch; read by the sound design
    // tools (Compare and Mutate work on it) and the transfer (the tree's highlight after a
    // download).
    int ShownPatchNr = -1;
    // The ports the detection found (-1: none). Written by connection and the transfer's
    // receipt; read by connection (DetectedInPort by MIDI thru on the MIDI thread as well) and
    // the settings kept for the next run.
    int8_t DetectedInPort = -1;
    int8_t DetectedOutPort = -1;
    // The note offset of the chosen device. Written by the device switch; read by playback.
    uint8_t NoteOffset = 0;
    // The 64 patch dumps of the module's RAM as far as known. Created and written by the patch
    // store alone (TPatchStore), which keeps the patch tree's node texts with it; read by the
    // transfer, live editing, the sound design tools, preset writing, patch naming, .syx
    // loading, the MIDI file export and the write guard.
    std::unique_ptr<tw::TSysExMemory> SXMem;
    // The patch in the controls has been edited since it was loaded. Written by live editing,
    // the transfer, preset writing (a ROM copy), .syx loading and the MIDI file export; read by
    // preset writing and the sound design tools.
    bool PatchEdited = false;
    // The file folder's node in the folder tree (the folder the file page writes into). Written by
    // the start-up (shell); read by .syx loading after a split.
    QPersistentModelIndex FileFolderNode;
};
