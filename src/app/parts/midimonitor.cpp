// The logs and the monitor lines.

#include "app/parts/midimonitor.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

// Holds the widget set by reference, so the widgets must outlive this object.
TMidiMonitor::TMidiMonitor(TMidiMonitorWidgets &widgets) : w_(widgets) {}

void TMidiMonitor::ConnectHandlers() {
    // A status set by ShowStatus comes back through here with text equal to statusText_ and keeps
    // its colour and tool tip. Any other text, from ShowInput or from typing, clears statusText_,
    // gives the field the application's default palette and empties the tool tip.
    connect(w_.EditMidiMonIn, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text == statusText_)
            return;
        statusText_.clear();
        w_.EditMidiMonIn->setPalette(QApplication::palette(w_.EditMidiMonIn));
        w_.EditMidiMonIn->setToolTip(QString());
    });
}

void TMidiMonitor::LogInput(const QString &line) {
    w_.MemoDataInputLog->appendPlainText(line);
}

void TMidiMonitor::LogOutput(const QString &line) {
    w_.MemoDataOutputLog->appendPlainText(line);
}

void TMidiMonitor::ClearInputLog() {
    w_.MemoDataInputLog->clear();
}

void TMidiMonitor::ClearOutputLog() {
    w_.MemoDataOutputLog->clear();
}

void TMidiMonitor::HideLogs() {
    w_.MemoDataInputLog->hide();
    w_.MemoDataOutputLog->hide();
}

void TMidiMonitor::ShowInput(const QString &text) {
    w_.EditMidiMonIn->setText(text);
}

QColor TMidiMonitor::WarningColour() {
    return QColor(200, 0, 0);
}

void TMidiMonitor::ShowStatus(const QString &text, bool warning, const QString &detail) {
    QLineEdit *field = w_.EditMidiMonIn;
    // Set before setText, so the textChanged handler sees this text as the status and leaves its
    // look alone.
    statusText_ = text;
    // Starts from the application palette rather than the field's own, so a non-warning status
    // drops the red of an earlier warning.
    QPalette palette = QApplication::palette(field);
    if (warning)
        palette.setColor(QPalette::Text, WarningColour());
    field->setPalette(palette);
    field->setToolTip(detail);
    field->setText(text);
    // Puts the cursor at the start, so a status longer than the field shows its beginning.
    field->setCursorPosition(0);
}

void TMidiMonitor::SetInputLineShown(bool shown) {
    w_.EditMidiMonIn->setVisible(shown);
}

void TMidiMonitor::ShowOutput(const QString &text) {
    w_.EditMidiMonOut->setText(text);
}

QString TMidiMonitor::OutputLine() const {
    return w_.EditMidiMonOut->text();
}
