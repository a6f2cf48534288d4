#pragma once
// The picture of one envelope: its six stages as line segments from the values of their
// rows, the stage names under the segments, each time stage as wide as its value. Drawn with
// QPainter at the screen's pixel ratio; its accessible name is the envelope's and its
// accessible description says the values in words.

#include <QString>
#include <QWidget>

#include <vector>

#include "params/envelopes.h"

class TEnvelopePicture : public QWidget {
  public:
    // envelope: index into tw::Envelopes().
    TEnvelopePicture(int envelope, QWidget *parent = nullptr);

    int Envelope() const { return envelope_; }
    // The stage values now shown; a change redraws the picture.
    void SetValues(const tw::TEnvelopeValues &values);
    const tw::TEnvelopeValues &Values() const { return values_; }
    // The segments drawn, in the widget's coordinates: segment s from point s to point s + 1.
    std::array<QPointF, tw::EnvelopeStageCount + 1> SegmentPoints() const;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QRectF PlotArea() const;

    // The stage names and their widths, measured once.
    struct Label {
        QString name;
        double width;
        double initialWidth;
    };
    std::vector<Label> labelWidths_;
    double labelAscent_ = 0;
    double noteWidth_ = 0;

    int envelope_;
    tw::TEnvelopeValues values_{};
    tw::TEnvelopeShape shape_{};
};
