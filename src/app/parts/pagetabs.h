#pragma once
// The window's pages: the main notebook and its tabs. Every part shows, watches and hides its
// page through here; no other part touches the notebook. A transfer disables the notebook (the
// window's frame does), and the parts whose commands act on the pages hear of it.

#include <QObject>
#include <QPoint>
#include <QString>

#include <vector>

class QWidget;
struct TNotebook;

// The pages that the layout builds, by what they are.
enum class TPage {
    Info,
    FileManagement,
    Library,
    Banks,
    CopyFromROM,
    General,
    OSC12,
    OSC34,
    Reserved,
    Settings,
    Debug,
    About,
};

class TPageTabs : public QObject {
    Q_OBJECT

  public:
    explicit TPageTabs(TNotebook &notebook);

    // Binds the notebook's page changes and its enabled state to the signals below, once the
    // notebook exists.
    void ConnectHandlers();

    // The page's widget, which its part builds its content on.
    QWidget *Sheet(TPage page) const;
    void Show(QWidget *page);
    void Show(TPage page) { Show(Sheet(page)); }
    bool IsShown(QWidget *page) const;
    bool IsShown(TPage page) const { return IsShown(Sheet(page)); }
    void SetTabVisible(TPage page, bool visible);
    bool IsTabVisible(TPage page) const;
    bool IsTabVisible(QWidget *page) const;
    // A page of a part's own, inserted before `before`.
    void InsertPage(QWidget *page, const QString &caption, TPage before);
    // Whether the notebook holds this page.
    bool Holds(QWidget *page) const;
    // The pages in the order of their tabs, the debug page left out, with their captions.
    std::vector<QWidget *> PagesInTabOrder() const;
    QString Caption(QWidget *page) const;
    bool IsEnabled() const;
    void SetEnabled(bool enabled);
    // The top left corner of a page's area in `window`'s coordinates.
    QPoint SheetOrigin(TPage page, const QWidget &window) const;

  signals:
    // The page shown now, and the one shown before it.
    void PageShown(QWidget *page, QWidget *before);
    void EnabledChanged(bool enabled);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    TNotebook &notebook_;
    QWidget *shown_ = nullptr;
};
