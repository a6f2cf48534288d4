#pragma once
// The widgets of the Banks page: the list of banks with what makes, renames and deletes one on
// the left, the chosen bank's grid of 64 slots with the actions on it on the right.

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TBankGrid;

struct TBanksPageWidgets {
    QLabel *LabelBanks = nullptr;
    // "The module" first (the record of what the module's presets hold), then the banks.
    QListWidget *ListBanks = nullptr;
    QLabel *LabelNewBankName = nullptr;
    QLineEdit *EditNewBankName = nullptr;
    // What a new bank starts from: empty, the module's bank, the chosen bank, a .syx file.
    QComboBox *ComboBoxNewBankFrom = nullptr;
    QPushButton *ButtonNewBank = nullptr;
    QPushButton *ButtonRenameBank = nullptr;
    QPushButton *ButtonDeleteBank = nullptr;

    // The chosen bank: its name, device, fill and date, and how it stands against the module.
    QLabel *LabelBankTitle = nullptr;
    TBankGrid *GridBankSlots = nullptr;
    QLabel *LabelBankHelp = nullptr;
    QPushButton *ButtonSendBankToModule = nullptr;
    QPushButton *ButtonSaveBankAsSyx = nullptr;
    QPushButton *ButtonLoadBankIntoStore = nullptr;
    QPushButton *ButtonUndoBankChange = nullptr;
    // The outcome of the last action ("9 presets written, 9 verified, 55 already there") or
    // why the collection cannot be shown.
    QLabel *LabelBankStatus = nullptr;
};
