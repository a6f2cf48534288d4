// The progress bar of a transfer and its Cancel button.

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>

#include "app/parts/transferprogressview.h"

#include "app/parts/midimonitor.h"
#include "app/window/pages.h"

namespace {
// The bar's own text: a "%" in it would be taken for a placeholder.
QString BarText(QString text) {
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return text;
}
} // namespace

// Both Cancel and Escape emit only while a progress object exists, so a press after End(), or
// before any Begin(), requests nothing.
TTransferProgressView::TTransferProgressView(TTransferWidgets &widgets, TMidiMonitor &monitor,
                                             QWidget &window)
    : w_(widgets), monitor_(monitor) {
    connect(w_.ButtonCancelTransfer, &QPushButton::clicked, this, [this] {
        if (Shown())
            emit CancelRequested();
    });
    // The shortcut is parented to the window, so Qt deletes it with the window; the WindowShortcut
    // context fires it whenever the window or one of its children has focus.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (Shown())
            emit CancelRequested();
    });
}

TTransferProgressView::~TTransferProgressView() = default;

// A second Begin replaces the running progress object. Show() must come after progress_ is set,
// because it dereferences it without a check.
void TTransferProgressView::Begin(int total, tw::TProgressKind kind) {
    progress_ =
        std::make_unique<tw::TTransferProgress>(total, tw::TTransferProgress::Clock{}, kind);
    w_.ProgressTransfer->setRange(0, total);
    Show();
    // The bar takes the place of the input monitor line while it is shown.
    monitor_.SetInputLineShown(false);
    w_.ProgressTransfer->show();
    w_.ButtonCancelTransfer->show();
}

void TTransferProgressView::Step() {
    if (!progress_)
        return;
    progress_->DumpReceived();
    Show();
}

void TTransferProgressView::PatchStored(int patchNr) {
    if (!progress_)
        return;
    progress_->PatchStored(patchNr);
    Show();
}

void TTransferProgressView::ShowStep(int done, const std::string &text) {
    if (!progress_)
        return;
    // A count past the total is clamped: with done 7 and Total() 5, the bar stands at 5. The given
    // text replaces the patch and time-left text that Show() writes.
    w_.ProgressTransfer->setValue(std::min(done, progress_->Total()));
    w_.ProgressTransfer->setFormat(BarText(QString::fromStdString(text)));
}

void TTransferProgressView::End() {
    if (!progress_)
        return;
    // The progress object goes before the widgets hide, so Shown() is already false and further
    // Cancel or Escape presses emit nothing.
    progress_.reset();
    w_.ProgressTransfer->hide();
    w_.ButtonCancelTransfer->hide();
    monitor_.SetInputLineShown(true);
}

void TTransferProgressView::Show() {
    // Callers have checked progress_. The text is PatchText(), followed by ", " and TimeLeftText()
    // only when the time-left text is not empty.
    w_.ProgressTransfer->setValue(std::min(progress_->Received(), progress_->Total()));
    QString text = QString::fromStdString(progress_->PatchText());
    const std::string left = progress_->TimeLeftText();
    if (!left.empty())
        text += QStringLiteral(", ") + QString::fromStdString(left);
    w_.ProgressTransfer->setFormat(BarText(text));
}
