// .syx files and the MIDI file export from the file-management page, on the virtual module.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

#include "app/widgets/myecslider.h"
#include "emulator/virtualmodule.h"
#include "filepagefixture.h"
#include "files/datetime.h"
#include "files/smf.h"
#include "files/syxfiles.h"
#include "midi/mididevices.h"
#include "params/parameters.h"
#include "synth/sysexmemory.h"

namespace {

// Turns each carriage return into a line feed, so a message text built by the library compares
// equal to the text recorded for a dialog.
QString Shown(const std::string &text) {
    return QString::fromStdString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Today's local date as the library writes it; split subfolders and the MIDI export folder carry
// it in their names.
QString Today() {
    return QString::fromStdString(tw::DateText(tw::CurrentLocalDateTime()));
}

// Goes through a one-slot memory so the name is written into the dump the way the store writes it,
// and returns the named copy of slot 0.
Bytes Named(Bytes dump, const std::string &name) {
    tw::TSysExMemory one(1);
    one.FillSlot(0, dump);
    one.SetPatchName(0, name);
    return one.Slot(0);
}

// Joins the dumps end to end and adds `extra` filler bytes: with one 670-byte dump and extra 1 the
// result is 671 bytes.
Bytes Repeat(const std::vector<Bytes> &dumps, size_t extra) {
    Bytes all;
    for (const Bytes &d : dumps)
        all.insert(all.end(), d.begin(), d.end());
    all.insert(all.end(), extra, 0x11);
    return all;
}

class SyxLoadingTest : public FilePageTest {
  protected:
    // Chooses the file, requires the load button to be enabled for it, clicks it and waits until
    // the load and its traffic have settled.
    void Load(const QString &path) {
        ChooseFile(path);
        ASSERT_TRUE(Button_Load_SYX_file()->isEnabled());
        QTest::mouseClick(Button_Load_SYX_file(), Qt::LeftButton);
        settle();
    }
};

} // namespace

TEST_F(SyxLoadingTest, LoadTakesTheCurrentPresetAndChannelAndReachesEveryOpenOutput) {
    // A second output is opened so the test can check that a load reaches every open output, not
    // just the module's.
    const int second = service->AddOutputPort("Second Output");
    TWindowProbe w(OpenOnModule());
    tw::MidiOutput().OpenPort(second);
    ASSERT_TRUE(tw::MidiOutput().IsPortOpen(second));
    w.Transfer().SelectPatch(5);
    settle();
    service->ClearSent();

    // Saved from preset 12 of a module on MIDI channel 3.
    Bytes dump = Named(tw::GeneratedPatch(0, 100), "Warm Pad");
    // Byte 8 carries the preset number and byte 6 the channel; the load must replace both with the
    // window's current preset and channel.
    dump[8] = 12;
    dump[6] = 2;
    Load(WriteFile(QStringLiteral("warm.syx"), dump));

    // The expected dump is the file with preset 5 (the selected patch) and channel byte 0 (channel
    // 1).
    Bytes expected = dump;
    expected[8] = 5;
    expected[6] = 0;
    EXPECT_EQ(w.State().SXMem->Slot(5), expected);
    // Both outputs get the same three messages: a request for preset 5 before the write, the dump,
    // and a request after it to read the preset back.
    const Messages framed{PresetRequest(5), expected, PresetRequest(5)};
    EXPECT_EQ(ToModule(), framed);
    EXPECT_EQ(service->Sent(second), framed);
    // The module listens on channel 1 only: it has stored the dump as its preset 5.
    EXPECT_EQ(module->Module().PatchDump(5), expected);
    EXPECT_EQ(EditMidiMonIn()->text(), QStringLiteral("Preset 5 written and verified"));
    EXPECT_EQ(TreeViewPatches()->topLevelItem(5)->text(0), QStringLiteral("Warm Pad loaded"));
    ASSERT_EQ(TreeViewPatches()->selectedItems().size(), 1);
    EXPECT_EQ(TreeViewPatches()->selectedItems().front(), TreeViewPatches()->topLevelItem(5));
    // Three sample rows show that the loaded patch is also shown in the sliders.
    for (int row : {0, 20, 150})
        EXPECT_EQ(w.LiveEditing().ParameterControls()[row].Slider->Value(),
                  tw::ParameterValue(expected, row))
            << row;
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_TRUE(dialogs.Exceptions.isEmpty());
    // After the load, nothing is still marked as loading or edited, and the button and tree are
    // usable again.
    EXPECT_FALSE(w.SyxLoading().LoadingSyx());
    EXPECT_FALSE(w.State().PatchEdited);
    EXPECT_TRUE(Button_Load_SYX_file()->isEnabled());
    EXPECT_TRUE(TreeViewPatches()->isEnabled());
}

TEST_F(SyxLoadingTest, SizeDecidesBetweenLoadSplitAndRefusal) {
    TWindowProbe w(OpenOnModule());
    w.Transfer().SelectPatch(5);
    settle();
    const Bytes a = tw::GeneratedPatch(0, 70), b = tw::GeneratedPatch(0, 71),
                c = tw::GeneratedPatch(0, 72);
    // One byte short of a full 670-byte dump, so it is too short to load.
    const Bytes short669(a.begin(), a.end() - 1);

    struct Case {
        const char *name;
        Bytes bytes;
        bool loads;
        // Number of 670-byte files the split writes; "three and a bit" is 3 × 670 + 100 = 2110
        // bytes, and its 100 trailing bytes go into no file.
        int splitFiles; // 0: no split
    };
    const Case cases[] = {
        {"short", short669, false, 0},
        {"one", a, true, 0},
        {"one and a byte", Repeat({a}, 1), false, 1},
        {"three and a bit", Repeat({a, b, c}, 100), false, 3},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Emptied before each case, so a refused file can be seen to leave slot 5 empty.
        w.State().SXMem->ClearSlot(5);
        service->ClearSent();
        dialogs.Clear();
        const QString path =
            WriteFile(QString::fromLatin1(k.name) + QStringLiteral(".syx"), k.bytes);
        Load(path);

        EXPECT_FALSE(w.SyxLoading().LoadingSyx());
        EXPECT_TRUE(Button_Load_SYX_file()->isEnabled()); // the next load can start at once
        if (k.loads) {
            EXPECT_TRUE(dialogs.Messages.isEmpty());
            // A file of exactly one dump loads, and only such a file does among these cases.
            EXPECT_EQ(ToModule().size(), 3u); // the backup's request, the dump, the read-back's
            EXPECT_EQ(TreeViewPatches()->topLevelItem(5)->text(0),
                      QStringLiteral("Patch 5 loaded"));
            continue;
        }
        EXPECT_TRUE(w.State().SXMem->Slot(5).empty());
        EXPECT_TRUE(ToModule().empty());
        // Too short is refused with a message; any longer file that is not exactly one dump is
        // split into files instead.
        if (k.splitFiles == 0) {
            EXPECT_EQ(dialogs.Messages,
                      QStringList{QStringLiteral("Error:\n\n\"") + path +
                                  QStringLiteral(
                                      "\" is too short for a Peavey Spectrum Synth SYX file !")});
            continue;
        }
        EXPECT_EQ(dialogs.Messages,
                  QStringList{Shown(tw::MultiPatchMessage(static_cast<size_t>(k.splitFiles)))});
        // The split goes into a new subfolder named after today's date and the file's name, e.g.
        // "<date> three and a bit".
        const QString sub = folder.path() + QLatin1Char('/') + Today() + QLatin1Char(' ') +
                            QString::fromLatin1(k.name);
        QStringList expectedFiles;
        // Files are numbered from 00 with two digits: "three and a bit 00.syx" to "three and a bit
        // 02.syx".
        for (int i = 0; i < k.splitFiles; ++i)
            expectedFiles << QStringLiteral("%1 %2.syx")
                                 .arg(QString::fromLatin1(k.name))
                                 .arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(Entries(sub), expectedFiles);
        // File i holds bytes i × 670 up to (i + 1) × 670 of the source, so "one and a byte" gives
        // one file without its extra byte.
        for (int i = 0; i < k.splitFiles; ++i)
            EXPECT_EQ(ReadFile(sub + QLatin1Char('/') + expectedFiles[i]),
                      Bytes(k.bytes.begin() + i * 670, k.bytes.begin() + (i + 1) * 670));
        // The new subfolder is chosen in the folder tree, and its files are listed.
        EXPECT_EQ(FolderTree()->SelectedPath().toStdString(), sub.toStdString());
        EXPECT_EQ(SyxFileList()->Directory(), sub);
    }
}

TEST_F(SyxLoadingTest, BassIIFileIsRefusedWhileTheSynthIsChosen) {
    TWindowProbe w(OpenOnModule());
    // A dump generated for device 1 is checked against the header expected for the chosen device
    // 0, so the load must refuse it with the header check's own message.
    const Bytes bass = tw::GeneratedPatch(1, 70);
    Load(WriteFile(QStringLiteral("bass.syx"), bass));
    const tw::HeaderCheck check = tw::CheckSysExHeader(&bass, "0209");
    ASSERT_NE(check.code, 0);
    EXPECT_EQ(dialogs.Messages, QStringList{Shown(check.message)});
    EXPECT_TRUE(ToModule().empty());
    EXPECT_TRUE(w.State().SXMem->Slot(0).empty());
    EXPECT_TRUE(Button_Load_SYX_file()->isEnabled());
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
}

TEST_F(SyxLoadingTest, UnreadableFileIsReportedAndTheStoreKeepsItsPatch) {
    TWindowProbe w(OpenOnModule());
    w.Transfer().SelectPatch(5);
    settle();
    const Bytes kept = tw::GeneratedPatch(0, 5);
    w.State().SXMem->FillSlot(5, kept);
    const Bytes other = tw::GeneratedPatch(0, 90);
    const QString path = WriteFile(QStringLiteral("gone.syx"), other);
    ChooseFile(path);
    service->ClearSent();
    // The file goes away after it was chosen, so the press reads a file that is no longer there.
    ASSERT_TRUE(QFile::remove(path));
    Button_Load_SYX_file()->click(); // before the file list has seen the file go
    settle();
    ASSERT_EQ(dialogs.Exceptions.size(), 1);
    EXPECT_TRUE(dialogs.Exceptions[0].contains(path)) << dialogs.Exceptions[0].toStdString();
    // The failed read leaves slot 5 as it was and sends nothing to the module.
    EXPECT_EQ(w.State().SXMem->Slot(5), kept);
    EXPECT_TRUE(ToModule().empty());
    EXPECT_FALSE(w.SyxLoading().LoadingSyx());

    // Back on disk, the same file loads at the next press.
    Load(WriteFile(QStringLiteral("gone.syx"), other));
    EXPECT_EQ(ToModule().size(), 3u); // the backup's request, the dump, the read-back's
    EXPECT_EQ(w.State().SXMem->Slot(5)[70], other[70]);
}

TEST_F(SyxLoadingTest, SplitThatCannotWriteItsFolderSaysSo) {
    TWindowProbe w(OpenOnModule());
    const Bytes kept = tw::GeneratedPatch(0, 5);
    w.State().SXMem->FillSlot(0, kept);
    const QString path =
        WriteFile(QStringLiteral("two.syx"),
                  Repeat({tw::GeneratedPatch(0, 70), tw::GeneratedPatch(0, 71)}, 0));
    // With the program folder blocked, the split cannot make its subfolder.
    BlockProgramFolder();
    Load(path);
    // First the split notice for two dumps, then the folder error; the store's slot 0 and the
    // module stay untouched.
    ASSERT_EQ(dialogs.Messages.size(), 2);
    EXPECT_EQ(dialogs.Messages[0], Shown(tw::MultiPatchMessage(2)));
    EXPECT_TRUE(
        dialogs.Messages[1].startsWith(QStringLiteral("Error:  failed to create Directory")))
        << dialogs.Messages[1].toStdString();
    EXPECT_EQ(w.State().SXMem->Slot(0), kept);
    EXPECT_TRUE(ToModule().empty());
    EXPECT_FALSE(w.SyxLoading().LoadingSyx());
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
    UnblockProgramFolder();
    // Two whole dumps, 1340 bytes: the split does not shorten or remove the source file.
    EXPECT_EQ(ReadFile(path).size(), 2u * 670u); // the source file is untouched
}

TEST_F(SyxLoadingTest, SaveAllWritesEveryFullPresetAndReportsTheFirstEmptyOnce) {
    TWindowProbe w(OpenOnModule());
    const Bytes pad = Named(tw::GeneratedPatch(0, 3), "Pad / Lead?");
    const Bytes plain = tw::GeneratedPatch(0, 5);
    w.State().SXMem->FillSlot(3, pad);
    w.State().SXMem->FillSlot(5, plain);
    const QStringList before = Entries(folder.path());

    QTest::mouseClick(ButtonSaveAsSYXfiles(), Qt::LeftButton);
    // Slot 0 is empty, so it is reported as corrupted; the later empty slots raise no message of
    // their own.
    EXPECT_EQ(
        dialogs.Messages,
        QStringList{QStringLiteral(
            "Error:  Preset 0 is corrupted and cannot be saved to file !\n\n"
            "Probably there's more corrupted patches\nbut this message is only shown once !")});
    QStringList added = Entries(folder.path());
    for (const QString &e : before)
        added.removeOne(e);
    ASSERT_EQ(added.size(), 1);
    // The save makes one new folder named by date and time, e.g. "2000-01-31 12-00-00/".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d/$"))
                    .match(added[0])
                    .hasMatch())
        << added[0].toStdString();
    const QString stamp = folder.path() + QLatin1Char('/') + added[0];
    // The file name has the slot number in three digits and the patch name with "/" and "?"
    // dropped, which leaves two spaces in "Pad  Lead"; an unnamed patch gets no name part.
    EXPECT_EQ(Entries(stamp),
              (QStringList{QStringLiteral("Peavey Spectrum Synth Sound 003 Pad  Lead.syx"),
                           QStringLiteral("Peavey Spectrum Synth Sound 005.syx")}));
    EXPECT_EQ(ReadFile(stamp + QStringLiteral("/Peavey Spectrum Synth Sound 003 Pad  Lead.syx")),
              pad);
    EXPECT_EQ(ReadFile(stamp + QStringLiteral("/Peavey Spectrum Synth Sound 005.syx")), plain);
    // The save waits 500 ms by sleeping at least once.
    EXPECT_NE(std::find(pauses.begin(), pauses.end(), std::make_pair(tw::PauseKind::Sleep, 500)),
              pauses.end());
    EXPECT_TRUE(ButtonSaveAsSYXfiles()->isEnabled());
}

