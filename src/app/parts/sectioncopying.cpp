// The Edit menu's section copy over the parameter rows.

#include <QAction>
#include <QEvent>
#include <QMenu>

#include "app/parts/sectioncopying.h"

#include "app/dialogs/userdialogs.h"
#include "app/parts/liveediting.h"
#include "app/parts/pagetabs.h"
#include "app/parts/sounddesign.h"
#include "app/widgets/myecslider.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "params/sections.h"
#include "synth/sectioncopy.h"

TSectionCopying::TSectionCopying(const TSectionCopyingParts &parts)
    : state_(parts.State), tabs_(parts.Tabs), dialogs_(parts.Dialogs),
      liveEditing_(parts.LiveEditing), soundDesign_(parts.SoundDesign) {}

// Adds the "Copy section to ..." submenu to menu Edit with one command for each section index and
// each target that tw::CopyTargets gives it. Each command is recorded with its pair in actions_
// for ActionOf. A second call would add a second submenu and record every pair twice.
void TSectionCopying::ConnectHandlers(QMenu &editMenu) {
    copyMenu_ = editMenu.addMenu(QStringLiteral("Copy section to ..."));
    copyMenu_->setObjectName(QStringLiteral("MenuCopySection"));
    for (int from = 0; from < tw::SectionCount; ++from) {
        for (int to : tw::CopyTargets(from)) {
            // "Filter 1 to Filter 2": the caption of the undo step without its verb.
            const QString text = QString::fromStdString(tw::CopySectionCaption(from, to)).mid(5);
            QAction *action = copyMenu_->addAction(text);
            action->setObjectName(QStringLiteral("ActionCopySection%1To%2").arg(from).arg(to));
            ConnectGuarded(dialogs_, action, &QAction::triggered, this,
                           [this, from, to] { CopySection(from, to); });
            actions_.push_back({{from, to}, action});
        }
    }
    // A transfer disables the notebook and with it the rows: the copy waits as well.
    connect(&tabs_, &TPageTabs::EnabledChanged, copyMenu_, &QMenu::setEnabled);
    // The signal reports only later changes, so the submenu takes the notebook's present state
    // here. Otherwise it would stay enabled while a transfer that began earlier is still running.
    copyMenu_->setEnabled(tabs_.IsEnabled());
}

// Linear search over the recorded pairs, returning the first match. It gives nullptr for a pair
// that is not a target of `from`, or for any pair before ConnectHandlers has run.
QAction *TSectionCopying::ActionOf(int from, int to) const {
    for (const auto &[pair, action] : actions_)
        if (pair == std::pair{from, to})
            return action;
    return nullptr;
}

bool TSectionCopying::CopySection(int from, int to) {
    // Reads the rows as they stand: a parameter number gives its slider's value. It gives
    // std::nullopt where live editing has no slider for that number.
    const tw::SliderValues rows = [this](uint16_t number) -> std::optional<int> {
        if (const TMyECSlider *slider = liveEditing_.SliderOf(number))
            return slider->Value();
        return std::nullopt;
    };
    const std::vector<tw::TParameterChange> changes =
        tw::CopySectionChanges(from, to, rows, state_.DeviceIndex);
    // Nothing to copy means no undo step and no parameter changes are sent.
    if (changes.empty())
        return false;
    // All changes go in as one tool step under the copy's caption, and the step's result is the
    // return value.
    return soundDesign_.ApplyToolStep(changes, tw::CopySectionCaption(from, to), true);
}
