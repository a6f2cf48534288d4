#pragma once
// The patch store and the patch tree's node texts, kept together: every write of the window
// into the store (SXMem) goes through here and sets the node text that says what the slot
// holds now, and no other part sets a node text. The plain code that writes the store itself
// (a patch sent to another preset, the ROM copy) is run from here too.
//
// Creates SXMem in the editor state; works on the node texts of the patch tree.

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TEditorState;
class TPatchTree;

namespace tw {
class TRomCopyHost;
struct RomCopyRequest;
} // namespace tw

// What a patch tree node says of its slot.
enum class TNodeText {
    Kept,        // the text stands as it is
    Empty,       // "n - empty": nothing is known of the patch
    StillEmpty,  // "n - still empty": a fetch brought nothing
    Loaded,      // "n - name" ("n - loaded" without a name): a dump from the module
    SinglePatch, // "n - name" ("Patch n" without a name): a single dump, a read-back
    FileLoaded,  // "name loaded" ("Patch n loaded"): a .syx file
    Numbered,    // "Patch n": the current patch sent to this preset
    Named,       // "n - name", the name as given
};

class TPatchStore {
  public:
    TPatchStore(TEditorState &state, TPatchTree &tree);

    // The store of the module's 64 RAM patches, empty.
    void Create();
    // The tree's 64 nodes, each "n - empty".
    void CreateNodes();
    // Every slot emptied, every node "n - empty" (a device switch).
    void ClearAll();
    // Slot n takes `dump`; false (and nothing changes) for a slot the store does not have.
    bool Store(uint16_t n, const std::vector<uint8_t> &dump, TNodeText text);
    // A dump of a download goes into the slot its byte 8 names; the patch number, or -1.
    int StoreBankDump(const std::vector<uint8_t> &dump);
    // Slot n's name becomes `name` (shown as the node's text for TNodeText::Named).
    void SetPatchName(uint16_t n, const std::string &name, TNodeText text);
    // The node of slot n says `text` of what the slot holds.
    void ShowNode(int n, TNodeText text);
    // Every stored dump carries the module's channel (tw::SetStoredDumpChannels).
    void SetChannel(uint8_t channel);
    // tw::SendPatchToPreset on the store; the target's node says "Patch n" after it.
    [[nodiscard]] int
    SendPatchToPreset(uint16_t source, uint16_t target,
                      const std::function<void(const std::vector<uint8_t> &dump)> &send);
    // tw::CopyRomPatchToRam on the store (the host shows the copied patch).
    [[nodiscard]] bool CopyRomPatchToRam(tw::TRomCopyHost &host, const std::vector<int> &openPorts,
                                         const tw::RomCopyRequest &request);

  private:
    QString NodeText(int n, TNodeText text) const;

    TEditorState &state_;
    TPatchTree &tree_;
};
