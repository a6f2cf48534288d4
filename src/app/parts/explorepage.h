#pragma once
// What the exploring pages (Hill climb, Morph) share: a page of their own in the main
// notebook, before the MIDI Settings page, with a line of help at its top, their widgets
// placed in pixels at 96 dpi, and the notebook watched for the page coming into view and
// leaving it.

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QObject;
struct TNotebook;

template <class W> W *PlaceOnPage(W *widget, const char *name, int x, int y, int w, int h) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// The page `name` with its tab `caption` and its help text, `helpHeight` pixels high.
QWidget *AddExplorePage(TNotebook &notebook, const char *name, const QString &caption,
                        const char *helpName, const QString &help, int helpHeight,
                        QLabel *&helpLabel);

// Calls `changed(true, before)` when `page` becomes the notebook's current page (`before`
// the page shown until then) and `changed(false, nullptr)` when another page takes its place.
void WatchPage(TNotebook &notebook, QWidget *page, QObject *context,
               std::function<void(bool shown, QWidget *before)> changed);
