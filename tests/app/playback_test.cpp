// The test note, the melody and the chords, as they leave the window's open outputs.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/widgets/eventtimer.h"
#include "windowfixture.h"
#include "windowprobe.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;

// Each test opens the window on the in-memory MIDI service and reads back, port by port, the
// messages it recorded.
class PlaybackTest : public WindowTest {
  protected:
    QPushButton *ButtonPlayMIDImelody() const { return Find<QPushButton>("ButtonPlayMIDImelody"); }
    TEventTimer *TimerMIDImelody() const { return Find<TEventTimer>("TimerMIDImelody"); }
    QPushButton *ButtonPlayMIDIchords() const { return Find<QPushButton>("ButtonPlayMIDIchords"); }
    TEventTimer *TimerMIDIchords() const { return Find<TEventTimer>("TimerMIDIchords"); }
    QPushButton *ButtonSendMIDINote() const { return Find<QPushButton>("ButtonSendMIDINote"); }

    // Two plain outputs, both open, and nothing else: what the window sends is all they get.
    TMainForm &OpenWithTwoOutputs(int deviceIndex) {
        service->AddOutputPort("Out A");
        service->AddOutputPort("Out B");
        TMainForm &w = Open();
        EndDetection();
        ComboBoxDevice()->setCurrentIndex(deviceIndex);
        emit ComboBoxDevice()->activated(deviceIndex);
        EndDetection();
        for (int port = 0; port < 2; ++port)
            tw::MidiOutput().OpenPort(port);
        service->SetRecording(true);
        service->ClearSent();
        pauses.clear();
        return w;
    }

    // No module answers the port detection of the start-up and the device switch: its timeout
    // ends it, as it would after a moment.
    void EndDetection() {
        if (TimerTimeout()->Enabled())
            emit TimerTimeout()->Timer();
    }

    // The stop sequence expected on the channel: note-offs for notes 66 to 85 (20 messages), then
    // controller 0x78 (All Sound Off) with value 0, then the single byte 0xFF (System Reset). On
    // channel 2, for example, the status bytes are 0x82 and 0xB2.
    static Messages StopCleanUp(uint8_t channel) {
        Messages m;
        for (int note = 66; note <= 85; ++note)
            m.push_back({uint8_t(0x80 | channel), uint8_t(note), 0});
        m.push_back({uint8_t(0xB0 | channel), 0x78, 0x00});
        m.push_back({0xFF});
        return m;
    }

    // Both ports must have received exactly the same list. Clearing afterwards lets the next
    // expectation start empty.
    void ExpectOnBothPorts(const Messages &expected, const char *what) {
        for (int port = 0; port < 2; ++port)
            EXPECT_EQ(service->Sent(port), expected) << what << ", port " << port;
        service->ClearSent();
    }
};

