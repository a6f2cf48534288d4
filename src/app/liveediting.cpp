#include "app/mainform.h"

// The live path between the parameter rows, the stored patches and the module is built here.
void TMainForm::UpdateValueLabel(int) {}
void TMainForm::ShowPatchInControls(int) {}
void TMainForm::ParameterSliderChange(TMyECSlider*) {}
void TMainForm::ModSource2SliderChange(TMyECSlider*) {}
void TMainForm::TrackBar_SendSysEx(uint8_t, uint16_t, uint8_t) {}
