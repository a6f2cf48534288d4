// The main notebook's pages and tabs.

#include "app/parts/pagetabs.h"

#include <QEvent>
#include <QTabWidget>

#include "app/window/pages.h"

TPageTabs::TPageTabs(TNotebook &notebook) : notebook_(notebook) {}

// Run this once the notebook exists. shown_ starts at the current page, so the first PageShown
// reports that page as `before`.
void TPageTabs::ConnectHandlers() {
    QTabWidget *tabs = notebook_.ExtendedNotebookMain;
    shown_ = tabs->currentWidget();
    // currentChanged gives only the new index, so the old page comes from shown_ before it is
    // overwritten. For example, a move from Info to Banks emits PageShown(Banks sheet, Info
    // sheet).
    connect(tabs, &QTabWidget::currentChanged, this, [this, tabs](int index) {
        QWidget *before = shown_;
        shown_ = tabs->widget(index);
        emit PageShown(shown_, before);
    });
    // Through this filter, a change to the notebook's enabled state (a transfer disabling or
    // enabling it) reaches eventFilter as EnabledChange.
    tabs->installEventFilter(this);
}

bool TPageTabs::eventFilter(QObject *watched, QEvent *event) {
    if (watched == notebook_.ExtendedNotebookMain && event->type() == QEvent::EnabledChange)
        emit EnabledChanged(notebook_.ExtendedNotebookMain->isEnabled());
    // Returning false lets the notebook handle every event as usual; the filter only listens.
    return false;
}

QWidget *TPageTabs::Sheet(TPage page) const {
    switch (page) {
    case TPage::Info:
        return notebook_.TabSheetInfo;
    case TPage::FileManagement:
        return notebook_.TabSheet_FileManagement;
    case TPage::Library:
        return notebook_.TabSheet_Library;
    case TPage::Banks:
        return notebook_.TabSheet_Banks;
    case TPage::CopyFromROM:
        return notebook_.TabSheet_CopyFromROM;
    case TPage::General:
        return notebook_.TabSheet_General;
    case TPage::OSC12:
        return notebook_.TabSheetOSC12;
    case TPage::OSC34:
        return notebook_.TabSheetOSC34;
    case TPage::Reserved:
        return notebook_.TabSheet_Reserved;
    case TPage::Settings:
        return notebook_.TabSheetSettings;
    case TPage::Debug:
        return notebook_.TabSheet_DEBUG;
    case TPage::About:
        return notebook_.TabSheetAbout;
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

void TPageTabs::Show(QWidget *page) {
    notebook_.ExtendedNotebookMain->setCurrentWidget(page);
}

bool TPageTabs::IsShown(QWidget *page) const {
    // A null page never counts as shown, even when currentWidget is also null.
    return page && notebook_.ExtendedNotebookMain->currentWidget() == page;
}

void TPageTabs::SetTabVisible(TPage page, bool visible) {
    QTabWidget *tabs = notebook_.ExtendedNotebookMain;
    tabs->setTabVisible(tabs->indexOf(Sheet(page)), visible);
}

bool TPageTabs::IsTabVisible(TPage page) const {
    return IsTabVisible(Sheet(page));
}

bool TPageTabs::IsTabVisible(QWidget *page) const {
    const QTabWidget *tabs = notebook_.ExtendedNotebookMain;
    return tabs->isTabVisible(tabs->indexOf(page));
}

void TPageTabs::InsertPage(QWidget *page, const QString &caption, TPage before) {
    QTabWidget *tabs = notebook_.ExtendedNotebookMain;
    // Inserting at the index of `before` moves that tab and every later one right, so the new page
    // sits just before it.
    tabs->insertTab(tabs->indexOf(Sheet(before)), page, caption);
}

bool TPageTabs::Holds(QWidget *page) const {
    return notebook_.ExtendedNotebookMain->indexOf(page) >= 0;
}

std::vector<QWidget *> TPageTabs::PagesInTabOrder() const {
    std::vector<QWidget *> pages;
    const QTabWidget *tabs = notebook_.ExtendedNotebookMain;
    // Pages come in tab index order, not in the order of TPage.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i) != notebook_.TabSheet_DEBUG)
            pages.push_back(tabs->widget(i));
    return pages;
}

QString TPageTabs::Caption(QWidget *page) const {
    const QTabWidget *tabs = notebook_.ExtendedNotebookMain;
    return tabs->tabText(tabs->indexOf(page));
}

bool TPageTabs::IsEnabled() const {
    return notebook_.ExtendedNotebookMain->isEnabled();
}

void TPageTabs::SetEnabled(bool enabled) {
    notebook_.ExtendedNotebookMain->setEnabled(enabled);
}

QPoint TPageTabs::SheetOrigin(TPage page, const QWidget &window) const {
    QTabWidget *tabs = notebook_.ExtendedNotebookMain;
    // mapTo needs the sheet to sit inside the notebook and the notebook inside `window`. The two
    // offsets add up: a sheet at (2, 25) in a notebook at (10, 40) gives (12, 65).
    const QPoint inTabs = Sheet(page)->mapTo(tabs, QPoint(0, 0));
    const QPoint tabsInWindow = tabs->mapTo(&window, QPoint(0, 0));
    return tabsInWindow + inTabs;
}