Messages Concat(std::initializer_list<Messages> parts) {
    Messages all;
    for (const Messages &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(PlaybackTest, MelodyOnTheBassIIPlaysAnOctaveDownAndStopsWithItsCleanUp) {
    TWindowProbe w(OpenWithTwoOutputs(1));
    // Starting the melody enables its timer and turns the button into its stop button.
    QTest::mouseClick(ButtonPlayMIDImelody(), Qt::LeftButton);
    EXPECT_TRUE(TimerMIDImelody()->Enabled());
    EXPECT_EQ(ButtonPlayMIDImelody()->text(), QStringLiteral("stop Melody"));

    // The counter is 0 after start-up: the very first tick sends nothing.
    emit TimerMIDImelody()->Timer();
    ExpectOnBothPorts({}, "first tick after start-up");
    emit TimerMIDImelody()->Timer();
    // Step 1 is a note-on for note 54 with velocity 127 on channel 0.
    ExpectOnBothPorts({{0x90, 54, 127}}, "step 1");
    // From step 2 on, each step first ends the previous note and then starts the next. Step 8
    // plays note 63 with velocity 27.
    for (int step = 2; step <= 8; ++step)
        emit TimerMIDImelody()->Timer();
    ExpectOnBothPorts(Concat({{{0x80, 54, 127}, {0x90, 54, 127}},
                              {{0x80, 54, 127}, {0x90, 56, 127}},
                              {{0x80, 56, 127}, {0x90, 58, 127}},
                              {{0x80, 58, 127}, {0x90, 54, 127}},
                              {{0x80, 54, 127}, {0x90, 54, 127}},
                              {{0x80, 54, 127}, {0x90, 66, 127}},
                              {{0x80, 66, 127}, {0x90, 63, 27}}}),
                      "steps 2-8");
    for (int step = 9; step <= 16; ++step)
        emit TimerMIDImelody()->Timer();
    service->ClearSent();
    // The tick after step 16 sends only step 1's note-on, with no note-off before it.
    emit TimerMIDImelody()->Timer();
    ExpectOnBothPorts({{0x90, 54, 127}}, "after step 16 the melody starts over");

    QTest::mouseClick(ButtonPlayMIDImelody(), Qt::LeftButton);
    EXPECT_FALSE(TimerMIDImelody()->Enabled());
    EXPECT_EQ(ButtonPlayMIDImelody()->text(), QStringLiteral("start Melody"));
    EXPECT_EQ(ButtonPlayMIDIchords()->text(), QStringLiteral("play Chords"));
    // Stopping sends the clean-up on channel 0 and records two sleeps of 100 ms. PlayStep stays at
    // 1, the step that the last tick played.
    ExpectOnBothPorts(StopCleanUp(0), "stop");
    EXPECT_EQ(pauses, (std::vector<std::pair<tw::PauseKind, int>>{{tw::PauseKind::Sleep, 100},
                                                                  {tw::PauseKind::Sleep, 100}}));
    EXPECT_EQ(w.Playback().PlayStep(), 1);
}

TEST_F(PlaybackTest, ChordsStartedDuringTheMelodyStopItFirstAndAreNotTransposed) {
    TWindowProbe w(OpenWithTwoOutputs(1));
    // Channel 2 makes the status bytes 0x82, 0x92 and 0xB2.
    w.State().MidiChannel = 2;
    QTest::mouseClick(ButtonPlayMIDImelody(), Qt::LeftButton);
    for (int i = 0; i < 5; ++i)
        emit TimerMIDImelody()->Timer();
    service->ClearSent();

    // Starting the chords while the melody runs stops the melody first. Its clean-up, on the
    // current channel, is sent before any chord.
    QTest::mouseClick(ButtonPlayMIDIchords(), Qt::LeftButton);
    EXPECT_FALSE(TimerMIDImelody()->Enabled());
    EXPECT_TRUE(TimerMIDIchords()->Enabled());
    EXPECT_EQ(ButtonPlayMIDImelody()->text(), QStringLiteral("start Melody"));
    EXPECT_EQ(ButtonPlayMIDIchords()->text(), QStringLiteral("stop Chords"));
    ExpectOnBothPorts(StopCleanUp(2), "the melody's clean-up");

    // The first chord step sends note-offs for 61, 65 and 68 before the note-ons for 66, 70 and
    // 73, although no chord has played yet. The notes are not moved down an octave as the melody's
    // are.
    emit TimerMIDIchords()->Timer();
    ExpectOnBothPorts({{0x82, 61, 127},
                       {0x82, 65, 127},
                       {0x82, 68, 127},
                       {0x92, 66, 127},
                       {0x92, 70, 127},
                       {0x92, 73, 127}},
                      "chord step 1");
    for (int step = 2; step <= 32; ++step)
        emit TimerMIDIchords()->Timer();
    service->ClearSent();
    // The 33rd tick starts the 32 steps over with a chord step of six messages.
    emit TimerMIDIchords()->Timer();
    EXPECT_EQ(service->Sent(0).size(), 6u) << "after step 32 the chords start over";

    QTest::mouseClick(ButtonPlayMIDIchords(), Qt::LeftButton);
    EXPECT_FALSE(TimerMIDIchords()->Enabled());
    EXPECT_EQ(ButtonPlayMIDIchords()->text(), QStringLiteral("start Chords"));
}

TEST_F(PlaybackTest, TestNoteOnChannel3ReachesBothPortsAndItsNoteOffFollows) {
    TWindowProbe w(OpenWithTwoOutputs(1));
    w.State().MidiChannel = 3;
    EditMidiMonOut()->clear();
    QTest::mouseClick(ButtonSendMIDINote(), Qt::LeftButton);

    // Only the note-on is sent at once; the note-off is posted.
    ASSERT_EQ(service->Sent(0).size(), 1u);
    const Bytes on = service->Sent(0)[0];
    EXPECT_EQ(service->Sent(1), Messages{on});
    ASSERT_EQ(on.size(), 3u);
    EXPECT_EQ(on[0], 0x93);
    // The note may vary; only its range is fixed.
    EXPECT_GE(on[1], 30); // the Bass II's range
    EXPECT_LE(on[1], 64);
    EXPECT_EQ(on[2], 127);
    // The monitor shows each message as upper-case hex bytes, prefixed with the port index 00 or
    // 01, with one space between the two ports' entries.
    const QString note = QStringLiteral("%1").arg(on[1], 2, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(EditMidiMonOut()->text(), QStringLiteral("0093") + note + QStringLiteral("7F 0193") +
                                            note + QStringLiteral("7F"));

    service->ClearSent();
    // Processing events delivers the posted note-off with velocity 0 on both ports. One sleep of
    // 270 ms is recorded.
    QCoreApplication::processEvents(); // the posted note-off
    ExpectOnBothPorts({{0x83, on[1], 0}}, "note-off");
    EXPECT_EQ(pauses, (std::vector<std::pair<tw::PauseKind, int>>{{tw::PauseKind::Sleep, 270}}));
}

TEST_F(PlaybackTest, WithoutAnOpenOutputNothingIsSentButTheSequenceStillAdvances) {
    TWindowProbe w(OpenWithTwoOutputs(0));
    // The ports are closed after the fixture opened them, so the window has devices but no open
    // output.
    for (int port = 0; port < 2; ++port)
        tw::MidiOutput().ClosePort(port);
    const QString monitor = EditMidiMonOut()->text();

    QTest::mouseClick(ButtonSendMIDINote(), Qt::LeftButton);
    QCoreApplication::processEvents();
    QTest::mouseClick(ButtonPlayMIDImelody(), Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        emit TimerMIDImelody()->Timer();
    // Three ticks move PlayStep to 3 even though nothing can be sent.
    EXPECT_EQ(w.Playback().PlayStep(), 3);
    QTest::mouseClick(ButtonPlayMIDImelody(), Qt::LeftButton);

    // Neither port receives anything, and the output monitor stays as it was.
    EXPECT_TRUE(service->Sent(0).empty());
    EXPECT_TRUE(service->Sent(1).empty());
    EXPECT_EQ(EditMidiMonOut()->text(), monitor);
}

} // namespace
