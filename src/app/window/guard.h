#pragma once
// Runs one handler of the window; an error it raises is shown as the program's exception
// message and the program goes on, as with every error a handler does not catch itself.

#include <QString>

#include <exception>

#include "app/dialogs/userdialogs.h"

template <class F> void Guard(TUserDialogs &dialogs, F &&f) {
    try {
        f();
    } catch (const std::exception &e) {
        dialogs.ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        dialogs.ShowException(QStringLiteral("Unknown error"));
    }
}
