// The patch store and the patch tree's node texts.

#include "app/parts/patchstore.h"

#include <memory>

#include "app/window/editorstate.h"
#include "app/window/pages.h"
#include "files/syxfiles.h"
#include "synth/connection.h"
#include "synth/presetwriting.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"

namespace {
// The store gets this many slots and the tree this many nodes. ClearAll counts the tree's nodes
// instead.
constexpr int kRamPatches = 64;
} // namespace

TPatchStore::TPatchStore(TEditorState &state, TPatchTree &tree) : state_(state), tree_(tree) {}

// Create replaces any store held before. Every other method dereferences SXMem, so Create must run
// first.
void TPatchStore::Create() {
    state_.SXMem = std::make_unique<tw::TSysExMemory>(kRamPatches);
}

// Empty node texts do not read the store.
void TPatchStore::CreateNodes() {
    QStringList texts;
    for (int patch = 0; patch < kRamPatches; ++patch)
        texts << NodeText(patch, TNodeText::Empty);
    tree_.CreateNodes(texts);
}

// The node texts are reset before the slots are emptied.
void TPatchStore::ClearAll() {
    for (int patch = 0; patch < tree_.NodeCount(); ++patch)
        ShowNode(patch, TNodeText::Empty);
    state_.SXMem->ClearAll();
}

// A slot number outside the store is rejected before anything is touched. A valid slot is emptied
// first and then filled with the dump.
bool TPatchStore::Store(uint16_t n, const std::vector<uint8_t> &dump, TNodeText text) {
    if (n >= state_.SXMem->PatchCount())
        return false;
    state_.SXMem->ClearSlot(n);
    state_.SXMem->FillSlot(n, dump);
    ShowNode(n, text);
    return true;
}

// The node is only updated when the dump found a slot; a negative result is passed on unchanged.
int TPatchStore::StoreBankDump(const std::vector<uint8_t> &dump) {
    const int n = state_.SXMem->FillSlotByPatchNumber(dump);
    if (n >= 0)
        ShowNode(n, TNodeText::Loaded);
    return n;
}

// For Named, the node text is built from the given name, not read back from the store. Other kinds
// go through ShowNode, where Kept leaves the text alone.
void TPatchStore::SetPatchName(uint16_t n, const std::string &name, TNodeText text) {
    state_.SXMem->SetPatchName(n, name);
    if (text != TNodeText::Named) {
        ShowNode(n, text);
        return;
    }
    tree_.SetNodeText(n, QString::number(n) + QStringLiteral(" - ") + QString::fromStdString(name));
}

// Kept returns before the tree is touched, so the node keeps whatever it said.
void TPatchStore::ShowNode(int n, TNodeText text) {
    if (text == TNodeText::Kept)
        return;
    tree_.SetNodeText(n, NodeText(n, text));
}

void TPatchStore::SetChannel(uint8_t channel) {
    tw::SetStoredDumpChannels(*state_.SXMem, channel);
}

// Only PRESETWRITE_OK renames the target's node; any other result is returned untouched.
int TPatchStore::SendPatchToPreset(
    uint16_t source, uint16_t target,
    const std::function<void(const std::vector<uint8_t> &dump)> &send) {
    const int result = tw::SendPatchToPreset(*state_.SXMem, source, target, send);
    if (result == tw::PRESETWRITE_OK)
        ShowNode(target, TNodeText::Numbered);
    return result;
}

bool TPatchStore::CopyRomPatchToRam(tw::TRomCopyHost &host, const std::vector<int> &openPorts,
                                    const tw::RomCopyRequest &request) {
    return tw::CopyRomPatchToRam(host, *state_.SXMem, openPorts, request);
}

// The name is read only for the kinds that show one. For example, slot 7 named "Pad" gives "7 -
// Pad" for Named and "Patch 7" for Numbered.
QString TPatchStore::NodeText(int n, TNodeText text) const {
    std::string name;
    if (text == TNodeText::Loaded || text == TNodeText::SinglePatch ||
        text == TNodeText::FileLoaded || text == TNodeText::Named)
        state_.SXMem->GetPatchName(static_cast<uint16_t>(n), name);
    switch (text) {
    case TNodeText::Empty:
        return QString::fromStdString(tw::EmptyNodeText(n));
    case TNodeText::StillEmpty:
        return QString::fromStdString(tw::StillEmptyNodeText(n));
    case TNodeText::Loaded:
        return QString::fromStdString(tw::LoadedNodeText(n, name));
    case TNodeText::SinglePatch:
        return QString::fromStdString(tw::SinglePatchNodeText(n, name));
    case TNodeText::FileLoaded:
        // FileLoaded uses the LoadedNodeText overload that takes the name first.
        return QString::fromStdString(tw::LoadedNodeText(name, n));
    case TNodeText::Numbered:
        return QStringLiteral("Patch ") + QString::number(n);
    case TNodeText::Named:
        return QString::number(n) + QStringLiteral(" - ") + QString::fromStdString(name);
    // Kept falls through to an empty string; ShowNode returns before reaching here with it.
    case TNodeText::Kept:
        break;
    }
    return {};
}
