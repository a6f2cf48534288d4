// .syx files: a single-patch file loaded into the current preset and sent to the module, a
// multi-patch file split into single-patch files, and every RAM patch saved as a file.

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPushButton>

#include <stdexcept>

#include "app/parts/syxloading.h"

#include "app/dialogs/userdialogs.h"
#include "app/parts/filemanagement.h"
#include "app/parts/liveediting.h"
#include "app/parts/patchstore.h"
#include "app/parts/patchtree.h"
#include "app/parts/transfer.h"
#include "app/parts/writeguard.h"
#include "app/widgets/shellviews.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "app/window/pause.h"
#include "app/window/ports.h"
#include "files/datetime.h"
#include "files/filewrite.h"
#include "files/syxfiles.h"
#include "midi/mididevices.h"
#include "synth/sysexmemory.h"

namespace {

QString ShownText(const std::string &text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

std::filesystem::path PathOf(const QString &text) {
    return tw::PathFromText(text.toStdString());
}

constexpr int kAfterSaveMs = 500;

} // namespace

TSyxLoading::TSyxLoading(const TSyxLoadingParts &parts)
    : state_(parts.State), w_(parts.Widgets), ports_(parts.Ports), dialogs_(parts.Dialogs),
      store_(parts.Store), transfer_(parts.Transfer), liveEditing_(parts.LiveEditing),
      writeGuard_(parts.WriteGuard), fileFolder_(parts.FileFolder), tree_(parts.Tree),
      fileManagement_(parts.FileManagement) {}

void TSyxLoading::ShowFileMessage(const std::string &text) {
    dialogs_.ShowMessage(ShownText(text));
}

void TSyxLoading::FileListBox1DblClick() {
    if (fileManagement_.ChosenFile().isEmpty())
        return;
    state_.PatchEdited = false;
    Button_Load_SYX_fileClick();
}

void TSyxLoading::Button_Load_SYX_fileClick() {
    LoadSyxFile(fileManagement_.ChosenFile());
}

void TSyxLoading::LoadSyxFile(const QString &path) {
    LoadSyx(path, state_.CurrentPatchNr, std::nullopt);
}

void TSyxLoading::LoadSyxDump(const QString &path, std::vector<uint8_t> dump, uint8_t preset) {
    LoadSyx(path, preset, std::move(dump));
}

void TSyxLoading::LoadSyx(const QString &file, uint8_t preset,
                          std::optional<std::vector<uint8_t>> dump) {
    if (file.isEmpty() || loadingSyx_)
        return;
    loadingSyx_ = true;
    // Cleared on every way out; the controls, once locked, come back the same way.
    bool locked = false;
    struct Done {
        TSyxLoading &loading;
        bool &locked;
        ~Done() {
            if (locked)
                loading.transfer_.EndTransfer();
            loading.loadingSyx_ = false;
        }
    } done{*this, locked};
    auto lock = [&] {
        // A transfer this handler runs itself: the backup and the read-back wait inside it.
        transfer_.BeginTransfer(0);
        locked = true;
    };

    const uint8_t n = preset;
    const bool current = n == state_.CurrentPatchNr;
    tw::SyxLoad load = dump ? tw::ExamineSyxBytes(std::move(*dump), file.toStdString(),
                                                  state_.FamilyID, n, state_.MidiChannel)
                            : tw::ReadSyxFile(PathOf(file), state_.FamilyID, n, state_.MidiChannel);
    switch (load.kind) {
    case tw::SyxLoadKind::Unreadable:
        // Reported as any error that leaves a handler; nothing was changed.
        throw std::runtime_error(ShownText(load.message).toStdString());
    case tw::SyxLoadKind::TooShort:
        ShowFileMessage(load.message);
        return;
    case tw::SyxLoadKind::NotForDevice:
        ShowFileMessage(load.message);
        return;
    case tw::SyxLoadKind::MultiPatch: {
        ShowFileMessage(load.message);
        lock();
        const tw::SplitResult split = tw::SplitMultiPatchSyxFile(
            PathOf(fileFolder_), PathOf(file), load.bytes, tw::CurrentLocalDateTime());
        // The message before has promised the files; say so when they could not all be written.
        if (!split.message.empty())
            ShowFileMessage(split.message);
        if (split.code == 0 || !split.files.empty())
            fileManagement_.ShowSubfolder(state_.FileFolderNode,
                                          QString::fromStdString(split.subfolderName));
        transfer_.EndTransfer();
        locked = false;
        // Focus goes to the folder tree once it is enabled again.
        if (state_.FileFolderNode.isValid())
            fileManagement_.FocusFolderTree();
        return;
    }
    case tw::SyxLoadKind::Patch:
        break;
    }

    // The dump is this device's and already carries the target preset in byte 8 and the
    // module's channel in byte 6.
    lock();
    // Without the module's answer the file is loaded into the store alone, as without an
    // output; after Cancel nothing changes.
    const bool write = writeGuard_.KeepBeforeWrite(n);
    if (transfer_.CancelRequested())
        return;
    store_.Store(n, load.bytes, TNodeText::FileLoaded);
    if (current)
        tree_.Choose(n);
    if (write) {
        ports_.SendSysExStreamToOpenOutputs(state_.SXMem->Slot(n));
        writeGuard_.ReadBackAfterWrite(n, load.bytes);
    }
    if (!current)
        return;
    liveEditing_.ShowPatchInControls(n);
    state_.PatchEdited = false;
    fileManagement_.ClearDataBlock();
}

void TSyxLoading::ButtonSaveAsSYXfilesClick() {
    w_.ButtonSaveAsSYXfiles->setEnabled(false);
    struct Done {
        TSyxLoadingWidgets &w;
        ~Done() {
            tw::PauseMs(kAfterSaveMs);
            w.ButtonSaveAsSYXfiles->setEnabled(true);
        }
    } done{w_};
    const tw::SaveAllResult result = tw::SaveAllRamPatchesAsSyx(
        PathOf(fileFolder_), state_.FamilyID, state_.SXMem.get(), tw::CurrentLocalDateTime());
    for (const std::string &message : result.messages)
        ShowFileMessage(message);
}

void TSyxLoading::ConnectHandlers() {
    ConnectGuarded(dialogs_, w_.Button_Load_SYX_file, &QPushButton::clicked, this,
                   &TSyxLoading::Button_Load_SYX_fileClick);
    ConnectGuarded(dialogs_, &fileManagement_, &TFileManagement::FileDoubleClicked, this,
                   &TSyxLoading::FileListBox1DblClick);
    // A file to load is a file chosen in the list.
    connect(&fileManagement_, &TFileManagement::ChosenFileChanged, w_.Button_Load_SYX_file,
            &QWidget::setEnabled);
    ConnectGuarded(dialogs_, w_.ButtonSaveAsSYXfiles, &QPushButton::clicked, this,
                   &TSyxLoading::ButtonSaveAsSYXfilesClick);
    ConnectGuarded(dialogs_, w_.ButtonSaveAsMIDIfile, &QPushButton::clicked, this,
                   &TSyxLoading::ButtonSaveAsMIDIfileClick);
}

void TSyxLoading::LockForTransfer(bool busy) {
    for (QWidget *w : std::initializer_list<QWidget *>{
             w_.Button_Load_SYX_file, w_.ButtonSaveAsMIDIfile, w_.ButtonSaveAsSYXfiles})
        w->setEnabled(!busy);
}
