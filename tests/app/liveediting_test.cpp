// The live path: slider moves sent to the module on every open output, stored patches shown
// in the rows without sending, value labels, the pictures, the program-type pages and the
// waveshape limits of the device switch.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "app/widgets/myecslider.h"
#include "app/widgets/picture.h"
#include "params/parameters.h"
#include "synth/sysexmemory.h"
#include "windowfixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Turns SysEx text into bytes with tw::SysExTextToStream, so expected messages can be written as
// hex strings and compared whole with what a port got.
Bytes Hex(const char *text) {
    Bytes out;
    tw::SysExTextToStream(text, out);
    return out;
}

// Moves a slider to a value as a change (first away from it, if it stands there already).
void MoveTo(TMyECSlider *slider, int value) {
    // If the slider already stands at the target, it is first moved one step away, so that the
    // last SetPosition is always a real change. It steps up from the minimum and down otherwise.
    // With Min 0 and the slider at 0, MoveTo(s, 0) goes 0 → 1 → 0.
    if (slider->Value() == value)
        slider->SetPosition(value == slider->Min() ? value + 1 : value - 1);
    slider->SetPosition(value);
}

// Fixture for tests that move sliders and check the outgoing messages, port by port, through the
// recording service.
class LiveEditingTest : public WindowTest {
  protected:
    // Two recording outputs open and a third closed, besides whatever the window opens.
    TWindowProbe OpenWithPorts() {
        // Three ports are added before the window opens. After it opens, A and B are opened and
        // the third is closed explicitly, so their states hold whatever the window did at startup.
        portA = service->AddOutputPort("Recorder A");
        portB = service->AddOutputPort("Recorder B");
        portClosed = service->AddOutputPort("Recorder closed");
        TWindowProbe w(Open());
        tw::MidiOutput().OpenPort(portA);
        tw::MidiOutput().OpenPort(portB);
        tw::MidiOutput().ClosePort(portClosed);
        // Recording is switched on only now, and ClearSent drops anything already queued, so each
        // test starts with empty logs.
        service->SetRecording(true);
        ClearSent();
        return w;
    }
    void ClearSent() {
        // Waiting for the service to go idle first keeps a send that is still in flight from
        // landing after the clear.
        service->WaitIdle();
        service->ClearSent();
    }
    std::vector<Bytes> SentOn(int port) {
        // Waits until sends caused by earlier slider moves have reached the recorder, so the list
        // is complete.
        service->WaitIdle();
        return service->Sent(port);
    }
    // The parameter changes among what a port got (byte 7 is the command 08).
    std::vector<Bytes> ParameterChangesOn(int port) {
        // A parameter change is 13 bytes long. The first expected message below is 10 + 2 + 1
        // bytes from its three strings. Messages of other lengths or commands are skipped.
        std::vector<Bytes> changes;
        for (const Bytes &m : SentOn(port))
            if (m.size() == 13 && m[7] == 0x08)
                changes.push_back(m);
        return changes;
    }
    // A generated dump for the given patch number, which tests edit with tw::SetParameterValue and
    // then store with FillSlot.
    Bytes Dump(int patch) { return tw::GeneratedPatch(0, patch); }

    // Set to -1 until OpenWithPorts assigns the real port numbers.
    int portA = -1, portB = -1, portClosed = -1;
};

