#pragma once
// The window of the self-test against the module: what the test does, the choice of a RAM
// preset to give up for the write steps, the progress of the steps as they run, the report at
// the end and the buttons Start, Cancel, "Save report ..." and Close. It holds no logic: the
// self-test part drives it. While the test runs the window does not close; closing it then
// asks for Cancel.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

class TSelfTestDialog : public QDialog {
    Q_OBJECT

  public:
    explicit TSelfTestDialog(QWidget *parent = nullptr);

    // Start and the preset's choice while it does not run; Cancel while it runs; the report's
    // buttons once there is a report.
    void SetRunning(bool running, bool haveReport);

    QLabel *LabelIntro = nullptr;
    QCheckBox *CheckBoxWritePreset = nullptr;
    QSpinBox *SpinEditWritePreset = nullptr;
    QPushButton *ButtonStart = nullptr;
    QProgressBar *ProgressBarSteps = nullptr;
    QLabel *LabelStep = nullptr; // what the running step waits for
    QPlainTextEdit *MemoReport = nullptr;
    QPushButton *ButtonCancel = nullptr;
    QPushButton *ButtonSaveReport = nullptr;
    QPushButton *ButtonClose = nullptr;

  signals:
    // The user closed the window (its close box, Escape) while the test runs.
    void CancelAsked();

  public:
    void reject() override;

  private:
    bool running_ = false;
};
