#pragma once
// The window's MIDI monitor: the input and output logs of the debug page, and the two monitor
// lines of the bottom strip, the input one doubling as the status field (what came in from the
// module last, the verdict of the last write, in the warning colour when it failed). Every
// part that reports traffic or a status writes here; no other part touches these widgets.

#include <QColor>
#include <QObject>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

struct TMidiMonitorWidgets {
    QPlainTextEdit *MemoDataInputLog = nullptr;
    QPlainTextEdit *MemoDataOutputLog = nullptr;
    QLineEdit *EditMidiMonIn = nullptr;
    QLineEdit *EditMidiMonOut = nullptr;
};

class TMidiMonitor : public QObject {
  public:
    explicit TMidiMonitor(TMidiMonitorWidgets &widgets);

    // A status ends with the next text in its field; bound once the field exists.
    void ConnectHandlers();

    void LogInput(const QString &line);
    void LogOutput(const QString &line);
    void ClearInputLog();
    void ClearOutputLog();
    // The logs are not shown until the debug page shows them.
    void HideLogs();

    // The input line: what came in last.
    void ShowInput(const QString &text);
    // The input line as the status field, in the warning colour when `warning`, with `detail`
    // as its tool tip, until the next text.
    void ShowStatus(const QString &text, bool warning, const QString &detail = QString());
    static QColor WarningColour();
    // The progress bar of a transfer takes the input line's place while it is shown.
    void SetInputLineShown(bool shown);

    // The output line: what went out last.
    void ShowOutput(const QString &text);
    QString OutputLine() const;

  private:
    TMidiMonitorWidgets &w_;
    // The text ShowStatus wrote into the input line last.
    QString statusText_;
};
