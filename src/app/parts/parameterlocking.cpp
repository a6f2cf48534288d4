// The padlocks at the parameter rows and the lock commands of menu Edit.

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QSettings>
#include <QStringList>

#include "app/parts/parameterlocking.h"

#include "app/dialogs/userdialogs.h"
#include "app/parts/liveediting.h"
#include "app/parts/pagetabs.h"
#include "app/widgets/locktoggle.h"
#include "app/widgets/myecslider.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "params/parameterlayout.h"
#include "params/parameters.h"
#include "params/sections.h"

namespace {

// Maps a parameter number to its index in toggles_. Patch parameters keep their number, and Mod
// Source 2 numbers follow after ParameterCount: ModSource2FirstNumber+3 maps to ParameterCount+3.
// Any other number gives -1.
int ToggleSlot(int parameterNumber) {
    if (parameterNumber >= 0 && parameterNumber < tw::ParameterCount)
        return parameterNumber;
    const int row = parameterNumber - tw::ModSource2FirstNumber;
    return row >= 0 && row < tw::ModSource2Count ? tw::ParameterCount + row : -1;
}

// `section` must be a valid index of ParameterSections; nothing here checks it.
QString SectionName(int section) {
    return QString::fromLatin1(tw::ParameterSections[static_cast<std::size_t>(section)].Name);
}

} // namespace

const char *TParameterLocking::SettingsKey() {
    return "editing/lockedParameters";
}

TParameterLocking::TParameterLocking(const TParameterLockingParts &parts)
    : tabs_(parts.Tabs), dialogs_(parts.Dialogs), liveEditing_(parts.LiveEditing),
      settings_(parts.Settings) {}

TParameterLocking::~TParameterLocking() = default;

void TParameterLocking::ConnectHandlers(QMenu &editMenu) {
    // The locks are stored as one comma-separated list of parameter numbers.
    const QStringList kept =
        settings_.value(QString::fromLatin1(SettingsKey())).toString().split(QLatin1Char(','));
    for (const QString &number : kept) {
        bool ok = false;
        const int n = number.toInt(&ok);
        // Items that are not integers are skipped.
        if (ok)
            locks_.SetLocked(n, true);
    }

    // The locks are loaded before the toggles exist; LocksChanged at the end sets each toggle from
    // them.
    for (int row = 0; row < tw::ParameterCount; ++row)
        AddToggle(row);
    for (int row = 0; row < tw::ModSource2Count; ++row)
        AddToggle(tw::ModSource2ParameterNumber(row));

    editMenu.addSeparator();
    locksMenu_ = editMenu.addMenu(QStringLiteral("Locked parameters"));
    locksMenu_->setObjectName(QStringLiteral("MenuLockedParameters"));
    actionKeepTuningAndVolume_ =
        locksMenu_->addAction(QString::fromLatin1(tw::KeepTuningAndVolumeCaption));
    actionKeepTuningAndVolume_->setObjectName(QStringLiteral("ActionKeepTuningAndVolume"));
    ConnectGuarded(dialogs_, actionKeepTuningAndVolume_, &QAction::triggered, this,
                   &TParameterLocking::KeepTuningAndVolume);
    QAction *unlockAll = locksMenu_->addAction(QStringLiteral("Unlock all"));
    unlockAll->setObjectName(QStringLiteral("ActionUnlockAll"));
    ConnectGuarded(dialogs_, unlockAll, &QAction::triggered, this, &TParameterLocking::UnlockAll);
    // Builds two submenus, Lock section and Unlock section, each with one action per section.
    for (bool lock : {true, false}) {
        QMenu *sections = locksMenu_->addMenu(lock ? QStringLiteral("Lock section")
                                                   : QStringLiteral("Unlock section"));
        for (int s = 0; s < tw::SectionCount; ++s)
            ConnectGuarded(dialogs_, sections->addAction(SectionName(s)), &QAction::triggered, this,
                           [this, s, lock] { SetSectionLocked(s, lock); });
    }
    // A transfer disables the notebook, and with it the padlocks: the commands follow.
    connect(&tabs_, &TPageTabs::EnabledChanged, locksMenu_, &QMenu::setEnabled);
    // EnabledChanged fires only on a change, so the menu takes the notebook's present state here.
    locksMenu_->setEnabled(tabs_.IsEnabled());
    // Checks each toggle from the loaded locks and writes the list back to the settings.
    LocksChanged();
}

