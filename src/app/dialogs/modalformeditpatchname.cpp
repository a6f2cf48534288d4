/*
 * Builds the rename dialog at fixed pixel positions, then widens the labels, edits and form where
 * the system font needs more room than the design. The caller fills the old name with SetOldName,
 * runs the dialog and reads NewName afterwards. ButtonOKClick copies the edit's text into NewName
 * before accept, so Cancel leaves NewName as it was.
 */
#include "app/dialogs/modalformeditpatchname.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <algorithm>

namespace {
// A 12-pixel font, bold on request; the form uses the plain one and both name labels the bold one.
QFont TwelvePixels(bool bold = false) {
    QFont font;
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}
} // namespace

TModalFormEditPatchName::TModalFormEditPatchName(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ModalFormEditPatchName"));
    setWindowTitle(QStringLiteral("Enter new patch name"));
    setFont(TwelvePixels());
    setModal(true);
    // Design size; the width may still grow below to fit wider text, while the height stays 102.
    setFixedSize(318, 102);
    // Placed on the owner's client area, as designed.
    if (owner)
        move(owner->mapToGlobal(QPoint(227, 110)));

    LabelOldName = new QLabel(QStringLiteral("Old name :"), this);
    LabelOldName->setObjectName(QStringLiteral("Label1"));
    LabelOldName->setGeometry(10, 15, 59, 15);
    LabelOldName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelOldName->setFont(TwelvePixels(true));

    EditOldName = new QLineEdit(this);
    EditOldName->setObjectName(QStringLiteral("EditOldName"));
    EditOldName->setGeometry(77, 13, 233, 23);
    EditOldName->setReadOnly(true);
    EditOldName->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    QPalette silver = EditOldName->palette();
    silver.setColor(QPalette::Base, QColor(192, 192, 192));
    EditOldName->setPalette(silver);

    LabelNewName = new QLabel(QStringLiteral("New name :"), this);
    LabelNewName->setObjectName(QStringLiteral("Label2"));
    LabelNewName->setGeometry(6, 41, 66, 15);
    LabelNewName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelNewName->setFont(TwelvePixels(true));

    EditNewName = new QLineEdit(this);
    EditNewName->setObjectName(QStringLiteral("EditNewName"));
    EditNewName->setGeometry(77, 38, 233, 23);
    // Typing stops at 39 characters, the limit the note below states.
    EditNewName->setMaxLength(39);

    LabelMaxLength =
        new QLabel(QStringLiteral("The max length of the patch name is 39 chars !"), this);
    LabelMaxLength->setObjectName(QStringLiteral("Label3"));
    LabelMaxLength->setGeometry(64, 60, 245, 15);

    ButtonOK = new QPushButton(QStringLiteral("Ok"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(10, 77, 143, 20);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(166, 77, 143, 20);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });

    // The design's sizes fit its texts in the design's font; where this system's font is
    // wider, the labels grow to their text and the edits and the form move along with them.
    const int labelGrowth = std::max({0, LabelOldName->sizeHint().width() - LabelOldName->width(),
                                      LabelNewName->sizeHint().width() - LabelNewName->width()});
    // labelGrowth is the larger of the two labels' shortfalls against their text, and 0 when both
    // fit. For example, a hint of 70 for the 59-wide old-name label gives 11, so both labels grow
    // by 11 and both edits move 11 to the right.
    if (labelGrowth > 0) {
        for (QLabel *label : {LabelOldName, LabelNewName})
            label->setGeometry(label->geometry().adjusted(0, 0, labelGrowth, 0));
        for (QWidget *edit :
             {static_cast<QWidget *>(EditOldName), static_cast<QWidget *>(EditNewName)})
            edit->move(edit->x() + labelGrowth, edit->y());
    }
    // The note shifts by the same growth, which may be 0, and then widens to its own text if that
    // is wider.
    LabelMaxLength->move(LabelMaxLength->x() + labelGrowth, LabelMaxLength->y());
    LabelMaxLength->resize(std::max(LabelMaxLength->width(), LabelMaxLength->sizeHint().width()),
                           LabelMaxLength->height());
    // The new width is the rightmost of the new-name edit and the note plus a 9-pixel margin,
    // never below 318. In the design the edit ends at 77+233-1=309, giving exactly 318; after a
    // growth of 11 it ends at 320, giving 329.
    const int width = std::max(
        {318, EditNewName->geometry().right() + 9, LabelMaxLength->geometry().right() + 9});
    if (width > 318) {
        setFixedSize(width, 102);
        // Only Cancel moves, keeping 8 pixels from the right edge; OK stays at the left.
        ButtonCancel->move(width - 8 - ButtonCancel->width(), ButtonCancel->y());
    }

    // The new name is typed first; Enter means Ok. Closing by the frame is Cancel (QDialog's
    // reject).
    setTabOrder(EditNewName, ButtonOK);
    setTabOrder(ButtonOK, ButtonCancel);
    ButtonOK->setDefault(true);
    // The new name takes the focus first, so typing starts there.
    EditNewName->setFocus();
}

void TModalFormEditPatchName::SetOldName(const QString &name) {
    EditOldName->setText(name);
}

void TModalFormEditPatchName::ButtonOKClick() {
    NewName = EditNewName->text();
    accept();
}

void TModalFormEditPatchName::ButtonCancelClick() {
    reject();
}
