#pragma once
// The morph pad: a square with a patch at each of its four corners (top left, top right,
// bottom left, bottom right) and a point the musician drags over it. A press or a drag moves
// the point and reports it, 0-1 from left to right and from top to bottom; so do the arrow
// keys, a twentieth of the pad a step.

#include <QWidget>

#include <array>

class TMorphPad : public QWidget {
    Q_OBJECT

  public:
    explicit TMorphPad(QWidget *parent = nullptr);

    double PointX() const { return x_; }
    double PointY() const { return y_; }
    // Moves the point (brought into 0-1) as the hand does: PointMoved follows.
    void MovePoint(double x, double y);
    // The caption of a corner (0-3); an empty one draws the corner as unused.
    void SetCornerCaption(int corner, const QString &caption);
    QSize sizeHint() const override { return {360, 360}; }

  signals:
    void PointMoved(double x, double y);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    QRectF Square() const;
    void MoveTo(const QPointF &at);

    double x_ = 0;
    double y_ = 0;
    std::array<QString, 4> captions_;
};
