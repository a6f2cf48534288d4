/*
 * Shows one image resource stretched over the whole widget and reads it lazily. Load only records
 * the path and clears read_. The first paintEvent or IsEmpty call then runs Read, which builds an
 * SVG renderer for .svg names and a pixmap otherwise. Clear empties everything with read_ set, so
 * nothing is read until the next Load of an existing path.
 */
#include "app/widgets/picture.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

TPicture::TPicture(QWidget *parent) : QWidget(parent) {}

TPicture::~TPicture() = default;

bool TPicture::Load(const QString &resource) {
    // The picture shown already is not read or drawn again.
    if (resource == resource_ && !resource.isEmpty())
        return !IsEmpty();
    Clear();
    resource_ = resource;
    // A missing file keeps the read_ = true left by Clear, so Read never runs and IsEmpty answers
    // true.
    if (!QFileInfo::exists(resource))
        return false;
    read_ = false;
    update();
    return true;
}

void TPicture::Read() const {
    if (read_)
        return;
    read_ = true;
    if (resource_.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        auto renderer = std::make_unique<QSvgRenderer>(resource_);
        // An SVG that fails to parse leaves svg_ null, so the picture counts as empty.
        if (renderer->isValid())
            svg_ = std::move(renderer);
    } else {
        bitmap_ = QPixmap(resource_);
    }
}

void TPicture::Clear() {
    svg_.reset();
    bitmap_ = QPixmap();
    resource_.clear();
    read_ = true;
    update();
}

bool TPicture::IsEmpty() const {
    Read();
    return !svg_ && bitmap_.isNull();
}

void TPicture::paintEvent(QPaintEvent *) {
    Read();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (svg_)
        svg_->render(&painter, QRectF(rect()));
    else if (!bitmap_.isNull())
        painter.drawPixmap(rect(), bitmap_);
}

void TPicture::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
    QWidget::mouseReleaseEvent(event);
}
