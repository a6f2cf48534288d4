// About, the donation link, clearing the two logs and the test error.

#include <QAction>
#include <QPushButton>
#include <QUrl>

#include <stdexcept>

#include "app/parts/auxcommands.h"

#include "app/dialogs/userdialogs.h"
#include "app/parts/midimonitor.h"
#include "app/widgets/picture.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "synth/devices.h"

#ifndef TONEWRIGHT_SUPPORT_EMAIL
// The build can define its own support address and donation page; these are used only when it does
// not.
#define TONEWRIGHT_SUPPORT_EMAIL "support@tonewright.example"
#endif
#ifndef TONEWRIGHT_DONATION_URL
#define TONEWRIGHT_DONATION_URL "https://tonewright.example/donate"
#endif

TAuxCommands::TAuxCommands(TDebugPage &debug, TMidiMonitor &monitor, TAboutPage &about,
                           TUserDialogs &dialogs)
    : debug_(debug), monitor_(monitor), about_(about), dialogs_(dialogs) {}

// Each handler is bound through ConnectGuarded with the dialogs, the same way every other page
// binds its controls.
void TAuxCommands::ConnectHandlers(QAction &help) {
    ConnectGuarded(dialogs_, &help, &QAction::triggered, this, &TAuxCommands::ActionHelpExecute);
    ConnectGuarded(dialogs_, debug_.ButtonClearOutputLog, &QPushButton::clicked, this,
                   &TAuxCommands::ButtonClearMemo1Click);
    ConnectGuarded(dialogs_, debug_.ButtonClearInputLog, &QPushButton::clicked, this,
                   &TAuxCommands::ButtonClearMemo2Click);
    ConnectGuarded(dialogs_, debug_.ButtonRaiseTestException, &QPushButton::clicked, this,
                   &TAuxCommands::ButtonRaiseTestExceptionClick);
    ConnectGuarded(dialogs_, about_.ImageDonate, &TPicture::Clicked, this,
                   &TAuxCommands::ButtonPaypalClick);
}

// Only the test-error button is locked; About, the donation picture and the log buttons stay
// usable while a transfer runs.
void TAuxCommands::LockForTransfer(bool busy) {
    debug_.ButtonRaiseTestException->setEnabled(!busy);
}

void TAuxCommands::ActionHelpExecute() {
    // The text is the title, two spaces and the version, then the support address on its own
    // indented lines below a blank line.
    dialogs_.ShowMessage(
        QString::fromLatin1(tw::kAppTitle) + QStringLiteral("  ") +
        QString::fromLatin1(tw::kVersion) +
        QStringLiteral("  \n\n    If You have any questions\n    please mail to ") +
        QStringLiteral(TONEWRIGHT_SUPPORT_EMAIL));
}

void TAuxCommands::ButtonPaypalClick() {
    // A browser that cannot be started is not worth a message.
    dialogs_.OpenUrl(QUrl(QStringLiteral(TONEWRIGHT_DONATION_URL)));
}

// Memo1 is the debug page's output log and Memo2 its input log, matching the buttons bound in
// ConnectHandlers.
void TAuxCommands::ButtonClearMemo1Click() {
    monitor_.ClearOutputLog();
}

void TAuxCommands::ButtonClearMemo2Click() {
    monitor_.ClearInputLog();
}

// Nothing here catches the exception; it leaves through the guarded connection that called this
// handler.
void TAuxCommands::ButtonRaiseTestExceptionClick() {
    throw std::runtime_error("Raising a Exception, testwise ..");
}
