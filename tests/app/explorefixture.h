#pragma once
// The window on the virtual module, its detection done, for the tools that explore sounds
// (locks, hill climb, morph pad, section copy, mutate and undo): what the rows hold, what the
// module's edit buffer holds and which parameter changes went to it.

#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <set>

#include "app/parts/editbuffersender.h"
#include "app/parts/sounddesign.h"
#include "params/parameters.h"
#include "synth/sounddesign.h"
#include "synth/sysexmemory.h"
#include "windowfixture.h"

class ExploreTest : public WindowTest {
  protected:
    using Bytes = std::vector<uint8_t>;

    TMainForm &OpenOnModule() {
        AttachModule(0);
        TMainForm &w = Open();
        WaitForDetection();
        return w;
    }
    // A click on patch `node` in the tree: the rows and the module show it.
    void Select(int node) {
        TreeViewPatches()->setCurrentItem(TreeViewPatches()->topLevelItem(node));
        Deliver();
        QCoreApplication::processEvents();
    }
    void ShowPage(QWidget *page) {
        WindowTest::ShowPage(page);
        QCoreApplication::processEvents();
    }
    Bytes ModuleSound() {
        Deliver();
        return module->Module().EditBufferDump();
    }
    // Until the paced sender has handed every waiting change to the port and the module has
    // taken it.
    void WaitUntilSent() {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return WindowProbe().EditBufferSender().Idle(); }, kStuckMs));
        Deliver();
        QCoreApplication::processEvents();
    }
    // The same for a test that names the window, as the window itself or its probe.
    void Select(TMainForm &, int node) { Select(node); }
    void Select(const TWindowProbe &, int node) { Select(node); }
    void ShowPage(TMainForm &, QWidget *page) { ShowPage(page); }
    void ShowPage(const TWindowProbe &, QWidget *page) { ShowPage(page); }
    void WaitUntilSent(TMainForm &) { WaitUntilSent(); }
    void WaitUntilSent(const TWindowProbe &) { WaitUntilSent(); }
    static bool SameSound(const Bytes &a, const Bytes &b) {
        return tw::CompareSounds(a, b, 0).empty();
    }
    void Record() {
        Deliver();
        service->SetRecording(true);
        service->ClearSent();
    }
    // The numbers of the parameter changes the module's port got, in order.
    std::vector<int> SentNumbers() {
        Deliver();
        std::vector<int> numbers;
        for (const Bytes &m : service->Sent(module->OutputIndex()))
            if (m.size() == 13 && m[7] == 0x08)
                numbers.push_back(m[8] * 128 + m[9]);
        return numbers;
    }
    static std::set<int> Numbers(const std::vector<tw::TParameterChange> &changes) {
        std::set<int> numbers;
        for (const tw::TParameterChange &c : changes)
            numbers.insert(c.parameterNumber);
        return numbers;
    }
    // Every parameter of the dump stands inside its range on the Synth.
    static void ExpectInRange(const Bytes &dump) {
        for (uint16_t number : tw::DumpParameterNumbers()) {
            const auto value = tw::SliderValueInDump(dump, number, 0);
            ASSERT_TRUE(value.has_value()) << number;
            EXPECT_EQ(*value, tw::ClampToParameter(number, *value, 0)) << number;
        }
    }
    // The locked parameters of `dump` stand as in `reference`.
    static void ExpectLockedKept(const Bytes &dump, const Bytes &reference,
                                 const tw::TParameterLocks &locks) {
        ASSERT_FALSE(locks.Empty());
        for (uint16_t number : locks.Numbers()) {
            if (number < tw::ParameterCount ||
                number == tw::ModSource2ParameterNumber(tw::CoupledModSource2Row)) {
                EXPECT_EQ(tw::SliderValueInDump(dump, number, 0),
                          tw::SliderValueInDump(reference, number, 0))
                    << number;
            }
        }
    }
};
