// The Banks page against the virtual module: a bank's grid, its changes and their undo, its
// send to the module, its file and its load into the editor's store.

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

#include "app/parts/bankspage.h"
#include "app/parts/writeguard.h"
#include "app/widgets/bankgrid.h"
#include "app/window/collectionfile.h"
#include "files/datetime.h"
#include "files/filewrite.h"
#include "files/library.h"
#include "synth/devices.h"
#include "synth/readback.h"
#include "synth/sysexmemory.h"
#include "windowfixture.h"
#include "windowprobe.h"

// A bank's member `slots` is a keyword of Qt's, which this file does not use.
#undef slots
#include "collection/collection.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;
using tw::kEmptySlot;

class BanksPageTest : public WindowTest {
  protected:
    // The window on the module, past its first detection, with the Banks page shown.
    TMainForm &OpenOnModule(tw::ModuleFault fault = tw::ModuleFault::None) {
        tw::VirtualModuleOptions options;
        options.fault = fault;
        module = std::make_unique<tw::AttachedVirtualModule>(service, options);
        Open();
        WaitForDetection();
        ShowPage(Find<QWidget>("TabSheet_Banks"));
        service->SetRecording(true);
        service->ClearSent();
        dialogs.Clear();
        return *window;
    }

    QProgressBar *Progress() const { return Find<QProgressBar>("ProgressTransfer"); }
    tw::Collection &Db() { return *WindowProbe().CollectionFile().Get(); }
    TBanksPage &Page() { return WindowProbe().BanksPage(); }
    TBanksPageWidgets &W() { return Page().Widgets(); }
    TBankGrid &Grid() { return *W().GridBankSlots; }

    int64_t KeyOf(const Bytes &dump) {
        const auto key = Db().KeyOfId(tw::SoundDigestText(tw::SoundFingerprint(dump)));
        EXPECT_EQ(key.error, "");
        return key.value;
    }

    // n ROM patches of the Synth from patch 64 on (sounds no RAM preset holds), imported from
    // a file: their dumps.
    std::vector<Bytes> StoreRomPatches(int n) {
        std::vector<Bytes> dumps;
        Bytes file;
        for (int i = 0; i < n; ++i) {
            dumps.push_back(tw::GeneratedPatch(0, 64 + i));
            file.insert(file.end(), dumps.back().begin(), dumps.back().end());
        }
        const auto path =
            tw::PathFromText(folder.filePath(QStringLiteral("rom.syx")).toStdString());
        EXPECT_TRUE(tw::ReplaceFileWithBytes(path, file).ok);
        EXPECT_EQ(Db().Import({path}).error, "");
        return dumps;
    }

    // What the module holds now, recorded as downloaded at this moment.
    std::vector<int64_t> RecordModule(const tw::LocalDateTime &when = tw::CurrentLocalDateTime()) {
        std::vector<Bytes> ram;
        for (int p = 0; p < 64; ++p)
            ram.push_back(module->Module().PatchDump(p));
        EXPECT_TRUE(Db().RecordModuleDownload(tw::DeviceSynth, ram, when).ok());
        return Db().ModuleBank(tw::DeviceSynth).value.slots;
    }

    // A bank of these slots, shown on the page.
    int64_t ShowNewBank(const std::vector<int64_t> &slots = {}) {
        const auto id = Db().CreateBank("Live", tw::DeviceSynth, slots);
        EXPECT_EQ(id.error, "");
        Page().Refresh();
        EXPECT_TRUE(Page().ChooseBank(id.value));
        return id.value;
    }

    std::vector<int64_t> SlotsOf(int64_t bank) { return Db().LoadBank(bank).value.slots; }

