// The Banks page: the banks of the collection, their grid of slots, and a bank's send to the
// module.

#include "app/parts/bankspage.h"
#include "app/parts/pagetabs.h"
#include "app/window/ports.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <map>

#include "app/dialogs/userdialogs.h"
#include "app/parts/liveediting.h"
#include "app/parts/patchstore.h"
#include "app/parts/transfer.h"
#include "app/parts/transferprogressview.h"
#include "app/parts/writeguard.h"
#include "app/widgets/bankgrid.h"
#include "app/window/collectionfile.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "files/datetime.h"
#include "files/filewrite.h"
#include "files/library.h"
#include "midi/mididevices.h"
#include "synth/devices.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"

// A bank's member `slots` is a keyword of Qt's, which this file does not use.
#undef slots
#include "collection/banksend.h"
#include "collection/collection.h"

namespace {

// The data of a bank's entry in the list.
constexpr int kIdRole = Qt::UserRole;
// The row also keeps the bank's device and whether it is a module record, so ShowChosen can ask
// for a module record by device when its id is 0.
constexpr int kDeviceRole = Qt::UserRole + 1;
constexpr int kModuleRole = Qt::UserRole + 2;

// What a new bank starts from, in the order of the box.
enum NewBankFrom { FromEmpty, FromModule, FromChosen, FromFile };

// The most undo steps kept.
constexpr size_t kUndoSteps = 200;

const QString kSyxFilter = QStringLiteral("System exclusive files (*.syx)");

QString Text(const std::string &s) {
    return QString::fromStdString(s);
}

// Empty text for an index DeviceByIndex does not know, so captions built with it lose only the
// device name.
QString DeviceName(int device) {
    const tw::DeviceInfo *info = tw::DeviceByIndex(device);
    return info ? QString::fromLatin1(info->name) : QString();
}

// Creates a child of parent with an object name and fixed geometry; the Qt parent owns it, so the
// caller keeps only a raw pointer.
template <class W> W *Make(QWidget *parent, const char *name, int x, int y, int w, int h) {
    auto *widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// Every button is 25 pixels high; auto-default is off so that no button becomes the one Enter
// presses.
QPushButton *MakeButton(QWidget *parent, const char *name, int x, int y, int w,
                        const QString &caption) {
    auto *button = Make<QPushButton>(parent, name, x, y, w, 25);
    button->setText(caption);
    button->setAutoDefault(false);
    return button;
}

QLabel *MakeLabel(QWidget *parent, const char *name, int x, int y, int w, int h,
                  const QString &text) {
    auto *label = Make<QLabel>(parent, name, x, y, w, h);
    label->setText(text);
    return label;
}

// "3, 7-9" of slots.
QString SlotsText(const std::vector<uint8_t> &numbers) {
    return Text(tw::PatchRangesText(numbers));
}

} // namespace

TBanksPage::TBanksPage(const TBanksPageParts &parts)
    : state_(parts.State), tabs_(parts.Tabs), store_(parts.Store), dialogs_(parts.Dialogs),
      transfer_(parts.Transfer), liveEditing_(parts.LiveEditing), writeGuard_(parts.WriteGuard),
      collectionFile_(parts.CollectionFile), fileFolder_(parts.FileFolder), ports_(parts.Ports),
      startedAt_(tw::CollectionDateText(tw::CurrentLocalDateTime())) {}

TBanksPage::~TBanksPage() = default;

// Lays the Banks sheet out in fixed pixels: the list and new-bank controls in a 220-wide column at
// x 10, the bank title, grid, buttons and status at x 244.
void TBanksPage::BuildPage() {
    QWidget *page = tabs_.Sheet(TPage::Banks);
    w_.LabelBanks = MakeLabel(page, "LabelBanks", 10, 6, 220, 20, QStringLiteral("Banks"));
    w_.ListBanks = Make<QListWidget>(page, "ListBanks", 10, 28, 220, 436);
    w_.ListBanks->setToolTip(QStringLiteral(
        "\"The module\" is what the module's presets hold, as last downloaded or written"));
    w_.LabelNewBankName =
        MakeLabel(page, "LabelNewBankName", 10, 474, 220, 20, QStringLiteral("New bank"));
    w_.EditNewBankName = Make<QLineEdit>(page, "EditNewBankName", 10, 496, 220, 23);
    w_.EditNewBankName->setPlaceholderText(QStringLiteral("Name (empty: Bank 1, Bank 2, ...)"));
    w_.ComboBoxNewBankFrom = Make<QComboBox>(page, "ComboBoxNewBankFrom", 10, 524, 220, 23);
    w_.ComboBoxNewBankFrom->addItems(
        {QStringLiteral("Empty"), QStringLiteral("Copy of the module's bank"),
         QStringLiteral("Copy of the chosen bank"), QStringLiteral("From a .syx file ...")});
    w_.ButtonNewBank = MakeButton(page, "ButtonNewBank", 10, 552, 220, QStringLiteral("New bank"));
    w_.ButtonRenameBank =
        MakeButton(page, "ButtonRenameBank", 10, 590, 106, QStringLiteral("Rename"));
    w_.ButtonDeleteBank =
        MakeButton(page, "ButtonDeleteBank", 124, 590, 106, QStringLiteral("Delete ..."));

    w_.LabelBankTitle = MakeLabel(page, "LabelBankTitle", 244, 6, 752, 20, QString());
    w_.GridBankSlots = Make<TBankGrid>(page, "GridBankSlots", 244, 28, 752, 536);
    w_.LabelBankHelp = MakeLabel(
        page, "LabelBankHelp", 244, 566, 752, 20,
        QStringLiteral("Drag patches from the collection's list onto a slot, or a slot onto "
                       "another. Delete empties, Ctrl+Z undoes. Marked: not on the "
                       "module."));
    w_.ButtonSendBankToModule =
        MakeButton(page, "ButtonSendBankToModule", 244, 590, 150, QStringLiteral("Send to module"));
    w_.ButtonSaveBankAsSyx = MakeButton(page, "ButtonSaveBankAsSyx", 402, 590, 170,
                                        QStringLiteral("Save bank as .syx ..."));
    w_.ButtonLoadBankIntoStore = MakeButton(page, "ButtonLoadBankIntoStore", 580, 590, 200,
                                            QStringLiteral("Load into the editor's store"));
    w_.ButtonUndoBankChange =
        MakeButton(page, "ButtonUndoBankChange", 788, 590, 90, QStringLiteral("Undo"));
    w_.ButtonUndoBankChange->setToolTip(
        QStringLiteral("Undoes the last change of the bank (Ctrl+Z)"));
    w_.LabelBankStatus = MakeLabel(page, "LabelBankStatus", 244, 620, 752, 40, QString());
    w_.LabelBankStatus->setWordWrap(true);
    w_.LabelBankStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    w_.LabelBankStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The untouched palette is kept so that SayStatus can start from it and a warning colour does
    // not outlive its message.
    statusPalette_ = w_.LabelBankStatus->palette();
    // No bank is shown yet, so every button that needs one starts disabled; New bank depends only
    // on the collection file having no error.
    UpdateButtons();
}

void TBanksPage::ConnectHandlers() {
    const std::pair<QPushButton *, void (TBanksPage::*)()> buttons[] = {
        {w_.ButtonNewBank, &TBanksPage::ButtonNewBankClick},
        {w_.ButtonRenameBank, &TBanksPage::ButtonRenameBankClick},
        {w_.ButtonDeleteBank, &TBanksPage::ButtonDeleteBankClick},
        {w_.ButtonSendBankToModule, &TBanksPage::ButtonSendBankToModuleClick},
        {w_.ButtonSaveBankAsSyx, &TBanksPage::ButtonSaveBankAsSyxClick},
        {w_.ButtonLoadBankIntoStore, &TBanksPage::ButtonLoadBankIntoStoreClick},
        {w_.ButtonUndoBankChange, &TBanksPage::UndoBankChange},
    };
    // All seven buttons take the same guarded connection, differing only in their handler.
    for (const auto &[button, handler] : buttons)
        ConnectGuarded(dialogs_, button, &QPushButton::clicked, this, handler);
    // filling_ is set while FillList clears and refills the list, so the signals those changes
    // emit neither show a half-built list nor store a rename.
    ConnectGuarded(dialogs_, w_.ListBanks, &QListWidget::currentItemChanged, this, [this] {
        if (!filling_)
            ShowChosen();
    });
    ConnectGuarded(dialogs_, w_.ListBanks, &QListWidget::itemChanged, this,
                   [this](QListWidgetItem *item) {
                       if (!filling_)
                           ListItemChanged(item);
                   });
    TBankGrid *grid = w_.GridBankSlots;
    ConnectGuarded(dialogs_, grid, &TBankGrid::PatchesDropped, this, &TBanksPage::DropPatches);
    ConnectGuarded(dialogs_, grid, &TBankGrid::SlotMoved, this, &TBanksPage::MoveSlot);
    ConnectGuarded(dialogs_, grid, &TBankGrid::EmptyRequested, this, &TBanksPage::EmptySlot);
    ConnectGuarded(dialogs_, grid, &TBankGrid::UndoRequested, this, &TBanksPage::UndoBankChange);
    // The page reads the collection when it is shown, so that the start-up opens nothing.
    ConnectGuarded(dialogs_, &tabs_, &TPageTabs::PageShown, this, [this](QWidget *page, QWidget *) {
        if (page == tabs_.Sheet(TPage::Banks))
            Refresh();
    });
    // The page is locked while a transfer runs (its own send as well).
    connect(&transfer_, &TTransfer::BusyChanged, this,
            [this](bool busy) { tabs_.Sheet(TPage::Banks)->setEnabled(!busy); });
    // A write elsewhere replaced a module preset, so the module record may no longer know what
    // that preset holds.
    ConnectGuarded(dialogs_, &writeGuard_, &TWriteGuard::PresetOverwritten, this,
                   &TBanksPage::PresetOverwritten);
}

// ---- Reading -------------------------------------------------------------------------------

tw::Collection *TBanksPage::Collection() {
    // The first successful open applies, in arrival order, every preset overwrite that came before
    // it, then drops that backlog.
    tw::Collection *collection = collectionFile_.Get();
    if (collection && !opened_) {
        opened_ = true;
        for (const int preset : overwrittenBeforeOpen_)
            ForgetOverwritten(*collection, preset);
        overwrittenBeforeOpen_.clear();
    }
    // The failure is also put in the title and status line, so callers only have to return on
    // null.
    if (!collection) {
        const QString text =
            QStringLiteral("The collection cannot be used: %1").arg(Text(collectionFile_.Error()));
        w_.LabelBankTitle->setText(QStringLiteral("No banks: the collection cannot be used"));
        SayStatus(text, true);
    }
    return collection;
}

// Only while the page is open and visible: the shown bank is forgotten so that Refresh picks the
// new device's module record; a hidden page refreshes when it is next shown.
void TBanksPage::DeviceSwitched() {
    if (opened_ && tabs_.IsShown(TPage::Banks)) {
        shown_.reset();
        Refresh();
    }
}

// -1 for an index that names no known device; FillList then adds no module record and counts every
// bank as another device's.
int TBanksPage::WindowDevice() const {
    const int index = state_.DeviceIndex;
    return tw::DeviceByIndex(index) ? index : -1;
}

// Keeps the shown bank chosen across a refill: an own bank is found by its id alone, a module
// record by its device; without a shown bank the window device's module record is chosen.
void TBanksPage::Refresh() {
    if (shown_)
        FillList(shown_->id, shown_->module ? shown_->device : -1);
    else
        FillList(0, WindowDevice());
}

// Setting the current row emits currentItemChanged, which shows the bank unless filling_ is set;
// false when no row carries the id.
bool TBanksPage::ChooseBank(int64_t id) {
    for (int row = 0; row < w_.ListBanks->count(); ++row) {
        QListWidgetItem *item = w_.ListBanks->item(row);
        if (item->data(kIdRole).toLongLong() == id) {
            w_.ListBanks->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

// Rebuilds the list and chooses one row: an exact match of chooseId/chooseDevice, else the first
// module record of chooseDevice, else the first row, and then shows it once.
void TBanksPage::FillList(int64_t chooseId, int chooseDevice) {
    tw::Collection *collection = Collection();
    filling_ = true;
    w_.ListBanks->clear();
    filling_ = false;
    if (!collection) {
        shown_.reset();
        w_.GridBankSlots->SetSlots({});
        UpdateButtons();
        return;
    }
    const tw::CollectionResult<std::vector<tw::Bank>> banks = collection->Banks();
    // A read failure is reported but does not stop the fill, so the window device's record can
    // still be listed.
    if (!banks.ok())
        SayRefusal(QStringLiteral("The banks cannot be read"), banks.error);
    const int device = WindowDevice();
    std::vector<tw::Bank> listed = banks.value;
    // The record of the window's device is listed before its first download as well.
    const bool recorded = std::any_of(listed.begin(), listed.end(), [&](const tw::Bank &b) {
        return b.module && b.device == device;
    });
    // Inserted first, so the window device's record heads the list even before the collection
    // holds one for it.
    if (device >= 0 && !recorded) {
        tw::Bank record;
        record.name = tw::kModuleBankName;
        record.device = device;
        record.module = true;
        listed.insert(listed.begin(), record);
    }
    filling_ = true;
    QListWidgetItem *chosen = nullptr;
    for (const tw::Bank &bank : listed) {
        // Banks of other devices stay listed but greyed; a module record of another device gets
        // the device name in brackets, since all module records share one name.
        const bool otherDevice = bank.device != device;
        QString text = Text(bank.name);
        if (bank.module && otherDevice)
            text += QStringLiteral(" (") + DeviceName(bank.device) + QStringLiteral(")");
        auto *item = new QListWidgetItem(text, w_.ListBanks);
        item->setData(kIdRole, static_cast<qlonglong>(bank.id));
        item->setData(kDeviceRole, bank.device);
        item->setData(kModuleRole, bank.module);
        // Only own banks are editable in place; an edit arrives as itemChanged and reaches
        // ListItemChanged.
        if (!bank.module)
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        if (otherDevice) {
            item->setForeground(w_.ListBanks->palette().color(QPalette::Disabled, QPalette::Text));
            item->setToolTip(QStringLiteral("A bank of the %1").arg(DeviceName(bank.device)));
        }
        // Example: chooseId 12 with chooseDevice -1 matches only the own bank with id 12; chooseId
        // 0 with chooseDevice 2 falls back to the first module record of device 2 whatever its id,
        // and a later exact match still replaces that fallback.
        const bool match = bank.module ? chooseDevice == bank.device && chooseId == bank.id
                                       : chooseId != 0 && chooseId == bank.id;
        if (match || (bank.module && chooseDevice == bank.device && !chosen))
            chosen = item;
    }
    // Nothing matched, as after the chosen bank was deleted: the first row is taken.
    if (!chosen && w_.ListBanks->count() > 0)
        chosen = w_.ListBanks->item(0);
    // Still inside filling_, so the signal is ignored and ShowChosen runs exactly once below.
    w_.ListBanks->setCurrentItem(chosen);
    filling_ = false;
    ShowChosen();
}

void TBanksPage::ShowChosen() {
    // Reads the file directly instead of through Collection(), so a missing collection clears the
    // grid without repeating the failure message.
    tw::Collection *collection = collectionFile_.Get();
    QListWidgetItem *item = w_.ListBanks->currentItem();
    if (!collection || !item) {
        shown_.reset();
        w_.GridBankSlots->SetSlots({});
        w_.LabelBankTitle->clear();
        UpdateButtons();
        return;
    }
    const int64_t id = item->data(kIdRole).toLongLong();
    // Id 0 marks a module record not stored yet, so it is asked for by the device kept on the row.
    const tw::CollectionResult<tw::Bank> bank =
        id != 0 ? collection->LoadBank(id)
                : collection->ModuleBank(item->data(kDeviceRole).toInt());
    // On a read failure the grid and shown_ keep the bank shown before.
    if (!bank.ok()) {
        SayRefusal(QStringLiteral("The bank cannot be read"), bank.error);
        return;
    }
    ShowBank(bank.value);
}

// Makes shown_ a copy of bank and, for an own bank, loads the module record of its device to mark
// slots the module does not hold. The collection must be open: Get() is dereferenced unchecked.
void TBanksPage::ShowBank(const tw::Bank &bank) {
    tw::Collection &collection = *collectionFile_.Get();
    shown_ = std::make_unique<tw::Bank>(bank);
    shownModule_.reset();
    if (!bank.module) {
        const tw::CollectionResult<tw::Bank> module = collection.ModuleBank(bank.device);
        if (module.ok())
            shownModule_ = std::make_unique<tw::Bank>(module.value);
    }
    std::vector<int64_t> keys;
    for (const int64_t key : bank.slots)
        if (key != tw::kEmptySlot)
            keys.push_back(key);
    // A patch without a name is shown by its ID, as the collection's list shows it.
    std::map<int64_t, std::string> names;
    // One lookup for all filled keys, rather than one per slot.
    const tw::CollectionResult<std::vector<tw::CollectionPatch>> patches = collection.Patches(keys);
    for (const tw::CollectionPatch &patch : patches.value)
        names[patch.key] = patch.name.empty() ? patch.Id() : patch.name;

    std::vector<TBankGridSlot> slots(tw::kBankSlots);
    for (int slot = 0; slot < tw::kBankSlots; ++slot) {
        const int64_t key = bank.slots[static_cast<size_t>(slot)];
        TBankGridSlot &cell = slots[static_cast<size_t>(slot)];
        cell.filled = key != tw::kEmptySlot;
        if (!cell.filled) {
            // In a module record an empty slot means the preset is not known, not that it is
            // empty.
            cell.name = bank.module ? QStringLiteral("not known") : QStringLiteral("empty");
            continue;
        }
        const auto name = names.find(key);
        // A key with no entry in the lookup's result is shown as a question mark.
        cell.name = name != names.end() ? Text(name->second) : QStringLiteral("?");
        // Marked when the record is another device's or its same-numbered preset holds another
        // key. Example: slot 5 holds key 40 while the record's slot 5 holds 41 or is not known, so
        // slot 5 is marked.
        cell.differs = shownModule_ && (shownModule_->device != bank.device ||
                                        shownModule_->slots[static_cast<size_t>(slot)] != key);
    }
    w_.GridBankSlots->SetSlots(slots);
    // Module records are read-only in the grid, and ChangeShown refuses them as well.
    w_.GridBankSlots->SetReadOnly(bank.module);

    QString title;
    if (bank.module) {
        // A record with id 0 has never been stored: nothing was downloaded or written for this
        // device.
        title = bank.id == 0 ? QStringLiteral("The module (%1): nothing downloaded or written yet")
                                   .arg(DeviceName(bank.device))
                             : QStringLiteral("The module (%1) as of %2: %3 of 64 presets known")
                                   .arg(DeviceName(bank.device), Text(bank.changed))
                                   .arg(bank.Filled());
    } else {
        title = QStringLiteral("%1 (%2): %3 of 64 filled")
                    .arg(Text(bank.name), DeviceName(bank.device))
                    .arg(bank.Filled());
        if (shownModule_) {
            const tw::BankComparison comparison = tw::CompareWithModule(bank, *shownModule_);
            // The count is of the slots CompareWithModule finds differing, shown with the record's
            // change time.
            title += shownModule_->id == 0
                         ? QStringLiteral("; the module's presets are not known yet")
                         : QStringLiteral("; %1 not on the module as of %2")
                               .arg(comparison.differing.size())
                               .arg(Text(shownModule_->changed));
        }
    }
    w_.LabelBankTitle->setText(title);
    UpdateButtons();
}

// An own bank is stored and is no module record; only such a bank can be changed, renamed,
// deleted, sent or undone.
bool TBanksPage::ShownIsOwnBank() const {
    return shown_ && !shown_->module && shown_->id != 0;
}

// Undo steps of all banks share one list; only the shown bank's are counted.
int TBanksPage::UndoSteps() const {
    if (!ShownIsOwnBank())
        return 0;
    return static_cast<int>(std::count_if(
        undo_.begin(), undo_.end(), [&](const UndoStep &step) { return step.bank == shown_->id; }));
}

void TBanksPage::UpdateButtons() {
    const bool own = ShownIsOwnBank();
    // Save and Load work for module records too, but need a shown bank with at least one filled
    // slot and no collection error.
    const bool any = shown_ && collectionFile_.Error().empty();
    w_.ButtonRenameBank->setEnabled(own);
    w_.ButtonDeleteBank->setEnabled(own);
    w_.ButtonSendBankToModule->setEnabled(own);
    w_.ButtonSaveBankAsSyx->setEnabled(any && shown_->Filled() > 0);
    w_.ButtonLoadBankIntoStore->setEnabled(any && shown_->Filled() > 0);
    w_.ButtonUndoBankChange->setEnabled(UndoSteps() > 0);
    w_.ButtonNewBank->setEnabled(collectionFile_.Error().empty());
}

// Starts from the saved palette every time, so a plain message removes an earlier warning colour.
void TBanksPage::SayStatus(const QString &text, bool warning) {
    w_.LabelBankStatus->setText(text);
    QPalette palette = statusPalette_;
    if (warning)
        palette.setColor(QPalette::WindowText, TMidiMonitor::WarningColour());
    w_.LabelBankStatus->setPalette(palette);
}

// The status line gets only the text; the box gets the details after a blank line when there are
// any.
void TBanksPage::SayInBox(const QString &text, const QString &details, bool warning) {
    SayStatus(text, warning);
    dialogs_.ShowMessage(details.isEmpty() ? text : text + QStringLiteral("\n\n") + details);
}

void TBanksPage::SayRefusal(const QString &what, const std::string &error) {
    SayInBox(what + QStringLiteral(": ") + Text(error));
}

// ---- Changing a bank -------------------------------------------------------------------

bool TBanksPage::ChangeShown(const std::vector<int64_t> &changed) {
    if (transfer_.TransferRunning())
        return false;
    if (!ShownIsOwnBank()) {
        SayStatus(QStringLiteral("\"The module\" changes only with the module: make a bank of it "
                                 "(New bank, copy of the module's bank) and change that."),
                  true);
        return false;
    }
    tw::Collection *collection = Collection();
    if (!collection)
        return false;
    const std::vector<int64_t> before = shown_->slots;
    // A no-op edit, such as a patch dropped on its own slot, stores nothing and adds no undo step.
    if (changed == before)
        return false;
    const tw::Status status = collection->SetBankSlots(shown_->id, changed);
    if (!status.ok()) {
        SayRefusal(QStringLiteral("The bank was not changed"), status.error);
        return false;
    }
    // The step is pushed only after the store succeeded, so undo never restores slots the
    // collection did not hold.
    undo_.push_back({shown_->id, before});
    // Past 200 steps the oldest goes, whichever bank it belongs to.
    if (undo_.size() > kUndoSteps)
        undo_.erase(undo_.begin());
    shown_->slots = changed;
    // A copy is passed because ShowBank replaces shown_, which would free the bank it is still
    // reading.
    ShowBank(tw::Bank(*shown_));
    w_.GridBankSlots->setFocus();
    return true;
}

// Fills consecutive slots from slot on, overwriting what they held; keys past slot 63 are dropped.
// Example: five keys dropped on slot 61 fill 61-63 and report 2 that did not fit.
void TBanksPage::DropPatches(int slot, const std::vector<int64_t> &keys) {
    if (!shown_ || keys.empty() || slot < 0 || slot >= tw::kBankSlots)
        return;
    std::vector<int64_t> slots = shown_->slots;
    size_t placed = 0;
    for (; placed < keys.size() && slot + static_cast<int>(placed) < tw::kBankSlots; ++placed)
        slots[static_cast<size_t>(slot) + placed] = keys[placed];
    if (!ChangeShown(slots))
        return;
    QString text = placed == 1 ? QStringLiteral("Slot %1 holds a new patch").arg(slot)
                               : QStringLiteral("Slots %1-%2 hold new patches")
                                     .arg(slot)
                                     .arg(slot + static_cast<int>(placed) - 1);
    if (placed < keys.size())
        text += QStringLiteral("; %1 more did not fit after slot 63").arg(keys.size() - placed);
    // The warning colour is used only when keys were left over.
    SayStatus(text, placed < keys.size());
}

// A move swaps the two slots, so dropping a slot on a filled one exchanges the patches rather than
// losing one.
void TBanksPage::MoveSlot(int from, int to) {
    if (!shown_ || from == to || from < 0 || to < 0 || from >= tw::kBankSlots ||
        to >= tw::kBankSlots)
        return;
    std::vector<int64_t> slots = shown_->slots;
    std::swap(slots[static_cast<size_t>(from)], slots[static_cast<size_t>(to)]);
    if (ChangeShown(slots)) {
        // The grid's current slot follows the moved patch.
        w_.GridBankSlots->SetCurrentSlot(to);
        SayStatus(QStringLiteral("Slot %1 moved to slot %2").arg(from).arg(to));
    }
}

void TBanksPage::EmptySlot(int slot) {
    if (!shown_ || slot < 0 || slot >= tw::kBankSlots)
        return;
    std::vector<int64_t> slots = shown_->slots;
    slots[static_cast<size_t>(slot)] = tw::kEmptySlot;
    if (ChangeShown(slots))
        SayStatus(QStringLiteral("Slot %1 emptied").arg(slot));
}

// Takes the newest step of the shown bank, writes its slots back and removes only that step; the
// steps of other banks keep their order.
void TBanksPage::UndoBankChange() {
    if (transfer_.TransferRunning() || !ShownIsOwnBank())
        return;
    const auto step = std::find_if(undo_.rbegin(), undo_.rend(),
                                   [&](const UndoStep &s) { return s.bank == shown_->id; });
    if (step == undo_.rend())
        return;
    tw::Collection *collection = Collection();
    if (!collection)
        return;
    const tw::Status undone = collection->SetBankSlots(step->bank, step->before);
    if (!undone.ok()) {
        SayRefusal(QStringLiteral("The change was not undone"), undone.error);
        return;
    }
    shown_->slots = step->before;
    // std::next(step).base() is the forward iterator of the element the reverse iterator points
    // at, which erase needs.
    undo_.erase(std::next(step).base());
    ShowBank(tw::Bank(*shown_));
    w_.GridBankSlots->setFocus();
    SayStatus(QStringLiteral("Undone"));
}

// ---- The list of banks -------------------------------------------------------------------

QString TBanksPage::NewBankName(const QString &fallback) {
    const QString typed = w_.EditNewBankName->text().trimmed();
    if (!typed.isEmpty())
        return typed;
    // Callers have an open collection; Get() is dereferenced unchecked.
    tw::Collection &collection = *collectionFile_.Get();
    auto free = [&](const QString &name) { return !collection.FindBank(name.toStdString()).ok(); };
    if (!fallback.isEmpty() && free(fallback))
        return fallback;
    const QString stem = fallback.isEmpty() ? QStringLiteral("Bank") : fallback;
    for (int n = 1;; ++n)
        if (const QString name = stem + QLatin1Char(' ') + QString::number(n); free(name))
            return name;
}

void TBanksPage::ButtonNewBankClick() {
    if (transfer_.TransferRunning())
        return;
    tw::Collection *collection = Collection();
    if (!collection)
        return;
    const int from = w_.ComboBoxNewBankFrom->currentIndex();
    // Without a known window device a new bank belongs to the synth device.
    const int device = WindowDevice() >= 0 ? WindowDevice() : tw::DeviceSynth;
    tw::CollectionResult<int64_t> made;
    QString name;
    if (from == FromFile) {
        const QStringList files = dialogs_.ChooseFiles(QStringLiteral("New bank from a .syx file"),
                                                       fileFolder_, kSyxFilter);
        if (files.isEmpty())
            return;
        // Only one file is taken; choosing several makes nothing.
        if (files.size() > 1) {
            SayStatus(QStringLiteral("A bank is made from one .syx file: choose one."), true);
            return;
        }
        const QString &file = files.front();
        name = NewBankName(QFileInfo(file).completeBaseName());
        made = collection->CreateBankFromFile(name.toStdString(),
                                              tw::PathFromText(file.toStdString()));
    } else if (from == FromChosen) {
        if (!shown_) {
            SayStatus(QStringLiteral("Choose the bank to copy in the list first."), true);
            return;
        }
        // A copy of a module record is named after Module, so it becomes Module, Module 1, and so
        // on, unless a name was typed.
        name = NewBankName(Text(shown_->module ? std::string("Module") : shown_->name));
        made = collection->CreateBank(name.toStdString(), shown_->device, shown_->slots);
    } else if (from == FromModule) {
        tw::CollectionResult<tw::Bank> module = collection->ModuleBank(device);
        // A record older than this start may be out of date: the module is asked first where
        // it can be.
        const bool stale =
            module.ok() && (module.value.id == 0 || module.value.changed < startedAt_);
        // Without an open output the record is used as it stands; the transfer marker is scoped to
        // the download alone.
        if (stale && ports_.AnyOutputOpen()) {
            THandlerTransfer handlerTransfer(transfer_);
            if (!DownloadModule(device))
                return;
            module = collection->ModuleBank(device);
        }
        if (!module.ok()) {
            SayRefusal(QStringLiteral("The module's bank cannot be read"), module.error);
            return;
        }
        // Nothing known, whether no download ever happened or the module never answered.
        if (module.value.Filled() == 0) {
            SayStatus(QStringLiteral("The module's presets are not known: no MIDI output reaches "
                                     "the module to download them."),
                      true);
            return;
        }
        name = NewBankName(QString());
        made = collection->CreateBank(name.toStdString(), device, module.value.slots);
    } else {
        name = NewBankName(QString());
        made = collection->CreateBank(name.toStdString(), device);
    }
    if (!made.ok()) {
        SayRefusal(QStringLiteral("The bank was not made"), made.error);
        return;
    }
    w_.EditNewBankName->clear();
    // -1 chooses the new bank by its id alone.
    FillList(made.value, -1);
    // shown_ is the new bank once FillList found it; the name asked for is the fallback.
    SayStatus(QStringLiteral("Bank \"%1\" made: %2 of 64 filled")
                  .arg(shown_ ? Text(shown_->name) : name)
                  .arg(shown_ ? shown_->Filled() : 0));
}

void TBanksPage::ButtonRenameBankClick() {
    if (transfer_.TransferRunning() || !ShownIsOwnBank())
        return;
    // Starts in-place editing; the result comes back as itemChanged and is stored by
    // ListItemChanged.
    if (QListWidgetItem *item = w_.ListBanks->currentItem())
        w_.ListBanks->editItem(item);
}

void TBanksPage::ListItemChanged(QListWidgetItem *item) {
    tw::Collection *collection = Collection();
    if (!collection || item->data(kModuleRole).toBool())
        return;
    const int64_t id = item->data(kIdRole).toLongLong();
    // The refill is queued rather than run here, since clearing the list inside its own
    // itemChanged would delete the item being handled; it also reverts a refused name.
    const tw::Status renamed = collection->RenameBank(id, item->text().toStdString());
    if (!renamed.ok())
        SayRefusal(QStringLiteral("The bank was not renamed"), renamed.error);
    // Sorted again, with the name as stored (or as it was).
    QMetaObject::invokeMethod(
        this, [this, id] { Guard(dialogs_, [&] { FillList(id, -1); }); }, Qt::QueuedConnection);
}

void TBanksPage::ButtonDeleteBankClick() {
    if (transfer_.TransferRunning() || !ShownIsOwnBank())
        return;
    tw::Collection *collection = Collection();
    if (!collection)
        return;
    const int64_t id = shown_->id;
    if (!dialogs_.AskYesNo(QStringLiteral("Delete the bank \"%1\"? Its patches stay in the "
                                          "collection.")
                               .arg(Text(shown_->name))))
        return;
    const tw::Status deleted = collection->DeleteBank(id);
    if (!deleted.ok()) {
        SayRefusal(QStringLiteral("The bank was not deleted"), deleted.error);
        return;
    }
    const QString name = Text(shown_->name);
    // The bank's undo steps go with it, as no bank is left for them to restore.
    undo_.erase(std::remove_if(undo_.begin(), undo_.end(),
                               [&](const UndoStep &step) { return step.bank == id; }),
                undo_.end());
    shown_.reset();
    // Nothing is shown any more, so the window device's module record is chosen.
    FillList(0, WindowDevice());
    SayStatus(QStringLiteral("Bank \"%1\" deleted").arg(name));
}

// ---- The bank and the module --------------------------------------------------------------

bool TBanksPage::DownloadModule(int device) {
    tw::Collection &collection = *collectionFile_.Get();
    TTransferProgressView &progress = transfer_.ProgressView();
    progress.Begin(tw::kBankSlots, tw::TProgressKind::Patches);
    std::vector<std::vector<uint8_t>> presets(tw::kBankSlots);
    int came = 0;
    for (int preset = 0; preset < tw::kBankSlots; ++preset) {
        std::optional<std::vector<uint8_t>> dump =
            transfer_.FetchPatch(static_cast<uint8_t>(preset), kWriteGuardWaitMs);
        if (transfer_.CancelRequested()) {
            SayStatus(QStringLiteral("Cancelled while the module's presets were downloaded: "
                                     "nothing was written"),
                      true);
            return false;
        }
        // A module that stops answering leaves the rest not known.
        if (!dump || dump->size() <= tw::PatchNumberOffset ||
            (*dump)[tw::PatchNumberOffset] != preset)
            break;
        // Reached only when the dump holds a patch-number byte equal to the preset asked for.
        presets[static_cast<size_t>(preset)] = std::move(*dump);
        ++came;
        progress.PatchStored(preset);
    }
    if (came == 0) {
        SayInBox(QStringLiteral("No answer from the module: its presets are not known, and "
                                "nothing was written."));
        return false;
    }
    const tw::Status recorded =
        collection.RecordModuleDownload(device, presets, tw::CurrentLocalDateTime());
    if (!recorded.ok()) {
        SayRefusal(QStringLiteral("The module's presets cannot be kept"), recorded.error);
        return false;
    }
    return true;
}

// Sends and loads must match the device the window works with; a mismatch is explained in the
// status line and refused.
bool TBanksPage::OfWindowDevice(const tw::Bank &bank) {
    if (bank.device == WindowDevice())
        return true;
    SayStatus(QStringLiteral("\"%1\" is a bank of the %2; the window works with the %3 (the "
                             "device at the top).")
                  .arg(Text(bank.name), DeviceName(bank.device), DeviceName(WindowDevice())),
              true);
    return false;
}

void TBanksPage::ButtonSendBankToModuleClick() {
    if (transfer_.TransferRunning() || !ShownIsOwnBank())
        return;
    tw::Collection *collection = Collection();
    if (!collection)
        return;
    // A copy, since the download and ShowBank can replace shown_ while the send runs.
    const tw::Bank bank = *shown_;
    if (!OfWindowDevice(bank))
        return;
    if (!ports_.AnyOutputOpen()) {
        SayStatus(QStringLiteral("No MIDI output reaches the module: nothing was sent "
                                 "(MIDI Settings)."),
                  true);
        return;
    }
    // The transfer marker spans the download and the whole send loop.
    THandlerTransfer handlerTransfer(transfer_);
    tw::CollectionResult<tw::Bank> module = collection->ModuleBank(bank.device);
    // The same staleness rule as for a new bank from the module, but here the download is
    // required: if it fails, the bank is shown again and nothing is sent.
    if (module.ok() && (module.value.id == 0 || module.value.changed < startedAt_)) {
        if (!DownloadModule(bank.device)) {
            ShowBank(bank);
            return;
        }
        module = collection->ModuleBank(bank.device);
    }
    if (!module.ok()) {
        SayRefusal(QStringLiteral("The module's bank cannot be read"), module.error);
        return;
    }
    tw::BankSendOptions options;
    options.channel = state_.MidiChannel;
    // TBankSend leads the send: it gives each preset and its dump and takes each step's outcome,
    // while this loop fetches, backs up, writes and reads back.
    tw::TBankSend send(*collection, bank, module.value, options);
    // The progress total is the number of slots that differ from the module.
    const int total = static_cast<int>(send.Comparison().differing.size());
    TTransferProgressView &progress = transfer_.ProgressView();
    progress.Begin(total);
    // A backup that cannot be kept does not stop the send, as with every write; it is said once.
    QString backupsNotKept;
    for (int step = 0; !send.Done(); ++step) {
        progress.ShowStep(step, send.ProgressText());
        if (transfer_.CancelRequested())
            break;
        const uint8_t preset = static_cast<uint8_t>(send.Preset());
        const std::vector<uint8_t> dump = send.Dump();
        // The preset's current content is fetched before it is overwritten; no answer ends the
        // send.
        const std::optional<std::vector<uint8_t>> held = writeGuard_.FetchBeforeWrite(preset);
        if (transfer_.CancelRequested())
            break;
        if (!held) {
            send.NoAnswer();
            break;
        }
        // When TBankSend finds the fetched preset not ready to write, this step writes nothing and
        // the loop goes on.
        if (!send.ReadyToWrite(held))
            continue;
        // Only the first backup failure is kept for the final box.
        if (const QString notKept = writeGuard_.KeepInHistory(preset, *held);
            !notKept.isEmpty() && backupsNotKept.isEmpty())
            backupsNotKept = notKept;
        try {
            // The dump goes to every open output; any exception ends the send as failed.
            for (const int port : ports_.OpenOutputs())
                ports_.Out().SendSysExStream(port, dump);
        } catch (const std::exception &e) {
            send.SendFailed(e.what());
            break;
        }
        transfer_.LogSysExOut(
            QStringLiteral("bank \"%1\" into preset %2").arg(Text(bank.name)).arg(preset));
        std::optional<std::vector<uint8_t>> answer;
        // The read-back result and the answer let TBankSend judge whether the write took.
        const tw::ReadBackResult readBack = writeGuard_.ReadBackInSeries(preset, dump, answer);
        send.Written(readBack, answer);
    }
    // The user who cancelled has the line; a box is for what failed.
    const bool cancelled = transfer_.CancelRequested();
    if (cancelled)
        send.Cancel();
    // Succeeded is read after a cancel was applied, so a cancelled send never reports success.
    const bool succeeded = send.Succeeded();
    const QString end = Text(send.EndText());
    QStringList problems;
    for (const std::string &problem : send.Problems())
        problems << Text(problem);
    // The transfer status gets the problems before the backup note is added, so that note appears
    // only in the box.
    transfer_.ShowStatus(end, !succeeded, problems.join(QLatin1Char('\n')));
    ShowBank(bank);
    if (!backupsNotKept.isEmpty())
        problems << QStringLiteral("The presets written were not kept in the history first: ") +
                        backupsNotKept;
    // A box when the send failed without a cancel, or when backups were not kept; otherwise only
    // the status line.
    if ((!succeeded && !cancelled) || !backupsNotKept.isEmpty())
        SayInBox(end, problems.join(QLatin1Char('\n')), !succeeded);
    else
        SayStatus(end, !succeeded);
}

void TBanksPage::PresetOverwritten(int preset) {
    // Presets outside 0-63 cannot stand in a bank record and are ignored.
    if (preset < 0 || preset >= tw::kBankSlots)
        return;
    // The collection is opened by a page that shows it, not by a write.
    if (!opened_) {
        // Queued until Collection() first opens the file, so that a write never opens the
        // collection itself.
        overwrittenBeforeOpen_.push_back(preset);
        return;
    }
    if (tw::Collection *collection = collectionFile_.Get()) {
        ForgetOverwritten(*collection, preset);
        if (shown_)
            ShowChosen();
    }
}

// Marks the preset not known in the window device's module record. Nothing changes for an unknown
// device, a record never stored or older than this start, or a preset the record does not know
// already.
void TBanksPage::ForgetOverwritten(tw::Collection &collection, int preset) {
    const int device = WindowDevice();
    if (device < 0)
        return;
    // A record from before this start is downloaded again before it is relied on; one of this
    // start no longer knows the preset.
    const tw::CollectionResult<tw::Bank> module = collection.ModuleBank(device);
    if (!module.ok() || module.value.id == 0 || module.value.changed < startedAt_ ||
        module.value.slots[static_cast<size_t>(preset)] == tw::kEmptySlot)
        return;
    const tw::Status recorded = collection.RecordModulePreset(device, preset, std::nullopt);
    if (!recorded.ok())
        SayStatus(
            QStringLiteral("The module's record cannot be kept: %1").arg(Text(recorded.error)),
            true);
}

// BankFileBytes fills empty with the numbers of the empty slots, which are left out of the file.
void TBanksPage::ButtonSaveBankAsSyxClick() {
    if (transfer_.TransferRunning() || !shown_)
        return;
    tw::Collection *collection = Collection();
    if (!collection)
        return;
    std::vector<uint8_t> empty;
    const tw::CollectionResult<std::vector<uint8_t>> bytes =
        collection->BankFileBytes(*shown_, empty);
    if (!bytes.ok()) {
        SayRefusal(QStringLiteral("The bank cannot be saved"), bytes.error);
        return;
    }
    // A bank with no filled slot yields no bytes and writes no file.
    if (bytes.value.empty()) {
        SayStatus(QStringLiteral("The bank is empty: there is nothing to save."), true);
        return;
    }
    // The suggested name passes through PathInFolder and gets .syx; a module record is suggested
    // as module.
    const QString suggested =
        fileFolder_ + QLatin1Char('/') +
        Text(tw::PathText(tw::PathInFolder({}, shown_->module ? "module" : shown_->name))) +
        QStringLiteral(".syx");
    const QString file =
        dialogs_.ChooseFileToSave(QStringLiteral("Save bank as .syx"), suggested, {kSyxFilter})
            .File;
    if (file.isEmpty())
        return;
    const tw::WriteResult written =
        tw::ReplaceFileWithBytes(tw::PathFromText(file.toStdString()), bytes.value);
    if (!written.ok) {
        SayRefusal(QStringLiteral("\"%1\" was not written").arg(file), written.error);
        return;
    }
    QString text = QStringLiteral("Saved as %1: %2 dumps in slot order")
                       .arg(QFileInfo(file).fileName())
                       .arg(tw::kBankSlots - static_cast<int>(empty.size()));
    if (!empty.empty())
        text += QStringLiteral("; empty and left out: slot%1 %2")
                    .arg(empty.size() == 1 ? QString() : QStringLiteral("s"), SlotsText(empty));
    SayStatus(text);
}

void TBanksPage::ButtonLoadBankIntoStoreClick() {
    if (transfer_.TransferRunning() || !shown_)
        return;
    tw::Collection *collection = Collection();
    if (!collection)
        return;
    const tw::Bank bank = *shown_;
    if (!OfWindowDevice(bank))
        return;
    // The confirmation is asked only when some slot of the store holds a dump.
    const tw::TSysExMemory &store = *state_.SXMem;
    bool storeHoldsPatches = false;
    for (uint16_t slot = 0; slot < store.PatchCount(); ++slot)
        storeHoldsPatches = storeHoldsPatches || store.HasDump(slot);
    if (storeHoldsPatches &&
        !dialogs_.AskYesNo(QStringLiteral("Load \"%1\" into the editor's store? The 64 patches "
                                          "of the patch tree are replaced by the bank's; nothing "
                                          "is sent to the module.")
                               .arg(Text(bank.name))))
        return;
    // Read first, so that a fault of the collection leaves the store as it was.
    std::vector<std::vector<uint8_t>> dumps(tw::kBankSlots);
    for (int slot = 0; slot < tw::kBankSlots; ++slot) {
        const int64_t key = bank.slots[static_cast<size_t>(slot)];
        if (key == tw::kEmptySlot)
            continue;
        tw::CollectionResult<std::vector<uint8_t>> dump = collection->Dump(key);
        if (!dump.ok()) {
            SayRefusal(QStringLiteral("The bank cannot be loaded"), dump.error);
            return;
        }
        // Each dump gets the window's MIDI channel in its low four bits and its slot's patch
        // number, so it matches where it is stored.
        dump.value[tw::ChannelOffset] = state_.MidiChannel & 0x0F;
        dump.value[tw::PatchNumberOffset] = static_cast<uint8_t>(slot);
        dumps[static_cast<size_t>(slot)] = std::move(dump.value);
    }
    // The bank's empty slots are empty in the store too.
    store_.ClearAll();
    for (int slot = 0; slot < tw::kBankSlots; ++slot)
        if (!dumps[static_cast<size_t>(slot)].empty())
            store_.Store(static_cast<uint16_t>(slot), dumps[static_cast<size_t>(slot)],
                         TNodeText::Loaded);
    // A loaded patch is not an edit, and the current patch's controls are redrawn from its new
    // dump.
    state_.PatchEdited = false;
    liveEditing_.ShowPatchInControls(state_.CurrentPatchNr);
    SayStatus(QStringLiteral("\"%1\" is in the editor's store: %2 patches, nothing sent")
                  .arg(Text(bank.name))
                  .arg(bank.Filled()));
}
