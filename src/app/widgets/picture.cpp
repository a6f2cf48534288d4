#include "app/widgets/picture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

TPicture::TPicture(QWidget *parent) : QWidget(parent) {}

TPicture::~TPicture() = default;

bool TPicture::Load(const QString &resource) {
    Clear();
    resource_ = resource;
    if (resource.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        auto renderer = std::make_unique<QSvgRenderer>(resource);
        if (renderer->isValid())
            svg_ = std::move(renderer);
    } else {
        bitmap_ = QPixmap(resource);
    }
    update();
    return !IsEmpty();
}

void TPicture::Clear() {
    svg_.reset();
    bitmap_ = QPixmap();
    resource_.clear();
    update();
}

bool TPicture::IsEmpty() const {
    return !svg_ && bitmap_.isNull();
}

void TPicture::paintEvent(QPaintEvent *) {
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