    // A drag onto the grid, as the toolkit delivers it: the drop goes where the drag entered.
    void Drop(int slot, QMimeData *mime) {
        const QPoint at = Grid().SlotRect(slot).center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Grid(), &enter);
        QDropEvent drop(QPointF(at), actions, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Grid(), &drop);
    }
    void DropKeys(int slot, const std::vector<int64_t> &keys) {
        QMimeData mime;
        QByteArray text;
        for (const int64_t key : keys)
            text += QByteArray::number(static_cast<qlonglong>(key)) + '\n';
        mime.setData(QString::fromLatin1(kPatchKeysMimeType), text);
        Drop(slot, &mime);
    }
    void DragSlot(int from, int to) {
        std::unique_ptr<QMimeData> mime(TBankGrid::SlotMimeData(from));
        Drop(to, mime.get());
    }

    Messages SentToModule() { return service->Sent(module->OutputIndex()); }

    // Every text the progress bar shows while the window waits for the module; `onText` may
    // act on it (press Cancel), as a user would while the bar is shown.
    void WatchProgress(std::function<void(const QString &)> onText = {}) {
        tw::SetPauseHandler([this, onText](tw::PauseKind kind, int) {
            if (kind == tw::PauseKind::Sleep)
                return;
            const QProgressBar *bar = Progress();
            if (bar->isVisible() && (progress.isEmpty() || progress.back() != bar->format())) {
                progress << bar->format();
                if (onText)
                    onText(bar->format());
            }
            Deliver();
            QCoreApplication::processEvents();
        });
    }
    QStringList progress;
};

std::vector<int64_t> With(std::vector<int64_t> slots,
                          std::initializer_list<std::pair<int, int64_t>> changes) {
    for (const auto &[slot, key] : changes)
        slots[static_cast<size_t>(slot)] = key;
    return slots;
}

TEST_F(BanksPageTest, TheGridShowsTheBankAndMarksTheSlotsTheModuleDoesNotHold) {
    OpenOnModule();
    const std::vector<Bytes> rom = StoreRomPatches(1);
    const std::vector<int64_t> record = RecordModule();
    ShowNewBank(With(record, {{5, KeyOf(rom[0])}, {7, kEmptySlot}}));

    EXPECT_EQ(W().ListBanks->item(0)->text(), QStringLiteral("The module"));
    EXPECT_EQ(W().ListBanks->item(1)->text(), QStringLiteral("Live"));
    const std::vector<TBankGridSlot> &cells = Grid().Slots();
    ASSERT_EQ(cells.size(), 64u);
    // The module's presets have no names: a slot shows the patch's ID then.
    const tw::CollectionPatch patch0 = Db().Patches({record[0]}).value.at(0);
    const std::string name0 = patch0.name.empty() ? patch0.Id() : patch0.name;
    const std::string name5 = Db().Patches({KeyOf(rom[0])}).value.at(0).name;
    EXPECT_TRUE(cells[0].filled);
    EXPECT_EQ(cells[0].name.toStdString(), name0);
    EXPECT_FALSE(cells[0].differs);
    EXPECT_EQ(cells[5].name.toStdString(), name5);
    EXPECT_TRUE(cells[5].differs);
    // An empty slot is no difference: a send leaves its preset as it is.
    EXPECT_FALSE(cells[7].filled);
    EXPECT_FALSE(cells[7].differs);
    EXPECT_TRUE(W().LabelBankTitle->text().contains(QStringLiteral("63 of 64 filled")));
    EXPECT_TRUE(W().LabelBankTitle->text().contains(QStringLiteral("1 not on the module")));

    // The module's record is shown as it stands, and takes no change.
    Page().ChooseBank(Db().ModuleBank(tw::DeviceSynth).value.id);
    EXPECT_TRUE(Grid().ReadOnly());
    EXPECT_FALSE(Grid().Slots()[5].differs);
    Page().DropPatches(5, {KeyOf(rom[0])});
    EXPECT_EQ(Db().ModuleBank(tw::DeviceSynth).value.slots, record);
}

