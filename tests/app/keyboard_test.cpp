// The on-screen keyboard strip: its notes and their note-offs as they leave the open outputs,
// and View menu "Keyboard".

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "app/parts/keyboard.h"
#include "app/widgets/keyboardstrip.h"
#include "windowfixture.h"
#include "windowprobe.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;

class KeyboardTest : public WindowTest {
  protected:
    QAction *Menu_View_Keyboard() const { return Find<QAction>("Menu_View_Keyboard"); }
    QSpinBox *SpinEdit_MIDIchannel() const { return Find<QSpinBox>("SpinEdit_MIDIchannel"); }

    // Two plain outputs, both open, the strip shown and the window active, so that the keys
    // can have the focus.
    TMainForm &OpenWithTwoOutputs(int deviceIndex = 0) {
        service->AddOutputPort("Out A");
        service->AddOutputPort("Out B");
        TWindowProbe w(Open());
        EndDetection();
        if (deviceIndex != 0) {
            ComboBoxDevice()->setCurrentIndex(deviceIndex);
            emit ComboBoxDevice()->activated(deviceIndex);
            EndDetection();
        }
        for (int port = 0; port < 2; ++port)
            tw::MidiOutput().OpenPort(port);
        Menu_View_Keyboard()->setChecked(true);
        w.Form().activateWindow();
        QApplication::setActiveWindow(&w.Form());
        Keys(w)->setFocus();
        QCoreApplication::processEvents();
        service->SetRecording(true);
        service->ClearSent();
        return w.Form();
    }
    void EndDetection() {
        if (TimerTimeout()->Enabled())
            emit TimerTimeout()->Timer();
    }
    static TPianoKeys *Keys(const TWindowProbe &w) { return w.Keyboard().Strip().Keys; }
    // The middle of a key at a share of its height from its top.
    static QPoint On(const TWindowProbe &w, int semitone, double height = 0.5) {
        const QRectF key = Keys(w)->KeyRect(semitone);
        return QPointF(key.center().x(), key.top() + key.height() * height).toPoint();
    }
    // The channel messages each port got since the last look (a device switch probes the
    // ports with SysEx as well): the same on both.
    Messages Sent() {
        service->WaitIdle();
        const auto channelMessages = [this](int port) {
            Messages m;
            for (const Bytes &b : service->Sent(port))
                if (!b.empty() && b[0] != 0xF0)
                    m.push_back(b);
            return m;
        };
        const Messages a = channelMessages(0);
        EXPECT_EQ(channelMessages(1), a);
        service->ClearSent();
        return a;
    }
};

TEST_F(KeyboardTest, AClickPlaysTheKeyOnTheChannelWithTheDevicesOffsetAndItsHeightsVelocity) {
    TWindowProbe w(OpenWithTwoOutputs(1)); // Bass II: an octave down
    SpinEdit_MIDIchannel()->setValue(3);
    service->ClearSent();
    QTest::mousePress(Keys(w), Qt::LeftButton, {}, On(w, 4, 0.99)); // E3, low on the key
    const Messages on = Sent();
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0][0], 0x92);
    EXPECT_EQ(on[0][1], 52 - 12);
    EXPECT_GE(on[0][2], 120);
    QTest::mouseRelease(Keys(w), Qt::LeftButton, {}, On(w, 4, 0.99));
    EXPECT_EQ(Sent(), (Messages{{0x82, 40, 0}}));

    // A click high on a key is soft; the velocity box plays every note alike.
    QTest::mouseClick(Keys(w), Qt::LeftButton, {}, On(w, 0, 0.05));
    Messages soft = Sent();
    ASSERT_EQ(soft.size(), 2u);
    EXPECT_LE(soft[0][2], 12);
    w.Keyboard().Strip().SpinEdit_KeyboardVelocity->setValue(77);
    QTest::mouseClick(Keys(w), Qt::LeftButton, {}, On(w, 1, 0.05)); // a black key
    EXPECT_EQ(Sent(), (Messages{{0x92, 49 - 12, 77}, {0x82, 37, 0}}));
}

TEST_F(KeyboardTest, ADragEndsEachNoteAsTheMouseMovesOn) {
    TWindowProbe w(OpenWithTwoOutputs());
    QTest::mousePress(Keys(w), Qt::LeftButton, {}, On(w, 0, 0.9));
    QMouseEvent move(QEvent::MouseMove, QPointF(On(w, 2, 0.9)), Keys(w)->mapToGlobal(On(w, 2, 0.9)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Keys(w), &move);
    QTest::mouseRelease(Keys(w), Qt::LeftButton, {}, On(w, 2, 0.9));
    const Messages sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0][1], 48);
    EXPECT_EQ(sent[1], (Bytes{0x80, 48, 0}));
    EXPECT_EQ(sent[2][0], 0x90);
    EXPECT_EQ(sent[2][1], 50);
    EXPECT_EQ(sent[3], (Bytes{0x80, 50, 0}));
}

