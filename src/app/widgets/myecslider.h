#pragma once
// The controls of one parameter row: a horizontal slider with a floating-point position, a
// read-only value box and labels, each knowing the row it belongs to (ParameterIndex: row
// 0-273 of the parameter table, or row 0-13 of the Mod Source 2 table).
//
// TMyECSlider is a QAbstractSlider, so keyboard, mouse wheel and the accessibility layer
// (name, current value, setting the value) work as with any Qt slider. Its Position is kept
// within Min..Max; OnChange is raised on every change of Position, whether the user or the
// program moved it, and never when it is set to the value it already has.

#include <QAbstractSlider>
#include <QLabel>
#include <QLineEdit>

#include <cstdint>

class TMyECSlider : public QAbstractSlider {
    Q_OBJECT

  public:
    explicit TMyECSlider(QWidget *parent = nullptr);

    int32_t ParameterIndex = 0;

    double Position() const { return position_; }
    // Clamped to Min..Max; raises OnChange when the clamped position differs from the old one.
    void SetPosition(double position);
    // The integer nearest to Position (halves away from zero).
    int Value() const;

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    // A range change that moves Position (clamping it) raises OnChange.
    void SetMin(int min) { setMinimum(min); }
    void SetMax(int max) { setMaximum(max); }

    // Look: thickness of the groove, free space at both ends, gap between groove and ticks,
    // tick length and knob height, all in pixels.
    int GrooveWidth() const { return grooveWidth_; }
    void SetGrooveWidth(int px);
    int Indent() const { return indent_; }
    void SetIndent(int px);
    int TickIndent() const { return tickIndent_; }
    void SetTickIndent(int px);
    int TickLength() const { return tickLength_; }
    void SetTickLength(int px);
    int KnobHeight() const { return knobHeight_; }
    void SetKnobHeight(int px);

    // Where things are drawn, for the mouse and for tests of the drawing.
    QRect KnobRect() const;
    int PositionToX(double position) const;
    double XToPosition(int x) const;
    // The step between two drawn ticks, chosen so that ticks keep a readable distance.
    int TickStep() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void OnChange(TMyECSlider *sender);

  protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    int KnobWidth() const;
    int EffectiveKnobHeight() const;
    int TrackLeft() const;
    int TrackRight() const;
    void MoveTo(double position);

    double position_ = 0.0;
    bool syncing_ = false; // true while Position pushes its value into the base class
    int dragOffset_ = 0;
    bool dragging_ = false;
    int grooveWidth_ = 3;
    int indent_ = 2;
    int tickIndent_ = 2;
    int tickLength_ = 5;
    int knobHeight_ = 17;
};

// The read-only value box of a row.
class TMyEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit TMyEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}
    int32_t ParameterIndex = 0;
};

// The caption and the value label of a row.
class TMyLabel : public QLabel {
    Q_OBJECT

  public:
    explicit TMyLabel(QWidget *parent = nullptr) : QLabel(parent) {}
    int32_t ParameterIndex = 0;
};
