// The Morph page on the virtual module: the blend of the corners at the point, locks and
// ranges kept, sends paced to the cable with the latest value winning, and Keep as one step.

// Before Qt's headers, whose `slots` keyword would take the name of the banks' slots.
#include "collection/collection.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>

#include <fstream>

#include "app/parts/morphpage.h"
#include "app/parts/parameterlocking.h"
#include "app/widgets/morphpad.h"
#include "app/window/collectionfile.h"
#include "explorefixture.h"
#include "synth/blend.h"
#include "synth/parametersender.h"
#include "windowprobe.h"

namespace {

class MorphPageTest : public ExploreTest {
  protected:
    QWidget *TabSheet_General() const { return Find<QWidget>("TabSheet_General"); }

    // The editor shows patch 3; the corners are the editor's patch, RAM presets 10 and 20 and
    // a patch of the collection. The sender runs on the test's clock.
    TMainForm &OpenWithCorners() {
        TWindowProbe w(OpenOnModule());
        Select(3);
        const QString file = folder.filePath(QStringLiteral("corner.syx"));
        const Bytes stored = tw::GeneratedPatch(0, 77);
        std::ofstream(file.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char *>(stored.data()),
                   static_cast<std::streamsize>(stored.size()));
        tw::Collection *collection = w.CollectionFile().Get();
        EXPECT_NE(collection, nullptr);
        if (collection) {
            EXPECT_EQ(collection->Import({file.toStdString()}).patchesAdded, 1u);
        }
        for (int preset : {10, 20})
            EXPECT_TRUE(w.State().SXMem->FillSlot(static_cast<uint16_t>(preset),
                                                  module->Module().PatchDump(preset)));
        w.EditBufferSender().SetClock([this] {
            if (flowing)
                now += tw::TParameterSender::MessageTime;
            return now;
        });

        TMorphPage &morph = w.MorphPage();
        const TMorphPageWidgets &ui = morph.Widgets();
        ShowPage(ui.TabSheet_Morph);
        for (auto [corner, preset] : {std::pair{1, 10}, std::pair{2, 20}}) {
            QComboBox *box = ui.ComboBoxMorphCorner[static_cast<size_t>(corner)];
            box->setCurrentIndex(box->findData(preset));
            morph.ComboBoxCornerChange(corner);
        }
        EXPECT_EQ(ui.ListMorphCollection->count(), 1);
        ui.ListMorphCollection->setCurrentRow(0);
        ui.ButtonMorphCollectionToCorner[3]->click();
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(morph.CornerSound(c).has_value()) << c;
        // The point starts at the editor's corner, which the module plays.
        ui.PadMorph->MovePoint(0, 0);
        Finish(w);
        EXPECT_TRUE(SameSound(ModuleSound(), w.SoundDesign().EditedSound()));
        return w.Form();
    }
    // The cable's time goes on, a message's time at each look at the clock, until everything
    // waiting has been sent.
    void Finish(const TWindowProbe &w) {
        flowing = true;
        QElapsedTimer stuck;
        stuck.start();
        while (!w.EditBufferSender().Idle() && stuck.elapsed() < kStuckMs)
            QCoreApplication::processEvents();
        EXPECT_TRUE(w.EditBufferSender().Idle());
        flowing = false;
        Deliver();
    }
    Bytes Expected(const TWindowProbe &w, double x, double y) {
        const auto weights = tw::PadWeights(x, y);
        std::vector<tw::TBlendCorner> corners;
        for (int c = 0; c < 4; ++c)
            corners.push_back({&*w.MorphPage().CornerSound(c), weights[static_cast<size_t>(c)]});
        return tw::BlendSounds(w.SoundDesign().EditedSound(), corners, 0,
                               w.ParameterLocking().Locks());
    }

    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    bool flowing = false;
};

TEST_F(MorphPageTest, ThePointBlendsTheCornersInsideTheLocksAndRanges) {
    TWindowProbe w(OpenWithCorners());
    w.ParameterLocking().KeepTuningAndVolume();
    const Bytes editor = w.SoundDesign().EditedSound();
    TMorphPad *pad = w.MorphPage().Widgets().PadMorph;
    for (auto [x, y] : {std::pair{1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}, {0.5, 0.5}, {0.3, 0.8}}) {
        pad->MovePoint(x, y);
        Finish(w);
        const Bytes blend = w.MorphPage().Blend();
        EXPECT_EQ(blend, Expected(w, x, y)) << x << ", " << y;
        ExpectInRange(blend);
        ExpectLockedKept(blend, editor, w.ParameterLocking().Locks());
        EXPECT_TRUE(SameSound(ModuleSound(), blend)) << x << ", " << y;
    }
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

// While the cable is busy nothing more goes to the port: a new position takes the place of the
// values still waiting, and the module ends at the last position with each parameter sent
// once after it.
TEST_F(MorphPageTest, MovesArePacedToTheCableAndTheLatestValueWins) {
    TWindowProbe w(OpenWithCorners());
    TMorphPad *pad = w.MorphPage().Widgets().PadMorph;
    TEditBufferSender &sender = w.EditBufferSender();
    Record();
    pad->MovePoint(1, 0);
    ASSERT_GT(sender.Waiting(), 10u);
    // The clock stands: however long the window runs, the port has two messages, one on the
    // wire and the next.
    QTest::qWait(30);
    EXPECT_EQ(SentNumbers().size(), 2u);
    now += tw::TParameterSender::MessageTime;
    EXPECT_TRUE(QTest::qWaitFor([&] { return SentNumbers().size() == 3u; }, kStuckMs));
    QTest::qWait(20);
    EXPECT_EQ(SentNumbers().size(), 3u);

    // Further moves while those wait: no parameter waits twice.
    const Bytes held = ModuleSound();
    for (double t : {0.2, 0.4, 0.6, 0.8, 1.0}) {
        pad->MovePoint(1 - t, t);
        EXPECT_LE(sender.Waiting(), tw::DumpParameterNumbers().size());
    }
    const size_t waiting = sender.Waiting();
    EXPECT_EQ(waiting, tw::CompareSounds(held, w.MorphPage().Blend(), 0).size());
    Finish(w);
    EXPECT_EQ(SentNumbers().size(), 3u + waiting);
    EXPECT_TRUE(SameSound(ModuleSound(), Expected(w, 0, 1)));
}

TEST_F(MorphPageTest, KeepPutsTheBlendIntoTheEditorAsOneUndoStep) {
    TWindowProbe w(OpenWithCorners());
    const Bytes editor = w.SoundDesign().EditedSound();
    const TMorphPageWidgets &ui = w.MorphPage().Widgets();
    EXPECT_FALSE(ui.ButtonMorphKeep->isEnabled()) << "the blend is the editor's sound";
    ui.PadMorph->MovePoint(0.6, 0.4);
    Finish(w);
    const Bytes blend = w.MorphPage().Blend();
    const size_t steps = w.SoundDesign().History().UndoCount();
    ASSERT_TRUE(ui.ButtonMorphKeep->isEnabled());
    Record();
    ui.ButtonMorphKeep->click();
    EXPECT_TRUE(SameSound(w.SoundDesign().EditedSound(), blend));
    EXPECT_EQ(w.SoundDesign().History().UndoCount(), steps + 1);
    EXPECT_EQ(ActionUndo()->text(), QStringLiteral("Undo Morph"));
    EXPECT_TRUE(SentNumbers().empty()) << "the module has the blend already";

    // Leaving the page leaves the kept blend playing; the undo brings the editor's sound back.
    ShowPage(TabSheet_General());
    Finish(w);
    EXPECT_TRUE(SameSound(ModuleSound(), blend));
    ActionUndo()->trigger();
    EXPECT_TRUE(SameSound(w.SoundDesign().EditedSound(), editor));
    EXPECT_TRUE(SameSound(ModuleSound(), editor));
}

// Leaving without Keep, the module plays the editor's sound again.
TEST_F(MorphPageTest, LeavingWithoutKeepBringsTheEditorsSoundBack) {
    TWindowProbe w(OpenWithCorners());
    const Bytes editor = w.SoundDesign().EditedSound();
    w.MorphPage().Widgets().PadMorph->MovePoint(1, 1);
    Finish(w);
    ASSERT_FALSE(SameSound(ModuleSound(), editor));
    ShowPage(TabSheet_General());
    Finish(w);
    EXPECT_TRUE(SameSound(ModuleSound(), editor));
    EXPECT_TRUE(SameSound(w.SoundDesign().EditedSound(), editor));
}

} // namespace
