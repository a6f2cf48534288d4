#pragma once
// The widgets of the Morph page, built by TMorphPage.

#include <array>

#include "synth/blend.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
class TMorphPad;

struct TMorphPageWidgets {
    QWidget *TabSheet_Morph = nullptr;
    QLabel *LabelMorphHelp = nullptr;
    TMorphPad *PadMorph = nullptr;
    // The patch of each corner (top left, top right, bottom left, bottom right): none, the
    // editor's patch, a RAM preset, or the collection patch put there.
    std::array<QLabel *, tw::MaxBlendCorners> LabelMorphCorner{};
    std::array<QComboBox *, tw::MaxBlendCorners> ComboBoxMorphCorner{};
    // The collection's patches of the device, with a filter, and the buttons that put the
    // chosen one at a corner.
    QLabel *LabelMorphCollection = nullptr;
    QLineEdit *EditMorphCollectionFilter = nullptr;
    QListWidget *ListMorphCollection = nullptr;
    std::array<QPushButton *, tw::MaxBlendCorners> ButtonMorphCollectionToCorner{};
    QPushButton *ButtonMorphKeep = nullptr;
    QLabel *LabelMorphStatus = nullptr;
};
