// Patch transfer between the module and the patch store.

#include "app/mainform.h"

void TMainForm::SelectPatch(int) {
  // Not built yet: selecting a patch on the module and in the editor (later work). At the
  // constructor's call the output list is still empty, so it changes nothing there.
}

void TMainForm::MidiInSysExReceived(int, const std::vector<uint8_t>&) {
  // Not built yet: the receipt of dumps into the store (later work).
}

void TMainForm::ConnectTransferHandlers() {
  // The transfer buttons are wired here by later work.
}
