#include "synth/edithistory.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tw {
namespace {

using namespace std::chrono_literals;

// A history on a clock the test moves by hand.
class EditHistoryTest : public ::testing::Test {
  protected:
    std::chrono::steady_clock::time_point now{};
    TEditHistory history{[this] { return now; }};

    void Move(uint16_t number, int from, int to, std::chrono::milliseconds after = 0ms) {
        now += after;
        history.RecordChange({number, from, to});
    }
};

TEST_F(EditHistoryTest, ChangesOfOneSliderCloserThan500msAreOneStep) {
    Move(1, 0, 1);
    Move(1, 1, 2, 499ms);
    Move(1, 2, 5, 499ms); // a long drag stays one step: the gap counts, not the whole run
    ASSERT_EQ(history.UndoCount(), 1u);
    Move(1, 5, 6, 500ms); // 500 ms is no longer closer
    ASSERT_EQ(history.UndoCount(), 2u);
    Move(2, 0, -3, 10ms); // another slider
    Move(1, 6, 7, 10ms);  // back to the first one: a step of its own
    ASSERT_EQ(history.UndoCount(), 4u);

    EXPECT_EQ(history.Undo()->changes, (std::vector<TParameterChange>{{1, 6, 7}}));
    EXPECT_EQ(history.Undo()->changes, (std::vector<TParameterChange>{{2, 0, -3}}));
    EXPECT_EQ(history.Undo()->changes, (std::vector<TParameterChange>{{1, 5, 6}}));
    EXPECT_EQ(history.Undo()->changes, (std::vector<TParameterChange>{{1, 0, 5}}));
    EXPECT_FALSE(history.Undo());
}

TEST_F(EditHistoryTest, UndoAndRedoEndTheMergeAndANewChangeEndsRedo) {
    Move(1, 0, 1);
    Move(2, 0, 1, 10ms);
    ASSERT_TRUE(history.Undo());
    Move(1, 1, 2, 10ms); // the step of slider 1 is at the top again, but the undo came between
    ASSERT_EQ(history.UndoCount(), 2u);
    EXPECT_FALSE(history.CanRedo()); // the change ended what could be redone
    EXPECT_EQ(history.Undo()->changes, (std::vector<TParameterChange>{{1, 1, 2}}));
    EXPECT_EQ(history.Redo()->changes, (std::vector<TParameterChange>{{1, 1, 2}}));
    Move(1, 2, 3, 10ms);
    EXPECT_EQ(history.UndoCount(), 3u);
}

TEST_F(EditHistoryTest, ADragBackToItsStartIsNoStepAndNoChangeIsNone) {
    Move(1, 4, 5);
    Move(1, 5, 4, 100ms);
    EXPECT_FALSE(history.CanUndo());
    history.RecordChange({3, 7, 7});
    EXPECT_FALSE(history.CanUndo());
}

TEST_F(EditHistoryTest, ClearForgetsEverythingAndStopsAMerge) {
    Move(1, 0, 1);
    Move(2, 0, 1);
    ASSERT_TRUE(history.Undo());
    history.Clear();
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.UndoText(), "Undo");
    EXPECT_EQ(history.RedoText(), "Redo");
    Move(1, 1, 2, 10ms);
    ASSERT_EQ(history.UndoCount(), 1u);
    EXPECT_EQ(history.Undo()->changes, (std::vector<TParameterChange>{{1, 1, 2}}));
}

TEST_F(EditHistoryTest, MenuTextsNameTheParameterOrTheStep) {
    Move(1, 0, -24);
    Move(332, 16, 20, 1s);
    EXPECT_EQ(history.UndoText(), "Undo DCA 1 Mod Source 2");
    history.Undo();
    EXPECT_EQ(history.UndoText(), "Undo Osc 1 coarse tuning");
    EXPECT_EQ(history.RedoText(), "Redo DCA 1 Mod Source 2");
    history.RecordStep({{1, -24, 3}, {2, 0, 0}, {330, 16, 31}}, "Mutate");
    EXPECT_EQ(history.UndoText(), "Undo Mutate");
    EXPECT_EQ(history.RedoText(), "Redo");
    // The unmoved parameter is left out; the step comes back whole, and never merges.
    Move(1, 3, 4, 10ms);
    ASSERT_EQ(history.UndoCount(), 3u);
    history.Undo();
    EXPECT_EQ(history.Undo()->changes, (std::vector<TParameterChange>{{1, -24, 3}, {330, 16, 31}}));
}

// Showing another patch after an edit is a step that brings the edited sound back; shown
// with nothing edited and nothing to undo, the patch starts the history afresh.
TEST_F(EditHistoryTest, ShowingAnotherPatchAfterAnEditIsAStepOfItsOwn) {
    Move(1, 0, 5);
    history.Undo();
    ASSERT_TRUE(history.CanRedo());
    EXPECT_TRUE(history.RecordShow({{1, 0, 9}, {8, 2, 2}}, {3, 5}, true));
    EXPECT_FALSE(history.CanRedo()) << "a step ends what can be redone";
    EXPECT_EQ(history.UndoText(), "Undo show patch 5");
    Move(1, 9, 10, 10ms); // the next move is no part of the show
    ASSERT_EQ(history.UndoCount(), 2u);
    history.Undo();
    const std::optional<TEditStep> show = history.Undo();
    ASSERT_TRUE(show);
    EXPECT_EQ(show->changes, (std::vector<TParameterChange>{{1, 0, 9}}));
    EXPECT_EQ(show->shown, (TPatchShown{3, 5}));
    EXPECT_EQ(history.RedoText(), "Redo show patch 5");

    // Nothing to undo, but the rows held edits (the history was cleared by a download): a step.
    history.Clear();
    EXPECT_TRUE(history.RecordShow({{1, 4, 9}}, {3, 6}, true));
    // Something to undo, the rows as shown: a step, even with no parameter to move.
    EXPECT_TRUE(history.RecordShow({}, {6, 7}, false));
    EXPECT_EQ(history.UndoCount(), 2u);
    // The same patch again with the same sound is nothing.
    EXPECT_FALSE(history.RecordShow({}, {7, 7}, false));
    EXPECT_EQ(history.UndoCount(), 2u);
    // Nothing to undo and nothing edited: the history starts afresh with the patch.
    history.Undo();
    history.Undo();
    ASSERT_TRUE(history.CanRedo());
    EXPECT_FALSE(history.RecordShow({{1, 4, 9}}, {-1, 8}, false));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    // The slider moves of an undo show nothing new.
    Move(1, 0, 5, 1s);
    {
        TEditHistory::Suspend applying(history);
        EXPECT_FALSE(history.RecordShow({{1, 5, 0}}, {8, 9}, true));
    }
    EXPECT_EQ(history.UndoCount(), 1u);
}

TEST_F(EditHistoryTest, SliderMovesOfAnUndoAreNoStepsOfTheirOwn) {
    Move(1, 0, 5);
    const auto step = history.Undo();
    ASSERT_TRUE(step);
    {
        TEditHistory::Suspend applying(history);
        // What the window's slider handler records while it sets the old value.
        history.RecordChange({1, 5, step->changes[0].oldValue});
        history.RecordStep({{2, 0, 1}}, "Mutate");
    }
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.RedoCount(), 1u);
    Move(1, 0, 1, 1s);
    EXPECT_EQ(history.UndoCount(), 1u);
}

} // namespace
} // namespace tw