// Every change is one step of the undo, the grid follows each at once, and the bank as
// changed is there in the next run.
TEST_F(BanksPageTest, DropMoveAndDeleteChangeTheBankAndCtrlZUndoesEachInTurn) {
    OpenOnModule();
    const std::vector<Bytes> rom = StoreRomPatches(3);
    const int64_t a = KeyOf(rom[0]), b = KeyOf(rom[1]), c = KeyOf(rom[2]);
    const int64_t live = ShowNewBank();
    const std::vector<int64_t> empty(64, kEmptySlot);

    // Three patches dropped onto slot 62: two fit, the third is said.
    DropKeys(62, {a, b, c});
    const std::vector<int64_t> dropped = With(empty, {{62, a}, {63, b}});
    EXPECT_EQ(SlotsOf(live), dropped);
    EXPECT_TRUE(Grid().Slots()[63].filled);
    EXPECT_TRUE(W().LabelBankStatus->text().contains(QStringLiteral("1 more did not fit")));
    // A slot dragged onto a filled one: the two swap.
    DragSlot(62, 63);
    const std::vector<int64_t> moved = With(empty, {{62, b}, {63, a}});
    EXPECT_EQ(SlotsOf(live), moved);
    EXPECT_EQ(Grid().CurrentSlot(), 63);
    // Delete empties the chosen slot; Ctrl+Z in the grid undoes, not the sound's Undo.
    QTest::keyClick(&Grid(), Qt::Key_Delete);
    const std::vector<int64_t> deleted = With(empty, {{62, b}});
    EXPECT_EQ(SlotsOf(live), deleted);
    EXPECT_FALSE(Grid().Slots()[63].filled);
    EXPECT_EQ(Page().UndoSteps(), 3);

    for (const std::vector<int64_t> &before : {moved, dropped, empty}) {
        QTest::keyClick(&Grid(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(SlotsOf(live), before);
        EXPECT_EQ(Grid().Slots()[62].filled, before[62] != kEmptySlot);
    }
    EXPECT_EQ(Page().UndoSteps(), 0);
    EXPECT_FALSE(W().ButtonUndoBankChange->isEnabled());

    // A patch of the other device is refused and changes nothing.
    Bytes bass = tw::GeneratedPatch(1, 64);
    const auto bassFile =
        tw::PathFromText(folder.filePath(QStringLiteral("bass.syx")).toStdString());
    ASSERT_TRUE(tw::ReplaceFileWithBytes(bassFile, bass).ok);
    Db().Import({bassFile});
    DropKeys(0, {KeyOf(bass)});
    EXPECT_EQ(SlotsOf(live), empty);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].contains(QStringLiteral("a patch of the Bass II")));

    // The next run shows the bank as it was left.
    DropKeys(10, {c});
    window.reset();
    module.reset();
    tw::ResetMidiForTests();
    OpenOnModule();
    ASSERT_TRUE(Page().ChooseBank(live));
    EXPECT_EQ(Page().ShownBank()->slots, With(empty, {{10, c}}));
    EXPECT_TRUE(Grid().Slots()[10].filled);
}

// Patches chosen in the Library page's list and dragged onto slot 10 fill slots 10, 11 and 12,
// in the order the drag carries them.
TEST_F(BanksPageTest, PatchesDraggedFromTheLibrarysListFillTheSlotsFromTheOneDroppedOn) {
    TWindowProbe w(OpenOnModule());
    const std::vector<Bytes> rom = StoreRomPatches(3);
    ShowPage(Find<QWidget>("TabSheet_Library"));
    QTreeView *list = w.Find<QTreeView>("TreeViewLibrary");
    ASSERT_EQ(list->model()->rowCount(), 3);
    list->selectAll();
    std::unique_ptr<QMimeData> drag(
        list->model()->mimeData(list->selectionModel()->selectedRows()));
    ShowPage(Find<QWidget>("TabSheet_Banks"));
    const int64_t live = ShowNewBank();

    Drop(10, drag.get());

    // The drag carries the three stored patches, and they fill slots 10-12 in its order.
    const std::vector<int64_t> dragged = TBankGrid::PatchKeys(drag.get());
    ASSERT_EQ(dragged.size(), 3u);
    EXPECT_EQ(SlotsOf(live), With(std::vector<int64_t>(64, kEmptySlot),
                                  {{10, dragged[0]}, {11, dragged[1]}, {12, dragged[2]}}));
    std::vector<int64_t> keys = dragged;
    std::sort(keys.begin(), keys.end());
    std::vector<int64_t> stored = {KeyOf(rom[0]), KeyOf(rom[1]), KeyOf(rom[2])};
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(keys, stored);
}

