// The shortcuts of the common commands and their places in the menus.

#include "app/parts/shortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>

#include "app/dialogs/userdialogs.h"
#include "app/parts/filemanagement.h"
#include "app/parts/keyboard.h"
#include "app/parts/pagetabs.h"
#include "app/parts/patchtree.h"
#include "app/parts/playback.h"
#include "app/window/guard.h"
#include "app/window/pages.h"

namespace {
// Compare sounds the stored patch while its key is held.
constexpr Qt::Key kCompareKey = Qt::Key_F9;
// Ctrl+1 to Ctrl+9: Qt::Key_0 + n gives the digit keys only for n from 1 to 9.
constexpr int kPageShortcuts = 9;
} // namespace

TShortcuts::TShortcuts(const TShortcutsParts &parts)
    : t_(parts.Targets), tabs_(parts.Tabs), dialogs_(parts.Dialogs), playback_(parts.Playback),
      keyboard_(parts.Keyboard), fileManagement_(parts.FileManagement), window_(parts.Window),
      tree_(parts.Tree) {}

// Every command gets a window-wide shortcut without auto-repeat, so a held key fires once. The
// order of addition to actions_ is the order of the Help list and of the search in Action.
QAction *TShortcuts::Add(QMenu *menu, const char *objectName, const QString &text,
                         const QKeySequence &key) {
    QAction *action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setAutoRepeat(false);
    actions_.push_back(action);
    return action;
}

// First action with that object name; nullptr when none was added.
QAction *TShortcuts::Action(const QString &objectName) const {
    for (QAction *action : actions_)
        if (action->objectName() == objectName)
            return action;
    return nullptr;
}

// Call once: each call adds the menus' commands and the application event filter again.
void TShortcuts::ConnectHandlers() {
    // Each command clicks its button: what locks the button locks the shortcut.
    const auto clicks = [this](QAction *action, QPushButton *button) {
        ConnectGuarded(dialogs_, action, &QAction::triggered, this,
                       [this, button] { button->click(); });
    };
    QAction *open = Add(t_.FileMenu, "ActionOpenSyxFile", QStringLiteral("Open .syx file ..."),
                        QKeySequence(Qt::CTRL | Qt::Key_O));
    // Opening comes first in the File menu, as in every program.
    t_.FileMenu->removeAction(open);
    // value(0) is nullptr on an empty File menu, and insertAction then appends, so Open still ends
    // up first.
    t_.FileMenu->insertAction(t_.FileMenu->actions().value(0), open);
    ConnectGuarded(dialogs_, open, &QAction::triggered, this,
                   [this] { fileManagement_.OpenSyxFileClick(); });

    QMenu *patch = t_.PatchMenu;
    clicks(Add(patch, "ActionDownloadAll", QStringLiteral("Download all patches"),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)),
           t_.DownloadAll);
    clicks(Add(patch, "ActionFetchPatch", QStringLiteral("Fetch the chosen patch"),
               QKeySequence(Qt::Key_F5)),
           t_.FetchPatch);
    clicks(Add(patch, "ActionStoreSound", QStringLiteral("Store the edited sound"),
               QKeySequence(Qt::CTRL | Qt::Key_S)),
           t_.StoreSound);
    clicks(Add(patch, "ActionSendToPreset", QStringLiteral("Send to preset"),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
           t_.SendToPreset);
    compare_ =
        Add(patch, "ActionCompare", QStringLiteral("Compare (hold)"), QKeySequence(kCompareKey));
    // From the menu the action switches Compare as the button does; the key itself is
    // watched as it goes down and up (eventFilter).
    ConnectGuarded(dialogs_, compare_, &QAction::triggered, this, [this] {
        // toggle() would switch even a disabled button, so the check keeps Compare's lock for the
        // menu command.
        if (t_.Compare->isEnabled())
            t_.Compare->toggle();
    });
    clicks(Add(patch, "ActionMutate", QStringLiteral("Mutate"), QKeySequence(Qt::CTRL | Qt::Key_M)),
           t_.Mutate);
    patch->addSeparator();
    ConnectGuarded(dialogs_,
                   Add(patch, "ActionNextPatch", QStringLiteral("Next patch"),
                       QKeySequence(Qt::CTRL | Qt::Key_Down)),
                   &QAction::triggered, this, [this] { StepPatch(1); });
    ConnectGuarded(dialogs_,
                   Add(patch, "ActionPreviousPatch", QStringLiteral("Previous patch"),
                       QKeySequence(Qt::CTRL | Qt::Key_Up)),
                   &QAction::triggered, this, [this] { StepPatch(-1); });
    patch->addSeparator();
    clicks(Add(patch, "ActionTestNote", QStringLiteral("Play the test note"),
               QKeySequence(Qt::CTRL | Qt::Key_T)),
           t_.TestNote);
    ConnectGuarded(dialogs_,
                   Add(patch, "ActionStopAllSound", QStringLiteral("Stop all sound"),
                       QKeySequence(Qt::CTRL | Qt::Key_Period)),
                   &QAction::triggered, this, [this] {
                       keyboard_.EndAllNotes();
                       playback_.StopAllSound();
                   });
    patch->menuAction()->setVisible(true);

    // The view: the keyboard strip (its own action), then the pages by their tabs.
    t_.ViewKeyboard->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    // Listed in actions_ only so that it appears in the Help list; its own handler is bound
    // elsewhere.
    actions_.push_back(t_.ViewKeyboard);
    QMenu *pages = t_.ViewMenu->addMenu(QStringLiteral("Pages"));
    pages->setObjectName(QStringLiteral("Menu_View_Pages"));
    const std::vector<QWidget *> tabs = Pages();
    // Bounded by both the key count and the tabs: with 7 pages only Ctrl+1 to Ctrl+7 are added.
    for (int n = 1; n <= kPageShortcuts && n <= static_cast<int>(tabs.size()); ++n) {
        const QByteArray name = "ActionPage" + QByteArray::number(n);
        QAction *action =
            Add(pages, name.constData(), tabs_.Caption(tabs[static_cast<size_t>(n - 1)]),
                QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + n)));
        ConnectGuarded(dialogs_, action, &QAction::triggered, this, [this, n] { ShowPage(n); });
    }
    // A page whose tab is hidden (an oscillator pair the program type leaves out) is not there
    // to go to.
    connect(pages, &QMenu::aboutToShow, this, [this, pages] {
        const std::vector<QWidget *> tabs = Pages();
        const QList<QAction *> entries = pages->actions();
        // The submenu holds only the page commands, in tab order, so entry i belongs to tab i.
        for (int i = 0; i < entries.size() && i < static_cast<int>(tabs.size()); ++i)
            entries[i]->setEnabled(tabs_.IsTabVisible(tabs[static_cast<size_t>(i)]));
    });

    QAction *list = t_.HelpMenu->addAction(QStringLiteral("Keyboard shortcuts"));
    list->setObjectName(QStringLiteral("Menu_Help_KeyboardShortcuts"));
    ConnectGuarded(dialogs_, list, &QAction::triggered, this, &TShortcuts::ShowShortcutList);

    // On the whole application, so F9 is seen whichever widget has the focus.
    qApp->installEventFilter(this);
}

