#pragma once
// The progress of a transfer of many steps in the bottom strip: the bar with "Patch 6 loaded"
// (or "Patch n of 3" for steps that are no patches) and the time left, and the Cancel button
// beside it. Shown while the download of all RAM patches, the fetch of the missing ones, the
// ROM copy, the rename's sends or the detection runs; the transfer hides it when it ends, by
// whatever way.
//
// Works on the transfer's bar and Cancel button in the bottom strip; Escape in the window presses
// Cancel while the bar is shown.

#include <QObject>

#include <memory>
#include <string>

#include "synth/transferprogress.h"

class QWidget;
class TMidiMonitor;
struct TTransferWidgets;

class TTransferProgressView : public QObject {
    Q_OBJECT

  public:
    TTransferProgressView(TTransferWidgets &widgets, TMidiMonitor &monitor, QWidget &window);
    ~TTransferProgressView() override;

    // A transfer of `total` steps begins: the bar shows at 0.
    void Begin(int total, tw::TProgressKind kind = tw::TProgressKind::Steps);
    // One more step (a dump) has come.
    void Step();
    // One more dump has come and was stored as patch `patchNr`, which the text names.
    void PatchStored(int patchNr);
    // A transfer that words its own progress: the bar at `done` steps, with `text`.
    void ShowStep(int done, const std::string &text);
    // The transfer is over: the bar hides. Nothing happens when none was shown.
    void End();
    bool Shown() const { return progress_ != nullptr; }
    const tw::TTransferProgress *Progress() const { return progress_.get(); }

  signals:
    // Cancel was pressed (or Escape) while the bar was shown.
    void CancelRequested();

  private:
    void Show();

    TTransferWidgets &w_;
    TMidiMonitor &monitor_;
    std::unique_ptr<tw::TTransferProgress> progress_;
};
