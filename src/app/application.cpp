/*
 * Routes exceptions that escape event delivery to one handler for the whole process, kept in a
 * function-local static that SetExceptionHandler replaces and Report calls. When no handler is
 * set, the message goes to qWarning instead.
 */
#include "app/application.h"

#include <exception>

namespace {
TApplication::ExceptionHandler &Handler() {
    static TApplication::ExceptionHandler handler;
    return handler;
}

void Report(const QString &message) {
    if (Handler())
        Handler()(message);
    else
        qWarning("%s", qUtf8Printable(message));
}
} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event) {
    // Catching here lets an exception thrown in any event handler end that event only, not the
    // event loop.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        Report(QString::fromUtf8(e.what()));
    } catch (...) {
        Report(QStringLiteral("Unknown error"));
    }
    // Reached only after a caught exception: the event counts as not handled and the program goes
    // on.
    return false;
}

void TApplication::SetExceptionHandler(ExceptionHandler handler) {
    Handler() = std::move(handler);
}

const TApplication::ExceptionHandler &TApplication::CurrentExceptionHandler() {
    return Handler();
}