std::vector<QWidget *> TShortcuts::Pages() const {
    return tabs_.PagesInTabOrder();
}

// n is 1-based. Out-of-range numbers are ignored, as are a notebook disabled by a transfer and a
// hidden tab.
void TShortcuts::ShowPage(int n) {
    const std::vector<QWidget *> pages = Pages();
    if (n < 1 || n > static_cast<int>(pages.size()))
        return;
    QWidget *page = pages[static_cast<size_t>(n - 1)];
    if (tabs_.IsEnabled() && tabs_.IsTabVisible(page))
        tabs_.Show(page);
}

void TShortcuts::StepPatch(int step) {
    tree_.Step(step);
}

// One line per command: the key in the platform's notation, a tab, then the text without its '&'
// mnemonic marks.
QString TShortcuts::ShortcutList() const {
    QStringList lines;
    for (const QAction *action : actions_) {
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        lines << action->shortcut().toString(QKeySequence::NativeText) + QStringLiteral("\t") +
                     text;
    }
    // Undo and redo of menu Edit are the common editing keys, which a text field with the focus
    // keeps for itself.
    lines << t_.Undo->shortcut().toString(QKeySequence::NativeText) + QStringLiteral("\tUndo");
    // Redo can carry several key sequences; each gets its own line.
    for (const QKeySequence &key : t_.Redo->shortcuts())
        lines << key.toString(QKeySequence::NativeText) + QStringLiteral("\tRedo");
    lines << QStringLiteral("A W S E D F T G Y H U J K\tPlay the keyboard strip (while it has "
                            "the focus)");
    lines << QStringLiteral("Z / X\tKeyboard strip an octave down / up");
    return lines.join(QLatin1Char('\n'));
}

void TShortcuts::ShowShortcutList() {
    dialogs_.ShowMessage(ShortcutList());
}

// Only F9 without modifiers, on a widget of the main window, is handled here; every other event
// goes on unchanged.
bool TShortcuts::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != kCompareKey || key->modifiers() != Qt::NoModifier ||
        !watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != &window_)
        return QObject::eventFilter(watched, event);
    // The key is taken before the shortcut would fire on its press: down compares, up ends.
    if (type == QEvent::ShortcutOverride) {
        // Accepting the override delivers F9 as an ordinary key press instead of firing compare_.
        // The press and release then arrive below.
        event->accept();
        return true;
    }
    // A held key sends auto-repeated events; skipping them keeps Compare down until the real
    // release. The event is consumed either way.
    if (!key->isAutoRepeat())
        Guard(dialogs_, [this, type] {
            QPushButton *compare = t_.Compare;
            // A disabled Compare stays as it is. Otherwise it is checked on the press and
            // unchecked on the release.
            if (compare->isEnabled())
                compare->setChecked(type == QEvent::KeyPress);
        });
    return true;
}