TEST_F(BanksPageTest, ASendWritesOnlyTheSlotsThatDifferEachGuardedAndEndsWithOneLine) {
    OpenOnModule();
    const std::vector<Bytes> rom = StoreRomPatches(3);
    const std::vector<int64_t> record = RecordModule();
    const int changed[] = {3, 12, 40};
    std::vector<int64_t> slots = record;
    for (int i = 0; i < 3; ++i)
        slots[static_cast<size_t>(changed[i])] = KeyOf(rom[static_cast<size_t>(i)]);
    ShowNewBank(slots);
    service->ClearSent();
    WatchProgress();

    W().ButtonSendBankToModule->click();

    ASSERT_EQ(progress.size(), 3) << progress.join('\n').toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(progress[i].startsWith(
            QStringLiteral("Preset %1, %2 of 3, ").arg(changed[i]).arg(i + 1)))
            << progress[i].toStdString();

    // The record of this start is trusted: no download, and per preset the fetch of the
    // backup, the dump, the read-back, in slot order.
    const Messages sent = SentToModule();
    ASSERT_EQ(sent.size(), 9u);
    for (int i = 0; i < 3; ++i) {
        const int p = changed[i];
        SCOPED_TRACE(p);
        EXPECT_EQ(sent[static_cast<size_t>(3 * i)], PresetRequest(p));
        const Bytes &dump = sent[static_cast<size_t>(3 * i + 1)];
        ASSERT_EQ(dump.size(), tw::DumpSize);
        EXPECT_EQ(dump[tw::PatchNumberOffset], p);
        EXPECT_EQ(tw::SoundFingerprint(dump), tw::SoundFingerprint(rom[static_cast<size_t>(i)]));
        EXPECT_EQ(sent[static_cast<size_t>(3 * i + 2)], PresetRequest(p));
        EXPECT_EQ(tw::SoundFingerprint(module->Module().PatchDump(p)),
                  tw::SoundFingerprint(rom[static_cast<size_t>(i)]));
    }
    EXPECT_EQ(W().LabelBankStatus->text(),
              QStringLiteral("3 presets written, 3 verified, 61 already there"));
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('\n').toStdString();
    // The record holds the bank now; the backups are in the history, the marks are gone.
    EXPECT_EQ(Db().ModuleBank(tw::DeviceSynth).value.slots, slots);
    EXPECT_EQ(QDir(HistoryFolder()).entryList(QDir::Files).size(), 3);
    for (const TBankGridSlot &cell : Grid().Slots())
        EXPECT_FALSE(cell.differs);
    EXPECT_FALSE(WindowProbe().Transfer().TransferRunning());

    // A history that cannot be written is said once, and the writes go on.
    ASSERT_TRUE(QDir(HistoryFolder()).removeRecursively());
    QFile blocker(HistoryFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(Db().SetBankSlots(Page().ShownBank()->id, record).ok());
    Page().Refresh();
    W().ButtonSendBankToModule->click();
    EXPECT_EQ(W().LabelBankStatus->text(),
              QStringLiteral("3 presets written, 3 verified, 61 already there"));
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].contains(QStringLiteral("not kept in the history")));
    EXPECT_EQ(Db().ModuleBank(tw::DeviceSynth).value.slots, record);
    ASSERT_TRUE(QFile::remove(HistoryFolder()));
    ASSERT_TRUE(Db().SetBankSlots(Page().ShownBank()->id, slots).ok());
    Page().Refresh();
    W().ButtonSendBankToModule->click();
    dialogs.Clear();

    // Sent again, nothing is on the wire but the answer that all is there.
    service->ClearSent();
    W().ButtonSendBankToModule->click();
    EXPECT_TRUE(SentToModule().empty());
    EXPECT_EQ(W().LabelBankStatus->text(),
              QStringLiteral("0 presets written, 0 verified, 64 already there"));
}

// Cancel while preset 12 is fetched before its write: nothing after that goes out, and the
// record keeps what it knew of 12 and 40.
TEST_F(BanksPageTest, CancelStopsTheSendBeforeTheNextWriteAndSaysWhatWasNotWritten) {
    OpenOnModule();
    const std::vector<Bytes> rom = StoreRomPatches(3);
    const std::vector<int64_t> record = RecordModule();
    const std::vector<int64_t> slots =
        With(record, {{3, KeyOf(rom[0])}, {12, KeyOf(rom[1])}, {40, KeyOf(rom[2])}});
    ShowNewBank(slots);
    service->ClearSent();
    WatchProgress([this](const QString &text) {
        if (text.startsWith(QStringLiteral("Preset 12,")))
            Find<QPushButton>("ButtonCancelTransfer")->click();
    });

    W().ButtonSendBankToModule->click();

    EXPECT_EQ(W().LabelBankStatus->text(),
              QStringLiteral("1 preset written, 1 verified, 61 already there; not written: "
                             "presets 12, 40 (cancelled)"));
    EXPECT_EQ(Db().ModuleBank(tw::DeviceSynth).value.slots, With(record, {{3, KeyOf(rom[0])}}));
    const Messages sent = SentToModule();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(std::count(sent.begin(), sent.end(), PresetRequest(40)), 0);
    EXPECT_EQ(tw::SoundFingerprint(module->Module().PatchDump(12)),
              tw::SoundFingerprint(tw::GeneratedPatch(0, 12)));
    EXPECT_FALSE(Progress()->isVisible());
    EXPECT_FALSE(WindowProbe().Transfer().TransferRunning());
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('\n').toStdString();
}

