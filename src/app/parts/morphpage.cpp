// The Morph page: corners, pad, collection list and Keep.

// Before Qt's headers, whose `slots` keyword would take the name of the banks' slots.
#include "collection/collection.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/parts/morphpage.h"

#include "app/dialogs/userdialogs.h"
#include "app/parts/editbuffersender.h"
#include "app/parts/explorepage.h"
#include "app/parts/pagetabs.h"
#include "app/parts/parameterlocking.h"
#include "app/parts/sounddesign.h"
#include "app/parts/transfer.h"
#include "app/widgets/morphpad.h"
#include "app/window/collectionfile.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "synth/patchname.h"
#include "synth/sounddesign.h"
#include "synth/sysexmemory.h"

namespace {

// What a corner's box holds, besides a RAM preset (0-63).
constexpr int kNone = -1;
// The negative markers sit in the boxes' item data beside preset numbers 0-63, so findData never
// confuses them with a preset.
constexpr int kEditor = -2;
constexpr int kCollection = -3;

// Corner index c follows this order, which is also used for the boxes' accessible names and the
// "To ..." button captions.
const std::array<QString, tw::MaxBlendCorners> kCornerNames = {
    QStringLiteral("Top left"), QStringLiteral("Top right"), QStringLiteral("Bottom left"),
    QStringLiteral("Bottom right")};

// For example, Numbered("ComboBoxMorphCorner", 1) gives "ComboBoxMorphCorner1".
QByteArray Numbered(const char *name, int n) {
    return QByteArray(name) + QByteArray::number(n);
}

} // namespace

TMorphPage::TMorphPage(const TExplorePageParts &parts)
    : TExplorePage(parts), collection_(parts.Collection) {}

TMorphPage::~TMorphPage() = default;

