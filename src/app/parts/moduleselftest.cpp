/*
 * Runs the module self-test in a window-modal dialog. The menu command opens it only when no test
 * or transfer is running and both ports were detected, and Start asks before giving up a RAM
 * preset. Run begins a transfer, sends incoming SysEx to a fresh inbox and starts a worker thread
 * on RunSelfTest. The worker's callbacks never touch widgets: they queue closures under newsLock_,
 * and a queued invokeMethod runs those closures on the GUI thread. Finished joins the worker,
 * hands SysEx back to the transfer and ends the transfer; Cancel only sets the atomic flag that
 * the test polls.
 */
#include "app/parts/moduleselftest.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include "app/dialogs/userdialogs.h"
#include "app/parts/transfer.h"
#include "app/parts/writeguard.h"
#include "app/widgets/selftestdialog.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "app/window/ports.h"
#include "files/datetime.h"
#include "files/filewrite.h"
#include "files/history.h"
#include "midi/compositeservice.h"
#include "midi/memorystream.h"
#include "midi/mididevices.h"
#include "midi/rtmidiservice.h"
#include "synth/devices.h"

namespace {

// The progress bar's maximum is kReadSteps, or kReadSteps + kWriteSteps (5 + 4 = 9) when a preset
// is written. Each StepDone adds one, and Finished sets the bar to its maximum whatever count was
// reached.
constexpr int kReadSteps = 5;
constexpr int kWriteSteps = 4;

// The MIDI system as the report names it.
std::string MidiSystemName() {
    // An RtMidi service gives its API name only once it has started, and shows as "none" before
    // that. Any service that is neither RtMidi nor composite is reported as the program's own
    // ports.
    const std::shared_ptr<tw::MidiService> service = tw::CurrentMidiService();
    if (const auto *rtmidi = dynamic_cast<const tw::RtMidiService *>(service.get()))
        return rtmidi->Started() ? "RtMidi " + rtmidi->ApiName() : "none";
    if (dynamic_cast<const tw::CompositeMidiService *>(service.get()))
        return "RtMidi and the virtual module";
    return "the program's own ports (the virtual module)";
}

// Quotes the device's name for the port index, as in "\"Port name\"".
QString PortName(const tw::TMidiDevices &ports, int index) {
    return QStringLiteral("\"%1\"").arg(QString::fromStdString(ports.PortName(index)));
}

} // namespace

TModuleSelfTest::TModuleSelfTest(const TModuleSelfTestParts &parts)
    : state_(parts.State), actions_(parts.Actions), ports_(parts.Ports), dialogs_(parts.Dialogs),
      transfer_(parts.Transfer), writeGuard_(parts.WriteGuard), window_(parts.Window),
      fileFolder_(parts.FileFolder) {}

TModuleSelfTest::~TModuleSelfTest() {
    // A window closed in the middle of a test (only the program's end does that): the test
    // ends at once, a preset written is put back, and nothing it posts reaches this part.
    cancel_ = true;
    // joinable is false when no test ran or Finished has already joined, so this blocks only while
    // a test is in flight.
    if (worker_.joinable())
        worker_.join();
}

void TModuleSelfTest::ConnectHandlers() {
    ConnectGuarded(dialogs_, actions_.Menu_Help_SelfTest, &QAction::triggered, this,
                   &TModuleSelfTest::MenuHelpSelfTestClick);
}

void TModuleSelfTest::MenuHelpSelfTestClick() {
    // A second choice of the command while a test runs only brings its window to the front.
    if (Running()) {
        dialog_->raise();
        return;
    }
    if (transfer_.TransferRunning()) {
        dialogs_.ShowMessage(QStringLiteral("A transfer is under way; test the connection once "
                                            "it has ended."));
        return;
    }
    // A negative port means detection has not found that direction yet.
    if (state_.DetectedInPort < 0 || state_.DetectedOutPort < 0) {
        dialogs_.ShowMessage(QStringLiteral(
            "No module has answered yet. Connect it, choose its device and MIDI channel, and "
            "press \"Detect MIDI connection\" on the MIDI settings page; then test the "
            "connection. A module that answers in a way the window does not take is found by "
            "tonewright-cli selftest, whose report says how it answered."));
        return;
    }
    // The dialog is built and connected only once, with the main window as parent; later commands
    // reuse it and only reset its contents below.
    if (!dialog_) {
        dialog_ = new TSelfTestDialog(&window_);
        dialog_->setWindowModality(Qt::WindowModal);
        ConnectGuarded(dialogs_, dialog_->ButtonStart, &QPushButton::clicked, this,
                       &TModuleSelfTest::ButtonStartClick);
        ConnectGuarded(dialogs_, dialog_->ButtonCancel, &QPushButton::clicked, this,
                       &TModuleSelfTest::ButtonCancelClick);
        ConnectGuarded(dialogs_, dialog_, &TSelfTestDialog::CancelAsked, this,
                       &TModuleSelfTest::ButtonCancelClick);
        ConnectGuarded(dialogs_, dialog_->ButtonSaveReport, &QPushButton::clicked, this,
                       &TModuleSelfTest::ButtonSaveReportClick);
    }
    const tw::TMidiInput &in = ports_.In();
    const tw::TMidiOutput &out = ports_.Out();
    const tw::DeviceInfo *device = tw::DeviceByIndex(state_.DeviceIndex);
    // MidiChannel counts from 0, so channel 0 shows as 1. An unknown device index gives a null
    // device, which is named "module".
    dialog_->LabelIntro->setText(
        QStringLiteral("The test asks the %1 on MIDI channel %2 (output %3, input %4) for one "
                       "patch, the edit buffer and all 64 RAM patches, and checks each answer "
                       "and how long it took. It changes nothing on the module unless you give "
                       "it a RAM preset to write into.")
            .arg(QString::fromLatin1(device ? device->name : "module"))
            .arg(state_.MidiChannel + 1)
            .arg(PortName(out, state_.DetectedOutPort), PortName(in, state_.DetectedInPort)));
    dialog_->MemoReport->clear();
    dialog_->ProgressBarSteps->setValue(0);
    reportText_.clear();
    // Clearing the report here means Report() has no steps again until the next test ends, and
    // Save has nothing to write.
    report_ = {};
    dialog_->SetRunning(false, false);
    dialog_->show();
    dialog_->raise();
}

