#include "app/mainform.h"

// Patch naming: the tree's rename item is wired here by later work.
void TMainForm::ConnectRenamePatchHandlers() {}