void TMorphPage::ConnectHandlers() {
    TMorphPageWidgets &w = widgets_;
    QWidget *page = AddExplorePage(
        tabs_, "TabSheet_Morph", QStringLiteral("Morph"), "LabelMorphHelp",
        QStringLiteral(
            "Put up to four patches at the corners and drag the point: the module plays the blend "
            "as you move. \"Keep\" puts the blend into the editor. Locked parameters stay as they "
            "are."),
        34, w.LabelMorphHelp);
    w.TabSheet_Morph = page;
    for (int c = 0; c < tw::MaxBlendCorners; ++c) {
        // Corner labels sit at y 56, 112, 168 and 224, each box 20 below its label, so the last
        // box ends at 269, above the Keep button at 290.
        const int y = 56 + c * 56;
        w.LabelMorphCorner[static_cast<size_t>(c)] =
            PlaceOnPage(new QLabel(kCornerNames[static_cast<size_t>(c)], page),
                        Numbered("LabelMorphCorner", c + 1).constData(), 16, y, 200, 18);
        auto *box =
            PlaceOnPage(new QComboBox(page), Numbered("ComboBoxMorphCorner", c + 1).constData(), 16,
                        y + 20, 240, 25);
        box->setAccessibleName(kCornerNames[static_cast<size_t>(c)] + QStringLiteral(" corner"));
        w.ComboBoxMorphCorner[static_cast<size_t>(c)] = box;
    }
    w.PadMorph = PlaceOnPage(new TMorphPad(page), "PadMorph", 276, 56, 400, 400);
    w.ButtonMorphKeep = PlaceOnPage(new QPushButton(QStringLiteral("Keep"), page),
                                    "ButtonMorphKeep", 16, 290, 100, 25);
    w.ButtonMorphKeep->setAutoDefault(false);
    w.ButtonMorphKeep->setToolTip(QStringLiteral("Puts the blend into the editor"));
    w.LabelMorphStatus = PlaceOnPage(new QLabel(page), "LabelMorphStatus", 16, 470, 660, 40);
    w.LabelMorphStatus->setWordWrap(true);

    w.LabelMorphCollection =
        PlaceOnPage(new QLabel(QStringLiteral("Patches of the collection"), page),
                    "LabelMorphCollection", 696, 56, 290, 18);
    w.EditMorphCollectionFilter =
        PlaceOnPage(new QLineEdit(page), "EditMorphCollectionFilter", 696, 76, 290, 25);
    w.EditMorphCollectionFilter->setPlaceholderText(QStringLiteral("Filter"));
    w.EditMorphCollectionFilter->setClearButtonEnabled(true);
    w.ListMorphCollection =
        PlaceOnPage(new QListWidget(page), "ListMorphCollection", 696, 106, 290, 300);
    for (int c = 0; c < tw::MaxBlendCorners; ++c) {
        // Lays the four buttons out as a 2 by 2 grid: c % 2 picks the column (x 696 or 844) and c
        // / 2 the row (y 414 or 444).
        auto *button = PlaceOnPage(
            new QPushButton(QStringLiteral("To ") + kCornerNames[static_cast<size_t>(c)].toLower(),
                            page),
            Numbered("ButtonMorphCollectionToCorner", c + 1).constData(), 696 + (c % 2) * 148,
            414 + (c / 2) * 30, 142, 25);
        button->setAutoDefault(false);
        w.ButtonMorphCollectionToCorner[static_cast<size_t>(c)] = button;
    }

    ConnectGuarded(dialogs_, w.PadMorph, &TMorphPad::PointMoved, this,
                   [this](double x, double y) { PadMoved(x, y); });
    for (int c = 0; c < tw::MaxBlendCorners; ++c) {
        // activated fires only on the user's choice, not on index changes that FillCornerChoices
        // makes itself.
        ConnectGuarded(dialogs_, w.ComboBoxMorphCorner[static_cast<size_t>(c)],
                       &QComboBox::activated, this, [this, c] { ComboBoxCornerChange(c); });
        ConnectGuarded(dialogs_, w.ButtonMorphCollectionToCorner[static_cast<size_t>(c)],
                       &QPushButton::clicked, this,
                       [this, c] { ButtonCollectionToCornerClick(c); });
    }
    ConnectGuarded(dialogs_, w.ButtonMorphKeep, &QPushButton::clicked, this,
                   &TMorphPage::ButtonKeepClick);
    ConnectGuarded(dialogs_, w.EditMorphCollectionFilter, &QLineEdit::textChanged, this,
                   &TMorphPage::ListCollection);
    connect(w.ListMorphCollection, &QListWidget::currentRowChanged, this,
            [this] { UpdateControls(); });
    WatchPage(tabs_, page, this, [this](bool shown, QWidget *) {
        Guard(dialogs_, [&] { shown ? PageShown() : PageLeft(); });
    });
    // The boxes get their first entries before the page is ever shown.
    FillCornerChoices();
    UpdateControls();
}

void TMorphPage::PageShown() {
    shown_ = true;
    // editor_ is a snapshot of the edited sound; blends start from it. With the blend equal to it,
    // Keep stays disabled until the point moves.
    editor_ = soundDesign_.EditedSound();
    blend_ = editor_;
    sender_.StartFrom(editor_);
    // Refilled because the shown patch, the RAM dumps or the collection sounds may have changed
    // while the page was away.
    FillCornerChoices();
    for (int c = 0; c < tw::MaxBlendCorners; ++c)
        UpdateCorner(c);
    ListCollection();
    UpdateControls();
}

void TMorphPage::PageLeft() {
    shown_ = false;
    // The module plays the editor's sound again (the blend, after Keep).
    sender_.MoveTo(soundDesign_.EditedSound());
}

