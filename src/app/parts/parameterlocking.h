#pragma once
// Locked parameters in the window: a small padlock at every parameter row, "Lock section" and
// "Unlock section" in its context menu for the rows of that row's section, and in menu Edit
// under "Locked parameters" the preset "Keep tuning and volume", "Unlock all" and the section
// commands for every section. Mutate, the hill climb and the morph pad leave a locked
// parameter as it is. The locks are remembered between runs (the window's settings), kept as
// they change.
//
// Works on the parameter rows (live editing), menu Edit and the settings; follows the page
// tabs (TPageTabs), which a transfer disables, for its menu commands.

#include <QObject>

#include <array>
#include <memory>

#include "params/locks.h"

class TPageTabs;
class QAction;
class QMenu;
class QSettings;
class TLiveEditing;
class TLockToggle;
class TUserDialogs;

struct TParameterLockingParts {
    // The window's pages, its own among them.
    TPageTabs &Tabs;
    TUserDialogs &Dialogs;
    TLiveEditing &LiveEditing;
    QSettings &Settings;
};

class TParameterLocking : public QObject {
  public:
    explicit TParameterLocking(const TParameterLockingParts &parts);
    ~TParameterLocking() override;

    // Reads the remembered locks, puts a padlock at every row and builds the menu commands.
    // The parameter rows must exist.
    // Its submenu goes into menu Edit.
    void ConnectHandlers(QMenu &editMenu);

    const tw::TParameterLocks &Locks() const { return locks_; }
    void SetLocked(int parameterNumber, bool locked);
    // "Lock section" / "Unlock section": every parameter of section 0-17.
    void SetSectionLocked(int section, bool locked);
    // The preset "Keep tuning and volume": the tuning, transpose and level rows locked as well.
    void KeepTuningAndVolume();
    void UnlockAll();

    // The padlock of a parameter number (0-273, 330-343); nullptr for none.
    TLockToggle *ToggleOf(int parameterNumber) const;
    QMenu *LocksMenu() const { return locksMenu_; }
    QAction *ActionKeepTuningAndVolume() const { return actionKeepTuningAndVolume_; }

    // The key the locks are kept under in the settings: the locked numbers, ascending.
    static const char *SettingsKey();

  private:
    void AddToggle(int parameterNumber);
    void ShowSectionMenu(int parameterNumber, const QPoint &at);
    // The padlocks show the locks; the locks are written into the settings.
    void LocksChanged();

    TPageTabs &tabs_;
    TUserDialogs &dialogs_;
    TLiveEditing &liveEditing_;
    QSettings &settings_;

    tw::TParameterLocks locks_;
    // Rows 0-273, then Mod Source 2 rows 0-13.
    std::array<TLockToggle *, 274 + 14> toggles_{};
    QMenu *locksMenu_ = nullptr;
    QAction *actionKeepTuningAndVolume_ = nullptr;
};
