// The backup before every write into a RAM preset, the read-back after it, and the undo.

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <QUrl>

#include "app/parts/writeguard.h"

#include "app/dialogs/userdialogs.h"
#include "app/parts/midimonitor.h"
#include "app/parts/patchstore.h"
#include "app/parts/transfer.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "app/window/ports.h"
#include "files/datetime.h"
#include "files/filewrite.h"
#include "files/history.h"
#include "files/syxfiles.h"
#include "midi/mididevices.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"

namespace {

QString Text(const std::string &s) {
    return QString::fromStdString(s);
}

std::filesystem::path PathOf(const QString &text) {
    return tw::PathFromText(text.toStdString());
}

} // namespace

TWriteGuard::TWriteGuard(const TWriteGuardParts &parts)
    : state_(parts.State), actions_(parts.Actions), monitor_(parts.Monitor), ports_(parts.Ports),
      dialogs_(parts.Dialogs), store_(parts.Store), transfer_(parts.Transfer),
      historyFolder_(parts.HistoryFolder) {
    // An empty folder from the parts is replaced once here, so every backup, undo and "open
    // folder" afterwards uses this one path.
    if (historyFolder_.isEmpty())
        historyFolder_ = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                         QStringLiteral("/history");
}

void TWriteGuard::Log(const QString &line) {
    monitor_.LogOutput(line);
}

bool TWriteGuard::KeepBeforeWrite(uint8_t preset) {
    // The cancel check comes first, so a cancelled transfer sends nothing further. Without an open
    // output the write is allowed unguarded: there is no module to fetch the old preset from.
    if (transfer_.CancelRequested())
        return false;
    if (!ports_.AnyOutputOpen())
        return true;
    const std::optional<std::vector<uint8_t>> held = FetchBeforeWrite(preset);
    if (!held) {
        // A fetch can fail because Cancel arrived while it waited; that case gets no message box,
        // only a real silence from the module does.
        if (!transfer_.CancelRequested())
            dialogs_.ShowMessage(Text(tw::NoAnswerNotWrittenText(preset)));
        return false;
    }
    // A backup that cannot be written only warns. The write still goes ahead, and
    // PresetOverwritten is emitted once the fetch has succeeded.
    const QString notKept = KeepInHistory(preset, *held);
    if (!notKept.isEmpty())
        dialogs_.ShowMessage(notKept + QStringLiteral("\n\nThe write to the module goes on."));
    emit PresetOverwritten(preset);
    return true;
}

std::optional<std::vector<uint8_t>> TWriteGuard::FetchBeforeWrite(uint8_t preset) {
    if (transfer_.CancelRequested())
        return std::nullopt;
    std::optional<std::vector<uint8_t>> held = transfer_.FetchPatch(preset, kWriteGuardWaitMs);
    // Cancel is checked again after the fetch, because FetchPatch can wait up to kWriteGuardWaitMs
    // (900 ms). A dump that arrives in the same run as a cancel is dropped and nullopt is
    // returned.
    if (transfer_.CancelRequested())
        return std::nullopt;
    if (!held) {
        // A module that does not answer its preset would not take the write either, and the
        // read-back would only wait as long again to say so.
        const QString text = Text(tw::NoAnswerNotWrittenText(preset));
        // Only the log and the status field report it here; KeepBeforeWrite adds the message box,
        // and a series reports it at its end.
        Log(text);
        transfer_.ShowStatus(QStringLiteral("Preset %1 not written: no answer").arg(preset), true,
                             text);
    }
    return held;
}

QString TWriteGuard::KeepInHistory(uint8_t preset, const std::vector<uint8_t> &held) {
    // The backup is filed under the current local date-time and the preset number. An empty return
    // means success, which KeepBeforeWrite tests with isEmpty().
    const tw::BackupResult kept =
        tw::WriteBackup(PathOf(historyFolder_), tw::CurrentLocalDateTime(), preset, held);
    if (!kept.ok) {
        Log(Text(kept.message));
        return Text(kept.message);
    }
    Log(QStringLiteral("Preset %1 kept in the history: %2")
            .arg(preset)
            .arg(Text(tw::PathText(kept.file.filename()))));
    return {};
}

tw::ReadBackResult TWriteGuard::ReadBackAfterWrite(uint8_t preset,
                                                   const std::vector<uint8_t> &written) {
    // Without an output nothing went to a module; after Cancel nothing more goes out.
    if (!ports_.AnyOutputOpen() || transfer_.CancelRequested())
        return tw::NoReadBackAnswer(preset);
    // The signal goes out before the read-back, because the write has already been sent.
    // ReadBackInSeries does not emit it.
    emit PresetOverwritten(preset);
    std::optional<std::vector<uint8_t>> answer;
    // A failing verdict gets a box here (box is true). The module's answer is only needed inside
    // ReadBack, so the local is discarded.
    return ReadBack(preset, written, true, answer);
}

tw::ReadBackResult TWriteGuard::ReadBackInSeries(uint8_t preset,
                                                 const std::vector<uint8_t> &written,
                                                 std::optional<std::vector<uint8_t>> &answer) {
    // The answer is cleared first, so after a cancel the caller never sees the previous preset's
    // dump.
    answer.reset();
    if (transfer_.CancelRequested())
        return tw::NoReadBackAnswer(preset);
    return ReadBack(preset, written, false, answer);
}

