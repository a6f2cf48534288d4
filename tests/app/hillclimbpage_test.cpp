// The Hill climb page on the virtual module: candidates inside the ranges and the locks, the
// audition of only what differs, the ticks, the generations and Keep as one undo step.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "app/parts/hillclimbpage.h"
#include "app/parts/morphpage.h"
#include "app/parts/parameterlocking.h"
#include "app/widgets/morphpad.h"
#include "explorefixture.h"
#include "params/sections.h"
#include "windowprobe.h"

namespace {

using HillClimbPageTest = ExploreTest;

// The note-ons the module's port got.
int NoteOns(const std::vector<std::vector<uint8_t>> &sent) {
    return static_cast<int>(std::count_if(sent.begin(), sent.end(), [](const auto &m) {
        return m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0;
    }));
}

TEST_F(HillClimbPageTest, CandidatesKeepLocksAndRangesAndAnAuditionSendsOnlyWhatDiffers) {
    TWindowProbe w(OpenOnModule());
    Select(3);
    w.ParameterLocking().KeepTuningAndVolume();
    w.ParameterLocking().SetSectionLocked(tw::SectionByName("Filter 1"), true);
    const Bytes editor = w.SoundDesign().EditedSound();
    THillClimbPage &page = w.HillClimbPage();
    page.Widgets().SpinEdit_HillClimbAmount->setValue(100);
    ShowPage(page.Widgets().TabSheet_HillClimb);
    ASSERT_NE(page.Climb(), nullptr);
    ASSERT_EQ(page.Climb()->Candidates().size(), 8u);

    auto expectSound = [&](const std::vector<tw::TCandidate> &candidates) {
        for (const tw::TCandidate &c : candidates) {
            ExpectInRange(c.dump);
            ExpectLockedKept(c.dump, editor, w.ParameterLocking().Locks());
            EXPECT_FALSE(SameSound(c.dump, editor));
        }
    };
    expectSound(page.Climb()->Candidates());

    // Candidate 1, then candidate 2: each time the parameters in which it differs from what
    // the edit buffer holds, then the test note.
    Bytes held = ModuleSound();
    ASSERT_TRUE(SameSound(held, editor));
    for (int i : {0, 1, 1}) {
        const Bytes &candidate = page.Climb()->Candidates()[static_cast<size_t>(i)].dump;
        Record();
        page.Widgets().ButtonCandidate[static_cast<size_t>(i)]->click();
        WaitUntilSent();
        const std::vector<int> sent = SentNumbers();
        EXPECT_EQ(std::set<int>(sent.begin(), sent.end()),
                  Numbers(tw::CompareSounds(held, candidate, 0)));
        EXPECT_EQ(sent.size(), tw::CompareSounds(held, candidate, 0).size()) << "each once";
        const auto messages = service->Sent(module->OutputIndex());
        EXPECT_EQ(NoteOns(messages), 1);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().size(), 3u) << "the note comes after the changes";
        EXPECT_TRUE(SameSound(ModuleSound(), candidate));
        held = candidate;
    }
    EXPECT_EQ(page.Auditioned(), 1);

