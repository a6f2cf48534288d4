// The rows of parameter controls: the layout tables and row geometry (plain functions), the
// slider widget, and the rows as the window builds them.

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <map>
#include <set>
#include <utility>

#include "app/widgets/myecslider.h"
#include "params/parameterlayout.h"
#include "params/parameters.h"
#include "windowfixture.h"
#include "windowprobe.h"

namespace {

// ---------------------------------------------------------------------------------------
// Layout tables and geometry
// ---------------------------------------------------------------------------------------

TEST(ParameterLayout, EveryRowHasOnePlaceAndNoTwoRowsShareALine) {
    // Counts how many runs place each row. A row missing from the layout shows as 0 in the final
    // loop, and a row listed by two runs shows as 2, so every row must end at exactly one.
    std::vector<int> seen(tw::ParameterCount, 0);
    int previousFirst = -1;
    // (container, base line) -> row, parameter rows and Mod Source 2 rows together.
    std::map<std::pair<int, int>, std::string> lines;
    // Each run places rows first..last on one container, one RowPitch apart starting at run.top.
    // The third row of a run, first + 2, therefore sits at run.top + 2 * RowPitch.
    for (const tw::ParameterRun &run : tw::ParameterLayout) {
        // First rows must rise strictly from run to run, which means a later run never restarts at
        // or before an earlier one.
        EXPECT_GT(run.first, previousFirst) << "runs are built in row order";
        previousFirst = run.first;
        ASSERT_LE(run.first, run.last);
        for (int row = run.first; row <= run.last; ++row) {
            // This is asserted rather than expected because an out-of-range row would index past
            // the end of seen on the next line.
            ASSERT_TRUE(row >= 0 && row < tw::ParameterCount);
            ++seen[static_cast<size_t>(row)];
            const auto key = std::make_pair(static_cast<int>(run.container),
                                            run.top + tw::RowPitch * (row - run.first));
            // emplace leaves the map unchanged when the key is already there and returns the entry
            // that took the line first, which the failure message names.
            const auto [it, inserted] = lines.emplace(key, "row " + std::to_string(row));
            EXPECT_TRUE(inserted) << "row " << row << " covers " << it->second;
        }
    }
    for (int row = 0; row < tw::ParameterCount; ++row)
        EXPECT_EQ(seen[static_cast<size_t>(row)], 1) << "row " << row;
    // Mod Source 2 rows go into the same map after all parameter rows, so a clash with either kind
    // is caught. Each of them has a single fixed top instead of a run.
    for (int r = 0; r < tw::ModSource2Count; ++r) {
        const tw::ModSource2Place &place = tw::ModSource2Layout[static_cast<size_t>(r)];
        const auto [it, inserted] =
            lines.emplace(std::make_pair(static_cast<int>(place.container), place.top),
                          "mod source 2 row " + std::to_string(r));
        EXPECT_TRUE(inserted) << "mod source 2 row " << r << " covers " << it->second;
    }
}

// Checks one Mod Source 2 row against both neighbours, then only the container of every other one.
TEST(ParameterLayout, ModSource2RowsSitBetweenTheirPartnersModRows) {
    // Row 0 lies on the oscillator 1/2 page between Osc1Mod1Sens (row 10) and Osc1Mod2Sens (11).
    const tw::RowGeometry ms = tw::ModSource2RowGeometry(0, 96);
    const tw::RowGeometry above = tw::ParameterRowGeometry(10, 96);
    const tw::RowGeometry below = tw::ParameterRowGeometry(11, 96);
    EXPECT_EQ(ms.container, tw::RowContainer::TabSheet_OSC12);
    EXPECT_EQ(above.container, ms.container);
    EXPECT_EQ(below.container, ms.container);
    // With one RowPitch on each side, rows 10 and 11 stand two pitches apart, leaving exactly the
    // line the Mod Source 2 row fills.
    EXPECT_EQ(ms.baseLine - above.baseLine, tw::RowPitch);
    EXPECT_EQ(below.baseLine - ms.baseLine, tw::RowPitch);
    // Every Mod Source 2 row shares its container with its partner row.
    for (int r = 0; r < tw::ModSource2Count; ++r)
        EXPECT_EQ(tw::ModSource2Layout[static_cast<size_t>(r)].container,
                  tw::RunOfRow(tw::ModSource2PartnerRow(r))->container)
            << "mod source 2 row " << r;
}

TEST(ParameterLayout, Row1GeometryAt96And144Dpi) {
    struct Case {
        int dpi;
        tw::RowPoint name, value;
        tw::RowRect slider, edit;
    };
    // Name and value labels are left/top points; slider and edit are left, top, width, height.
    // Most 144 dpi numbers are the 96 dpi ones times 1.5 (240 to 360, 300 to 450), while the
    // slider's height stays 23.
    const Case cases[] = {
        {96, {8, 53}, {240, 35}, {190, 48, 300, 23}, {140, 48, 43, 22}},
        {144, {12, 80}, {360, 53}, {285, 72, 450, 23}, {210, 72, 65, 33}},
    };
    for (const Case &c : cases) {
        // Tags every failure inside the loop with its dpi, so a mismatch says which case broke.
        SCOPED_TRACE(c.dpi);
        const tw::RowGeometry g = tw::ParameterRowGeometry(1, c.dpi);
        EXPECT_EQ(g.container, tw::RowContainer::TabSheet_OSC12);
        // Comparing pairs and vectors reports all coordinates of a widget in one failure message
        // rather than one field at a time.
        EXPECT_EQ(std::make_pair(g.nameLabel.left, g.nameLabel.top),
                  std::make_pair(c.name.left, c.name.top));
        EXPECT_EQ(std::make_pair(g.valueLabel.left, g.valueLabel.top),
                  std::make_pair(c.value.left, c.value.top));
        EXPECT_EQ(std::vector<int>({g.slider.left, g.slider.top, g.slider.width, g.slider.height}),
                  std::vector<int>({c.slider.left, c.slider.top, c.slider.width, c.slider.height}));
        EXPECT_EQ(std::vector<int>(
                      {g.valueEdit.left, g.valueEdit.top, g.valueEdit.width, g.valueEdit.height}),
                  std::vector<int>({c.edit.left, c.edit.top, c.edit.width, c.edit.height}));
    }
    // The Mod Source 2 rows: caption one pixel higher, a taller edit.
    const tw::RowGeometry ms = tw::ModSource2RowGeometry(0, 96);
    // The same Mod Source 2 row as in the previous test, the one lying between rows 10 and 11.
    EXPECT_EQ(ms.nameLabel.top, 315 + 17);
    EXPECT_EQ(ms.valueEdit.height, 24);
}

TEST(ParameterLayout, SliderWidthsAndCaptions) {
    // Pairs of row and expected slider width at 96 dpi. Widths differ by row: row 16 is 100 wide,
    // while rows 0 and 169 get 300, the width of row 1's slider.
    const std::pair<int, int> widths96[] = {{16, 100},  {141, 100}, {195, 100}, {42, 150},
                                            {225, 150}, {136, 166}, {148, 166}, {273, 133},
                                            {0, 300},   {169, 300}};
    for (auto [row, width] : widths96)
        EXPECT_EQ(tw::SliderWidth(row, 96), width) << "row " << row;
    // Widths scale with the density, so row 16 goes from 100 at 96 dpi to 150 at 144, one and a
    // half times.
    EXPECT_EQ(tw::SliderWidth(16, 144), 150);
    EXPECT_EQ(tw::SliderWidth(136, 144), 250);
    EXPECT_EQ(tw::SliderWidth(273, 120), 166); // 375 * 4 / 9

    // The trailing comments give the rule: a description under 23 characters is shown as is, and
    // one of 23 or more gives way to a shorter caption. Row 3 sits exactly at the limit, so it
    // shows "Reserved".
    const std::pair<int, const char *> captions[] = {
        {0, "Osc 1 waveshape"}, // description below 23 characters
        {4, "Osc1Start"},       // "Osc 1 Sample Start point" has 24
        {3, "Reserved"},        // "Reserved for future use" has exactly 23
        {8, "Osc1ModRng"},
    };
    for (auto [row, caption] : captions)
        EXPECT_EQ(tw::ParameterRowCaption(row), caption) << "row " << row;
    // Mod Source 2 rows take their caption from their own function, not from the parameter table.
    EXPECT_EQ(tw::ModSource2RowCaption(0), "Osc 1 Mod Source 2");
}

// The window test at the end checks row 94's edit against this same base line of 385.
TEST(ParameterLayout, ReservedRow94HasAFreeLineOfItsOwn) {
    const tw::RowGeometry g94 = tw::ParameterRowGeometry(94, 96);
    EXPECT_EQ(g94.container, tw::RowContainer::TabSheet_Reserved);
    EXPECT_EQ(g94.baseLine, 385);
    EXPECT_NE(g94.baseLine, tw::ParameterRowGeometry(81, 96).baseLine);
}

// ---------------------------------------------------------------------------------------
// The slider
// ---------------------------------------------------------------------------------------

class SliderTest : public ::testing::Test {
  protected:
    // Every slider test starts from one state: 300 by 23 pixels (row 1's slider at 96 dpi), a
    // range of -24..24 and position 0.
    void SetUp() override {
        TestApplication();
        own = std::make_unique<TMyECSlider>();
        own->setGeometry(0, 0, 300, 23);
        own->SetMin(-24);
        own->SetMax(24);
    }
    std::unique_ptr<TMyECSlider> own; // made once the application exists
};

TEST_F(SliderTest, PositionIsClampedAndEveryChangeIsReportedOnce) {
    TMyECSlider &slider = *own;
    // The spy counts OnChange emissions. The signal carries the slider itself as its one argument,
    // as checked below.
    QSignalSpy spy(&slider, &TMyECSlider::OnChange);
    slider.SetPosition(0); // the value it has
    EXPECT_EQ(spy.count(), 0);
    slider.SetPosition(-24);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<TMyECSlider *>(), &slider);
    // Setting the position it already has emits nothing, so each count in this test grows only on
    // a real change.
    slider.SetPosition(-24);
    EXPECT_EQ(spy.count(), 1);
    slider.SetPosition(40); // clamped to 24
    EXPECT_EQ(slider.Position(), 24.0);
    EXPECT_EQ(spy.count(), 2);
    slider.SetPosition(99); // clamps to where it stands already
    EXPECT_EQ(spy.count(), 2);
    // Position is a real number, while Value and QSlider's value() give it rounded. 2.6 gives 3
    // and -2.5 gives -3; the moves from 24 to 2.6 and then to -2.5 take the count to 4.
    slider.SetPosition(2.6);
    EXPECT_EQ(slider.Value(), 3);
    EXPECT_EQ(slider.value(), 3);
    slider.SetPosition(-2.5);
    EXPECT_EQ(slider.Value(), -3); // halves away from zero
    EXPECT_EQ(spy.count(), 4);
}