tw::ReadBackResult TWriteGuard::ReadBack(uint8_t preset, const std::vector<uint8_t> &written,
                                         bool box, std::optional<std::vector<uint8_t>> &answer) {
    // The answer is handed back to the caller even when the comparison fails, so a series can
    // still inspect what the module returned.
    answer = transfer_.FetchPatch(preset, kWriteGuardWaitMs);
    const tw::ReadBackResult result =
        answer ? tw::CompareReadBack(preset, written, *answer) : tw::NoReadBackAnswer(preset);
    // A preset number at or above the memory's PatchCount() has no slot, so its answer is compared
    // but not stored.
    if (result.AnswerIsThePreset() && preset < state_.SXMem->PatchCount()) {
        // The node follows when the slot held something else (the store of an edit fills a
        // slot the program knew nothing of); the channel byte aside, the node's text stands.
        const tw::ReadBackResult slotWas =
            tw::CompareReadBack(preset, state_.SXMem->Slot(preset), *answer);
        store_.Store(preset, *answer,
                     slotWas.Verified() ? TNodeText::Kept : TNodeText::SinglePatch);
    }
    // The verdict is announced after the store, so the node has already been updated when the
    // message appears.
    SayVerdict(result, box);
    return result;
}

void TWriteGuard::NothingToReadBack(uint8_t preset) {
    SayVerdict(tw::NothingToCompare(preset), true);
}

void TWriteGuard::SayVerdict(const tw::ReadBackResult &result, bool box) {
    // The output log keeps every verdict; the status field shows the last one where the user
    // looks, and a write the module does not bear out is said at once.
    const QString text = Text(tw::ReadBackText(result));
    Log(text);
    // The status field is flagged as a warning exactly when the result is not verified.
    transfer_.ShowStatus(Text(tw::ReadBackStatusText(result)), !result.Verified(), text);
    if (box && !result.Verified())
        dialogs_.ShowMessage(text);
}

void TWriteGuard::UndoLastWriteClick() {
    // Undo is ignored while another transfer runs, so its sends never interleave with that
    // transfer's.
    if (transfer_.TransferRunning())
        return;
    const std::optional<tw::BackupEntry> newest = tw::NewestBackup(PathOf(historyFolder_));
    if (!newest) {
        dialogs_.ShowMessage(QStringLiteral("The history holds no write to the module to undo."));
        return;
    }
    const uint8_t preset = static_cast<uint8_t>(newest->preset);
    // The backup is read for the current family ID and MIDI channel. Any load other than a single
    // patch stops the undo and names the file.
    const tw::SyxLoad load =
        tw::ReadSyxFile(newest->file, state_.FamilyID, preset, state_.MidiChannel);
    if (load.kind != tw::SyxLoadKind::Patch) {
        dialogs_.ShowMessage(QStringLiteral("The backup \"%1\" cannot go back into preset %2: %3")
                                 .arg(Text(tw::PathText(newest->file)))
                                 .arg(preset)
                                 .arg(Text(load.message)));
        return;
    }
    if (!ports_.AnyOutputOpen()) {
        dialogs_.ShowMessage(QStringLiteral("No MIDI output is open: preset %1 stays as it is, "
                                            "and its backup stays in the history.")
                                 .arg(preset));
        return;
    }
    // handlerTransfer lives until this method returns, spanning both the send and the read-back.
    THandlerTransfer handlerTransfer(transfer_);
    ports_.SendSysExStreamToOpenOutputs(load.bytes);
    transfer_.LogSysExOut(QStringLiteral("backup back into preset ") + QString::number(preset));
    // ReadBackAfterWrite emits PresetOverwritten and shows a box when the module does not bear the
    // write out.
    const tw::ReadBackResult result = ReadBackAfterWrite(preset, load.bytes);
    if (!result.Verified()) {
        // The backup stays: the module may not hold it.
        return;
    }
    // The backup is removed only after a verified read-back. A failed removal is reported, but the
    // node is still redrawn as a single patch.
    const tw::RemoveBackupResult removed = tw::RemoveBackup(*newest);
    if (!removed.ok)
        dialogs_.ShowMessage(Text(removed.message));
    store_.ShowNode(preset, TNodeText::SinglePatch);
}

void TWriteGuard::OpenHistoryFolderClick() {
    // The folder is made first, so that there is something to open before the first write.
    QDir().mkpath(historyFolder_);
    // When the folder cannot be opened, the message shows the path with the platform's native
    // separators.
    if (!dialogs_.OpenUrl(QUrl::fromLocalFile(historyFolder_)))
        dialogs_.ShowMessage(QStringLiteral("The history folder \"%1\" cannot be opened.")
                                 .arg(QDir::toNativeSeparators(historyFolder_)));
}

void TWriteGuard::ConnectHandlers() {
    // Both menu actions are wired through ConnectGuarded with the dialogs, as the playback
    // handlers are wired through Guard.
    ConnectGuarded(dialogs_, actions_.Menu_Edit_UndoLastWrite, &QAction::triggered, this,
                   &TWriteGuard::UndoLastWriteClick);
    ConnectGuarded(dialogs_, actions_.Menu_Edit_OpenHistoryFolder, &QAction::triggered, this,
                   &TWriteGuard::OpenHistoryFolderClick);
}
