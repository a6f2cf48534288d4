#include "app/parts/explorepage.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include <memory>

#include "app/window/pages.h"

TExplorePage::TExplorePage(const TExplorePageParts &parts)
    : state_(parts.State), top_(parts.Top), notebook_(parts.Notebook), dialogs_(parts.Dialogs),
      transfer_(parts.Transfer), soundDesign_(parts.SoundDesign), locking_(parts.Locking),
      sender_(parts.Sender) {}

int TExplorePage::DeviceIndex() const {
    return top_.ComboBoxDevice->currentIndex();
}

QWidget *AddExplorePage(TNotebook &notebook, const char *name, const QString &caption,
                        const char *helpName, const QString &help, int helpHeight,
                        QLabel *&helpLabel) {
    QTabWidget *tabs = notebook.ExtendedNotebookMain;
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    tabs->insertTab(tabs->indexOf(notebook.TabSheetSettings), page, caption);
    helpLabel = PlaceOnPage(new QLabel(page), helpName, 16, 10, 960, helpHeight);
    helpLabel->setWordWrap(true);
    helpLabel->setText(help);
    return page;
}

void WatchPage(TNotebook &notebook, QWidget *page, QObject *context,
               std::function<void(bool shown, QWidget *before)> changed) {
    QTabWidget *tabs = notebook.ExtendedNotebookMain;
    auto last = std::make_shared<QWidget *>(tabs->currentWidget());
    QObject::connect(tabs, &QTabWidget::currentChanged, context,
                     [tabs, page, last, changed = std::move(changed)](int index) {
                         QWidget *now = tabs->widget(index);
                         QWidget *before = *last;
                         *last = now;
                         if (now == page)
                             changed(true, before);
                         else if (before == page)
                             changed(false, nullptr);
                     });
}
