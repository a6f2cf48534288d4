#pragma once
// The Hill climb page: generations of eight candidates bred from the patch in the editor.
// Pressing "Candidate N" makes the module play that candidate (only the parameters in which
// it differs from what the edit buffer holds go out, paced to the cable) and then the test
// note. The musician ticks up to three ("best", "second", "third", in the order ticked) and
// breeds the next generation from them at the amount set on the page; "Back" shows the
// generation before (20 are kept), "Retry" breeds the one shown again, "Keep" puts the
// candidate heard last into the editor as one undo step and goes back to the page shown
// before. Leaving the page without Keep, the module plays the editor's sound again.
//
// Reads from the editor state ShownPatchNr; works on its own page (inserted into the main
// notebook before the MIDI Settings page), the sound design tools (the editor's sound and
// its undo history), the locks, the test note and the edit-buffer sender.

#include <memory>
#include <vector>

#include "app/parts/explorepage.h"
#include "app/parts/hillclimbpagewidgets.h"
#include "synth/breeding.h"

// The caption of Keep's undo step.
inline constexpr const char *HillClimbCaption = "Hill climb";

class THillClimbPage : public TExplorePage {
  public:
    explicit THillClimbPage(const TExplorePageParts &parts);
    ~THillClimbPage() override;

    // Builds the page into the notebook and binds its controls.
    void ConnectHandlers();

    // The page comes into view / goes out of it (the notebook's current page changed).
    void PageShown();
    void PageLeft();
    void ButtonCandidateClick(int index);
    void CheckBoxPickClick(int index, bool ticked);
    void ButtonNextGenerationClick();
    void ButtonBackClick();
    void ButtonRetryClick();
    void ButtonKeepClick();
    void ButtonRestartClick();

    const THillClimbPageWidgets &Widgets() const { return widgets_; }
    // The climb shown; nullptr before the page was first shown with a patch in the editor.
    const tw::THillClimb *Climb() const { return climb_.get(); }
    // The candidates ticked, best first.
    const std::vector<int> &Ticked() const { return ticked_; }
    // The candidate heard last (-1: none in the generation shown).
    int Auditioned() const { return auditioned_; }

  private:
    void Start();
    tw::TBreeding Breeding() const;
    bool CanWork() const;
    void GenerationChanged();
    void UpdateControls();

    TPlayback &playback_;

    THillClimbPageWidgets widgets_;
    std::unique_ptr<tw::THillClimb> climb_;
    int generationNumber_ = 0;
    std::vector<int> ticked_;
    int auditioned_ = -1;
    bool noteAfterSend_ = false;
    // The page shown before this one, which Keep goes back to.
    QWidget *pageBefore_ = nullptr;
};
