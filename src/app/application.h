#pragma once
// The application object: an error that escapes an event handler is handed to the
// exception handler the main window installs (its ApplicationException) instead of ending
// the program.

#include <QApplication>

#include <functional>

class TApplication : public QApplication {
  public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    using ExceptionHandler = std::function<void(const QString &message)>;
    static void SetExceptionHandler(ExceptionHandler handler);
    static const ExceptionHandler &CurrentExceptionHandler();
};
