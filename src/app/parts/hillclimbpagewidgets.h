#pragma once
// The widgets of the Hill climb page, built by THillClimbPage.

#include <array>

#include "synth/breeding.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

struct THillClimbPageWidgets {
    QWidget *TabSheet_HillClimb = nullptr;
    QLabel *LabelHillClimbHelp = nullptr;
    // "Candidate 1" ... "Candidate 8": pressed, the module plays that candidate.
    std::array<QPushButton *, tw::GenerationSize> ButtonCandidate{};
    // Ticked in turn, a candidate is "best", "second" or "third".
    std::array<QCheckBox *, tw::GenerationSize> CheckBoxCandidatePick{};
    // How the candidate was bred and how many parameters it changes.
    std::array<QLabel *, tw::GenerationSize> LabelCandidate{};
    QLabel *LabelHillClimbAmount = nullptr;
    QSpinBox *SpinEdit_HillClimbAmount = nullptr;
    QPushButton *ButtonNextGeneration = nullptr;
    QPushButton *ButtonHillClimbBack = nullptr;
    QPushButton *ButtonHillClimbRetry = nullptr;
    QPushButton *ButtonHillClimbKeep = nullptr;
    // Breeds a first generation from the editor's patch again.
    QPushButton *ButtonHillClimbRestart = nullptr;
    QLabel *LabelHillClimbStatus = nullptr;
};
