// The ROM patch list: the row action's program selection and texts, the poll that follows
// the grid's current row while the ROM page is shown, the navigator.

#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "app/widgets/eventtimer.h"
#include "app/widgets/romgrid.h"
#include "filepagefixture.h"
#include "params/valuenames.h"

namespace {

// Bank and program change messages for `patch` on `channel`, as one list to compare with what went
// to the module.
Messages Selection(uint8_t channel, int patch) {
    Messages m;
    for (const Bytes &b : tw::BankAndProgramChangeBytes(channel, static_cast<uint8_t>(patch)))
        m.push_back(b);
    return m;
}

class RomListTest : public FilePageTest {
  protected:
    // Clicks column 1 of the row after scrolling it into view, so that the click point lies inside
    // the viewport.
    void ClickRow(int row) {
        TRomGrid *grid = DBGridROMpatches();
        const QModelIndex cell = grid->Model()->index(row, 1);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        settle();
    }
    // Emits the timer's signal directly, so a poll happens exactly here, then lets queued work
    // run.
    void Poll() {
        emit Find<TEventTimer>("TimerDBF")->Timer();
        settle();
    }
};

} // namespace

TEST_F(RomListTest, RowClickSelectsTheRomPatchAndShowsIt) {
    TWindowProbe w(OpenOnModule());
    ShowPage(TabSheet_CopyFromROM());
    Poll(); // the page opens on the first record
    struct Case {
        int row; // 0-based
        uint8_t channel;
        Bytes bank, program;
    };
    // Worked example: row 64 is patch 128, giving bank select LSB 1 (128 / 128) and program 0 (128
    // % 128). Row 0 is patch 64 with program 0x40, and channel 15 moves the status bytes to 0xBF
    // and 0xCF.
    const Case cases[] = {
        {0, 0, {0xB0, 0x20, 0x00}, {0xC0, 0x40}},
        {64, 0, {0xB0, 0x20, 0x01}, {0xC0, 0x00}},
        {191, 0, {0xB0, 0x20, 0x01}, {0xC0, 0x7F}},
        {191, 15, {0xBF, 0x20, 0x01}, {0xCF, 0x7F}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        w.State().MidiChannel = c.channel;
        service->ClearSent();
        ClickRow(1); // elsewhere first, so the click below moves the row
        service->ClearSent();
        ClickRow(c.row);
        // Row 0 is ROM patch 64 and row 191 is patch 255.
        const int patch = c.row + 64;
        EXPECT_EQ(
            ToModule(),
            (Messages{{static_cast<uint8_t>(0xB0 + c.channel), 0x00, 0x00}, c.bank, c.program}));
        EXPECT_EQ(Edit_CopyFromROM()->text(), QString::number(patch));
        EXPECT_EQ(StaticTextPatchNumber()->text(), QString::number(patch));
        EXPECT_EQ(EditMidiMonOut()->text(), QStringLiteral("Program-Change %1").arg(patch));
        EXPECT_EQ(w.Find<QLineEdit>("EditROMpatchName")->text(),
                  QString::fromStdString(tw::RomPatchName(0, patch)));
        // The record number counts from 1, so it is row + 1.
        EXPECT_EQ(w.RomList().RomRecordNo(), c.row + 1);
        // The poll finds the row already handled.
        service->ClearSent();
        Poll();
        EXPECT_TRUE(ToModule().empty());
    }
    // The module is left on the last case's program, 255.
    EXPECT_EQ(module->Module().SelectedProgram(), 255);
}

TEST_F(RomListTest, PollAuditionsKeyboardAndNavigatorMovesOnlyOnTheRomPage) {
    TWindowProbe w(OpenOnModule());
    // Another page: the grid's row may move, nothing is auditioned.
    ShowPage(TabSheet_FileManagement());
    // Moved while the file page is shown, so the poll sends nothing and the record number stays 0.
    DBGridROMpatches()->SetCurrentRow(3);
    Poll();
    EXPECT_TRUE(ToModule().empty());
    EXPECT_EQ(w.RomList().RomRecordNo(), 0);

    ShowPage(TabSheet_CopyFromROM());
    Poll();
    // Once the ROM page is shown, the poll picks up row 3, which is patch 67.
    EXPECT_EQ(ToModule(), Selection(0, 67));

    service->ClearSent();
    DBGridROMpatches()->setFocus();
    // Down moves to row 4, which is patch 68.
    QTest::keyClick(DBGridROMpatches(), Qt::Key_Down);
    Poll();
    EXPECT_EQ(ToModule(), Selection(0, 68));

    struct Move {
        TDBNavigator::Button button;
        int patch;
    };
    // Each move runs from the row the previous one left: Last reaches row 191, Prior 190, First 0
    // and Next 1.
    for (const Move &m : {Move{TDBNavigator::Last, 255}, Move{TDBNavigator::Prior, 254},
                          Move{TDBNavigator::First, 64}, Move{TDBNavigator::Next, 65}}) {
        service->ClearSent();
        QTest::mouseClick(w.Find<TDBNavigator>("DBNavigator1")->ButtonOf(m.button), Qt::LeftButton);
        Poll();
        EXPECT_EQ(ToModule(), Selection(0, m.patch)) << m.button;
        EXPECT_EQ(Edit_CopyFromROM()->text(), QString::number(m.patch));
    }

    // Refresh reads the table again and stays on its row: nothing new to audition.
    service->ClearSent();
    QTest::mouseClick(w.Find<TDBNavigator>("DBNavigator1")->ButtonOf(TDBNavigator::Refresh),
                      Qt::LeftButton);
    Poll();
    EXPECT_EQ(DBGridROMpatches()->RowCount(), 192);
    // Row 1 is where Next left the grid.
    EXPECT_EQ(DBGridROMpatches()->CurrentRow(), 1);
    EXPECT_TRUE(ToModule().empty());
    EXPECT_TRUE(dialogs.Exceptions.isEmpty());
}

TEST_F(RomListTest, RecordsBeyondTheRomPatchesAndAMissingTableDoNothing) {
    {
        TWindowProbe w(OpenOnModule());
        ShowPage(TabSheet_CopyFromROM());
        Poll();
        // A table with a record more than the module has ROM patches.
        DBGridROMpatches()->Model()->appendRow(
            {new QStandardItem(QStringLiteral("256")), new QStandardItem(QStringLiteral("extra"))});
        service->ClearSent();
        ClickRow(192);
        Poll();
        EXPECT_TRUE(ToModule().empty());
        // The texts still show patch 64 from the first poll.
        EXPECT_EQ(Edit_CopyFromROM()->text(), QStringLiteral("64"));
        EXPECT_EQ(StaticTextPatchNumber()->text(), QStringLiteral("64"));
    }
    // The first window, the module and the MIDI state are dropped, and a fresh service is made, so
    // the second window opens without the table file.
    window.reset();
    module.reset();
    tw::ResetMidiForTests();
    service = std::make_shared<tw::InMemoryMidiService>();

    // The remove must succeed, so the table existed before it.
    ASSERT_TRUE(QFile::remove(TableFile("PeaveySpectrumSynthPatches.dbf")));
    TWindowProbe w(OpenOnModule());
    ShowPage(TabSheet_CopyFromROM());
    Poll();
    // Row 0 is clicked directly without a table: nothing is sent and the record number stays 0.
    w.RomList().DBGridROMpatchesCellClick(0);
    EXPECT_TRUE(ToModule().empty());
    EXPECT_EQ(w.RomList().RomRecordNo(), 0);
    EXPECT_EQ(Edit_CopyFromROM()->text(), QStringLiteral("64"));
}
