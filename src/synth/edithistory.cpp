/*
 * Keeps two stacks of edit steps. Recording pushes onto undo and empties redo; Undo and Redo move
 * the top step between the stacks and return it for the window to apply. lastChange_ lets a quick
 * follow-up on the same parameter merge into the last step, and every path other than a fresh or
 * merged RecordChange clears it. While a Suspend lives, all three Record calls do nothing.
 */
#include "synth/edithistory.h"

#include <utility>

#include "params/parameters.h"

namespace tw {

TEditHistory::TEditHistory(Clock clock) : clock_(std::move(clock)) {}

void TEditHistory::RecordChange(const TParameterChange &change) {
    if (Suspended() || change.oldValue == change.newValue)
        return;
    const auto now = clock_();
    redo_.clear();
    // Merge example: parameter 12 moved 40→45 at t=0 and 45→50 at t=300 ms give one step 40→50. A
    // change at t=700 ms still joins it, because lastChange_ moved to 300 ms.
    if (lastChange_ && now - *lastChange_ < MergeInterval && !undo_.empty() &&
        undo_.back().changes.size() == 1 &&
        undo_.back().changes[0].parameterNumber == change.parameterNumber) {
        TParameterChange &joined = undo_.back().changes[0];
        joined.newValue = change.newValue;
        lastChange_ = now;
        // A drag that comes back to its start leaves nothing to undo, so its step is dropped and
        // the next change starts a new one.
        if (joined.newValue == joined.oldValue) {
            undo_.pop_back();
            lastChange_.reset();
        }
        return;
    }
    undo_.push_back({{change}, ParameterCaption(change.parameterNumber), std::nullopt});
    lastChange_ = now;
}

void TEditHistory::RecordStep(std::vector<TParameterChange> changes, const std::string &caption) {
    if (Suspended())
        return;
    std::erase_if(changes, [](const TParameterChange &c) { return c.oldValue == c.newValue; });
    lastChange_.reset();
    if (changes.empty())
        return;
    redo_.clear();
    undo_.push_back({std::move(changes), caption, std::nullopt});
}

bool TEditHistory::RecordShow(std::vector<TParameterChange> changes, TPatchShown shown,
                              bool rowsHeldEdits) {
    if (Suspended())
        return false;
    // With nothing to undo and no edits in the rows, the show starts a fresh history instead of
    // becoming a step.
    if (!CanUndo() && !rowsHeldEdits) {
        Clear();
        return false;
    }
    std::erase_if(changes, [](const TParameterChange &c) { return c.oldValue == c.newValue; });
    lastChange_.reset();
    if (changes.empty() && shown.before == shown.after)
        return false;
    redo_.clear();
    undo_.push_back({std::move(changes), ShowPatchCaption(shown.after), shown});
    return true;
}

std::optional<TEditStep> TEditHistory::Undo() {
    lastChange_.reset();
    if (undo_.empty())
        return std::nullopt;
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    // The optional holds a copy; the stored step stays at the back of redo_.
    return redo_.back();
}

std::optional<TEditStep> TEditHistory::Redo() {
    lastChange_.reset();
    if (redo_.empty())
        return std::nullopt;
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
    return undo_.back();
}

void TEditHistory::Clear() {
    undo_.clear();
    redo_.clear();
    lastChange_.reset();
}

std::string TEditHistory::UndoText() const {
    return undo_.empty() ? "Undo" : "Undo " + undo_.back().caption;
}

std::string TEditHistory::RedoText() const {
    return redo_.empty() ? "Redo" : "Redo " + redo_.back().caption;
}

std::string ParameterCaption(int parameterNumber) {
    const TParameterRec *rec = ParameterByNumber(parameterNumber);
    return rec ? rec->Description : "";
}

std::string ShowPatchCaption(int patchNr) {
    return "show patch " + std::to_string(patchNr);
}

} // namespace tw
