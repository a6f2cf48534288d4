// "Copy section to ..." on the virtual module: the rows and the module get the section's
// settings as parameter changes, as one undo step.

#include <QAction>
#include <QMenu>

#include "app/parts/sectioncopying.h"
#include "app/widgets/myecslider.h"
#include "explorefixture.h"
#include "params/sections.h"
#include "synth/sectioncopy.h"
#include "windowprobe.h"

namespace {

using SectionCopyingTest = ExploreTest;

TEST_F(SectionCopyingTest, EachCopyIsOneUndoStepSentAsParameterChanges) {
    TWindowProbe w(OpenOnModule());
    Select(3);
    TSectionCopying &copying = w.SectionCopying();
    // Every section with another of its kind, each way: two oscillator pairs, two filters,
    // two envelopes of each of three kinds and two LFOs.
    EXPECT_EQ(copying.CopyMenu()->actions().size(), 12);
    EXPECT_EQ(copying.CopyMenu()->title(), QStringLiteral("Copy section to ..."));

    const int filter1 = tw::SectionByName("Filter 1"), filter2 = tw::SectionByName("Filter 2");
    const int lfo1 = tw::SectionByName("LFO 1"), lfo2 = tw::SectionByName("LFO 2");
    const int osc12 = tw::SectionByName("Oscillators 1 + 2");
    const int osc34 = tw::SectionByName("Oscillators 3 + 4");
    EXPECT_EQ(copying.ActionOf(filter1, lfo1), nullptr);
    ASSERT_NE(copying.ActionOf(filter1, filter2), nullptr);
    EXPECT_EQ(copying.ActionOf(filter1, filter2)->text(), QStringLiteral("Filter 1 to Filter 2"));

    auto slider = [&](int number) { return w.LiveEditing().SliderOf(number)->Value(); };
    for (auto [from, to] : {std::pair{filter1, filter2}, {lfo2, lfo1}, {osc34, osc12}}) {
        const Bytes before = w.SoundDesign().EditedSound();
        const auto expected = tw::CopySectionChanges(from, to, tw::DumpSliderValues(before, 0), 0);
        ASSERT_FALSE(expected.empty()) << tw::CopySectionCaption(from, to);
        const size_t steps = w.SoundDesign().History().UndoCount();
        Record();
        copying.ActionOf(from, to)->trigger();

        for (const tw::TParameterPair &pair : tw::SectionPairs(from, to))
            EXPECT_EQ(slider(pair.to), tw::ClampToParameter(pair.to, slider(pair.from), 0))
                << pair.from << " to " << pair.to;
        const Bytes copied = w.SoundDesign().EditedSound();
        EXPECT_EQ(tw::CompareSounds(before, copied, 0).size(), expected.size());
        EXPECT_EQ(Numbers(tw::CompareSounds(before, copied, 0)), Numbers(expected));
        const std::vector<int> sent = SentNumbers();
        EXPECT_EQ(std::set<int>(sent.begin(), sent.end()), Numbers(expected));
        EXPECT_TRUE(SameSound(ModuleSound(), copied));
        EXPECT_EQ(w.SoundDesign().History().UndoCount(), steps + 1);
        EXPECT_EQ(ActionUndo()->text(),
                  QStringLiteral("Undo ") +
                      QString::fromStdString(tw::CopySectionCaption(from, to)));

        ActionUndo()->trigger();
        EXPECT_TRUE(SameSound(w.SoundDesign().EditedSound(), before));
        EXPECT_TRUE(SameSound(ModuleSound(), before));
        ActionRedo()->trigger();
        EXPECT_TRUE(SameSound(ModuleSound(), copied));
    }
    // A section copied onto one that holds its settings already is no step.
    const size_t steps = w.SoundDesign().History().UndoCount();
    copying.ActionOf(filter1, filter2)->trigger();
    EXPECT_EQ(w.SoundDesign().History().UndoCount(), steps);

    // Not inside a transfer.
    w.Transfer().BeginTransfer(0);
    EXPECT_FALSE(copying.CopyMenu()->isEnabled());
    EXPECT_FALSE(copying.CopySection(filter2, filter1));
    w.Transfer().EndTransfer();
    EXPECT_TRUE(copying.CopyMenu()->isEnabled());
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

} // namespace
