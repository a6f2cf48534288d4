#pragma once
// The auxiliary commands: About, the donation link, clearing the two logs of the debug page
// and the test error. They touch no editor state.

#include <QObject>

class TUserDialogs;
struct TDebugPage;

class TAuxCommands : public QObject {
  public:
    TAuxCommands(TDebugPage &debug, TUserDialogs &dialogs);

    void ActionHelpExecute();
    void ButtonPaypalClick();
    void ButtonClearMemo1Click();
    void ButtonClearMemo2Click();
    void ButtonRaiseTestExceptionClick();

  private:
    TDebugPage &debug_;
    TUserDialogs &dialogs_;
};
