// What the user sees of the window's layout at once: boxes wide enough for their values,
// pictures beside the control they show, never over a caption. ctest runs these tests once
// more with the window drawn at 1.5 times the size (144 dpi).

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "app/widgets/myecslider.h"
#include "app/widgets/picture.h"
#include "params/parameterlayout.h"
#include "windowfixture.h"

TEST_F(WindowTest, MidiChannelBoxShowsEveryChannelWhole) {
    TWindowProbe w(Open());
    WaitForDetection();
    QSpinBox *box = w.Find<QSpinBox>("SpinEdit_MIDIchannel");
    // It keeps its place and height and stays short of the label beside it.
    EXPECT_EQ(box->pos(), QPoint(208, 8));
    EXPECT_EQ(box->height(), 23);
    const QLabel *presetLabel = w.Find<QLabel>("Label2"); // "RAM Preset Number"
    EXPECT_LT(box->geometry().right(), presetLabel->x());
    // The box's own measure of the room its widest value needs, arrows and frame included.
    EXPECT_GE(box->width(), box->sizeHint().width());
    // And the text field beside the arrows holds every channel's digits with the field's
    // two-pixel margins on both sides.
    auto *edit = box->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    for (int channel = 1; channel <= 16; ++channel)
        EXPECT_GE(edit->width(),
                  edit->fontMetrics().horizontalAdvance(QString::number(channel)) + 4)
            << channel;
}

// The filter-type and LFO-shape pictures sit on their row's line just right of its slider,
// and nothing else on the page (caption, value label, box, slider, header) lies under them.
TEST_F(WindowTest, FilterTypePictureSitsBesideItsSliderAndCoversNothing) {
    TWindowProbe w(Open());
    WaitForDetection();
    const struct {
        TPicture *picture;
        QWidget *page;
        int row;
    } cases[] = {{ImageFilterType(), w.Find<QWidget>("Filter1"), 42},
                 {ImageWaveshapeType(), w.Find<QWidget>("TabSheet_LFO12"), 136}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_EQ(c.picture->parentWidget(), c.page);
        const QRect picture = c.picture->geometry();
        const QRect slider =
            w.LiveEditing().ParameterControls()[static_cast<size_t>(c.row)].Slider->geometry();
        EXPECT_GT(picture.left(), slider.right());
        EXPECT_LE(picture.left() - slider.right(), tw::Scaled(20, w.Form().logicalDpiX()));
        EXPECT_GE(picture.center().y(), slider.top());
        EXPECT_LE(picture.center().y(), slider.bottom());
        for (QWidget *other :
             c.page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other == c.picture || other->isHidden())
                continue;
            EXPECT_FALSE(other->geometry().intersects(picture))
                << other->objectName().toStdString() << " under the picture of row " << c.row;
        }
    }
    // The LFO shape keeps its designed place.
    if (w.Form().logicalDpiX() == 96) {
        EXPECT_EQ(ImageWaveshapeType()->geometry(), QRect(371, 53, 38, 19));
    }
}
