#pragma once
// The Morph page: up to four patches at the corners of a pad (the editor's patch, a RAM
// preset, or a patch of the collection), and a point that blends them. While the point moves
// the module plays the blend live: the changed parameters go out through the paced sender, a
// newer position taking the place of values not yet sent, so that no queue builds up.
// "Keep" puts the blend into the editor as one undo step. Locked parameters keep the editor's
// values. Leaving the page without Keep, the module plays the editor's sound again.
//
// Reads from the editor state SXMem and ShownPatchNr; works on its own page (inserted into
// the main notebook before the MIDI Settings page), the sound design tools, the locks, the
// collection's database and the edit-buffer sender.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/parts/explorepage.h"
#include "app/parts/morphpagewidgets.h"

inline constexpr const char *MorphCaption = "Morph";

class TMorphPage : public TExplorePage {
  public:
    explicit TMorphPage(const TExplorePageParts &parts);
    ~TMorphPage() override;

    void ConnectHandlers();

    void PageShown();
    void PageLeft();
    // The point of the pad moved to x, y (0-1 each).
    void PadMoved(double x, double y);
    void ComboBoxCornerChange(int corner);
    // The collection patch chosen in the list goes to the corner.
    void ButtonCollectionToCornerClick(int corner);
    void ButtonKeepClick();
    // The collection's patches of the device, as the filter keeps them.
    void ListCollection();

    const TMorphPageWidgets &Widgets() const { return widgets_; }
    // The sound at a corner; none for an unused one.
    const std::optional<std::vector<uint8_t>> &CornerSound(int corner) const {
        return corners_[static_cast<size_t>(corner)];
    }
    // The blend at the point (the editor's sound before the point first moved).
    const std::vector<uint8_t> &Blend() const { return blend_; }
    // The collection keys of the list's rows.
    const std::vector<int64_t> &ListedKeys() const { return listedKeys_; }

  private:
    void FillCornerChoices();
    void UpdateCorner(int corner);
    void UpdateControls();

    TCollectionFile &collection_;

    TMorphPageWidgets widgets_;
    std::array<std::optional<std::vector<uint8_t>>, tw::MaxBlendCorners> corners_;
    // What each corner's box is to hold (the box's item data), kept while the box lacks it
    // (the editor's patch before one is shown): at first the editor's patch at the top left.
    std::array<int, tw::MaxBlendCorners> choices_ = {-2, -1, -1, -1};
    // The collection patch put at each corner, and its name.
    std::array<std::optional<std::vector<uint8_t>>, tw::MaxBlendCorners> collectionSounds_;
    std::array<QString, tw::MaxBlendCorners> collectionNames_;
    std::vector<uint8_t> editor_; // the editor's sound as the page last took it
    std::vector<uint8_t> blend_;
    std::vector<int64_t> listedKeys_;
    bool shown_ = false;
};