void TMorphPage::FillCornerChoices() {
    for (int c = 0; c < tw::MaxBlendCorners; ++c) {
        QComboBox *box = widgets_.ComboBoxMorphCorner[static_cast<size_t>(c)];
        // Uses the user's remembered choice, not the box's current item, because clear() below
        // drops the items.
        const int chosen = choices_[static_cast<size_t>(c)];
        // Blocks the box's signals while it is emptied and refilled.
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItem(QStringLiteral("(none)"), kNone);
        if (state_.ShownPatchNr >= 0)
            box->addItem(QStringLiteral("The editor's patch"), kEditor);
        // Offered only after a collection patch has been sent to this corner.
        if (collectionSounds_[static_cast<size_t>(c)])
            box->addItem(QStringLiteral("Collection: ") + collectionNames_[static_cast<size_t>(c)],
                         kCollection);
        if (state_.SXMem) {
            // Lists only presets that hold a dump, captioned like "RAM preset 5: name", or without
            // the name when it decodes to nothing.
            for (int n = 0; n < state_.SXMem->PatchCount(); ++n) {
                if (!state_.SXMem->HasDump(static_cast<uint16_t>(n)))
                    continue;
                const std::string name =
                    tw::DecodePatchName(state_.SXMem->Slot(static_cast<uint16_t>(n)));
                QString caption = QStringLiteral("RAM preset %1").arg(n);
                if (!name.empty())
                    caption += QStringLiteral(": ") + QString::fromStdString(name);
                box->addItem(caption, n);
            }
        }
        // A choice no longer offered, such as a preset that lost its dump, shows "(none)".
        // choices_ keeps the old value, so the choice comes back once the entry is offered again.
        const int at = box->findData(chosen);
        box->setCurrentIndex(at >= 0 ? at : 0);
    }
}

void TMorphPage::UpdateCorner(int corner) {
    QComboBox *box = widgets_.ComboBoxMorphCorner[static_cast<size_t>(corner)];
    const int chosen = box->currentData().toInt();
    std::optional<std::vector<uint8_t>> &sound = corners_[static_cast<size_t>(corner)];
    // kEditor takes the snapshot from PageShown or the last Keep, not the live edited sound.
    if (chosen == kEditor)
        sound = editor_;
    else if (chosen == kCollection)
        sound = collectionSounds_[static_cast<size_t>(corner)];
    else if (chosen >= 0 && state_.SXMem && state_.SXMem->HasDump(static_cast<uint16_t>(chosen)))
        sound = state_.SXMem->Slot(static_cast<uint16_t>(chosen));
    else
        sound.reset();
    // An empty corner gets an empty caption on the pad.
    widgets_.PadMorph->SetCornerCaption(corner, sound ? box->currentText() : QString());
}

void TMorphPage::ComboBoxCornerChange(int corner) {
    // Stores the user's choice so that FillCornerChoices can restore it.
    choices_[static_cast<size_t>(corner)] =
        widgets_.ComboBoxMorphCorner[static_cast<size_t>(corner)]->currentData().toInt();
    UpdateCorner(corner);
    // The point stays; what it blends changed.
    PadMoved(widgets_.PadMorph->PointX(), widgets_.PadMorph->PointY());
}

void TMorphPage::PadMoved(double x, double y) {
    // A parameter change inside a transfer would land in the edit buffer a write stores.
    if (!shown_ || transfer_.TransferRunning() || soundDesign_.Comparing() || editor_.empty())
        return;
    // Gives one weight per corner for the point. Only corners holding a sound are passed on, each
    // with its own weight.
    const std::array<double, tw::MaxBlendCorners> weights = tw::PadWeights(x, y);
    std::vector<tw::TBlendCorner> corners;
    for (int c = 0; c < tw::MaxBlendCorners; ++c)
        if (corners_[static_cast<size_t>(c)])
            corners.push_back(
                {&*corners_[static_cast<size_t>(c)], weights[static_cast<size_t>(c)]});
    // The blend starts from editor_; the locked parameters are passed through as the locks.
    blend_ = tw::BlendSounds(editor_, corners, DeviceIndex(), locking_.Locks());
    sender_.MoveTo(blend_);
    UpdateControls();
}