// The module goes away once it has answered the fetch before preset 12's write: the dump
// goes nowhere, the read-back gets no answer, and the send ends at preset 40, saying so. The
// record keeps what was verified, and preset 12 is "not known" there.
TEST_F(BanksPageTest, AModuleThatGoesAwayEndsTheSendAndTheRecordKeepsWhatWasVerified) {
    OpenOnModule();
    const std::vector<Bytes> rom = StoreRomPatches(3);
    const std::vector<int64_t> record = RecordModule();
    const std::vector<int64_t> slots =
        With(record, {{3, KeyOf(rom[0])}, {12, KeyOf(rom[1])}, {40, KeyOf(rom[2])}});
    const int64_t live = ShowNewBank(slots);
    WatchProgress([this](const QString &text) {
        if (text.startsWith(QStringLiteral("Preset 12,")) && module) {
            module->WaitIdle();
            module.reset();
        }
    });

    W().ButtonSendBankToModule->click();

    const QString end =
        QStringLiteral("2 presets written, 1 verified, 61 already there; not verified: preset "
                       "12; not written: preset 40 (no answer from the module)");
    EXPECT_EQ(W().LabelBankStatus->text(), end);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith(end));
    EXPECT_TRUE(
        dialogs.Messages[0].contains(QString::fromStdString(tw::NoAnswerNotWrittenText(40))));
    EXPECT_EQ(Db().ModuleBank(tw::DeviceSynth).value.slots,
              With(record, {{3, KeyOf(rom[0])}, {12, kEmptySlot}}));
    EXPECT_EQ(SlotsOf(live), slots);
    EXPECT_FALSE(Grid().Slots()[3].differs);
    EXPECT_TRUE(Grid().Slots()[12].differs);
    EXPECT_TRUE(Grid().Slots()[40].differs);
}

// A record of an earlier run may be out of date (the module may have been changed by hand
// since): the send downloads the 64 presets first, and writes against what came.
TEST_F(BanksPageTest, ASendAgainstARecordOfAnEarlierRunDownloadsFirst) {
    OpenOnModule();
    const std::vector<Bytes> rom = StoreRomPatches(2);
    const std::vector<int64_t> record = RecordModule({2024, 3, 1, 10, 0, 0});
    // Preset 20 is no longer what the old record says: it holds the bank's patch already.
    Bytes held = rom[1];
    held[tw::PatchNumberOffset] = 20;
    module->Module().Process(held);
    ShowNewBank(With(record, {{3, KeyOf(rom[0])}, {20, KeyOf(rom[1])}}));
    service->ClearSent();

    W().ButtonSendBankToModule->click();

    const Messages sent = SentToModule();
    ASSERT_EQ(sent.size(), 64u + 3u);
    for (int p = 0; p < 64; ++p)
        EXPECT_EQ(sent[static_cast<size_t>(p)], PresetRequest(p));
    EXPECT_EQ(sent[64], PresetRequest(3));
    EXPECT_EQ(sent[66], PresetRequest(3));
    EXPECT_EQ(W().LabelBankStatus->text(),
              QStringLiteral("1 preset written, 1 verified, 63 already there"));
    EXPECT_GE(Db().ModuleBank(tw::DeviceSynth).value.changed, std::string("2025"));
}

// The module keeps nothing written to it: each write is named, and the record says what the
// read-back found there, the old patch.
TEST_F(BanksPageTest, AWriteTheModuleDoesNotKeepIsNamedAndTheRecordStaysTrue) {
    OpenOnModule(tw::ModuleFault::ForgetfulPreset);
    const std::vector<Bytes> rom = StoreRomPatches(2);
    const std::vector<int64_t> record = RecordModule();
    ShowNewBank(With(record, {{3, KeyOf(rom[0])}, {12, KeyOf(rom[1])}}));

    W().ButtonSendBankToModule->click();

    const QString end = QStringLiteral(
        "2 presets written, 0 verified, 62 already there; not verified: presets 3, 12");
    EXPECT_EQ(W().LabelBankStatus->text(), end);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith(end));
    EXPECT_TRUE(dialogs.Messages[0].contains(QStringLiteral("12")));
    EXPECT_EQ(Db().ModuleBank(tw::DeviceSynth).value.slots, record);
    EXPECT_TRUE(Grid().Slots()[3].differs);
    EXPECT_TRUE(Grid().Slots()[12].differs);
}

