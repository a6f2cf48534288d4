#pragma once
// Runs one handler of the window; an error it raises is shown as the program's exception
// message and the program goes on, as with every error a handler does not catch itself.

#include <QObject>
#include <QString>

#include <exception>
#include <type_traits>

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

// Binds `signal` of `sender` to `handler` of `receiver` (a member function of it, or any
// callable), run under Guard. The handler gets the signal's arguments when it takes them, and
// none otherwise (a button's clicked(bool) runs a handler without arguments).
template <class Sender, class Signal, class Receiver, class Handler>
QMetaObject::Connection ConnectGuarded(TUserDialogs &dialogs, Sender *sender, Signal signal,
                                       Receiver *receiver, Handler handler,
                                       Qt::ConnectionType type = Qt::AutoConnection) {
    return QObject::connect(
        sender, signal, receiver,
        [&dialogs, receiver, handler](const auto &...args) {
            Guard(dialogs, [&] {
                if constexpr (std::is_member_function_pointer_v<Handler>) {
                    if constexpr (std::is_invocable_v<Handler, Receiver *, decltype(args)...>)
                        (receiver->*handler)(args...);
                    else
                        (receiver->*handler)();
                } else if constexpr (std::is_invocable_v<Handler, decltype(args)...>) {
                    handler(args...);
                } else {
                    handler();
                }
            });
        },
        type);
}
