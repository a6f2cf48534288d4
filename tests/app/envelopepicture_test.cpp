// The envelope pictures beside the envelope rows: the segments and the words follow the stage
// rows through every way their values change.

#include <QAction>
#include <QPushButton>
#include <QSpinBox>

#include <string>

#include "app/parts/sounddesign.h"
#include "app/widgets/envelopepicture.h"
#include "app/widgets/myecslider.h"
#include "app/widgets/picture.h"
#include "params/envelopes.h"
#include "params/parameters.h"
#include "synth/sounddesign.h"
#include "synth/sysexmemory.h"
#include "windowfixture.h"

namespace {

using namespace std::chrono_literals;

// Fixture for the envelope-picture tests; each picture is looked up by the object name
// "EnvelopePicture" followed by its envelope index.
class EnvelopePictureTest : public WindowTest {
  protected:
    // For envelope 0 the name is "EnvelopePicture0"; a null return means no widget of that type
    // carries the name.
    TEnvelopePicture *Picture(const TWindowProbe &w, int envelope) {
        const std::string name = "EnvelopePicture" + std::to_string(envelope);
        return w.Find<TEnvelopePicture>(name.c_str());
    }
    // What the rows of each envelope's stages show, against what its picture draws.
    void ExpectEveryPictureFollowsItsRows(const TWindowProbe &w, const char *after) {
        // Reads the six stage sliders of each envelope into a value array of the picture's type,
        // then compares the whole array at once, so one mismatched stage fails the envelope and
        // names it.
        for (size_t e = 0; e < tw::Envelopes().size(); ++e) {
            tw::TEnvelopeValues rows{};
            for (size_t s = 0; s < rows.size(); ++s)
                rows[s] = w.LiveEditing().SliderOf(tw::Envelopes()[e].StageRows[s])->Value();
            EXPECT_EQ(Picture(w, int(e))->Values(), rows)
                << tw::EnvelopeName(int(e)) << " after " << after;
        }
    }
};

TEST_F(EnvelopePictureTest, EveryEnvelopePageShowsItsPictureBelowItsRows) {
    TWindowProbe w(Open());
    for (size_t e = 0; e < tw::Envelopes().size(); ++e) {
        TEnvelopePicture *picture = Picture(w, int(e));
        ASSERT_NE(picture, nullptr) << e;
        const int stageRow = tw::Envelopes()[e].StageRows[0];
        // The picture shares its parent with the first stage slider, so it sits on the same page
        // as its rows.
        EXPECT_EQ(picture->parentWidget(),
                  w.LiveEditing().ParameterControls()[size_t(stageRow)].Slider->parentWidget());
        EXPECT_EQ(picture->accessibleName().toStdString(), tw::EnvelopeName(int(e)));
        const int lastStageSliderBottom =
            w.LiveEditing()
                .ParameterControls()[size_t(tw::Envelopes()[e].StageRows[5])]
                .Slider->geometry()
                .bottom();
        // The picture's top must lie below the bottom of the sixth stage slider, which is index 5
        // in StageRows.
        EXPECT_GT(picture->y(), lastStageSliderBottom) << e;
    }
    EXPECT_EQ(Picture(w, 0)->accessibleName(), QStringLiteral("Filter 1 envelope"));
    // The drawing of the stages without values gives way to the picture.
    EXPECT_TRUE(w.Find<TPicture>("ImageDAHDSR")->isHidden());
}

TEST_F(EnvelopePictureTest, TheSegmentsFollowASliderAtOnce) {
    TWindowProbe w(Open());
    TEnvelopePicture *filter1 = Picture(w, 0);
    // Delay and hold are set to 0 so their segments take no width, and attack, decay and release
    // all start at 10, so their widths start equal.
    w.LiveEditing().SliderOf(48)->SetPosition(0);  // delay
    w.LiveEditing().SliderOf(49)->SetPosition(10); // attack
    w.LiveEditing().SliderOf(50)->SetPosition(0);  // hold
    w.LiveEditing().SliderOf(51)->SetPosition(10); // decay
    // Row 52 is the sustain, which the description below reports as "sustain 127 of 127".
    w.LiveEditing().SliderOf(52)->SetPosition(127);
    w.LiveEditing().SliderOf(53)->SetPosition(10); // release
    const auto before = filter1->SegmentPoints();
    const double attackWidth = before[2].x() - before[1].x();
    EXPECT_GT(attackWidth, 0);

    w.LiveEditing().SliderOf(49)->SetPosition(40);
    const auto after = filter1->SegmentPoints();
    // The attack is now four times as long as decay and release, which it equalled.
    EXPECT_DOUBLE_EQ(after[2].x() - after[1].x(), 4 * (after[4].x() - after[3].x()));
    EXPECT_DOUBLE_EQ(after[6].x() - after[5].x(), after[4].x() - after[3].x());
    EXPECT_DOUBLE_EQ(after[2].y(), after[3].y()); // hold at the top
    // Widget y grows downward, so a rising attack ends at a smaller y than it starts.
    EXPECT_LT(after[2].y(), after[1].y());        // the attack rises
    EXPECT_EQ(filter1->accessibleDescription(),
              QStringLiteral("Delay 0, attack 40, hold 0, decay 10, sustain 127 of 127, release "
                             "10; shape, not to time scale"));
    // Sustain down to half: the decay ends lower.
    w.LiveEditing().SliderOf(52)->SetPosition(64);
    // Sustain 64 puts the decay's end lower on screen, which means a larger y than at 127.
    EXPECT_GT(filter1->SegmentPoints()[4].y(), after[4].y());
    // The other envelopes did not move.
    EXPECT_EQ(Picture(w, 5)->Values()[1], w.LiveEditing().SliderOf(254)->Value());
}

TEST_F(EnvelopePictureTest, PatchShownUndoAndMutateReachThePictures) {
    // The output port is added before the window opens, but it is opened only after detection.
    const int port = service->AddOutputPort("Recorder");
    TWindowProbe w(Open());
    WaitForDetection();
    tw::MidiOutput().OpenPort(port);
    std::chrono::steady_clock::time_point now{};
    // The sound-design clock now returns whatever the test stores in `now`, so time moves only
    // when the test moves it.
    w.SoundDesign().SetClock([&now] { return now; });

    std::vector<uint8_t> dump = tw::GeneratedPatch(0, 3);
    for (int row = 0; row < tw::ParameterCount; ++row)
        if (tw::EnvelopeOfStageRow(row) >= 0)
            tw::SetParameterValue(dump, row, static_cast<int8_t>((row * 7) % 100 + 1));
    ASSERT_TRUE(w.State().SXMem->FillSlot(3, dump));
    w.State().CurrentPatchNr = 3;
    w.LiveEditing().ShowPatchInControls(3);
    ExpectEveryPictureFollowsItsRows(w, "a patch shown");
    EXPECT_EQ(Picture(w, 3)->Values()[0], (116 * 7) % 100 + 1);

    // Slider 75 feeds envelope 1's second stage, the attack.
    const int attack = w.LiveEditing().SliderOf(75)->Value();
    w.LiveEditing().SliderOf(75)->SetPosition(attack + 20);
    // The injected clock advances five seconds between the edit and the undo.
    now += 5s;
    EXPECT_EQ(Picture(w, 1)->Values()[1], attack + 20);
    // After the undo, envelope 1's picture returns to the attack value it had before the edit.
    ActionUndo()->trigger();
    EXPECT_EQ(Picture(w, 1)->Values()[1], attack);
    ExpectEveryPictureFollowsItsRows(w, "undo");

    // Takes a snapshot of every picture's values before the mutation, so afterwards the test can
    // check that at least one picture changed.
    const std::array<tw::TEnvelopeValues, 6> beforeMutate = [&] {
        std::array<tw::TEnvelopeValues, 6> v{};
        for (size_t e = 0; e < v.size(); ++e)
            v[e] = Picture(w, int(e))->Values();
        return v;
    }();
    SpinEdit_MutateAmount()->setValue(50);
    ButtonMutate()->click();
    ExpectEveryPictureFollowsItsRows(w, "mutate");
    bool moved = false;
    for (size_t e = 0; e < beforeMutate.size(); ++e)
        moved = moved || Picture(w, int(e))->Values() != beforeMutate[e];
    EXPECT_TRUE(moved) << "a mutation of 50 % moved no envelope stage";
}

} // namespace