TEST_F(LiveEditingTest, SliderMoveSendsOneParameterChangeOnEveryOpenPort) {
    struct Case {
        bool modSource2;
        int row;
        int value;
        uint8_t channel;
        const char *bytes;
        const char *edit;
        const char *monitor;
    };
    // Each case gives the row (in ModSource2Controls when modSource2 is set), the value, the MIDI
    // channel, the whole expected message, and the texts expected in the row's edit and in the
    // monitor.
    const Case cases[] = {
        {false, 1, -24, 0,
         "F000001B020900080001"
         "0E08"
         "F7",
         "-24", "SysEx $0E08"},
        {false, 169, 3, 5,
         "F000001B020905080129"
         "0003"
         "F7",
         "3", "SysEx $0003"},
        {true, 4, 21, 0,
         "F000001B02090008024E"
         "0105"
         "F7",
         "21", "SysEx $0105"},
    };
    TWindowProbe w(OpenWithPorts());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        ClearSent();
        w.State().MidiChannel = c.channel;
        const TParameterControlSet &set =
            c.modSource2 ? w.LiveEditing().ModSource2Controls()[static_cast<size_t>(c.row)]
                         : w.LiveEditing().ParameterControls()[static_cast<size_t>(c.row)];
        // A neighbour value is set first, downwards when the target is the maximum. The message
        // this sends is then cleared, so only the move to c.value is checked.
        set.Slider->SetPosition(c.value == set.Slider->Max() ? c.value - 1 : c.value + 1);
        ClearSent();
        w.State().PatchEdited = false;
        set.Slider->SetPosition(c.value);
        const std::vector<Bytes> expected{Hex(c.bytes)};
        EXPECT_EQ(SentOn(portA), expected);
        EXPECT_EQ(SentOn(portB), expected);
        EXPECT_TRUE(SentOn(portClosed).empty());
        EXPECT_EQ(set.ValueEdit->text(), QString::fromLatin1(c.edit));
        EXPECT_EQ(EditMidiMonOut()->text(), QString::fromLatin1(c.monitor));
        EXPECT_TRUE(w.State().PatchEdited);
        EXPECT_TRUE(ButtonSaveSoundToPresetNr()->isEnabled());
    }
    // The last case left ModSource2 row 4 at 21. Its label names that value.
    EXPECT_EQ(w.LiveEditing().ModSource2Controls()[4].ValueLabel->text(),
              QStringLiteral("Mod Wheel"));
    // The input log ends with the value of the last change, 21 from the third case.
    EXPECT_TRUE(MemoDataInputLog()->toPlainText().endsWith(
        QStringLiteral("TTrackBarExtChange value = 21")));
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(LiveEditingTest, WithNoPortOpenOnlyTheWindowChanges) {
    TWindowProbe w(OpenWithPorts());
    // All ports are closed, so the move must update the window but send nothing and raise no
    // dialog.
    tw::MidiOutput().CloseAllPorts();
    // A marker text shows whether the monitor edit gets rewritten.
    EditMidiMonOut()->setText(QStringLiteral("before"));
    MoveTo(w.LiveEditing().ParameterControls()[2].Slider, -99);
    EXPECT_EQ(w.LiveEditing().ParameterControls()[2].ValueEdit->text(), QStringLiteral("-99"));
    EXPECT_EQ(EditMidiMonOut()->text(), QStringLiteral("before"));
    EXPECT_TRUE(SentOn(portA).empty());
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(LiveEditingTest, AFailedSendShowsItsErrorAndTheNextMoveTriesAgain) {
    TWindowProbe w(OpenWithPorts());
    const std::string family = w.State().FamilyID;
    w.State().FamilyID = "02G9"; // not hexadecimal: the message cannot be built into bytes
    MoveTo(w.LiveEditing().ParameterControls()[12].Slider, 50);
    EXPECT_EQ(dialogs.Messages,
              QStringList{QStringLiteral("EXCEPTION in TMainForm.TrackBar_SendSysEx()")});
    EXPECT_TRUE(SentOn(portA).empty());
    EXPECT_TRUE(SentOn(portB).empty());
    // The failed send does not undo the move: slider and edit keep 50.
    EXPECT_EQ(w.LiveEditing().ParameterControls()[12].Slider->Value(), 50);
    EXPECT_EQ(w.LiveEditing().ParameterControls()[12].ValueEdit->text(), QStringLiteral("50"));

    // With the family restored, the next move sends one change on each port. The message count
    // stays at 1, so no second error appears.
    w.State().FamilyID = family;
    MoveTo(w.LiveEditing().ParameterControls()[12].Slider, 51);
    EXPECT_EQ(ParameterChangesOn(portA).size(), 1u);
    EXPECT_EQ(ParameterChangesOn(portB).size(), 1u);
    EXPECT_EQ(dialogs.Messages.size(), 1);
}

TEST_F(LiveEditingTest, ShowingAPatchSendsNothingAndSetsEveryRowFromTheDump) {
    TWindowProbe w(OpenWithPorts());
    Bytes dump = Dump(3);
    tw::SetParameterValue(dump, 1, -24);
    tw::SetParameterValue(dump, 9,
                          static_cast<int8_t>(0x5C)); // Mod Source 1 = 12, Mod Source 2 = 21
    tw::SetParameterValue(dump, 13, static_cast<int8_t>(0x35)); // low nibble only: 5
    tw::SetParameterValue(dump, 0, 127);                        // above the Synth's 123
    tw::SetParameterValue(dump, 42, -1);                        // below 0, slider already at 0
    tw::SetParameterValue(dump, 169, 2);
    dump[tw::DumpOffset(2)] = 0x1A; // the upper bits of a stored byte are ignored: A5 = -91
    dump[tw::DumpOffset(2) + 1] = 0x05;
    // The edited dump must be stored in slot 3 before it can be shown.
    ASSERT_TRUE(w.State().SXMem->FillSlot(3, dump));
    // Precondition for row 42: the slider is already at 0, so clamping the stored -1 to 0 causes
    // no change event.
    ASSERT_EQ(w.LiveEditing().ParameterControls()[42].Slider->Value(), 0);
    // A page other than the oscillator page is selected, so the later check proves that showing a
    // patch switches to TabSheet_OSC12_Main.
    w.Find<QTabWidget>("ExtendedNotebookSub1")->setCurrentWidget(w.Find<QWidget>("TabSheet_LFO12"));
    MemoDataInputLog()->clear();

    w.LiveEditing().ShowPatchInControls(3);

    EXPECT_TRUE(SentOn(portA).empty());
    EXPECT_TRUE(SentOn(portB).empty());
    // Sending is enabled again once the rows are filled, although no row's change was sent while
    // showing.
    EXPECT_TRUE(w.LiveEditing().SendEnabled());
    EXPECT_FALSE(w.State().PatchEdited);
    EXPECT_FALSE(ButtonSaveSoundToPresetNr()->isEnabled());
    EXPECT_EQ(w.Find<QTabWidget>("ExtendedNotebookSub1")->currentWidget(),
              w.Find<QWidget>("TabSheet_OSC12_Main"));
    // Window updates are enabled again after the rows have been filled.
    EXPECT_TRUE(w.Form().updatesEnabled());

    auto row = [&](int i) { return w.LiveEditing().ParameterControls()[static_cast<size_t>(i)]; };
    EXPECT_EQ(row(1).Slider->Value(), -24);
    EXPECT_EQ(row(1).ValueEdit->text(), QStringLiteral("-24"));
    EXPECT_EQ(row(2).Slider->Value(), -91);
    EXPECT_EQ(row(9).Slider->Value(), 12);
    EXPECT_EQ(row(9).ValueEdit->text(), QStringLiteral("12")); // rewritten by its handler
    EXPECT_EQ(w.LiveEditing().ModSource2Controls()[0].Slider->Value(), 21);
    EXPECT_EQ(w.LiveEditing().ModSource2Controls()[0].ValueEdit->text(), QStringLiteral("21"));
    EXPECT_TRUE(MemoDataInputLog()->toPlainText().contains(
        QStringLiteral("TTrackBarExtChange value = 21")));
    EXPECT_EQ(row(13).Slider->Value(), 5);
    // Clamped: the slider moved, so its handler rewrote the edit with the clamped value ...
    EXPECT_EQ(row(0).Slider->Value(), 123);
    EXPECT_EQ(row(0).ValueEdit->text(), QStringLiteral("123"));
    // ... while a slider that stays where it was leaves the decoded value in the edit.
    EXPECT_EQ(row(42).Slider->Value(), 0);
    EXPECT_EQ(row(42).ValueEdit->text(), QStringLiteral("-1"));
    EXPECT_EQ(row(169).Slider->Value(), 2);

    // The first move afterwards is an edit again, and is sent.
    MoveTo(row(1).Slider, 5);
    // After showing, the next move counts as an edit again: the flag is set, the save button is
    // enabled and one change goes out.
    EXPECT_TRUE(w.State().PatchEdited);
    EXPECT_TRUE(ButtonSaveSoundToPresetNr()->isEnabled());
    EXPECT_EQ(ParameterChangesOn(portA).size(), 1u);
}

// Row 9's byte holds two values: the low nibble is Mod Source 1, and the high nibble plus 16 is
// Mod Source 2. For 0xC5 that gives 5 and 12 + 16 = 28.
TEST_F(LiveEditingTest, Row9HighNibbleIsModSource2PlusSixteen) {
    TWindowProbe w(OpenWithPorts());
    const std::pair<uint8_t, std::pair<int, int>> cases[] = {
        {0x5C, {12, 21}}, {0xC5, {5, 28}}, {0x00, {0, 16}}, {0xFF, {15, 31}}};
    for (auto [byte, expected] : cases) {
        SCOPED_TRACE(byte);
        Bytes dump = Dump(7);
        tw::SetParameterValue(dump, 9, static_cast<int8_t>(byte));
        ASSERT_TRUE(w.State().SXMem->FillSlot(7, dump));
        w.LiveEditing().ShowPatchInControls(7);
        EXPECT_EQ(w.LiveEditing().ParameterControls()[9].Slider->Value(), expected.first);
        EXPECT_EQ(w.LiveEditing().ModSource2Controls()[0].Slider->Value(), expected.second);
    }
    // None of the four shows sent anything.
    EXPECT_TRUE(SentOn(portA).empty());
}

// A dump one byte short, the empty slot 5, 64 and -1 are all ignored: row 1 keeps the 7 it was
// moved to.
TEST_F(LiveEditingTest, OnlyAFullDumpIsShown) {
    TWindowProbe w(OpenWithPorts());
    MoveTo(w.LiveEditing().ParameterControls()[1].Slider, 7);
    Bytes shortDump = Dump(4);
    tw::SetParameterValue(shortDump, 1, -24);
    shortDump.pop_back();
    ASSERT_TRUE(w.State().SXMem->FillSlot(4, shortDump));
    // The flag is set beforehand, so a show that did run would be seen clearing it.
    w.State().PatchEdited = true;
    for (int patch : {4, 5 /* empty */, 64, -1}) {
        w.LiveEditing().ShowPatchInControls(patch);
        EXPECT_EQ(w.LiveEditing().ParameterControls()[1].Slider->Value(), 7) << patch;
        EXPECT_TRUE(w.State().PatchEdited);
    }
}

// Program type 0 shows only the first oscillator-pair page and 1 only the second, while 3 and -1
// show both. The final 0 checks that a page hidden earlier comes back.
TEST_F(LiveEditingTest, ProgramTypeShowsTheOscillatorPairPagesItUses) {
    TWindowProbe w(OpenWithPorts());
    struct Case {
        int programType;
        bool pair1, pair2;
    };
    const Case cases[] = {
        {0, true, false}, {1, false, true}, {3, true, true}, {-1, true, true}, {0, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.programType);
        Bytes dump = Dump(9);
        tw::SetParameterValue(dump, 169, static_cast<int8_t>(c.programType));
        ASSERT_TRUE(w.State().SXMem->FillSlot(9, dump));
        w.LiveEditing().ShowPatchInControls(9);
        EXPECT_EQ(IsTabVisible(TabSheetOSC12()), c.pair1);
        EXPECT_EQ(IsTabVisible(TabSheetOSC34()), c.pair2);
    }
    // Moving the slider does the same.
    MoveTo(w.LiveEditing().ParameterControls()[169].Slider, 1);
    // Moving row 169 to 1 hides the first pair's page just as showing a patch does. Moving it to 4
    // shows both pages.
    EXPECT_FALSE(IsTabVisible(TabSheetOSC12()));
    EXPECT_TRUE(IsTabVisible(TabSheetOSC34()));
    MoveTo(w.LiveEditing().ParameterControls()[169].Slider, 4);
    EXPECT_TRUE(IsTabVisible(TabSheetOSC12()));
    EXPECT_TRUE(IsTabVisible(TabSheetOSC34()));
}

TEST_F(LiveEditingTest, ValueLabelsNameTheValueForEachKindOfRow) {
    TWindowProbe w(OpenWithPorts());
    struct Case {
        int number;
        int value;
        int device; // the device box's item; -1 none
        const char *text;
    };
    const Case cases[] = {
        {0, 5, 0, "Saw"},
        {0, 5, 1, "PICKBS"},
        {17, 5, 1, "PICKBS"},
        {0, 5, -1, "5"},
        {179, 5, 1, "Saw"},
        {196, 5, 0, "Saw"},
        {8, 12, 0, "1 octave"},
        {5, 5, 0, "Mod Wheel"},
        {9, 9, 0, "LFO 1"},
        {13, 1, 0, "Velocity"},
        {56, 15, 0, "MIDI Expression Controller (#11)"},
        {42, 2, 0, "Band Pass"},
        {136, 3, 0, "Square"},
        {169, 4, 0, "Oscillator pair 1 & 2 crossfade"},
        {16, 0, 0, "Off"},
        {177, 1, 0, "On"},
        {273, 0, 0, "FrontPanel / MIDI"},
        {273, 1, 0, "Force Legato Off"},
        {273, 2, 0, "Force Legato On"},
        {1, -24, 0, "-24"},
        {225, 3, 0, "High Pass"},
        {330, 21, 0, "Mod Wheel"},
        {343, 31, 0, "MIDI Expression Controller (#11)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        SCOPED_TRACE(c.text);
        // Item -1 selects no device, and then the waveshape row shows the bare number.
        w.Shell().ChooseDevice(c.device);
        // Numbers from 330 up address ModSource2 rows at offset 330, so 343 is ModSource2 row 13.
        const bool ms2 = c.number >= 330;
        const TParameterControlSet &set =
            ms2 ? w.LiveEditing().ModSource2Controls()[static_cast<size_t>(c.number - 330)]
                : w.LiveEditing().ParameterControls()[static_cast<size_t>(c.number)];
        MoveTo(set.Slider, c.value);
        EXPECT_EQ(set.ValueLabel->text(), QString::fromUtf8(c.text));
    }
    // A device change alone leaves the waveshape label as it is.
    ComboBoxDevice()->setCurrentIndex(0);
    // Row 0 is set to 5 under the first device, so the label reads "Saw" before the switch below.
    MoveTo(w.LiveEditing().ParameterControls()[0].Slider, 5);
    ASSERT_EQ(w.LiveEditing().ParameterControls()[0].ValueLabel->text(), QStringLiteral("Saw"));
    // Only the index changes here, without an activated signal. The label keeps the text chosen
    // for the earlier device.
    ComboBoxDevice()->setCurrentIndex(1);
    EXPECT_EQ(w.LiveEditing().ParameterControls()[0].ValueLabel->text(), QStringLiteral("Saw"));
}

TEST_F(LiveEditingTest, FilterTypeAndLfoShapeShowTheirPictures) {
    TWindowProbe w(OpenWithPorts());
    MoveTo(w.LiveEditing().ParameterControls()[42].Slider, 2);
    // Moving row 42 to 2 sets the filter picture's resource, and the picture is not left empty.
    EXPECT_EQ(ImageFilterType()->Resource(), QStringLiteral(":/pictures/filter_2.svg"));
    EXPECT_FALSE(ImageFilterType()->IsEmpty());
    MoveTo(w.LiveEditing().ParameterControls()[136].Slider, 4);
    EXPECT_EQ(ImageWaveshapeType()->Resource(), QStringLiteral(":/pictures/lfo_4.svg"));
    // The second filter and LFO have no picture.
    MoveTo(w.LiveEditing().ParameterControls()[225].Slider, 1);
    // Moves of rows 225 and 148 leave both pictures as rows 42 and 136 set them.
    MoveTo(w.LiveEditing().ParameterControls()[148].Slider, 1);
    EXPECT_EQ(ImageFilterType()->Resource(), QStringLiteral(":/pictures/filter_2.svg"));
    EXPECT_EQ(ImageWaveshapeType()->Resource(), QStringLiteral(":/pictures/lfo_4.svg"));
}

TEST_F(LiveEditingTest, BassIIClampsTheWaveshapesAndSendsTheClampedValues) {
    TWindowProbe w(OpenWithPorts());
    MoveTo(w.LiveEditing().ParameterControls()[0].Slider, 100);
    MoveTo(w.LiveEditing().ParameterControls()[17].Slider, 50);
    MoveTo(w.LiveEditing().ParameterControls()[179].Slider, 123);
    MoveTo(w.LiveEditing().ParameterControls()[196].Slider, 77);
    // Clearing here means only messages caused by the device switch are counted below.
    ClearSent();

    // setCurrentIndex alone does not emit activated. The signal is emitted by hand so the
    // device-choice handler runs as it does for a user's pick.
    ComboBoxDevice()->setCurrentIndex(1);
    emit ComboBoxDevice()->activated(1);

    for (int row : {0, 17, 179, 196})
        EXPECT_EQ(w.LiveEditing().ParameterControls()[static_cast<size_t>(row)].Slider->Max(), 77)
            << row;
    EXPECT_EQ(w.LiveEditing().ParameterControls()[0].Slider->Value(), 77);
    EXPECT_EQ(w.LiveEditing().ParameterControls()[0].ValueEdit->text(), QStringLiteral("77"));
    // Row 17 at 50 is under the new maximum, so it stays where it is and sends nothing. Row 196
    // was already at 77, so it does not move either.
    EXPECT_EQ(w.LiveEditing().ParameterControls()[17].Slider->Value(), 50);
    EXPECT_EQ(w.LiveEditing().ParameterControls()[179].Slider->Value(), 77);
    // Parameter number and value bytes of what went out: 0 and 179 at 77 (4D), nothing else.
    std::vector<Bytes> tails;
    for (const Bytes &m : ParameterChangesOn(portA))
        tails.emplace_back(m.begin() + 8, m.begin() + 12);
    EXPECT_EQ(tails, (std::vector<Bytes>{{0x00, 0x00, 0x04, 0x0D}, {0x01, 0x33, 0x04, 0x0D}}));
    // Port B got the same two clamped changes.
    EXPECT_EQ(ParameterChangesOn(portB).size(), 2u);

    // Back to the Synth: the maxima return to 123 and no slider moves.
    ClearSent();
    ComboBoxDevice()->setCurrentIndex(0);
    // Going back to the first device raises the maxima to 123, but a slider clamped to 77 stays at
    // 77, and no change goes out.
    emit ComboBoxDevice()->activated(0);
    EXPECT_EQ(w.LiveEditing().ParameterControls()[0].Slider->Max(), 123);
    EXPECT_EQ(w.LiveEditing().ParameterControls()[0].Slider->Value(), 77);
    EXPECT_TRUE(ParameterChangesOn(portA).empty());
}

} // namespace
