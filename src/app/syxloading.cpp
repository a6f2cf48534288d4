#include "app/mainform.h"

// .syx loading and saving: the file buttons are wired here by later work.
void TMainForm::ConnectSyxLoadingHandlers() {}