void TModuleSelfTest::ButtonStartClick() {
    // The transfer check is repeated because a transfer may have begun after the window was
    // opened.
    if (Running() || transfer_.TransferRunning())
        return;
    // A value of -1 means no preset is written, so Run leaves out the write steps.
    int preset = -1;
    if (dialog_->CheckBoxWritePreset->isChecked()) {
        preset = dialog_->SpinEditWritePreset->value();
        if (!dialogs_.AskYesNo(
                QStringLiteral("The test will write a test patch into RAM preset %1 of the module "
                               "and then put back what the preset holds now (kept in the history "
                               "of overwritten presets first). Give up preset %1 for the test?")
                    .arg(preset)))
            return;
    }
    Run(preset);
}

void TModuleSelfTest::Run(int writePreset) {
    transfer_.BeginTransfer(0);
    writePreset_ = writePreset;
    dialog_->MemoReport->clear();
    dialog_->ProgressBarSteps->setRange(0, kReadSteps + (writePreset >= 0 ? kWriteSteps : 0));
    dialog_->ProgressBarSteps->setValue(0);
    dialog_->LabelStep->clear();
    dialog_->SetRunning(true, false);

    // The module's messages go to the test while it runs.
    inbox_ = std::make_unique<tw::TSelfTestInbox>();
    tw::TSelfTestInbox *inbox = inbox_.get();
    ports_.In().SetOnSysExMessage(
        [inbox](int port, tw::MemoryStream &stream) { inbox->Received(port, stream.Bytes()); });

    tw::SelfTestOptions o;
    o.device = tw::DeviceByIndex(state_.DeviceIndex);
    o.channel = state_.MidiChannel;
    o.inPort = state_.DetectedInPort;
    o.outPort = state_.DetectedOutPort;
    o.writePreset = writePreset;
    o.midiSystem = MidiSystemName();
    o.openSettleMs = 0; // the window's ports are open and connected already
    // Converted through UTF-16 so that a folder name outside ASCII keeps its characters in the
    // std::filesystem path.
    const std::filesystem::path history(writeGuard_.HistoryFolder().toStdU16String());
    // A failed backup returns ok false, and its message ends with "; nothing was written"; a kept
    // backup reports only the file's name.
    o.keepOriginal = [history](int preset, const std::vector<uint8_t> &dump) {
        const tw::BackupResult kept =
            tw::WriteBackup(history, tw::CurrentLocalDateTime(), preset, dump);
        if (!kept.ok)
            return tw::SelfTestOptions::Kept{false, kept.message + "; nothing was written"};
        return tw::SelfTestOptions::Kept{true, "kept as " + tw::PathText(kept.file.filename())};
    };
    // The step text is copied into the posted closure, because the reference would not outlive
    // this call.
    o.onStepBegin = [this](const std::string &, const std::string &doing) {
        PostToWindow([this, doing] { StepBegun(doing); });
    };
    o.onStepDone = [this](const tw::SelfTestStep &step) {
        PostToWindow([this, step] { StepDone(step); });
    };
    o.cancelRequested = [this] { return cancel_.load(); };
    // Reset before the thread starts, so a cancel left from the previous run does not stop this
    // one.
    cancel_ = false;
    // The options are copied into the thread. The GUI thread reads ports_ and inbox only through
    // the SysEx handler until Finished.
    worker_ = std::thread([this, o, inbox] {
        const tw::SelfTestReport report = tw::RunSelfTest(ports_.In(), ports_.Out(), *inbox, o);
        // The worker cannot join itself, so it posts its report and the GUI thread joins it in
        // Finished.
        PostToWindow([this, report] { Finished(report); });
    });
}