    // Bred from picks, the next generation keeps the ranges and the locks as well.
    page.Widgets().CheckBoxCandidatePick[4]->click();
    page.Widgets().CheckBoxCandidatePick[1]->click();
    page.Widgets().ButtonNextGeneration->click();
    expectSound(page.Climb()->Candidates());
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(HillClimbPageTest, TicksGenerationsAndKeepAsOneUndoStep) {
    TWindowProbe w(OpenOnModule());
    Select(3);
    const Bytes editor = w.SoundDesign().EditedSound();
    THillClimbPage &page = w.HillClimbPage();
    const THillClimbPageWidgets &ui = page.Widgets();
    ShowPage(TabSheetOSC12());
    ShowPage(ui.TabSheet_HillClimb);
    EXPECT_FALSE(ui.ButtonNextGeneration->isEnabled());
    EXPECT_FALSE(ui.ButtonHillClimbBack->isEnabled());
    EXPECT_FALSE(ui.ButtonHillClimbKeep->isEnabled());

    // Ticked in turn: best, second, third; a fourth is refused, and unticking frees a place.
    for (int i : {5, 2, 7})
        ui.CheckBoxCandidatePick[static_cast<size_t>(i)]->click();
    EXPECT_EQ(page.Ticked(), (std::vector<int>{5, 2, 7}));
    EXPECT_EQ(ui.CheckBoxCandidatePick[5]->text(), QStringLiteral("best"));
    EXPECT_EQ(ui.CheckBoxCandidatePick[2]->text(), QStringLiteral("second"));
    EXPECT_EQ(ui.CheckBoxCandidatePick[7]->text(), QStringLiteral("third"));
    EXPECT_FALSE(ui.CheckBoxCandidatePick[0]->isEnabled());
    ui.CheckBoxCandidatePick[2]->click();
    ui.CheckBoxCandidatePick[0]->click();
    EXPECT_EQ(page.Ticked(), (std::vector<int>{5, 7, 0}));

    const std::vector<tw::TCandidate> first = page.Climb()->Candidates();
    ui.ButtonNextGeneration->click();
    ASSERT_EQ(page.Climb()->GenerationCount(), 2u);
    EXPECT_EQ(page.Climb()->Generation().picks,
              (std::vector<Bytes>{first[5].dump, first[7].dump, first[0].dump}));
    EXPECT_TRUE(page.Ticked().empty());
    const std::vector<tw::TCandidate> second = page.Climb()->Candidates();

    // Retry breeds the same picks again; Back shows the first generation as it was.
    ui.ButtonHillClimbRetry->click();
    EXPECT_EQ(page.Climb()->Generation().picks.size(), 3u);
    EXPECT_NE(page.Climb()->Candidates()[3].dump, second[3].dump);
    ui.ButtonHillClimbBack->click();
    ASSERT_EQ(page.Climb()->GenerationCount(), 1u);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(page.Climb()->Candidates()[i].dump, first[i].dump) << i;
    EXPECT_FALSE(ui.ButtonHillClimbBack->isEnabled());

    // Twenty generations are kept.
    for (int g = 0; g < 24; ++g) {
        ui.CheckBoxCandidatePick[static_cast<size_t>(g % 8)]->click();
        ui.ButtonNextGeneration->click();
    }
    EXPECT_EQ(page.Climb()->GenerationCount(), 20u);
    EXPECT_TRUE(ui.LabelHillClimbStatus->text().startsWith(QStringLiteral("Generation 25 ")));

    // Keep: the candidate heard last goes into the editor as one step, and the page before
    // comes back into view.
    ui.ButtonCandidate[3]->click();
    const Bytes kept = page.Climb()->Candidates()[3].dump;
    WaitUntilSent();
    const size_t steps = w.SoundDesign().History().UndoCount();
    ASSERT_TRUE(ui.ButtonHillClimbKeep->isEnabled());
    ui.ButtonHillClimbKeep->click();
    EXPECT_EQ(ExtendedNotebookMain()->currentWidget(), TabSheetOSC12());
    EXPECT_TRUE(SameSound(w.SoundDesign().EditedSound(), kept));
    EXPECT_EQ(w.SoundDesign().History().UndoCount(), steps + 1);
    EXPECT_EQ(ActionUndo()->text(), QStringLiteral("Undo Hill climb"));
    EXPECT_TRUE(w.State().PatchEdited);
    WaitUntilSent();
    EXPECT_TRUE(SameSound(ModuleSound(), kept));

    ActionUndo()->trigger();
    EXPECT_TRUE(SameSound(w.SoundDesign().EditedSound(), editor));
    EXPECT_TRUE(SameSound(ModuleSound(), editor));
    ActionRedo()->trigger();
    EXPECT_TRUE(SameSound(ModuleSound(), kept));
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

// Leaving the page without Keep, the module plays the editor's sound again; the climb is
// still there on the next visit while the editor's patch is the same.
TEST_F(HillClimbPageTest, LeavingWithoutKeepBringsTheEditorsSoundBack) {
    TWindowProbe w(OpenOnModule());
    Select(3);
    const Bytes editor = w.SoundDesign().EditedSound();
    THillClimbPage &page = w.HillClimbPage();
    ShowPage(page.Widgets().TabSheet_HillClimb);
    page.Widgets().ButtonCandidate[6]->click();
    WaitUntilSent();
    ASSERT_FALSE(SameSound(ModuleSound(), editor));
    const std::vector<tw::TCandidate> shown = page.Climb()->Candidates();

    ShowPage(w.Find<QWidget>("TabSheet_General"));
    WaitUntilSent();
    EXPECT_TRUE(SameSound(ModuleSound(), editor));
    EXPECT_TRUE(SameSound(w.SoundDesign().EditedSound(), editor));
    ShowPage(page.Widgets().TabSheet_HillClimb);
    EXPECT_EQ(page.Climb()->Candidates()[6].dump, shown[6].dump);

    // Another patch in the editor: a new climb from it.
    ShowPage(TabSheet_FileManagement());
    Select(8);
    ShowPage(page.Widgets().TabSheet_HillClimb);
    EXPECT_TRUE(SameSound(page.Climb()->Current(), w.State().SXMem->Slot(8)));
}

} // namespace

namespace {

// While a transfer runs, the pages' controls are out of reach and a press sends nothing into
// the edit buffer the transfer works with.
TEST_F(HillClimbPageTest, ThePagesWaitForATransfer) {
    TWindowProbe w(OpenOnModule());
    Select(3);
    const THillClimbPageWidgets &climb = w.HillClimbPage().Widgets();
    ShowPage(climb.TabSheet_HillClimb);
    w.Transfer().BeginTransfer(0);
    EXPECT_FALSE(climb.ButtonCandidate[0]->isEnabled());
    EXPECT_FALSE(climb.ButtonHillClimbKeep->isEnabled());
    EXPECT_FALSE(w.MorphPage().Widgets().PadMorph->isEnabled());
    Record();
    w.HillClimbPage().ButtonCandidateClick(0);
    EXPECT_TRUE(SentNumbers().empty());
    EXPECT_EQ(w.HillClimbPage().Auditioned(), -1);
    w.Transfer().EndTransfer();
    EXPECT_TRUE(climb.ButtonCandidate[0]->isEnabled());
}

} // namespace
