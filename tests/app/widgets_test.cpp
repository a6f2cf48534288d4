/*
 * Tests the event timer, the check group, the ROM grid's navigator, the right-aligned panel and
 * the pause functions, each against a live QApplication from TestApplication. Signal spies and
 * connected lambdas record what each widget reports, so a test can tell events it caused apart
 * from events the code raised itself. The pause tests install a handler with SetPauseHandler and
 * must clear it with nullptr afterwards, because later waits in the same process would otherwise
 * still be diverted to it.
 */
#include <QCheckBox>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "app/widgets/checkgroup.h"
#include "app/widgets/eventtimer.h"
#include "app/widgets/panel.h"
#include "app/widgets/romgrid.h"
#include "app/window/pause.h"
#include "windowfixture.h"

TEST(EventTimer, ReportsStartAndStopOnlyWhenItsStateChanges) {
    TestApplication();
    TEventTimer timer;
    timer.SetInterval(5);
    QSignalSpy started(&timer, &TEventTimer::StartTimer);
    QSignalSpy stopped(&timer, &TEventTimer::StopTimer);
    QSignalSpy ticks(&timer, &TEventTimer::Timer);

    // The timer has not started yet, so disabling it reports no stop; the second enable below
    // changes nothing and reports no second start.
    timer.SetEnabled(false);
    EXPECT_EQ(stopped.count(), 0);
    timer.SetEnabled(true);
    timer.SetEnabled(true);
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(ticks.wait(kStuckMs));
    timer.SetEnabled(false);
    EXPECT_EQ(stopped.count(), 1);
    const int after = ticks.count();
    // Thirty milliseconds is six intervals of 5 ms, so a timer still running would have ticked
    // here.
    QTest::qWait(30);
    EXPECT_EQ(ticks.count(), after);
}

TEST(CheckGroup, UserClicksReportTheItemAfterItsTickChangedAndProgramTicksAreSilent) {
    TestApplication();
    TCheckGroup group;
    group.resize(200, 100);
    group.SetItems({QStringLiteral("A"), QStringLiteral("B")});
    group.show();
    std::vector<std::pair<int, bool>> clicks;
    QObject::connect(&group, &TCheckGroup::ItemClick,
                     [&](int i) { clicks.emplace_back(i, group.Checked(i)); });

    // A tick set by the program raises no ItemClick.
    group.SetChecked(0, true);
    EXPECT_TRUE(clicks.empty());
    ClickItem(group.ItemBox(1));
    ClickItem(group.ItemBox(0));
    // Each click reports the tick state after the change: B goes from unticked to ticked, and A,
    // ticked by the program above, goes to unticked.
    EXPECT_EQ(clicks, (std::vector<std::pair<int, bool>>{{1, true}, {0, false}}));
    // With two items, index 2 is outside the list and reads as unticked.
    EXPECT_FALSE(group.Checked(2));
    group.SetChecked(-1, true); // outside the list: nothing

    // A new list replaces the old items.
    group.SetItems({QStringLiteral("C")});
    EXPECT_EQ(group.Count(), 1);
    EXPECT_FALSE(group.Checked(0));
}

TEST(RomGridNavigator, MovesTheCurrentRowWithinTheGrid) {
    TestApplication();
    TRomGrid grid;
    TDBNavigator navigator;
    navigator.SetGrid(&grid);
    // With no rows there is nothing to move to, so the current row stays -1.
    navigator.ButtonOf(TDBNavigator::Next)->click(); // empty grid: nothing to move
    EXPECT_EQ(grid.CurrentRow(), -1);
    for (int i = 0; i < 3; ++i)
        grid.Model()->appendRow(new QStandardItem(QString::number(i)));

    struct Step {
        TDBNavigator::Button button;
        int row;
    };
    // Last goes to row 2, and Next stays there at the end; Prior goes to 1 and First to 0, and
    // Prior stays at 0; Delete keeps row 0, and the row count below shows no row was removed.
    for (const Step &s : {Step{TDBNavigator::Last, 2}, Step{TDBNavigator::Next, 2},
                          Step{TDBNavigator::Prior, 1}, Step{TDBNavigator::First, 0},
                          Step{TDBNavigator::Prior, 0}, Step{TDBNavigator::Delete, 0}}) {
        navigator.ButtonOf(s.button)->click();
        EXPECT_EQ(grid.CurrentRow(), s.row) << s.button;
    }
    EXPECT_EQ(grid.Model()->rowCount(), 3);
}

