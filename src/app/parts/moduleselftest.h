#pragma once
// The self-test from the Help menu: the read steps against the module on the ports the
// detection found, and, where the user gives up a RAM preset for it (and says Yes to the
// question), the write steps. The steps run on a thread of their own, so that the window
// shows each step as it begins and ends and Cancel stays at hand; the module's SysEx messages
// go to the test meanwhile, and every other control of the window is locked as in a transfer.
// The report is shown in the test's window, which saves it as a text file.
//
// Reads from the editor state FamilyID (through the device), MidiChannel and the detected
// ports. Works on the Help menu's command and the test's own window.

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "selftest/selftest.h"

class QWidget;
class TSelfTestDialog;
class TTransfer;
class TPorts;
class TUserDialogs;
class TWriteGuard;
struct TEditorState;
struct TModuleSelfTestActions;

// The pages and parts the self-test works on.
struct TModuleSelfTestParts {
    TEditorState &State;
    TModuleSelfTestActions &Actions;
    TUserDialogs &Dialogs;
    TTransfer &Transfer;
    // Its history folder keeps what a preset held before the test writes into it.
    TWriteGuard &WriteGuard;
    // The parent of the test's window.
    QWidget &Window;
    // Where "Save report ..." starts.
    QString FileFolder;
    // The MIDI ports the test runs on.
    const TPorts &Ports;
};

class TModuleSelfTest : public QObject {
    Q_OBJECT

  public:
    explicit TModuleSelfTest(const TModuleSelfTestParts &parts);
    ~TModuleSelfTest() override;

    void ConnectHandlers();
    // Locks its controls while a transfer runs (busy) and gives them back at its end.
    void LockForTransfer(bool busy);

    // Help menu "Test the connection to the module ...": shows the test's window.
    void MenuHelpSelfTestClick();
    void ButtonStartClick();
    void ButtonCancelClick();
    void ButtonSaveReportClick();

    bool Running() const { return worker_.joinable(); }
    // The test's window; nullptr until the command was first chosen.
    TSelfTestDialog *Dialog() const { return dialog_; }
    // The report of the last test that ended (no steps before one has).
    const tw::SelfTestReport &Report() const { return report_; }

  private:
    void Run(int writePreset);
    // The test's thread hands each step's news over through a queue under a mutex and asks the
    // GUI thread by name to take them, so that nothing the thread made is read without a lock.
    void PostToWindow(std::function<void()> news);
    Q_INVOKABLE void TakeWorkerNews();
    // On the GUI thread, posted by the test's thread.
    void StepBegun(const std::string &doing);
    void StepDone(const tw::SelfTestStep &step);
    void Finished(const tw::SelfTestReport &report);

    TEditorState &state_;
    TModuleSelfTestActions &actions_;
    const TPorts &ports_;
    TUserDialogs &dialogs_;
    TTransfer &transfer_;
    TWriteGuard &writeGuard_;
    QWidget &window_;
    QString fileFolder_;
    TSelfTestDialog *dialog_ = nullptr;
    int writePreset_ = -1; // of the test running

    std::unique_ptr<tw::TSelfTestInbox> inbox_;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
    std::mutex newsLock_;
    std::vector<std::function<void()>> news_;
    tw::SelfTestReport report_;
    QString reportText_;
};
