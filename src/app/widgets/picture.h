#pragma once
// A picture stretched to its control, drawn from a resource (SVG or bitmap). A missing
// resource leaves the control empty. Clicks are reported, for pictures that act as buttons.

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>

class QSvgRenderer;

class TPicture : public QWidget {
    Q_OBJECT

  public:
    explicit TPicture(QWidget *parent = nullptr);
    ~TPicture() override;

    // Returns false (and shows nothing) when the resource cannot be read.
    bool Load(const QString &resource);
    void Clear();
    QString Resource() const { return resource_; }
    bool IsEmpty() const;

  signals:
    void Clicked();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    QString resource_;
    std::unique_ptr<QSvgRenderer> svg_;
    QPixmap bitmap_;
};
