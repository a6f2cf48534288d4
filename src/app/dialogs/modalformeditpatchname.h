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

    QLabel *LabelOldName = nullptr; // objectName "Label1"
    QLineEdit *EditOldName = nullptr;
    QLabel *LabelNewName = nullptr; // objectName "Label2"
    QLineEdit *EditNewName = nullptr;
    QLabel *LabelMaxLength = nullptr; // objectName "Label3"
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;
};
