#pragma once
// "Copy section to ..." in menu Edit: the settings of one oscillator pair onto the other, one
// filter onto the other, an envelope onto another of its kind, one LFO onto the other, row by
// row as the parameter table pairs them. The copy is one undo step and goes to the module as
// parameter changes, as moves by hand do.
//
// Works on menu Edit, the parameter rows (live editing) and the sound design tools; follows
// the page tabs (TPageTabs), which a transfer disables, for its commands.

#include <QObject>

#include <utility>
#include <vector>

class TPageTabs;
class QAction;
class QMenu;
class TLiveEditing;
class TSoundDesign;
class TUserDialogs;
struct TEditorState;

struct TSectionCopyingParts {
    const TEditorState &State;
    // The window's pages, its own among them.
    TPageTabs &Tabs;
    TUserDialogs &Dialogs;
    TLiveEditing &LiveEditing;
    TSoundDesign &SoundDesign;
};

class TSectionCopying : public QObject {
  public:
    explicit TSectionCopying(const TSectionCopyingParts &parts);

    // Builds the menu's commands, one per section and target.
    // Its submenu goes into menu Edit.
    void ConnectHandlers(QMenu &editMenu);

    // Copies section `from` onto `to` (indices into the parameter table's sections) in the
    // rows; returns whether anything changed.
    bool CopySection(int from, int to);

    QMenu *CopyMenu() const { return copyMenu_; }
    // The command that copies `from` onto `to`; nullptr for none.
    QAction *ActionOf(int from, int to) const;

  private:
    const TEditorState &state_;
    TPageTabs &tabs_;
    TUserDialogs &dialogs_;
    TLiveEditing &liveEditing_;
    TSoundDesign &soundDesign_;

    QMenu *copyMenu_ = nullptr;
    std::vector<std::pair<std::pair<int, int>, QAction *>> actions_;
};