// A write made elsewhere in the window (here the guard before any write into a preset) leaves
// the record not knowing the preset, so that the next send writes it again; a write before
// the page first opened the collection as well.
TEST_F(BanksPageTest, AWriteOfAnotherPageMakesItsPresetNotKnownInTheRecord) {
    AttachModule();
    TWindowProbe w(Open());
    WaitForDetection();
    const std::vector<int64_t> record = RecordModule();
    auto write = [&](uint8_t preset) {
        THandlerTransfer handlerTransfer(w.Transfer());
        ASSERT_TRUE(w.WriteGuard().KeepBeforeWrite(preset));
    };
    write(9);
    EXPECT_EQ(Db().ModuleBank(tw::DeviceSynth).value.slots, record);
    ShowPage(Find<QWidget>("TabSheet_Banks"));
    EXPECT_EQ(Db().ModuleBank(tw::DeviceSynth).value.slots, With(record, {{9, kEmptySlot}}));
    write(10);
    EXPECT_EQ(Db().ModuleBank(tw::DeviceSynth).value.slots,
              With(record, {{9, kEmptySlot}, {10, kEmptySlot}}));
}

TEST_F(BanksPageTest, SaveAsSyxWritesTheFilledSlotsInOrderAndSaysTheEmptyOnes) {
    OpenOnModule();
    const std::vector<Bytes> rom = StoreRomPatches(2);
    const int64_t live = ShowNewBank(
        With(std::vector<int64_t>(64, kEmptySlot), {{0, KeyOf(rom[1])}, {5, KeyOf(rom[0])}}));
    const QString file = folder.filePath(QStringLiteral("live.syx"));
    dialogs.FilesToSave.push_back({file, 0});

    W().ButtonSaveBankAsSyx->click();

    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    std::vector<uint8_t> empty;
    const Bytes expected = Db().BankFileBytes(Db().LoadBank(live).value, empty).value;
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);
    ASSERT_EQ(bytes.size(), static_cast<qsizetype>(2 * tw::DumpSize));
    EXPECT_EQ(static_cast<uint8_t>(bytes[tw::PatchNumberOffset]), 0);
    EXPECT_EQ(static_cast<uint8_t>(bytes[tw::DumpSize + tw::PatchNumberOffset]), 5);
    EXPECT_EQ(W().LabelBankStatus->text(),
              QStringLiteral("Saved as live.syx: 2 dumps in slot order; empty and left out: "
                             "slots 1-4, 6-63"));
    // A choice cancelled writes nothing.
    ASSERT_TRUE(QFile::remove(file));
    W().ButtonSaveBankAsSyx->click();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(BanksPageTest, LoadIntoTheStorePutsTheBankIntoThePatchTreeAndSendsNothing) {
    TWindowProbe w(OpenOnModule());
    const std::vector<Bytes> rom = StoreRomPatches(1);
    ShowNewBank(With(std::vector<int64_t>(64, kEmptySlot), {{2, KeyOf(rom[0])}}));
    // The store holds a patch in slot 0: the question comes first, and No keeps it.
    w.State().SXMem->FillSlot(0, tw::GeneratedPatch(0, 0));
    W().ButtonLoadBankIntoStore->click();
    ASSERT_EQ(dialogs.Questions.size(), 1);
    EXPECT_TRUE(w.State().SXMem->HasDump(0));

    dialogs.Answers.push_back(true);
    W().ButtonLoadBankIntoStore->click();

    EXPECT_FALSE(w.State().SXMem->HasDump(0));
    ASSERT_TRUE(w.State().SXMem->HasDump(2));
    const Bytes &slot = w.State().SXMem->Slot(2);
    EXPECT_EQ(tw::SoundFingerprint(slot), tw::SoundFingerprint(rom[0]));
    EXPECT_EQ(slot[tw::PatchNumberOffset], 2);
    const std::string name = Db().Patches({KeyOf(rom[0])}).value.at(0).name;
    QTreeWidget *tree = TreeViewPatches();
    EXPECT_TRUE(tree->topLevelItem(2)->text(0).contains(QString::fromStdString(name)));
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("0 - empty"));
    EXPECT_TRUE(SentToModule().empty());
}