void TModuleSelfTest::PostToWindow(std::function<void()> news) {
    {
        std::lock_guard<std::mutex> guard(newsLock_);
        // The lock only guards the queue; it is released before the queued call is made.
        news_.push_back(std::move(news));
    }
    // Each post queues one call by name, which is why TakeWorkerNews is Q_INVOKABLE. The first
    // call that runs may take several closures, so later calls can find the queue empty.
    QMetaObject::invokeMethod(this, "TakeWorkerNews", Qt::QueuedConnection);
}

void TModuleSelfTest::TakeWorkerNews() {
    // Swapping under the lock and running the closures after it is released keeps the worker free
    // to post while the GUI thread works. Finished, which joins the worker, also runs from here.
    std::vector<std::function<void()>> news;
    {
        std::lock_guard<std::mutex> guard(newsLock_);
        news.swap(news_);
    }
    for (const std::function<void()> &n : news)
        n();
}

void TModuleSelfTest::StepBegun(const std::string &doing) {
    // Empty step texts are skipped, and so is any step after a cancel, so the "Cancelling ..."
    // text stays in the label.
    if (!doing.empty() && !cancel_)
        dialog_->LabelStep->setText(QString::fromStdString(doing) + QStringLiteral(" ..."));
}

void TModuleSelfTest::StepDone(const tw::SelfTestStep &step) {
    dialog_->ProgressBarSteps->setValue(dialog_->ProgressBarSteps->value() + 1);
    // Gives one report line per step, for example "Read patch: passed", with each difference on
    // its own indented line starting with "!".
    QString line =
        QStringLiteral("%1: %2").arg(QString::fromStdString(step.name),
                                     QString::fromLatin1(tw::SelfTestResultText(step.result)));
    for (const std::string &d : step.differences)
        line += QStringLiteral("\n    ! ") + QString::fromStdString(d);
    dialog_->MemoReport->appendPlainText(line);
}

void TModuleSelfTest::Finished(const tw::SelfTestReport &report) {
    // The report is the worker's last post, so this join waits at most for its lambda to return.
    worker_.join();
    // SysEx goes back to the transfer before the inbox is freed, so no handler is left pointing at
    // a deleted inbox.
    transfer_.ReceiveFromMidiInput();
    inbox_.reset();
    report_ = report;
    reportText_ = QString::fromStdString(tw::SelfTestReportText(report));
    dialog_->ProgressBarSteps->setValue(dialog_->ProgressBarSteps->maximum());
    // The full report text replaces the lines added step by step.
    dialog_->MemoReport->setPlainText(reportText_);
    dialog_->SetRunning(false, true);
    const bool passed = report.AllPassed();
    // A cancelled run is not shown as a warning; only a run that ended with a failed step is.
    transfer_.ShowStatus(report.cancelled ? QStringLiteral("Self-test cancelled")
                         : passed         ? QStringLiteral("Self-test: all steps passed")
                                          : QStringLiteral("Self-test: a step did not pass"),
                         !passed && !report.cancelled);
    // Ends the transfer last, which gives back the controls locked in Run.
    transfer_.EndTransfer();
}

void TModuleSelfTest::ButtonCancelClick() {
    if (!Running())
        return;
    cancel_ = true;
    // Cancel is disabled after one click. When a preset was written, the label says it is being
    // put back before the test stops.
    dialog_->ButtonCancel->setEnabled(false);
    dialog_->LabelStep->setText(
        writePreset_ >= 0
            ? QStringLiteral("Cancelling: preset %1 is put back first ...").arg(writePreset_)
            : QStringLiteral("Cancelling ..."));
}

void TModuleSelfTest::ButtonSaveReportClick() {
    // Empty until a test has finished, and emptied again each time the window is opened.
    if (reportText_.isEmpty())
        return;
    // The suggested name, in fileFolder_, carries the current local date.
    const QString start =
        QDir(fileFolder_)
            .filePath(QStringLiteral("Tonewright self-test %1.txt")
                          .arg(QString::fromStdString(tw::DateText(tw::CurrentLocalDateTime()))));
    const TChosenFile chosen = dialogs_.ChooseFileToSave(QStringLiteral("Save report"), start,
                                                         {QStringLiteral("Text file (*.txt)")});
    // An empty file name means the user closed the save dialog without choosing a file.
    if (chosen.File.isEmpty())
        return;
    const QByteArray text = reportText_.toUtf8();
    const tw::WriteResult written =
        tw::ReplaceFileWithBytes(std::filesystem::path(chosen.File.toStdU16String()),
                                 std::vector<uint8_t>(text.begin(), text.end()));
    // Only a failure is reported; a successful save shows nothing.
    if (!written.ok)
        dialogs_.ShowMessage(
            QStringLiteral("The report could not be written to %1: %2")
                .arg(QDir::toNativeSeparators(chosen.File), QString::fromStdString(written.error)));
}

void TModuleSelfTest::LockForTransfer(bool busy) {
    // Disabled while busy, so no test can start during a transfer.
    actions_.Menu_Help_SelfTest->setEnabled(!busy);
}
