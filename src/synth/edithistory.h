// The editor's undo and redo: every change of a parameter by the user is a step that can be
// taken back and done again. A drag, a wheel turn or a run of keys on one slider is one step:
// changes of the same slider less than 500 ms apart merge. A mutation is one step of many
// parameters.
//
// The history only keeps the values; the window sets the sliders from a step, and the slider
// change then sends the value to the module as a move by hand does.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tw {

// One parameter moved from one value to another, in slider values (SliderValueInDump).
// The parameter number also names the slider: each slider has a number of its own.
struct TParameterChange {
    uint16_t parameterNumber; // 0-273 or 330-343
    int oldValue;
    int newValue;
    bool operator==(const TParameterChange &) const = default;
};

// Another patch shown in the rows: the patch shown before (-1: none) and the one shown after.
struct TPatchShown {
    int before = -1;
    int after = -1;
    bool operator==(const TPatchShown &) const = default;
};

struct TEditStep {
    std::vector<TParameterChange> changes; // one parameter at most once
    std::string caption; // the parameter's description, or the name of a many-parameter step
    // A step that showed another patch: undoing it makes `before` the patch shown again.
    std::optional<TPatchShown> shown;
};

class TEditHistory {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds MergeInterval{500};

    explicit TEditHistory(Clock clock = std::chrono::steady_clock::now);

    // A change of one slider by the user. It joins the last step when that step is of the same
    // slider, its last change came less than MergeInterval ago and no undo, redo, Clear or
    // many-parameter step came between; the joined step keeps its first old value, and a step
    // brought back to where it started is dropped. A change that moves nothing is no step.
    // Every recorded change ends what can be redone.
    void RecordChange(const TParameterChange &change);
    // Several parameters changed at once (a mutation): one step, never joined. Changes that move
    // nothing are left out; none left, no step.
    void RecordStep(std::vector<TParameterChange> changes, const std::string &caption);
    // Another patch is shown in the rows; `changes` turn the sound the rows held (old) into it
    // (new). While there is something to undo, or the rows held edits of their own, the show
    // is a step ("show patch 5"), so that the edited sound can be brought back; otherwise the
    // history starts afresh with the patch. Returns whether it became a step.
    bool RecordShow(std::vector<TParameterChange> changes, TPatchShown shown, bool rowsHeldEdits);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }

    // The step to take back: set every parameter of it to its oldValue. std::nullopt when
    // there is none. The step moves to what can be redone.
    std::optional<TEditStep> Undo();
    // The step to do again: set every parameter of it to its newValue.
    std::optional<TEditStep> Redo();

    // Another patch shown, a download, a device switch or a channel change: the values of the
    // steps no longer belong to the sound being edited.
    void Clear();

    // The texts of the menu items: "Undo Osc 1 coarse tuning"; "Undo" / "Redo" alone when
    // there is nothing to undo or redo.
    std::string UndoText() const;
    std::string RedoText() const;

    // While a Suspend lives, RecordChange and RecordStep do nothing, so that the slider moves
    // with which the window carries out an undo or redo become no steps of their own.
    class Suspend {
      public:
        explicit Suspend(TEditHistory &history) : history_(history) { ++history_.suspended_; }
        ~Suspend() { --history_.suspended_; }
        Suspend(const Suspend &) = delete;
        Suspend &operator=(const Suspend &) = delete;

      private:
        TEditHistory &history_;
    };
    bool Suspended() const { return suspended_ > 0; }

  private:
    Clock clock_;
    std::vector<TEditStep> undo_; // the last step at the back
    std::vector<TEditStep> redo_; // the next step to redo at the back
    // The time of the last change recorded into undo_.back(), while it may still be joined.
    std::optional<std::chrono::steady_clock::time_point> lastChange_;
    int suspended_ = 0;
};

// The caption of a one-parameter step: the description of the parameter-table or Mod
// Source 2 row; "" for a number that names nothing.
std::string ParameterCaption(int parameterNumber);
// The caption of a step that showed patch n: "show patch 5".
std::string ShowPatchCaption(int patchNr);

} // namespace tw
