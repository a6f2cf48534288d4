/*
 * Builds the self-test window top to bottom in one vertical layout: intro text, the write-test
 * choice with a preset from 0 to 63, the step progress, a fixed-pitch report that takes the spare
 * height, and the button row. The widgets are public so the driving code can fill and connect
 * them. SetRunning switches which controls are usable. reject keeps the window of a running test
 * open by turning every close request into CancelAsked.
 */
#include "app/widgets/selftestdialog.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TSelfTestDialog::TSelfTestDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelfTestDialog"));
    setWindowTitle(QStringLiteral("Test the connection to the module"));
    auto *layout = new QVBoxLayout(this);

    LabelIntro = new QLabel(this);
    LabelIntro->setObjectName(QStringLiteral("LabelIntro"));
    LabelIntro->setWordWrap(true);
    layout->addWidget(LabelIntro);

    auto *writeRow = new QHBoxLayout;
    CheckBoxWritePreset =
        new QCheckBox(QStringLiteral("Also test writing: give up RAM preset"), this);
    CheckBoxWritePreset->setObjectName(QStringLiteral("CheckBoxWritePreset"));
    SpinEditWritePreset = new QSpinBox(this);
    SpinEditWritePreset->setObjectName(QStringLiteral("SpinEditWritePreset"));
    SpinEditWritePreset->setRange(0, 63);
    SpinEditWritePreset->setValue(63);
    auto *writeNote =
        new QLabel(QStringLiteral("(kept in the history first, put back after)"), this);
    writeRow->addWidget(CheckBoxWritePreset);
    writeRow->addWidget(SpinEditWritePreset);
    writeRow->addWidget(writeNote);
    writeRow->addStretch();
    layout->addLayout(writeRow);

    ProgressBarSteps = new QProgressBar(this);
    ProgressBarSteps->setObjectName(QStringLiteral("ProgressBarSteps"));
    // Qt replaces %v with the bar's value and %m with its maximum, so a value of 3 with a maximum
    // of 10 reads "3 of 10 steps".
    ProgressBarSteps->setFormat(QStringLiteral("%v of %m steps"));
    layout->addWidget(ProgressBarSteps);
    LabelStep = new QLabel(this);
    LabelStep->setObjectName(QStringLiteral("LabelStep"));
    layout->addWidget(LabelStep);

    MemoReport = new QPlainTextEdit(this);
    MemoReport->setObjectName(QStringLiteral("MemoReport"));
    MemoReport->setReadOnly(true);
    MemoReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoReport->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemoReport->setMinimumSize(780, 420);
    // Stretch factor 1 gives the report all the height the dialog gains.
    layout->addWidget(MemoReport, 1);

    auto *buttons = new QHBoxLayout;
    ButtonStart = new QPushButton(QStringLiteral("Start"), this);
    ButtonStart->setObjectName(QStringLiteral("ButtonStart"));
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonSaveReport = new QPushButton(QStringLiteral("Save report ..."), this);
    ButtonSaveReport->setObjectName(QStringLiteral("ButtonSaveReport"));
    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    for (QPushButton *b : {ButtonStart, ButtonCancel, ButtonSaveReport, ButtonClose}) {
        // No button is an auto-default, so Enter does not press Start or any other button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Index 2 falls after Start and Cancel, so those two sit at the left while Save report and
    // Close are pushed to the right.
    buttons->insertStretch(2);
    layout->addLayout(buttons);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the idle state: Start and the preset choice enabled, Cancel and Save report disabled,
    // the step label hidden.
    SetRunning(false, false);
}

void TSelfTestDialog::SetRunning(bool running, bool haveReport) {
    running_ = running;
    for (QWidget *w :
         std::initializer_list<QWidget *>{ButtonStart, CheckBoxWritePreset, SpinEditWritePreset})
        w->setEnabled(!running);
    ButtonCancel->setEnabled(running);
    // Save report needs both a stopped test and a report, so SetRunning(false, false) disables it.
    ButtonSaveReport->setEnabled(!running && haveReport);
    ButtonClose->setEnabled(!running);
    LabelStep->setVisible(running);
}

void TSelfTestDialog::reject() {
    // While running_ is set, the dialog stays open and only CancelAsked is emitted. A close goes
    // through only after SetRunning(false, ...) has cleared running_.
    if (running_) {
        emit CancelAsked();
        return;
    }
    QDialog::reject();
}