TEST_F(KeyboardTest, TheComputersKeysPlayWhileTheKeysHaveTheFocusAndZXShiftTheOctave) {
    TWindowProbe w(OpenWithTwoOutputs());
    ASSERT_TRUE(Keys(w)->hasFocus());
    QTest::keyPress(Keys(w), Qt::Key_A);
    QTest::keyPress(Keys(w), Qt::Key_A, Qt::NoModifier, -1); // held: no second note
    QTest::keyRelease(Keys(w), Qt::Key_A);
    QTest::keyClick(Keys(w), Qt::Key_X);
    QTest::keyPress(Keys(w), Qt::Key_K); // the C above the octave of A
    QTest::keyPress(Keys(w), Qt::Key_W);
    EXPECT_EQ(Sent(), (Messages{{0x90, 48, 100}, {0x80, 48, 0}, {0x90, 72, 100}, {0x90, 61, 100}}));
    EXPECT_EQ(w.Keyboard().Strip().LabelKeyboardRange->text(), QStringLiteral("C4 \u2013 B6"));

    // The focus goes elsewhere while K and W are held: both notes go off.
    w.Find<QSpinBox>("SpinEdit_TargetPatchNumber")->setFocus();
    QCoreApplication::processEvents();
    ASSERT_FALSE(Keys(w)->hasFocus());
    const Messages off = Sent();
    EXPECT_EQ(off.size(), 2u);
    for (const Bytes &b : {Bytes{0x80, 72, 0}, Bytes{0x80, 61, 0}})
        EXPECT_NE(std::find(off.begin(), off.end(), b), off.end());
    QTest::keyRelease(Keys(w), Qt::Key_K); // nothing left to end
    EXPECT_TRUE(Sent().empty());
}

// Each way a held note must end, with the note-off it sends.
struct EndCase {
    const char *what;
    void (*act)(const TWindowProbe &);
};
const EndCase kEndCases[] = {
    {"the channel changed",
     [](const TWindowProbe &w) { w.Find<QSpinBox>("SpinEdit_MIDIchannel")->setValue(5); }},
    {"the device switched",
     [](const TWindowProbe &w) {
         w.Find<QComboBox>("ComboBoxDevice")->setCurrentIndex(1);
         emit w.Find<QComboBox>("ComboBoxDevice")->activated(1);
     }},
    {"a transfer beginning", [](const TWindowProbe &w) { w.Transfer().LockControls(); }},
    {"the strip hidden",
     [](const TWindowProbe &w) { w.Find<QAction>("Menu_View_Keyboard")->trigger(); }},
    {"the window closed", [](const TWindowProbe &w) { w.Form().close(); }},
};

class KeyboardEndTest : public KeyboardTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(KeyboardEndTest, EveryHeldNoteGoesOffOnTheChannelItWentOn) {
    TWindowProbe w(OpenWithTwoOutputs());
    QTest::keyPress(Keys(w), Qt::Key_S);
    EXPECT_EQ(Sent(), (Messages{{0x90, 50, 100}}));
    GetParam().act(w);
    const Messages after = Sent();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), (Bytes{0x80, 50, 0}));
    EXPECT_FALSE(w.Keyboard().Notes().AnySounding());
}

INSTANTIATE_TEST_SUITE_P(Keyboard, KeyboardEndTest, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase> &info) {
                             std::string name;
                             for (const char *c = info.param.what; *c; ++c)
                                 if (std::isalpha(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

TEST_F(KeyboardTest, ViewKeyboardGrowsTheWindowByTheStripAndIsRemembered) {
    TWindowProbe w(Open());
    const int height = w.Form().height();
    EXPECT_FALSE(w.Keyboard().Shown());
    Menu_View_Keyboard()->trigger();
    EXPECT_TRUE(w.Keyboard().Shown());
    EXPECT_EQ(w.Form().height(), height + TKeyboardStrip::kStripHeight);
    EXPECT_TRUE(w.Keyboard().Strip().isVisible());
    w.Form().close();
    window.reset();

    TWindowProbe again(Open());
    EXPECT_TRUE(again.Keyboard().Shown());
    EXPECT_TRUE(Menu_View_Keyboard()->isChecked());
    Menu_View_Keyboard()->trigger();
    EXPECT_EQ(again.Form().height(), height);
}

} // namespace
