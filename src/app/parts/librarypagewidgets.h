#pragma once
// The widgets of the Library page: the collection's list with its filter, the import, the
// musician's marks on the chosen patches and what can be done with them.

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeView;

struct TLibraryPageWidgets {
    QPushButton *ButtonImportFolder = nullptr;
    QPushButton *ButtonImportFile = nullptr;
    QPushButton *ButtonAddModulePatches = nullptr;
    QProgressBar *ProgressBarLibrary = nullptr;
    QPushButton *ButtonCancelImport = nullptr;
    QLabel *LabelLibraryCount = nullptr;

    QLabel *LabelLibraryFilter = nullptr;
    QLineEdit *EditLibraryFilter = nullptr;
    QComboBox *ComboBoxLibraryDevice = nullptr; // any device, Synth, Bass II
    QComboBox *ComboBoxLibraryKind = nullptr;   // any kind, then the kinds
    QCheckBox *CheckBoxFavouritesOnly = nullptr;
    QComboBox *ComboBoxLibraryHidden = nullptr; // TLibraryPage::HiddenChoice
    QComboBox *ComboBoxLibraryView = nullptr;   // TLibraryPage::View

    QTreeView *TreeViewLibrary = nullptr;
    // Over the list, in its place, when the collection cannot be opened.
    QLabel *LabelLibraryProblem = nullptr;

    QPushButton *ButtonFavourite = nullptr; // checked: every chosen patch is a favourite
    QPushButton *ButtonHide = nullptr;
    QPushButton *ButtonReviewed = nullptr;
    QComboBox *ComboBoxTag = nullptr; // editable; the kinds offered
    QPushButton *ButtonAddTag = nullptr;
    QPushButton *ButtonRemoveTag = nullptr;
    QLineEdit *EditComment = nullptr;
    QPushButton *ButtonSetComment = nullptr;

    QPushButton *ButtonLibraryLoad = nullptr;
    QPushButton *ButtonLibrarySendToPreset = nullptr;
    QSpinBox *SpinEdit_LibraryTargetPreset = nullptr;
    QPushButton *ButtonLibraryShowInFiles = nullptr;
    QPushButton *ButtonExportSyx = nullptr;
};
