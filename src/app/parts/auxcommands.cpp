// About, the donation link, clearing the two logs and the test error.

#include <QPlainTextEdit>
#include <QUrl>

#include <stdexcept>

#include "app/parts/auxcommands.h"

#include "app/window/pages.h"
#include "app/dialogs/userdialogs.h"
#include "synth/devices.h"

#ifndef TONEWRIGHT_SUPPORT_EMAIL
#define TONEWRIGHT_SUPPORT_EMAIL "support@tonewright.example"
#endif
#ifndef TONEWRIGHT_DONATION_URL
#define TONEWRIGHT_DONATION_URL "https://tonewright.example/donate"
#endif

TAuxCommands::TAuxCommands(TDebugPage &debug, TUserDialogs &dialogs)
    : debug_(debug), dialogs_(dialogs) {}

void TAuxCommands::ActionHelpExecute() {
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

void TAuxCommands::ButtonClearMemo1Click() {
    debug_.MemoDataOutputLog->clear();
}

void TAuxCommands::ButtonClearMemo2Click() {
    debug_.MemoDataInputLog->clear();
}

void TAuxCommands::ButtonRaiseTestExceptionClick() {
    throw std::runtime_error("Raising a Exception, testwise ..");
}
