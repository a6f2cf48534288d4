#pragma once
// The keyboard shortcuts of the common commands, shown in the menus: menu Patch (download all,
// fetch the chosen patch, store the edited sound, send to preset, compare while the key is
// held, mutate, the next and previous patch of the tree, the test note, stop all sound), File
// ("Open .syx file ...", shown on the file page ready to load), View (the pages, Ctrl+1 to Ctrl+9)
// and Help ("Keyboard shortcuts"). Each reaches the button or handler of its command, so that a
// command locked there (a transfer running, nothing edited) is locked for its shortcut as well.
//
// None of the keys is one a text field uses for editing or moving its cursor, so a shortcut
// takes no key from a text field that has the focus.

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <vector>

class TPageTabs;
class TPatchTree;
class QAction;
class QMainWindow;
class QMenu;
class QPushButton;
class TFileManagement;
class TKeyboard;
class TPlayback;
class TUserDialogs;

// The menus the commands go into, and the other parts' buttons and actions they press: a
// command locked there is locked for its key as well.
struct TShortcutTargets {
    QMenu *FileMenu = nullptr;
    QMenu *PatchMenu = nullptr;
    QMenu *ViewMenu = nullptr;
    QMenu *HelpMenu = nullptr;
    QAction *ViewKeyboard = nullptr;
    QPushButton *DownloadAll = nullptr;
    QPushButton *FetchPatch = nullptr;
    QPushButton *StoreSound = nullptr;
    QPushButton *SendToPreset = nullptr;
    QPushButton *Compare = nullptr;
    QPushButton *Mutate = nullptr;
    QPushButton *TestNote = nullptr;
    QAction *Undo = nullptr;
    QAction *Redo = nullptr;
};

struct TShortcutsParts {
    TShortcutTargets Targets;
    // The window's pages, its own among them.
    TPageTabs &Tabs;
    TUserDialogs &Dialogs;
    TPlayback &Playback;
    TKeyboard &Keyboard;
    TFileManagement &FileManagement;
    QMainWindow &Window;
    // The patch tree, whose choice it follows and moves.
    TPatchTree &Tree;
};

class TShortcuts : public QObject {
  public:
    explicit TShortcuts(const TShortcutsParts &parts);

    // Adds the commands to the menus and binds them; after the pages and their handlers exist.
    void ConnectHandlers();

    // Every command with a shortcut, in the order of the Help list.
    const std::vector<QAction *> &Actions() const { return actions_; }
    // The action of a command by its object name ("ActionDownloadAll", ...), nullptr if none.
    QAction *Action(const QString &objectName) const;
    // "Keyboard shortcuts" of menu Help: the list of every shortcut.
    void ShowShortcutList();
    QString ShortcutList() const;

    // Moves the tree's choice to the next (+1) or previous (-1) patch, which fetches it where
    // the store has none.
    void StepPatch(int step);
    // The n-th page (1-9) of the main notebook, the hidden debug page not counted.
    void ShowPage(int n);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QAction *Add(QMenu *menu, const char *objectName, const QString &text, const QKeySequence &key);
    std::vector<QWidget *> Pages() const;

    const TShortcutTargets t_;
    TPageTabs &tabs_;
    TUserDialogs &dialogs_;
    TPlayback &playback_;
    TKeyboard &keyboard_;
    TFileManagement &fileManagement_;
    QMainWindow &window_;
    std::vector<QAction *> actions_;
    QAction *compare_ = nullptr;
    TPatchTree &tree_;
};