TEST_F(SyxLoadingTest, SaveAllIntoAFolderThatCannotBeMadeKeepsEverything) {
    TWindowProbe w(OpenOnModule());
    const Bytes plain = tw::GeneratedPatch(0, 5);
    w.State().SXMem->FillSlot(5, plain);
    BlockProgramFolder();
    QTest::mouseClick(ButtonSaveAsSYXfiles(), Qt::LeftButton);
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("Error:  failed to create Directory")});
    EXPECT_EQ(w.State().SXMem->Slot(5), plain);
    EXPECT_TRUE(ButtonSaveAsSYXfiles()->isEnabled());
}

TEST_F(SyxLoadingTest, MidiExportAsksAndWritesOneFileOrOneFilePerPatch) {
    TWindowProbe w(OpenOnModule());
    w.State().SXMem->FillSlot(0, tw::GeneratedPatch(0, 0));
    w.State().SXMem->FillSlot(5, tw::GeneratedPatch(0, 5));
    // 669 bytes is one short of a full dump, so slot 9 is left out of the export.
    w.State().SXMem->FillSlot(9, Bytes(669, 0)); // no full dump: skipped
    w.State().PatchEdited = true;
    const QString sub =
        folder.path() + QStringLiteral("/Spectrum Synth - 64 RAM Patches as SMF file - ") + Today();

    // Answering No to the question writes all patches into one file.
    dialogs.Answers = {false};
    QTest::mouseClick(ButtonSaveAsMIDIfile(), Qt::LeftButton);
    EXPECT_EQ(dialogs.Questions, QStringList{QString::fromUtf8(tw::kSmfExportQuestion)});
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    // An export clears the edited mark.
    EXPECT_FALSE(w.State().PatchEdited);
    EXPECT_EQ(Entries(sub), QStringList{QStringLiteral("All Patches.mid")});
    // The sizes fit 92 bytes with no patch plus 673 per patch: 92 + 2 × 673 = 1438 for slots 0 and
    // 5.
    EXPECT_EQ(ReadFile(sub + QStringLiteral("/All Patches.mid")).size(), 1438u);

    dialogs.Clear();
    dialogs.Answers = {true};
    QTest::mouseClick(ButtonSaveAsMIDIfile(), Qt::LeftButton);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    // Yes writes one file per patch next to the earlier single file, each 92 + 673 = 765 bytes.
    EXPECT_EQ(Entries(sub), (QStringList{QStringLiteral("All Patches 00.mid"),
                                         QStringLiteral("All Patches 05.mid"),
                                         QStringLiteral("All Patches.mid")}));
    EXPECT_EQ(ReadFile(sub + QStringLiteral("/All Patches 05.mid")).size(), 765u);

    dialogs.Clear();
    w.State().SXMem->ClearAll();
    QTest::mouseClick(ButtonSaveAsMIDIfile(), Qt::LeftButton); // answered No
    // With no patch the export still writes the 92-byte file but reports a failed write.
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("Write File failed !\n\nResult = 0")});
    EXPECT_EQ(ReadFile(sub + QStringLiteral("/All Patches.mid")).size(), 92u);

    dialogs.Clear();
    BlockProgramFolder();
    QTest::mouseClick(ButtonSaveAsMIDIfile(), Qt::LeftButton);
    // The folder is made before the question is asked, so a blocked folder gives only the error.
    EXPECT_TRUE(dialogs.Questions.isEmpty());
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(
        dialogs.Messages[0].startsWith(QStringLiteral("Error:  failed to create Directory")));
}
