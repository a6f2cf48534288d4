#include "app/widgets/envelopepicture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
const QColor kBackground(251, 251, 247);
const QColor kFrame(154, 154, 148);
const QColor kBandShaded(238, 242, 247);
const QColor kDivider(183, 188, 196);
const QColor kFill(215, 230, 246, 204);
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
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(kFrame);
    painter.setBrush(kBackground);
    painter.drawRoundedRect(frame, 6, 6);

    const QRectF area = PlotArea();
    const auto points = SegmentPoints();
    QFont font = this->font();
    font.setPointSize(8);
    painter.setFont(font);
    const QFontMetricsF metrics(font);

    // The stages as bands, every other one shaded, with their names below.
    for (int s = 0; s < tw::EnvelopeStageCount; ++s) {
        const double left = points[static_cast<size_t>(s)].x();
        const double right = points[static_cast<size_t>(s) + 1].x();
        const QRectF band(left, area.top(), right - left, area.height());
        if (s % 2 == 0)
            painter.fillRect(band, kBandShaded);
        if (s > 0) {
            painter.setPen(QPen(kDivider, 1, Qt::DashLine));
            painter.drawLine(QPointF(left, area.top()), QPointF(left, area.bottom() + 4));
        }
        // The name where it fits under its segment, else its initial; nothing under a stage of
        // no width.
        QString name =
            QString::fromLatin1(tw::EnvelopeStageName(static_cast<tw::EnvelopeStage>(s)));
        if (metrics.horizontalAdvance(name) > band.width())
            name = name.left(1);
        if (metrics.horizontalAdvance(name) <= band.width() + 2) {
            painter.setPen(kText);
            painter.drawText(QRectF(left - 4, area.bottom() + 2, band.width() + 8, kLabelHeight),
                             Qt::AlignHCenter | Qt::AlignTop, name);
        }
    }

    QPainterPath curve(points[0]);
    for (size_t p = 1; p < points.size(); ++p)
        curve.lineTo(points[p]);
    QPainterPath filled = curve;
    filled.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFill);
    painter.drawPath(filled);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kCurve, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(curve);
    painter.setPen(QPen(kFrame, 1));
    painter.drawLine(QPointF(area.left(), area.bottom()), QPointF(area.right(), area.bottom()));

    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(kNote);
    painter.drawText(
        QRectF(kMargin, height() - kMargin - kNoteHeight, width() - 2 * kMargin, kNoteHeight),
        Qt::AlignRight | Qt::AlignBottom, NoteText());
}
