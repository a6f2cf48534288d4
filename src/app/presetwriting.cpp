#include "app/mainform.h"

// RAM preset writing: the two preset buttons are wired here by later work.
void TMainForm::ConnectPresetWritingHandlers() {}
