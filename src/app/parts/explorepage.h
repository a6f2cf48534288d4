#pragma once
// What the exploring pages (Hill climb, Morph) share: the parts of the window they work with,
// a page of their own in the main notebook, before the MIDI Settings page, with a line of
// help at its top, their widgets placed in pixels at 96 dpi, and the notebook watched for the
// page coming into view and leaving it.

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>

class TPageTabs;
class QLabel;
class TCollectionFile;
class TEditBufferSender;
class TParameterLocking;
class TPlayback;
class TSoundDesign;
class TTransfer;
class TUserDialogs;
struct TEditorState;

struct TExplorePageParts {
    TEditorState &State;
    // The window's pages, its own among them.
    TPageTabs &Tabs;
    TUserDialogs &Dialogs;
    TTransfer &Transfer;
    TPlayback &Playback; // the test note after a candidate (Hill climb)
    TSoundDesign &SoundDesign;
    TParameterLocking &Locking;
    TEditBufferSender &Sender;
    TCollectionFile &Collection; // the patches a corner may take (Morph)
};

// An exploring page: the parts both pages work with. The editor's sound and its undo history
// are the sound design tools'; what the module plays goes out through the edit-buffer sender.
class TExplorePage : public QObject {
  protected:
    explicit TExplorePage(const TExplorePageParts &parts);

    // The device of the window, as the last device switch set it up.
    int DeviceIndex() const;

    TEditorState &state_;
    TPageTabs &tabs_;
    TUserDialogs &dialogs_;
    TTransfer &transfer_;
    TSoundDesign &soundDesign_;
    TParameterLocking &locking_;
    TEditBufferSender &sender_;
};

template <class W> W *PlaceOnPage(W *widget, const char *name, int x, int y, int w, int h) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// The page `name` with its tab `caption` and its help text, `helpHeight` pixels high.
QWidget *AddExplorePage(TPageTabs &tabs, const char *name, const QString &caption,
                        const char *helpName, const QString &help, int helpHeight,
                        QLabel *&helpLabel);

// Calls `changed(true, before)` when `page` becomes the notebook's current page (`before`
// the page shown until then) and `changed(false, nullptr)` when another page takes its place.
void WatchPage(TPageTabs &tabs, QWidget *page, QObject *context,
               std::function<void(bool shown, QWidget *before)> changed);
