#include "app/dialogs/userdialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

void TMessageBoxDialogs::ShowMessage(const QString &text) {
    QMessageBox::information(parent_, QApplication::applicationName(), text, QMessageBox::Ok);
}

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
