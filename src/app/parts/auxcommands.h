#pragma once
// The auxiliary commands: About, the donation link, clearing the two logs of the debug page
// and the test error. They touch no editor state.

#include <QObject>

class TMidiMonitor;
class TUserDialogs;
class QAction;
struct TAboutPage;
struct TDebugPage;

class TAuxCommands : public QObject {
  public:
    TAuxCommands(TDebugPage &debug, TMidiMonitor &monitor, TAboutPage &about,
                 TUserDialogs &dialogs);

    // Binds the debug page's buttons and the donation picture; `help` is the menu's About.
    void ConnectHandlers(QAction &help);
    // Locks its controls while a transfer runs (busy) and gives them back at its end.
    void LockForTransfer(bool busy);

    void ActionHelpExecute();
    void ButtonPaypalClick();
    void ButtonClearMemo1Click();
    void ButtonClearMemo2Click();
    void ButtonRaiseTestExceptionClick();

  private:
    TDebugPage &debug_;
    TMidiMonitor &monitor_;
    TAboutPage &about_;
    TUserDialogs &dialogs_;
};
