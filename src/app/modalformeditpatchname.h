#pragma once
// The rename dialog of the patch tree: shows the patch's old name and takes a new one of at
// most 39 characters, the room a dump has for a name.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TModalFormEditPatchName : public QDialog {
    Q_OBJECT

  public:
    explicit TModalFormEditPatchName(QWidget *owner);

    void SetOldName(const QString &name);
    void ButtonOKClick();
    void ButtonCancelClick();

    // The new name once the dialog has ended with OK.
    QString NewName;

    QLabel *Label1 = nullptr;
    QLineEdit *EditOldName = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *EditNewName = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;
};
