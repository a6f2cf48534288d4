// The export of the RAM patches as a Standard MIDI File: one file, or one file per patch.

#include "app/parts/syxloading.h"

#include "app/dialogs/userdialogs.h"
#include "app/window/editorstate.h"
#include "files/datetime.h"
#include "files/filewrite.h"
#include "files/smf.h"
#include "synth/sysexmemory.h"

void TSyxLoading::ButtonSaveAsMIDIfileClick() {
    state_.PatchEdited = false;
    const tw::SmfWriteResult result = tw::SaveStoreAsMidiFile(
        tw::PathFromText(fileFolder_.toStdString()), *state_.SXMem,
        tw::SmfExportSubfolderName(tw::CurrentLocalDateTime()),
        [this] { return dialogs_.AskYesNo(QString::fromUtf8(tw::kSmfExportQuestion)); });
    if (!result.message.empty())
        ShowFileMessage(result.message);
}
