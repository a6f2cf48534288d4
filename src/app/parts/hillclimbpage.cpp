// The Hill climb page: breeding, audition, ticks and Keep.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "app/parts/hillclimbpage.h"

#include "app/dialogs/userdialogs.h"
#include "app/parts/editbuffersender.h"
#include "app/parts/explorepage.h"
#include "app/parts/pagetabs.h"
#include "app/parts/parameterlocking.h"
#include "app/parts/playback.h"
#include "app/parts/sounddesign.h"
#include "app/parts/transfer.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "synth/sounddesign.h"

namespace {

// Indexed by a tick's position in ticked_, which CheckBoxPickClick keeps below tw::MaxPicks, so
// the first candidate ticked reads "best".
constexpr const char *kRankNames[tw::MaxPicks] = {"best", "second", "third"};

// A negative `better` marks a mutation of the editor's patch itself; otherwise `better` and
// `worse` are positions in the ticked list and name the picks bred from.
QString KindText(const tw::TCandidate &candidate) {
    switch (candidate.kind) {
    case tw::BreedKind::Mutation:
        return candidate.better < 0 ? QStringLiteral("Mutation of the editor's patch")
                                    : QStringLiteral("Mutation of the %1")
                                          .arg(QLatin1String(kRankNames[candidate.better]));
    case tw::BreedKind::Crossing:
        return QStringLiteral("Crossing of %1 and %2")
            .arg(QLatin1String(kRankNames[candidate.better]),
                 QLatin1String(kRankNames[candidate.worse]));
    case tw::BreedKind::Beyond:
        return QStringLiteral("Beyond the %1, away from the %2")
            .arg(QLatin1String(kRankNames[candidate.better]),
                 QLatin1String(kRankNames[candidate.worse]));
    }
    // Reached only for a kind outside the three cases; the label then shows just the
    // changed-parameter line.
    return {};
}

// Every button is 25 pixels high. Auto-default is off so that Return in the page's other controls
// does not press a button.
QPushButton *Button(QWidget *page, const char *name, const QString &text, int x, int y, int w) {
    auto *button = PlaceOnPage(new QPushButton(text, page), name, x, y, w, 25);
    button->setAutoDefault(false);
    return button;
}

} // namespace

THillClimbPage::THillClimbPage(const TExplorePageParts &parts)
    : TExplorePage(parts), playback_(parts.Playback) {}

THillClimbPage::~THillClimbPage() = default;

