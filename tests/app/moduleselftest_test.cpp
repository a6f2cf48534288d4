// Help menu "Test the connection to the module ...": the self-test on the ports the detection
// found, against the virtual module and against one that does not keep what is written; its
// progress, Cancel, the locked window and the report saved as text.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

#include "app/parts/moduleselftest.h"
#include "app/widgets/selftestdialog.h"
#include "synth/patchname.h"
#include "synth/sysexmemory.h"
#include "windowfixture.h"
#include "windowprobe.h"

namespace {

class ModuleSelfTestTest : public WindowTest {
  protected:
    QAction *Menu_Help_SelfTest() const { return Find<QAction>("Menu_Help_SelfTest"); }

    TMainForm &OpenOn(tw::ModuleFault fault = tw::ModuleFault::None) {
        tw::VirtualModuleOptions options;
        options.fault = fault;
        module = std::make_unique<tw::AttachedVirtualModule>(service, options);
        TWindowProbe w(Open());
        WaitForDetection();
        EXPECT_GE(w.State().DetectedOutPort, 0);
        return w.Form();
    }
    // The test's window, opened from the Help menu.
    TSelfTestDialog &OpenTest(const TWindowProbe &w) {
        Menu_Help_SelfTest()->trigger();
        TSelfTestDialog *dialog = w.ModuleSelfTest().Dialog();
        EXPECT_TRUE(dialog && dialog->isVisible());
        return *dialog;
    }
    bool WaitForEnd(const TWindowProbe &w) {
        return Pump([&] { return !w.ModuleSelfTest().Running(); });
    }
    void TearDown() override {
        if (module)
            service->SetOutputPeer(module->OutputIndex(), nullptr);
        WindowTest::TearDown();
    }
    static std::vector<std::string> StepNames(const tw::SelfTestReport &r) {
        std::vector<std::string> names;
        for (const tw::SelfTestStep &s : r.steps)
            names.push_back(s.name);
        return names;
    }

    // What the module's output saw, for a test that holds the steps at the write.
    std::mutex peerLock;
    bool testPatchSent = false;
    bool readBackDropped = false;
};

// The read steps pass; the window is locked while they run, and the transfer has the module's
// messages again afterwards (a fetch works).
TEST_F(ModuleSelfTestTest, TheReadStepsPassAgainstTheModuleWithTheWindowLocked) {
    TWindowProbe w(OpenOn());
    TSelfTestDialog &d = OpenTest(w);
    EXPECT_TRUE(d.LabelIntro->text().contains(QStringLiteral("Tonewright Virtual Module")));
    QTest::mouseClick(d.ButtonStart, Qt::LeftButton);
    EXPECT_TRUE(dialogs.Questions.isEmpty()); // reading asks nothing
    EXPECT_TRUE(w.ModuleSelfTest().Running());
    EXPECT_FALSE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_FALSE(Menu_Help_SelfTest()->isEnabled());
    EXPECT_TRUE(w.Transfer().TransferRunning());
    EXPECT_FALSE(d.ButtonStart->isEnabled());
    EXPECT_FALSE(d.ButtonClose->isEnabled());
    EXPECT_TRUE(d.ButtonCancel->isEnabled());
    EXPECT_EQ(d.ProgressBarSteps->maximum(), 5);
    ASSERT_TRUE(WaitForEnd(w));

    const tw::SelfTestReport &r = w.ModuleSelfTest().Report();
    EXPECT_EQ(StepNames(r), (std::vector<std::string>{"Detection", "Single patch", "Edit buffer",
                                                      "All RAM patches", "Second fetch"}));
    EXPECT_TRUE(r.AllPassed()) << tw::SelfTestReportText(r);
    EXPECT_TRUE(d.MemoReport->toPlainText().contains(QStringLiteral("Result: all steps passed")));
    EXPECT_EQ(d.ProgressBarSteps->value(), 5);
    EXPECT_TRUE(d.ButtonSaveReport->isEnabled());
    EXPECT_TRUE(d.ButtonClose->isEnabled());
    EXPECT_FALSE(w.Transfer().TransferRunning());
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_TRUE(Menu_Help_SelfTest()->isEnabled());

    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    ASSERT_TRUE(Pump([&] { return w.Transfer().SysExExpected() == tw::SYSEX_msg_NONE; }));
    EXPECT_EQ(w.State().SXMem->Slot(63), module->Module().PatchDump(63));
}

// A module that keeps nothing written: the write step is reported as differing, the question
// came first, and the preset holds what it held (kept in the history as well).
TEST_F(ModuleSelfTestTest, WithAPresetGivenUpAFaultIsReportedAndThePresetRestored) {
    TWindowProbe w(OpenOn(tw::ModuleFault::ForgetfulPreset));
    const auto before = module->Module().PatchDump(12);
    TSelfTestDialog &d = OpenTest(w);
    d.CheckBoxWritePreset->setChecked(true);
    d.SpinEditWritePreset->setValue(12);

    QTest::mouseClick(d.ButtonStart, Qt::LeftButton); // No: nothing runs
    ASSERT_EQ(dialogs.Questions.size(), 1);
    EXPECT_TRUE(dialogs.Questions[0].contains(QStringLiteral("RAM preset 12")));
    EXPECT_FALSE(w.ModuleSelfTest().Running());

    dialogs.Answers.push_back(true);
    QTest::mouseClick(d.ButtonStart, Qt::LeftButton);
    EXPECT_EQ(d.ProgressBarSteps->maximum(), 9);
    ASSERT_TRUE(WaitForEnd(w));
    const tw::SelfTestReport &r = w.ModuleSelfTest().Report();
    ASSERT_EQ(r.steps.size(), 8u) << tw::SelfTestReportText(r);
    EXPECT_EQ(r.steps[6].name, "Write test patch");
    EXPECT_EQ(r.steps[6].result, tw::SelfTestResult::Differed);
    EXPECT_EQ(r.steps[7].name, "Restore preset 12");
    EXPECT_EQ(r.steps[7].result, tw::SelfTestResult::Passed);
    EXPECT_EQ(module->Module().PatchDump(12), before);
    const QString report = d.MemoReport->toPlainText();
    EXPECT_TRUE(report.contains(QStringLiteral("Write test patch: "))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("1 step did not pass")));
    EXPECT_TRUE(EditMidiMonIn()->text().contains(QStringLiteral("did not pass")));
    EXPECT_EQ(QDir(HistoryFolder()).entryList(QDir::Files).size(), 1);
}