TEST_F(BanksPageTest, NewBanksFromEachSourceAndTheirRenameAndDelete) {
    OpenOnModule();
    const std::vector<Bytes> rom = StoreRomPatches(2);
    const std::vector<int64_t> record = RecordModule();
    const int64_t live = ShowNewBank(With(record, {{1, KeyOf(rom[0])}}));
    Bytes file = rom[1];
    file[tw::PatchNumberOffset] = 7;
    const QString syx = folder.filePath(QStringLiteral("Gig.syx"));
    ASSERT_TRUE(tw::ReplaceFileWithBytes(tw::PathFromText(syx.toStdString()), file).ok);
    dialogs.Files.push_back({syx});

    const struct {
        int from;
        QString typed;
        std::string name;
        std::vector<int64_t> slots;
    } cases[] = {
        {0, QString(), "Bank 1", std::vector<int64_t>(64, kEmptySlot)},
        {1, QStringLiteral(" From the module "), "From the module", record},
        {2, QString(), "Live 1", With(record, {{1, KeyOf(rom[0])}})},
        {3, QString(), "Gig", With(std::vector<int64_t>(64, kEmptySlot), {{7, KeyOf(rom[1])}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Page().ChooseBank(live));
        W().ComboBoxNewBankFrom->setCurrentIndex(c.from);
        W().EditNewBankName->setText(c.typed);
        W().ButtonNewBank->click();
        const auto made = Db().FindBank(c.name);
        ASSERT_EQ(made.error, "");
        EXPECT_EQ(Page().ShownBank()->id, made.value);
        EXPECT_EQ(SlotsOf(made.value), c.slots);
        EXPECT_TRUE(W().EditNewBankName->text().isEmpty());
    }
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('\n').toStdString();

    // Renamed in the list; a name another bank has is refused and the name stays.
    ASSERT_TRUE(Page().ChooseBank(live));
    W().ListBanks->currentItem()->setText(QStringLiteral("Live set"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Db().LoadBank(live).value.name, "Live set");
    ASSERT_TRUE(Page().ChooseBank(live));
    W().ListBanks->currentItem()->setText(QStringLiteral("gig"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Db().LoadBank(live).value.name, "Live set");
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].contains(QStringLiteral("there is a bank named \"gig\"")));
    ASSERT_TRUE(Page().ChooseBank(live));
    EXPECT_EQ(W().ListBanks->currentItem()->text(), QStringLiteral("Live set"));

    // Deleted once the user says yes; its patches stay.
    const size_t patches = Db().Count().value;
    W().ButtonDeleteBank->click();
    EXPECT_TRUE(Db().LoadBank(live).ok());
    dialogs.Answers.push_back(true);
    W().ButtonDeleteBank->click();
    EXPECT_FALSE(Db().LoadBank(live).ok());
    EXPECT_EQ(Db().Count().value, patches);
    EXPECT_FALSE(Page().ChooseBank(live));
}

TEST_F(BanksPageTest, ThePageIsLockedWhileATransferRunsAndSaysWhenTheCollectionIsRefused) {
    TWindowProbe w(OpenOnModule());
    const std::vector<Bytes> rom = StoreRomPatches(1);
    const int64_t live = ShowNewBank();
    {
        THandlerTransfer handlerTransfer(w.Transfer());
        EXPECT_FALSE(Grid().isEnabled());
        EXPECT_FALSE(W().ButtonSendBankToModule->isEnabled());
        Page().DropPatches(0, {KeyOf(rom[0])});
        Page().ButtonNewBankClick();
    }
    EXPECT_EQ(SlotsOf(live), std::vector<int64_t>(64, kEmptySlot));
    EXPECT_EQ(Db().Banks().value.size(), 1u);
    EXPECT_TRUE(Grid().isEnabled());

    // A file that is no database: the page says why and offers nothing.
    window.reset();
    module.reset();
    tw::ResetMidiForTests();
    QFile::remove(CollectionFile());
    QFile garbage(CollectionFile());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    OpenOnModule();
    EXPECT_EQ(W().ListBanks->count(), 0);
    EXPECT_TRUE(
        W().LabelBankStatus->text().startsWith(QStringLiteral("The collection cannot be used: ")));
    EXPECT_TRUE(W().LabelBankStatus->text().contains(CollectionFile()));
    EXPECT_FALSE(W().ButtonNewBank->isEnabled());
    EXPECT_FALSE(W().ButtonSendBankToModule->isEnabled());
}

} // namespace