TEST_F(SliderTest, LoweringTheMaximumClampsAndReportsOnce) {
    TMyECSlider &slider = *own;
    slider.SetPosition(20);
    QSignalSpy spy(&slider, &TMyECSlider::OnChange);
    int valueSeen = 0;
    QObject::connect(&slider, &TMyECSlider::OnChange,
                     [&](TMyECSlider *s) { valueSeen = s->Value(); });
    // A maximum below the position pulls the position down to 10 and emits once. The lambda reads
    // Value inside the handler and gets 10, so the clamp is done before the signal goes out.
    slider.SetMax(10);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(valueSeen, 10); // the handler already sees the clamped value
    EXPECT_EQ(slider.Position(), 10.0);
    slider.SetMax(24); // raising it moves nothing
    EXPECT_EQ(spy.count(), 1);
    // -5 lies below the current position of 10, so nothing is clamped.
    slider.SetMin(-5); // a minimum below the position moves nothing either
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(SliderTest, KeyboardWheelAndMouseMoveItLikeAnySlider) {
    TMyECSlider &slider = *own;
    slider.show();
    QSignalSpy spy(&slider, &TMyECSlider::OnChange);
    // Right steps by one, while End and Home go to the ends. Each of the three moves emits once.
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(slider.Value(), 1);
    QTest::keyClick(&slider, Qt::Key_End);
    EXPECT_EQ(slider.Value(), 24);
    QTest::keyClick(&slider, Qt::Key_Home);
    EXPECT_EQ(slider.Value(), -24);
    EXPECT_EQ(spy.count(), 3);

    // One wheel notch (angle delta 120) at the slider's middle. The test asks only that the value
    // rises from the minimum, not by how much.
    QWheelEvent wheel(QPointF(150, 11), slider.mapToGlobal(QPointF(150, 11)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&slider, &wheel);
    EXPECT_GT(slider.Value(), -24);

    // A click at the right end takes the knob there; dragging it back to the middle gives 0.
    const QPoint right(slider.width() - 2, slider.height() / 2);
    // A press two pixels from the right edge jumps straight to the maximum instead of paging
    // toward it.
    QTest::mousePress(&slider, Qt::LeftButton, {}, right);
    EXPECT_EQ(slider.Value(), 24);
    // PositionToX(0) is the pixel where the knob stands for position 0. The move is sent with the
    // left button held, so it drags the knob, and the release there leaves the value at 0.
    QMouseEvent move(QEvent::MouseMove, QPointF(slider.PositionToX(0), 11),
                     slider.mapToGlobal(QPointF(slider.PositionToX(0), 11)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &move);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(slider.PositionToX(0), 11));
    EXPECT_EQ(slider.Value(), 0);
}

TEST_F(SliderTest, ScreenReadersSeeItsNameAndValueAndCanSetIt) {
    TMyECSlider &slider = *own;
    slider.setAccessibleName(QStringLiteral("Osc 1 coarse tuning"));
    slider.show();
    QSignalSpy spy(&slider, &TMyECSlider::OnChange);
    // Qt's accessibility layer reports the role, the name given above and a range of -24..24.
    // Setting a value through it emits OnChange once, just as a user move does.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&slider);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Slider);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Osc 1 coarse tuning"));
    QAccessibleValueInterface *value = iface->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), -24);
    EXPECT_EQ(value->maximumValue().toInt(), 24);
    value->setCurrentValue(7);
    EXPECT_EQ(slider.Value(), 7);
    EXPECT_EQ(value->currentValue().toInt(), 7);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(SliderTest, KnobFollowsThePositionAndTicksStayReadable) {
    TMyECSlider &slider = *own;
    slider.SetPosition(-24);
    // Knob centres at the minimum, the middle and the maximum must rise in that order. At both
    // ends the knob must stay inside the widget.
    const int left = slider.KnobRect().center().x();
    slider.SetPosition(24);
    const int right = slider.KnobRect().center().x();
    slider.SetPosition(0);
    const int middle = slider.KnobRect().center().x();
    EXPECT_LT(left, middle);
    EXPECT_LT(middle, right);
    EXPECT_GE(slider.KnobRect().left(), 0);
    EXPECT_LE(slider.KnobRect().right(), slider.width() - 1);
    // 199 values on 300 pixels would be a grey smear: ticks are spaced at least 6 pixels.
    slider.SetMin(-99);
    slider.SetMax(99);
    // TickStep is a spacing in values. Mapped through PositionToX, one step on a -99..99 range
    // must span at least 6 pixels, and a 0..1 range keeps a step of 1.
    EXPECT_GE(slider.PositionToX(slider.TickStep()) - slider.PositionToX(0), 6);
    slider.SetMin(0);
    slider.SetMax(1);
    EXPECT_EQ(slider.TickStep(), 1);
}

// ---------------------------------------------------------------------------------------
// The rows in the window
// ---------------------------------------------------------------------------------------

QColor TextColour(const QWidget *w) {
    // The colour the palette gives the widget's text, which the row tests compare with fixed
    // colours.
    return w->palette().color(QPalette::WindowText);
}

TEST_F(WindowTest, EveryRowIsBuiltOnItsContainerAndNamedForScreenReaders) {
    TWindowProbe w(Open());
    // Every row is compared with ParameterRowGeometry at 96, so the window must have been built at
    // that density.
    ASSERT_EQ(w.LiveEditing().ControlDensity(), 96);
    for (int row = 0; row < tw::ParameterCount; ++row) {
        SCOPED_TRACE(row);
        const TParameterControlSet &set =
            w.LiveEditing().ParameterControls()[static_cast<size_t>(row)];
        // Asserted so that a missing control stops this row before the dereferences below.
        ASSERT_TRUE(set.NameLabel && set.ValueLabel && set.ValueEdit && set.Slider);
        // The container comes from the run of the row, the same table the layout tests check, so
        // all four widgets of the row must have it as parent.
        QWidget *container =
            w.LiveEditing().ParameterRowContainer(static_cast<int>(tw::RunOfRow(row)->container));
        ASSERT_NE(container, nullptr);
        for (QWidget *c :
             {static_cast<QWidget *>(set.NameLabel), static_cast<QWidget *>(set.ValueLabel),
              static_cast<QWidget *>(set.ValueEdit), static_cast<QWidget *>(set.Slider)})
            EXPECT_EQ(c->parentWidget(), container);
        EXPECT_EQ(set.Slider->ParameterIndex, row);
        EXPECT_EQ(set.ValueEdit->ParameterIndex, row);
        EXPECT_EQ(set.ValueLabel->ParameterIndex, row);
        // The accessible name is the full Description even where the caption shows a shorter one,
        // as for row 4.
        EXPECT_EQ(set.Slider->accessibleName(),
                  QString::fromUtf8(tw::ParameterTable[static_cast<size_t>(row)].Description));
        EXPECT_EQ(set.Slider->Min(), tw::ParameterTable[static_cast<size_t>(row)].Min);
        const tw::RowGeometry g = tw::ParameterRowGeometry(row, 96);
        EXPECT_EQ(set.Slider->geometry(),
                  QRect(g.slider.left, g.slider.top, g.slider.width, g.slider.height));
        EXPECT_TRUE(set.ValueEdit->isReadOnly());
        // The caption is not covered by the value box, whatever the width of the system's font.
        EXPECT_LE(set.NameLabel->x() +
                      set.NameLabel->fontMetrics().horizontalAdvance(set.NameLabel->text()),
                  set.ValueEdit->x());
    }
    for (int r = 0; r < tw::ModSource2Count; ++r) {
        SCOPED_TRACE(r);
        const TParameterControlSet &set =
            w.LiveEditing().ModSource2Controls()[static_cast<size_t>(r)];
        ASSERT_TRUE(set.NameLabel && set.ValueLabel && set.ValueEdit && set.Slider);
        EXPECT_EQ(set.Slider->parentWidget(),
                  w.LiveEditing().ParameterRowContainer(
                      static_cast<int>(tw::ModSource2Layout[static_cast<size_t>(r)].container)));
        // Mod Source 2 sliders carry their own index r, not a parameter row. Their range is
        // 16..31, and the edit starts at 16.
        EXPECT_EQ(set.Slider->ParameterIndex, r);
        EXPECT_EQ(set.Slider->Min(), 16);
        EXPECT_EQ(set.Slider->Max(), 31);
        EXPECT_EQ(set.ValueEdit->text(), QStringLiteral("16"));
        EXPECT_EQ(TextColour(set.NameLabel), QColor(101, 102, 136));
        EXPECT_EQ(TextColour(set.ValueLabel), QColor(102, 102, 136));
        EXPECT_FALSE(set.Slider->isHidden());
        // Their labels stay empty until the slider first moves.
        EXPECT_TRUE(set.ValueLabel->text().isEmpty());
    }
}

// Row 1 on real widgets, against the same numbers as the 96 dpi case of Row1GeometryAt96And144Dpi.
TEST_F(WindowTest, Row1IsPlacedAsDesignedAt96Dpi) {
    TWindowProbe w(Open());
    const TParameterControlSet &set = w.LiveEditing().ParameterControls()[1];
    EXPECT_EQ(set.NameLabel->parentWidget(), w.Find<QWidget>("TabSheet_OSC12"));
    EXPECT_EQ(set.NameLabel->pos(), QPoint(8, 53));
    EXPECT_EQ(set.NameLabel->text(), QStringLiteral("Osc 1 coarse tuning"));
    EXPECT_TRUE(set.NameLabel->font().bold());
    EXPECT_EQ(set.NameLabel->font().pointSize(), 9);
    EXPECT_EQ(set.ValueLabel->pos(), QPoint(240, 35));
    EXPECT_EQ(set.ValueLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(set.Slider->geometry(), QRect(190, 48, 300, 23));
    EXPECT_EQ(set.Slider->Min(), -24);
    EXPECT_EQ(set.Slider->Max(), 24);
    EXPECT_EQ(set.ValueEdit->geometry(), QRect(140, 48, 43, 22));
    EXPECT_EQ(set.ValueEdit->text(), QStringLiteral("0"));
}

TEST_F(WindowTest, ReservedRowsAreGreyWithAnEditAndNoSlider) {
    TWindowProbe w(Open());
    // The rows expected to be reserved, among them row 3 from the caption test and row 94 from the
    // layout test.
    const int reserved[] = {3,   7,   20,  24,  47,  55,  73,  81,  94,  102, 115,
                            142, 154, 162, 182, 186, 199, 203, 230, 238, 252, 260};
    std::set<int> reservedRows(std::begin(reserved), std::end(reserved));
    const QColor grey(153, 153, 153);
    for (int row = 0; row < tw::ParameterCount; ++row) {
        SCOPED_TRACE(row);
        const TParameterControlSet &set =
            w.LiveEditing().ParameterControls()[static_cast<size_t>(row)];
        // Reserved rows keep a visible edit but hide the slider. No other row may have a grey
        // caption.
        if (reservedRows.count(row)) {
            EXPECT_EQ(set.NameLabel->text(), QStringLiteral("Reserved"));
            EXPECT_EQ(TextColour(set.NameLabel), grey);
            EXPECT_EQ(TextColour(set.ValueLabel), grey);
            EXPECT_FALSE(set.ValueEdit->isHidden());
            EXPECT_TRUE(set.Slider->isHidden());
        } else {
            EXPECT_NE(TextColour(set.NameLabel), grey);
            EXPECT_FALSE(set.Slider->isHidden());
        }
    }
    // 385 is row 94's base line from ReservedRow94HasAFreeLineOfItsOwn, and its edit's top sits 13
    // pixels below it.
    EXPECT_EQ(w.LiveEditing().ParameterControls()[94].ValueEdit->y(), 385 + 13);
}

} // namespace