// Cancel while the test writes: the preset is put back before it ends. The test is held at
// the write by dropping the read-back request that follows the test patch, so that the test
// waits there until Cancel is pressed.
TEST_F(ModuleSelfTestTest, CancelEndsTheTestAndPutsThePresetBackFirst) {
    TWindowProbe w(OpenOn());
    const auto before = module->Module().PatchDump(40);
    service->SetOutputPeer(module->OutputIndex(), [this](const std::vector<uint8_t> &m) {
        {
            std::lock_guard<std::mutex> guard(peerLock);
            if (testPatchSent && !readBackDropped) {
                readBackDropped = true;
                return;
            }
            testPatchSent = testPatchSent || tw::DecodePatchName(m) == tw::kSelfTestPatchName;
        }
        module->Module().Receive(m.data(), m.size());
    });
    TSelfTestDialog &d = OpenTest(w);
    d.CheckBoxWritePreset->setChecked(true);
    d.SpinEditWritePreset->setValue(40);
    dialogs.Answers.push_back(true);
    QTest::mouseClick(d.ButtonStart, Qt::LeftButton);
    ASSERT_TRUE(Pump([&] {
        std::lock_guard<std::mutex> guard(peerLock);
        return readBackDropped;
    }));
    Deliver();
    EXPECT_EQ(tw::DecodePatchName(module->Module().PatchDump(40)), tw::kSelfTestPatchName);

    QTest::mouseClick(d.ButtonCancel, Qt::LeftButton);
    EXPECT_TRUE(d.LabelStep->text().contains(QStringLiteral("put back")));
    d.reject(); // closing the window while it runs asks for Cancel, and the window stays
    EXPECT_TRUE(d.isVisible());
    ASSERT_TRUE(WaitForEnd(w));
    const tw::SelfTestReport &r = w.ModuleSelfTest().Report();
    EXPECT_TRUE(r.cancelled);
    ASSERT_GE(r.steps.size(), 2u);
    EXPECT_EQ(r.steps[r.steps.size() - 2].result, tw::SelfTestResult::Cancelled);
    EXPECT_EQ(r.steps.back().name, "Restore preset 40") << tw::SelfTestReportText(r);
    EXPECT_EQ(r.steps.back().result, tw::SelfTestResult::Passed);
    EXPECT_EQ(module->Module().PatchDump(40), before);
    EXPECT_TRUE(d.MemoReport->toPlainText().contains(QStringLiteral("Result: cancelled")));
}

TEST_F(ModuleSelfTestTest, SaveReportWritesTheReportAsText) {
    TWindowProbe w(OpenOn());
    TSelfTestDialog &d = OpenTest(w);
    QTest::mouseClick(d.ButtonStart, Qt::LeftButton);
    ASSERT_TRUE(WaitForEnd(w));
    const QString file = folder.filePath(QStringLiteral("report.txt"));
    dialogs.FilesToSave.push_back({file, 0});
    QTest::mouseClick(d.ButtonSaveReport, Qt::LeftButton);
    EXPECT_EQ(dialogs.SaveCaptions, QStringList{QStringLiteral("Save report")});
    std::ifstream in(file.toStdString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), tw::SelfTestReportText(w.ModuleSelfTest().Report()));
    EXPECT_EQ(QString::fromStdString(text.str()), d.MemoReport->toPlainText());
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

// Without a module found there is nothing to test: it says what to do, and names the command
// line's test, which finds a module whose answers the window does not take and says how it
// answered.
void ExpectNoModuleToTest(const TWindowProbe &w, const TRecordingDialogs &dialogs) {
    EXPECT_LT(w.State().DetectedOutPort, 0);
    w.Find<QAction>("Menu_Help_SelfTest")->trigger();
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith(QStringLiteral("No module has answered")));
    EXPECT_TRUE(dialogs.Messages[0].contains(QStringLiteral("tonewright-cli selftest")));
    EXPECT_EQ(w.ModuleSelfTest().Dialog(), nullptr);
}

TEST_F(ModuleSelfTestTest, WithoutADetectedModuleItSaysSo) {
    TWindowProbe w(Open());
    WaitForDetection();
    ExpectNoModuleToTest(w, dialogs);
}

TEST_F(ModuleSelfTestTest, AModuleOfAnotherFamilyIsNotFoundAndItSaysSo) {
    tw::VirtualModuleOptions options;
    options.fault = tw::ModuleFault::WrongFamily;
    module = std::make_unique<tw::AttachedVirtualModule>(service, options);
    TWindowProbe w(Open());
    WaitForDetection();
    EXPECT_EQ(tw::MidiOutput().Count(), 1);
    ExpectNoModuleToTest(w, dialogs);
}

} // namespace
