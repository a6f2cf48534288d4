/*
 * Two sets of user dialogs. TMessageBoxDialogs shows Qt's standard message, file and print dialogs
 * over parent_, titled with the application name. TRecordingDialogs answers the print question
 * without showing anything.
 */
#include "app/dialogs/userdialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

void TMessageBoxDialogs::ShowMessage(const QString &text) {
    QMessageBox::information(parent_, QApplication::applicationName(), text, QMessageBox::Ok);
}

// No is the default button, so Enter without a choice, Escape or closing the box give false.
bool TMessageBoxDialogs::AskYesNo(const QString &text) {
    return QMessageBox::question(parent_, QApplication::applicationName(), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void TMessageBoxDialogs::ShowException(const QString &text) {
    QMessageBox::critical(parent_, QApplication::applicationName(), text, QMessageBox::Ok);
}

bool TMessageBoxDialogs::OpenUrl(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}

QString TMessageBoxDialogs::ChooseFolder(const QString &caption, const QString &start) {
    return QFileDialog::getExistingDirectory(parent_, caption, start);
}

QStringList TMessageBoxDialogs::ChooseFiles(const QString &caption, const QString &start,
                                            const QString &filter) {
    return QFileDialog::getOpenFileNames(parent_, caption, start, filter);
}

// Filter is the chosen filter's index in filters, found by text; it is -1 when the returned filter
// text matches none of them.
TChosenFile TMessageBoxDialogs::ChooseFileToSave(const QString &caption, const QString &start,
                                                 const QStringList &filters) {
    QString chosenFilter;
    TChosenFile chosen;
    chosen.File = QFileDialog::getSaveFileName(parent_, caption, start,
                                               filters.join(QStringLiteral(";;")), &chosenFilter);
    chosen.Filter = static_cast<int>(filters.indexOf(chosenFilter));
    return chosen;
}

bool TMessageBoxDialogs::AskPrint(QPrinter &printer) {
    QPrintDialog dialog(&printer, parent_);
    return dialog.exec() == QDialog::Accepted;
}

// Counts every call. The printer is set to PDF output in PrintFile only when the answer is yes and
// a file is given; a yes without a file leaves the printer as it was.
bool TRecordingDialogs::AskPrint(QPrinter &printer) {
    ++PrintDialogs;
    if (PrintAnswer && !PrintFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PrintFile);
    }
    return PrintAnswer;
}