void TMorphPage::ListCollection() {
    QListWidget *list = widgets_.ListMorphCollection;
    // The list and listedKeys_ are emptied together, so that row n of the list always matches
    // listedKeys_[n].
    list->clear();
    listedKeys_.clear();
    tw::Collection *collection = collection_.Get();
    // Without a collection the list stays empty and the label shows why.
    if (!collection) {
        widgets_.LabelMorphStatus->setText(QStringLiteral("The collection cannot be opened: ") +
                                           QString::fromStdString(collection_.Error()));
        return;
    }
    tw::CollectionFilter filter;
    filter.text = widgets_.EditMorphCollectionFilter->text().toStdString();
    filter.device = DeviceIndex();
    const auto keys = collection->Find(filter);
    // Patches are fetched only when the search succeeded; otherwise an empty result stands in for
    // them, so the check below can report the search's error.
    const auto patches = keys.ok() ? collection->Patches(keys.value)
                                   : tw::CollectionResult<std::vector<tw::CollectionPatch>>{};
    if (!keys.ok() || !patches.ok()) {
        widgets_.LabelMorphStatus->setText(
            QString::fromStdString(keys.ok() ? patches.error : keys.error));
        return;
    }
    for (const tw::CollectionPatch &patch : patches.value) {
        list->addItem(QString::fromStdString(patch.name));
        listedKeys_.push_back(patch.key);
    }
    UpdateControls();
}

void TMorphPage::ButtonCollectionToCornerClick(int corner) {
    const int row = widgets_.ListMorphCollection->currentRow();
    tw::Collection *collection = collection_.Get();
    // The row is checked against listedKeys_, so a click with no row selected, or with a row from
    // a list being refilled, does nothing.
    if (!collection || row < 0 || row >= static_cast<int>(listedKeys_.size()))
        return;
    const auto dump = collection->Dump(listedKeys_[static_cast<size_t>(row)]);
    if (!dump.ok()) {
        widgets_.LabelMorphStatus->setText(QString::fromStdString(dump.error));
        return;
    }
    // The dump and the list's caption are kept for this corner only; they stay until another
    // collection patch replaces them.
    collectionSounds_[static_cast<size_t>(corner)] = dump.value;
    collectionNames_[static_cast<size_t>(corner)] = widgets_.ListMorphCollection->item(row)->text();
    // Refills the boxes so that this corner offers its "Collection" entry, selects that entry,
    // then applies it as a user change would, which also re-blends at the current point.
    FillCornerChoices();
    QComboBox *box = widgets_.ComboBoxMorphCorner[static_cast<size_t>(corner)];
    box->setCurrentIndex(box->findData(kCollection));
    ComboBoxCornerChange(corner);
}

void TMorphPage::ButtonKeepClick() {
    if (!shown_ || transfer_.TransferRunning())
        return;
    // The module has the blend already, or is being sent it.
    if (soundDesign_.ApplyToolStep(
            tw::CompareSounds(soundDesign_.EditedSound(), blend_, DeviceIndex()), MorphCaption,
            false))
        editor_ = soundDesign_.EditedSound();
    UpdateControls();
}

void TMorphPage::UpdateControls() {
    TMorphPageWidgets &w = widgets_;
    const bool editing = state_.ShownPatchNr >= 0;
    w.PadMorph->setEnabled(editing);
    // Keep is enabled only when the blend has at least one difference from the edited sound.
    w.ButtonMorphKeep->setEnabled(
        editing && shown_ && !blend_.empty() &&
        !tw::CompareSounds(soundDesign_.EditedSound(), blend_, DeviceIndex()).empty());
    const bool chosen = w.ListMorphCollection->currentRow() >= 0;
    // The "To ..." buttons need a selected collection row.
    for (QPushButton *button : w.ButtonMorphCollectionToCorner)
        button->setEnabled(chosen);
    // With a patch being edited but the page hidden, the label keeps its text. A point at (0.25,
    // 0.5) shows as "Point at 25 %, 50 %".
    if (!editing)
        w.LabelMorphStatus->setText(
            QStringLiteral("Choose a patch for the editor first (File Management page)."));
    else if (shown_)
        w.LabelMorphStatus->setText(QStringLiteral("Point at %1 %, %2 %")
                                        .arg(qRound(w.PadMorph->PointX() * 100))
                                        .arg(qRound(w.PadMorph->PointY() * 100)));
}