void THillClimbPage::ConnectHandlers() {
    THillClimbPageWidgets &w = widgets_;
    QWidget *page = AddExplorePage(
        tabs_, "TabSheet_HillClimb", QStringLiteral("Hill climb"), "LabelHillClimbHelp",
        QStringLiteral(
            "Eight variations of the patch in the editor. Press a candidate to hear it on the "
            "module. Tick up to three you like, the best first, and press \"Next generation\" to "
            "breed from them. \"Keep\" puts the candidate you heard last into the editor. Locked "
            "parameters stay as they are."),
        48, w.LabelHillClimbHelp);
    w.TabSheet_HillClimb = page;
    // Lays the candidates out in four columns 244 pixels apart, with rows 120 pixels apart. For
    // example, i = 5 sits at x = 16 + 1·244 = 260, y = 70 + 1·120 = 190. Each candidate's pick box
    // sits 46 pixels below its button and its label 70 pixels below.
    for (int i = 0; i < tw::GenerationSize; ++i) {
        const int x = 16 + (i % 4) * 244, y = 70 + (i / 4) * 120;
        const QByteArray name = "ButtonCandidate" + QByteArray::number(i + 1);
        w.ButtonCandidate[static_cast<size_t>(i)] =
            PlaceOnPage(new QPushButton(QStringLiteral("Candidate %1").arg(i + 1), page),
                        name.constData(), x, y, 224, 40);
        w.ButtonCandidate[static_cast<size_t>(i)]->setAutoDefault(false);
        const QByteArray pick = "CheckBoxCandidatePick" + QByteArray::number(i + 1);
        w.CheckBoxCandidatePick[static_cast<size_t>(i)] =
            PlaceOnPage(new QCheckBox(page), pick.constData(), x, y + 46, 224, 22);
        w.CheckBoxCandidatePick[static_cast<size_t>(i)]->setAccessibleName(
            QStringLiteral("Pick candidate %1").arg(i + 1));
        const QByteArray label = "LabelCandidate" + QByteArray::number(i + 1);
        w.LabelCandidate[static_cast<size_t>(i)] =
            PlaceOnPage(new QLabel(page), label.constData(), x, y + 70, 224, 36);
        w.LabelCandidate[static_cast<size_t>(i)]->setWordWrap(true);
        w.LabelCandidate[static_cast<size_t>(i)]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    w.LabelHillClimbAmount = PlaceOnPage(new QLabel(QStringLiteral("Amount"), page),
                                         "LabelHillClimbAmount", 16, 329, 60, 20);
    w.SpinEdit_HillClimbAmount =
        PlaceOnPage(new QSpinBox(page), "SpinEdit_HillClimbAmount", 80, 326, 70, 25);
    w.SpinEdit_HillClimbAmount->setRange(tw::MutateAmountMin, tw::MutateAmountMax);
    // Starts at the amount a default-constructed TBreeding carries, so the page and the breeding
    // code agree until the user changes it.
    w.SpinEdit_HillClimbAmount->setValue(tw::TBreeding{}.amountPercent);
    w.SpinEdit_HillClimbAmount->setSuffix(QStringLiteral(" %"));
    w.SpinEdit_HillClimbAmount->setToolTip(
        QStringLiteral("How far the mutations and the moves beyond a pick go"));
    w.ButtonNextGeneration =
        Button(page, "ButtonNextGeneration", QStringLiteral("Next generation"), 168, 326, 130);
    w.ButtonHillClimbBack =
        Button(page, "ButtonHillClimbBack", QStringLiteral("Back"), 306, 326, 80);
    w.ButtonHillClimbRetry =
        Button(page, "ButtonHillClimbRetry", QStringLiteral("Retry"), 394, 326, 80);
    w.ButtonHillClimbKeep =
        Button(page, "ButtonHillClimbKeep", QStringLiteral("Keep"), 482, 326, 80);
    w.ButtonHillClimbRestart = Button(page, "ButtonHillClimbRestart",
                                      QStringLiteral("Start again from the editor"), 760, 326, 216);
    w.LabelHillClimbStatus =
        PlaceOnPage(new QLabel(page), "LabelHillClimbStatus", 16, 366, 960, 40);
    w.LabelHillClimbStatus->setWordWrap(true);

    for (int i = 0; i < tw::GenerationSize; ++i) {
        ConnectGuarded(dialogs_, w.ButtonCandidate[static_cast<size_t>(i)], &QPushButton::clicked,
                       this, [this, i] { ButtonCandidateClick(i); });
        ConnectGuarded(dialogs_, w.CheckBoxCandidatePick[static_cast<size_t>(i)],
                       &QCheckBox::clicked, this,
                       [this, i](bool ticked) { CheckBoxPickClick(i, ticked); });
    }
    ConnectGuarded(dialogs_, w.ButtonNextGeneration, &QPushButton::clicked, this,
                   &THillClimbPage::ButtonNextGenerationClick);
    ConnectGuarded(dialogs_, w.ButtonHillClimbBack, &QPushButton::clicked, this,
                   &THillClimbPage::ButtonBackClick);
    ConnectGuarded(dialogs_, w.ButtonHillClimbRetry, &QPushButton::clicked, this,
                   &THillClimbPage::ButtonRetryClick);
    ConnectGuarded(dialogs_, w.ButtonHillClimbKeep, &QPushButton::clicked, this,
                   &THillClimbPage::ButtonKeepClick);
    ConnectGuarded(dialogs_, w.ButtonHillClimbRestart, &QPushButton::clicked, this,
                   &THillClimbPage::ButtonRestartClick);
    // `before` is the tab that was current before this one; Keep returns to it.
    WatchPage(tabs_, page, this, [this](bool shown, QWidget *before) {
        Guard(dialogs_, [&] {
            if (shown) {
                pageBefore_ = before;
                PageShown();
            } else {
                PageLeft();
            }
        });
    });
    UpdateControls();
}

// Draws a fresh seed on every call, so breeding twice from the same picks gives different
// candidates.
tw::TBreeding THillClimbPage::Breeding() const {
    tw::TBreeding breeding;
    breeding.amountPercent = widgets_.SpinEdit_HillClimbAmount->value();
    breeding.seed = tw::NewMutationSeed();
    breeding.deviceIndex = DeviceIndex();
    breeding.locks = locking_.Locks();
    return breeding;
}

// climb_ being set is part of the test. Every handler that dereferences climb_ goes through here
// first, except Restart, which creates it.
bool THillClimbPage::CanWork() const {
    // A parameter change inside a transfer would land in the edit buffer a write stores.
    return climb_ && !transfer_.TransferRunning() && !soundDesign_.Comparing();
}

// The sender starts from the editor's sound, so the first candidate sent differs only in its
// changed parameters. When the editor still holds the climb's current sound, the existing climb
// and its generations are resumed rather than rebred.
void THillClimbPage::PageShown() {
    const std::vector<uint8_t> editor = soundDesign_.EditedSound();
    sender_.StartFrom(editor);
    // The editor's patch changed since the climb began (or there is none yet): a new climb.
    if (state_.ShownPatchNr >= 0 && (!climb_ || climb_->Current() != editor))
        Start();
    UpdateControls();
}

// Clearing the flag first stops a send still in flight from playing the test note after the page
// has gone.
void THillClimbPage::PageLeft() {
    noteAfterSend_ = false;
    // The module plays the editor's sound again (the kept candidate, after Keep).
    sender_.MoveTo(soundDesign_.EditedSound());
    auditioned_ = -1;
    UpdateControls();
}

// Numbering restarts at 1 because the new climb has no earlier generations.
void THillClimbPage::Start() {
    climb_ = std::make_unique<tw::THillClimb>(soundDesign_.EditedSound(), Breeding());
    generationNumber_ = 1;
    GenerationChanged();
}

// Ticks and the audition refer to candidate indexes of the generation just replaced, so both are
// dropped.
void THillClimbPage::GenerationChanged() {
    ticked_.clear();
    auditioned_ = -1;
    if (climb_) {
        const auto &candidates = climb_->Candidates();
        for (int i = 0; i < tw::GenerationSize; ++i) {
            QLabel *label = widgets_.LabelCandidate[static_cast<size_t>(i)];
            // Slots with no candidate get an empty label; their button and box are disabled by
            // UpdateControls.
            if (i >= static_cast<int>(candidates.size())) {
                label->clear();
                continue;
            }
            const tw::TCandidate &c = candidates[static_cast<size_t>(i)];
            // The count is measured against the climb's current sound, not the editor's: the
            // number of parameters in which CompareSounds finds the two differing.
            label->setText(
                KindText(c) +
                QStringLiteral("\n%1 parameters changed")
                    .arg(tw::CompareSounds(climb_->Current(), c.dump, DeviceIndex()).size()));
        }
    }
    UpdateControls();
}

// Rejects indexes outside the generation, so a stale or out-of-range index never reaches
// Candidates().
void THillClimbPage::ButtonCandidateClick(int index) {
    if (!CanWork() || index < 0 || index >= static_cast<int>(climb_->Candidates().size()))
        return;
    auditioned_ = index;
    // Set before MoveTo so the idle callback can see it. Whichever path finds it true first clears
    // it, so the note plays once whether the send finishes later or has nothing to send.
    noteAfterSend_ = true;
    sender_.SetOnIdle([this] {
        if (!noteAfterSend_)
            return;
        noteAfterSend_ = false;
        playback_.ButtonSendMIDINoteClick();
    });
    sender_.MoveTo(climb_->Candidates()[static_cast<size_t>(index)].dump);
    // Nothing to wait for: the candidate is what the module plays already, or went out whole.
    if (noteAfterSend_ && sender_.Idle()) {
        noteAfterSend_ = false;
        playback_.ButtonSendMIDINoteClick();
    }
    UpdateControls();
}

// Rank follows tick order. Unticking moves the later picks up: with ticked_ {5, 2, 7}, unticking 5
// leaves {2, 7}, and 2 becomes "best". A tick past tw::MaxPicks is ignored, and UpdateControls
// then unticks the box again.
void THillClimbPage::CheckBoxPickClick(int index, bool ticked) {
    const auto at = std::find(ticked_.begin(), ticked_.end(), index);
    if (!ticked && at != ticked_.end())
        ticked_.erase(at);
    else if (ticked && at == ticked_.end() && static_cast<int>(ticked_.size()) < tw::MaxPicks)
        ticked_.push_back(index);
    UpdateControls();
}

void THillClimbPage::ButtonNextGenerationClick() {
    if (!CanWork() || ticked_.empty())
        return;
    // The generation number moves only when the climb accepts the step.
    if (climb_->NextGeneration(ticked_, Breeding())) {
        ++generationNumber_;
        GenerationChanged();
    }
}

void THillClimbPage::ButtonBackClick() {
    // Back fails at the oldest generation kept; the number then stays as it is.
    if (!CanWork() || !climb_->Back())
        return;
    --generationNumber_;
    GenerationChanged();
}

void THillClimbPage::ButtonRetryClick() {
    if (!CanWork())
        return;
    // Breeds the shown generation again from the current amount and locks. The generation number
    // stays, as no step was taken.
    climb_->Retry(widgets_.SpinEdit_HillClimbAmount->value(), locking_.Locks());
    GenerationChanged();
}

void THillClimbPage::ButtonRestartClick() {
    // Same conditions as CanWork, except that climb_ may be null here, so a climb can be started
    // from nothing as long as the editor has a patch.
    if (transfer_.TransferRunning() || soundDesign_.Comparing() || state_.ShownPatchNr < 0)
        return;
    Start();
}

void THillClimbPage::ButtonKeepClick() {
    if (!CanWork() || auditioned_ < 0)
        return;
    // The step applied is the set of differences between the editor's sound and the candidate,
    // recorded under HillClimbCaption.
    const std::vector<uint8_t> &kept = climb_->Candidates()[static_cast<size_t>(auditioned_)].dump;
    // The module has the candidate already, or is being sent it.
    const bool made = soundDesign_.ApplyToolStep(
        tw::CompareSounds(soundDesign_.EditedSound(), kept, DeviceIndex()), HillClimbCaption,
        false);
    // When the step is not made, the climb and the page stay as they are.
    if (!made)
        return;
    // The next visit breeds from the kept sound.
    climb_.reset();
    // Falls back to the General page if the page shown before is gone from the tabs. Leaving the
    // page runs PageLeft, which sends the editor's sound, now the kept one.
    tabs_.Show(pageBefore_ && tabs_.Holds(pageBefore_) ? pageBefore_ : tabs_.Sheet(TPage::General));
}

// Rebuilds every control's state from climb_, ticked_ and auditioned_ alone, so it can be called
// after any change.
void THillClimbPage::UpdateControls() {
    THillClimbPageWidgets &w = widgets_;
    const bool climbing = climb_ != nullptr;
    const int count = climbing ? static_cast<int>(climb_->Candidates().size()) : 0;
    for (int i = 0; i < tw::GenerationSize; ++i) {
        const auto at = std::find(ticked_.begin(), ticked_.end(), i);
        QCheckBox *box = w.CheckBoxCandidatePick[static_cast<size_t>(i)];
        const bool ticked = at != ticked_.end();
        // Keeps setChecked from emitting the box's signals back into CheckBoxPickClick.
        const QSignalBlocker quiet(box);
        box->setChecked(ticked);
        // A ticked box shows its rank; an unticked one shows "pick".
        box->setText(ticked ? QString::fromLatin1(kRankNames[at - ticked_.begin()])
                            : QStringLiteral("pick"));
        // A fourth cannot be ticked.
        box->setEnabled(i < count && (ticked || static_cast<int>(ticked_.size()) < tw::MaxPicks));
        QPushButton *button = w.ButtonCandidate[static_cast<size_t>(i)];
        button->setEnabled(i < count);
        QFont font = button->font();
        // Bold marks the candidate Keep would take.
        font.setBold(i == auditioned_);
        button->setFont(font);
    }
    w.ButtonNextGeneration->setEnabled(climbing && !ticked_.empty());
    w.ButtonHillClimbBack->setEnabled(climbing && climb_->CanGoBack());
    w.ButtonHillClimbRetry->setEnabled(climbing);
    w.ButtonHillClimbKeep->setEnabled(climbing && auditioned_ >= 0);
    w.ButtonHillClimbRestart->setEnabled(state_.ShownPatchNr >= 0);
    if (!climbing)
        w.LabelHillClimbStatus->setText(
            state_.ShownPatchNr < 0
                ? QStringLiteral("Choose a patch for the editor first (File Management page).")
                : QString());
    else
        w.LabelHillClimbStatus->setText(
            QStringLiteral("Generation %1 (%2 kept for Back)%3")
                .arg(generationNumber_)
                .arg(climb_->GenerationCount())
                .arg(auditioned_ >= 0
                         ? QStringLiteral(". Heard last: candidate %1").arg(auditioned_ + 1)
                         : QString()));
}