TEST(Panel, RightAlignedPanelFollowsItsParent) {
    TestApplication();
    QWidget page;
    page.resize(1000, 600);
    page.show();
    auto *panel = new TPanel(&page);
    panel->AlignRight(498);
    // The panel's x is 1000 - 498 = 502, and it takes the parent's full height.
    EXPECT_EQ(panel->geometry(), QRect(502, 0, 498, 600));
    page.resize(900, 500);
    // After the resize, x is 900 - 498 = 402 and the height is 500.
    EXPECT_EQ(panel->geometry(), QRect(402, 0, 498, 500));
}

TEST(Pause, AHandlerSeesEveryPauseInsteadOfWaiting) {
    TestApplication();
    std::vector<std::pair<tw::PauseKind, int>> seen;
    tw::SetPauseHandler([&](tw::PauseKind kind, int ms) { seen.emplace_back(kind, ms); });
    // With a handler set, neither minute-long call blocks; each only reports its kind and length.
    tw::PauseMs(60000);
    tw::WaitAndProcessEvents(60000);
    tw::SetPauseHandler(nullptr);
    EXPECT_EQ(seen, (std::vector<std::pair<tw::PauseKind, int>>{
                        {tw::PauseKind::Sleep, 60000}, {tw::PauseKind::ProcessEvents, 60000}}));

    // Without a handler the wait is real and lets queued work run.
    bool ran = false;
    // The queued lambda runs only when events are processed, so a wait that only slept would leave
    // ran false.
    QMetaObject::invokeMethod(
        qApp, [&] { ran = true; }, Qt::QueuedConnection);
    QElapsedTimer clock;
    clock.start();
    tw::WaitAndProcessEvents(20);
    EXPECT_TRUE(ran);
    EXPECT_GE(clock.elapsed(), 20);
}

// A pause that Cancel may end handles the events that come while it runs, and ends with the
// one that cancels: a pause that only slept would run its whole minute and then say it had.
TEST(Pause, APauseUntilCancelledEndsWithTheCancelThatComesWhileItRuns) {
    TestApplication();
    bool cancelled = false;
    // The cancel is queued now and runs during the pause's event handling, so the pause returns
    // false well before kStuckMs.
    QMetaObject::invokeMethod(
        qApp, [&] { cancelled = true; }, Qt::QueuedConnection);
    EXPECT_FALSE(tw::PauseUnlessCancelled(kStuckMs, [&] { return cancelled; }));
    EXPECT_TRUE(cancelled);
    // Nobody cancels: it runs its time and says so.
    EXPECT_TRUE(tw::PauseUnlessCancelled(1, [] { return false; }));

    // Through the seam: the handler gets the pause, and a cancel that came in it ends it too.
    std::vector<std::pair<tw::PauseKind, int>> seen;
    tw::SetPauseHandler([&](tw::PauseKind kind, int ms) {
        seen.emplace_back(kind, ms);
        // The cancel comes only in pauses longer than 100 ms: the 100 ms pause runs out and
        // returns true, while the 60000 ms pause is cancelled and returns false.
        cancelled = ms > 100;
    });
    EXPECT_TRUE(tw::PauseUnlessCancelled(100, [&] { return cancelled; }));
    EXPECT_FALSE(tw::PauseUnlessCancelled(60000, [&] { return cancelled; }));
    tw::SetPauseHandler(nullptr);
    EXPECT_EQ(seen,
              (std::vector<std::pair<tw::PauseKind, int>>{{tw::PauseKind::UntilCancelled, 100},
                                                          {tw::PauseKind::UntilCancelled, 60000}}));
}
