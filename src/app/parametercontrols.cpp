#include "app/mainform.h"

// The parameter rows of the editing pages are built here.
void TMainForm::CreateParameterControls() {}
void TMainForm::CreateModSource2Controls() {}
void TMainForm::SetWaveshapeLimits(int) {}
void TMainForm::UpdateTypeImage(int) {}
