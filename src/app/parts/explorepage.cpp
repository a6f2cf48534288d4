/*
 * Builds the shared base of the exploring pages and two helpers: one adds a page to the notebook
 * with a help label placed at its top, the other turns the notebook's page-shown signal into
 * entered and left calls for a single page.
 */
#include "app/parts/explorepage.h"

#include <QLabel>

#include <memory>

#include "app/parts/pagetabs.h"
#include "app/window/editorstate.h"
#include "app/window/pages.h"

TExplorePage::TExplorePage(const TExplorePageParts &parts)
    : state_(parts.State), tabs_(parts.Tabs), dialogs_(parts.Dialogs), transfer_(parts.Transfer),
      soundDesign_(parts.SoundDesign), locking_(parts.Locking), sender_(parts.Sender) {}

int TExplorePage::DeviceIndex() const {
    return state_.DeviceIndex;
}

QWidget *AddExplorePage(TPageTabs &tabs, const char *name, const QString &caption,
                        const char *helpName, const QString &help, int helpHeight,
                        QLabel *&helpLabel) {
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    tabs.InsertPage(page, caption, TPage::Settings);
    // The label is given back through helpLabel, 960 pixels wide at 16, 10, with its height chosen
    // by the caller.
    helpLabel = PlaceOnPage(new QLabel(page), helpName, 16, 10, 960, helpHeight);
    helpLabel->setWordWrap(true);
    helpLabel->setText(help);
    return page;
}

void WatchPage(TPageTabs &tabs, QWidget *page, QObject *context,
               std::function<void(bool shown, QWidget *before)> changed) {
    QObject::connect(&tabs, &TPageTabs::PageShown, context,
                     [page, changed = std::move(changed)](QWidget *now, QWidget *before) {
                         // A switch between two other pages matches neither branch and calls
                         // nothing.
                         if (now == page)
                             changed(true, before);
                         else if (before == page)
                             changed(false, nullptr);
                     });
}
