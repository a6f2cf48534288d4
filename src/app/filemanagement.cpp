#include "app/mainform.h"

// The file-management page: moving the patch tree between pages is wired here by later work.
void TMainForm::ConnectFileManagementHandlers() {}
