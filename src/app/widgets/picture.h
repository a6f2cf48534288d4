#pragma once
// A picture stretched to its control, drawn from a resource (SVG or bitmap). A missing
// resource leaves the control empty. Clicks are reported, for pictures that act as buttons.
// The resource is read when the picture is first drawn or asked whether it is empty, so that
// pictures on pages not yet shown cost nothing at start-up.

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

    // Returns false (and shows nothing) when the resource does not exist.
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
    // Reads the resource once.
    void Read() const;

    QString resource_;
    mutable bool read_ = true;
    mutable std::unique_ptr<QSvgRenderer> svg_;
    mutable QPixmap bitmap_;
};
