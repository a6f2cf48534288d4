// Locked parameters in the window: the padlocks at the rows, the section commands and the
// preset, kept by Mutate and remembered over a restart.

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include "app/parts/parameterlocking.h"
#include "app/widgets/locktoggle.h"
#include "explorefixture.h"
#include "params/locks.h"
#include "params/sections.h"
#include "windowprobe.h"

namespace {

// Searches depth-first: each entry's own text is checked before its submenu is searched, and the
// first match wins. It returns nullptr when nothing matches, and the test triggers the result
// directly, so the text must match exactly.
QAction *FindAction(QMenu *menu, const QString &text) {
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction *inner = FindAction(action->menu(), text))
                return inner;
    }
    return nullptr;
}

// Looks one level deep only, unlike FindAction, and takes only an entry that has a submenu.
QMenu *SubMenu(QMenu *menu, const QString &title) {
    for (QAction *action : menu->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

using ParameterLockingTest = ExploreTest;

TEST_F(ParameterLockingTest, LocksFromRowsSectionsAndThePresetAreKeptByMutateAndRemembered) {
    TWindowProbe w(OpenOnModule());
    TParameterLocking &locking = w.ParameterLocking();
    Select(3);
    // A padlock at every row but the reserved ones, Mod Source 2 included.
    ASSERT_NE(locking.ToggleOf(1), nullptr);
    ASSERT_NE(locking.ToggleOf(330), nullptr);
    // Only the reserved rows are checked here, and each must lack a padlock. Among the other rows,
    // only 1 and 330 are checked, by the asserts above.
    for (int row = 0; row < tw::ParameterCount; ++row) {
        if (tw::IsReservedRow(row)) {
            EXPECT_EQ(locking.ToggleOf(row), nullptr) << row;
        }
    }

    // A click on the padlock must reach the lock set itself, not only the widget's checked state.
    locking.ToggleOf(1)->click();
    ASSERT_TRUE(locking.Locks().IsLocked(1));
    QMenu *locks = locking.LocksMenu();
    ASSERT_NE(locks, nullptr);
    const int filter1 = tw::SectionByName("Filter 1");
    const int lfo2 = tw::SectionByName("LFO 2");
    // The section submenus are indexed by section number, so their actions must follow the order
    // that SectionByName numbers the sections in. Locking and then unlocking LFO 2 leaves no LFO 2
    // lock, which is why expected holds none.
    SubMenu(locks, QStringLiteral("Lock section"))->actions()[filter1]->trigger();
    SubMenu(locks, QStringLiteral("Lock section"))->actions()[lfo2]->trigger();
    SubMenu(locks, QStringLiteral("Unlock section"))->actions()[lfo2]->trigger();
    // This adds to the locks already set rather than replacing them: expected is the union of all
    // three.
    FindAction(locks, QStringLiteral("Keep tuning and volume"))->trigger();

    // expected is built with the same SetLocked calls, so the equality compares the whole lock
    // set.
    tw::TParameterLocks expected;
    expected.SetLocked(1, true);
    expected.SetLocked(tw::SectionParameterNumbers(filter1), true);
    expected.SetLocked(tw::TuningAndVolumeNumbers(), true);
    EXPECT_EQ(locking.Locks(), expected);
    // Numbers of the section that have no padlock return nullptr and are skipped.
    for (uint16_t number : tw::SectionParameterNumbers(filter1)) {
        if (TLockToggle *toggle = locking.ToggleOf(number)) {
            EXPECT_TRUE(toggle->isChecked()) << number;
        }
    }
    // The first LFO 2 parameter must have a padlock, since its toggle is dereferenced without a
    // check.
    EXPECT_FALSE(locking.ToggleOf(tw::SectionParameterNumbers(lfo2).front())->isChecked());

    // Mutate at 100 % moves nearly everything, never a locked parameter.
    const Bytes before = w.SoundDesign().EditedSound();
    SpinEdit_MutateAmount()->setValue(100);
    for (int i = 0; i < 3; ++i)
        ButtonMutate()->click();
    const Bytes mutated = w.SoundDesign().EditedSound();
    // Over 100 differences after three passes shows that the mutation really ran. Only then does
    // ExpectLockedKept, which compares the locked numbers between the two sounds, mean something.
    EXPECT_GT(tw::CompareSounds(before, mutated, 0).size(), 100u);
    ExpectLockedKept(mutated, before, expected);
    // The module's sound must equal the edited one, so the mutation was sent out as well.
    EXPECT_TRUE(SameSound(ModuleSound(), mutated));

    // Unlocking the row by its padlock; the rest comes back with the next run.
    locking.ToggleOf(1)->click();
    expected.SetLocked(1, false);
    // The window, the module, the MIDI state and the service are all dropped and rebuilt. Any
    // locks the second window shows must therefore have been stored by the first.
    window->close();
    window.reset();
    module.reset();
    tw::ResetMidiForTests();
    service = std::make_shared<tw::InMemoryMidiService>();
    TWindowProbe again(OpenOnModule());
    EXPECT_EQ(again.ParameterLocking().Locks(), expected);
    // The tuning and volume lock survives the restart. The lock on row 1, undone before closing,
    // does not come back.
    EXPECT_TRUE(
        again.ParameterLocking().ToggleOf(tw::TuningAndVolumeNumbers().back())->isChecked());
    EXPECT_FALSE(again.ParameterLocking().ToggleOf(1)->isChecked());

    // Unlock all clears every lock without raising a message.
    FindAction(again.ParameterLocking().LocksMenu(), QStringLiteral("Unlock all"))->trigger();
    EXPECT_TRUE(again.ParameterLocking().Locks().Empty());
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

// The lock commands are out of reach while a transfer runs, as the padlocks on the pages are.
TEST_F(ParameterLockingTest, TheLockCommandsWaitForATransfer) {
    TWindowProbe w(OpenOnModule());
    // The menu and the padlock are disabled together by BeginTransfer and enabled together again
    // by EndTransfer.
    ASSERT_TRUE(w.ParameterLocking().LocksMenu()->isEnabled());
    w.Transfer().BeginTransfer(0);
    EXPECT_FALSE(w.ParameterLocking().LocksMenu()->isEnabled());
    EXPECT_FALSE(w.ParameterLocking().ToggleOf(1)->isEnabled());
    w.Transfer().EndTransfer();
    EXPECT_TRUE(w.ParameterLocking().LocksMenu()->isEnabled());
    EXPECT_TRUE(w.ParameterLocking().ToggleOf(1)->isEnabled());
}

} // namespace