void TParameterLocking::AddToggle(int parameterNumber) {
    TMyECSlider *slider = liveEditing_.SliderOf(parameterNumber);
    // A row without a slider, or whose slider has no parent, gets no toggle; its slot stays null.
    if (!slider || !slider->parentWidget())
        return;
    const bool row = parameterNumber < tw::ParameterCount;
    // Rows the module ignores and rows without a slider of their own have nothing to lock.
    if (row && (tw::IsReservedParameterRow(parameterNumber) || tw::IsSliderHidden(parameterNumber)))
        return;
    const int dpi = liveEditing_.ControlDensity();
    auto *toggle = new TLockToggle(slider->parentWidget());
    toggle->setObjectName(QStringLiteral("LockToggle%1").arg(parameterNumber));
    // Above the slider's left end, on the line of the value text, where every row has room:
    // after the slider it would reach into the next column of rows.
    const int size = tw::Scaled(14, dpi);
    // The toggle's bottom edge overlaps the slider's top by one pixel. With size 14 and a slider
    // at y 50, the toggle covers y 37 to 50.
    toggle->setGeometry(slider->x(), slider->y() - size + 1, size, size);
    const QString description = slider->accessibleName();
    toggle->setAccessibleName(QStringLiteral("Lock ") + description);
    toggle->setToolTip(QStringLiteral("Locked: Mutate, Hill climb and Morph leave %1 as it is.\n"
                                      "Right-click: lock or unlock the whole section")
                           .arg(description));
    toggle->setContextMenuPolicy(Qt::CustomContextMenu);
    ConnectGuarded(dialogs_, toggle, &TLockToggle::toggled, this,
                   [this, parameterNumber](bool locked) { SetLocked(parameterNumber, locked); });
    ConnectGuarded(dialogs_, toggle, &TLockToggle::customContextMenuRequested, this,
                   [this, parameterNumber, toggle](const QPoint &at) {
                       ShowSectionMenu(parameterNumber, toggle->mapToGlobal(at));
                   });
    toggle->show();
    // Stored by slot so that LocksChanged and ToggleOf can find it.
    toggles_[static_cast<std::size_t>(ToggleSlot(parameterNumber))] = toggle;
}

void TParameterLocking::ShowSectionMenu(int parameterNumber, const QPoint &at) {
    // A parameter outside every section gets no menu.
    const int section = tw::SectionOfParameter(parameterNumber);
    if (section < 0)
        return;
    QMenu menu;
    QAction *lock = menu.addAction(QStringLiteral("Lock section"));
    QAction *unlock = menu.addAction(QStringLiteral("Unlock section"));
    lock->setStatusTip(SectionName(section));
    unlock->setStatusTip(SectionName(section));
    menu.setToolTipsVisible(true);
    lock->setToolTip(SectionName(section));
    unlock->setToolTip(SectionName(section));
    // exec blocks until the user chooses or dismisses. Dismissal returns null and leaves the locks
    // as they are.
    if (QAction *chosen = menu.exec(at))
        SetSectionLocked(section, chosen == lock);
}

TLockToggle *TParameterLocking::ToggleOf(int parameterNumber) const {
    const int slot = ToggleSlot(parameterNumber);
    return slot < 0 ? nullptr : toggles_[static_cast<std::size_t>(slot)];
}

void TParameterLocking::SetLocked(int parameterNumber, bool locked) {
    // A request that changes nothing neither saves nor refreshes.
    if (locks_.IsLocked(parameterNumber) == locked)
        return;
    locks_.SetLocked(parameterNumber, locked);
    LocksChanged();
}

void TParameterLocking::SetSectionLocked(int section, bool locked) {
    // Locks or unlocks every number of the section at once, and always saves.
    locks_.SetLocked(tw::SectionParameterNumbers(section), locked);
    LocksChanged();
}

void TParameterLocking::KeepTuningAndVolume() {
    locks_.SetLocked(tw::TuningAndVolumeNumbers(), true);
    LocksChanged();
}

void TParameterLocking::UnlockAll() {
    locks_.Clear();
    LocksChanged();
}

void TParameterLocking::LocksChanged() {
    QStringList numbers;
    for (uint16_t n : locks_.Numbers())
        numbers << QString::number(n);
    settings_.setValue(QString::fromLatin1(SettingsKey()), numbers.join(QLatin1Char(',')));
    for (std::size_t slot = 0; slot < toggles_.size(); ++slot) {
        TLockToggle *toggle = toggles_[slot];
        if (!toggle)
            continue;
        // Reverses ToggleSlot to get the parameter number back from the slot.
        const int number =
            slot < tw::ParameterCount
                ? static_cast<int>(slot)
                : tw::ModSource2FirstNumber + static_cast<int>(slot) - tw::ParameterCount;
        // Blocking stops setChecked from emitting toggled, which would call SetLocked again for
        // each toggle.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(locks_.IsLocked(number));
    }
}
