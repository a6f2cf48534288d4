#include "app/widgets/envelopepicture.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {
const QColor kBackground(251, 251, 247);
const QColor kFrame(154, 154, 148);
const QColor kBandShaded(238, 242, 247);
const QColor kDivider(183, 188, 196);
const QColor kFill(215, 230, 246);
const QColor kCurve(31, 95, 168);
const QColor kText(60, 60, 60);
const QColor kNote(120, 120, 120);

constexpr double kMargin = 12;
constexpr double kLabelHeight = 20;
constexpr double kNoteHeight = 18;

QString NoteText() {
    return QStringLiteral("shape, not to time scale");
}
} // namespace

TEnvelopePicture::TEnvelopePicture(int envelope, QWidget *parent)
    : QWidget(parent), envelope_(envelope) {
    // Every pixel is painted: nothing needs to be drawn below the picture first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("EnvelopePicture%1").arg(envelope));
    setAccessibleName(QString::fromStdString(tw::EnvelopeName(envelope)));
    shape_ = tw::EnvelopeShapeOf(envelope_, values_);
    setAccessibleDescription(QString::fromStdString(tw::EnvelopeDescription(envelope_, values_)));
}

void TEnvelopePicture::SetValues(const tw::TEnvelopeValues &values) {
    if (values == values_)
        return;
    values_ = values;
    shape_ = tw::EnvelopeShapeOf(envelope_, values_);
    setAccessibleDescription(QString::fromStdString(tw::EnvelopeDescription(envelope_, values_)));
    update();
}

QRectF TEnvelopePicture::PlotArea() const {
    return QRectF(kMargin, kMargin, width() - 2 * kMargin,
                  height() - 2 * kMargin - kLabelHeight - kNoteHeight);
}

std::array<QPointF, tw::EnvelopeStageCount + 1> TEnvelopePicture::SegmentPoints() const {
    const QRectF area = PlotArea();
    const double scale = area.width() / std::max(1.0, shape_.Width());
    std::array<QPointF, tw::EnvelopeStageCount + 1> points;
    for (size_t p = 0; p < points.size(); ++p)
        points[p] = QPointF(area.left() + shape_.Points[p].x * scale,
                            area.bottom() - shape_.Points[p].level * area.height());
    return points;
}

void TEnvelopePicture::paintEvent(QPaintEvent *) {
    // Plain fills wherever no edge is slanted: only the envelope's own lines are antialiased,
    // so a redraw at twice the pixel ratio stays well inside a millisecond.
    QPainter painter(this);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), kBackground);
    painter.setPen(kFrame);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRectF area = PlotArea();
    const auto points = SegmentPoints();
    QFont font = this->font();
    font.setPointSize(8);
    painter.setFont(font);
    if (labelWidths_.empty()) {
        const QFontMetricsF metrics(font);
        for (int s = 0; s < tw::EnvelopeStageCount; ++s) {
            const QString name =
                QString::fromLatin1(tw::EnvelopeStageName(static_cast<tw::EnvelopeStage>(s)));
            labelWidths_.push_back(
                {name, metrics.horizontalAdvance(name), metrics.horizontalAdvance(name.left(1))});
        }
        labelAscent_ = metrics.ascent();
        noteWidth_ = metrics.horizontalAdvance(NoteText());
    }

    // The stages as bands, every other one shaded, with their names below: the whole name
    // where it fits under its segment, else its initial, and nothing under a stage of no width.
    const double labelBaseline = area.bottom() + 4 + labelAscent_;
    for (int s = 0; s < tw::EnvelopeStageCount; ++s) {
        const double left = points[static_cast<size_t>(s)].x();
        const double right = points[static_cast<size_t>(s) + 1].x();
        if (s % 2 == 0)
            painter.fillRect(QRectF(left, area.top(), right - left, area.height()), kBandShaded);
        const Label &label = labelWidths_[static_cast<size_t>(s)];
        const double room = right - left + 2;
        const bool whole = label.width <= room;
        if (!whole && label.initialWidth > room)
            continue;
        const double width = whole ? label.width : label.initialWidth;
        painter.setPen(kText);
        painter.drawText(QPointF((left + right - width) / 2, labelBaseline),
                         whole ? label.name : label.name.left(1));
    }

    // The area below the envelope plainly filled; the smooth line over it hides its edge.
    QPolygonF curve;
    for (const QPointF &p : points)
        curve << p;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFill);
    painter.drawPolygon(curve);
    painter.setBrush(Qt::NoBrush);
    // The borders between the stages, over the area so that they show below the line too.
    painter.setPen(QPen(kDivider, 1, Qt::DashLine));
    for (size_t s = 1; s < tw::EnvelopeStageCount; ++s)
        painter.drawLine(QPointF(points[s].x(), area.top()),
                         QPointF(points[s].x(), area.bottom() + 4));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kCurve, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(curve);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kFrame, 1));
    painter.drawLine(QPointF(area.left(), area.bottom()), QPointF(area.right(), area.bottom()));

    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(kNote);
    painter.drawText(QPointF(width() - kMargin - noteWidth_, height() - kMargin - 4), NoteText());
}
