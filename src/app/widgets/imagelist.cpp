/*
 * Renders SVG resources into pixmaps of one fixed size, with one cache slot per resource, so each
 * picture is drawn on its first request and reused after that. Picture is const but fills the
 * mutable cache.
 */
#include "app/widgets/imagelist.h"

#include <QPainter>
#include <QSvgRenderer>

TImageList::TImageList(QSize size, QStringList resources)
    : size_(size), resources_(std::move(resources)),
      cache_(static_cast<size_t>(resources_.size())) {}

QString TImageList::Resource(int index) const {
    return index >= 0 && index < Count() ? resources_[index] : QString();
}

QPixmap TImageList::Picture(int index) const {
    if (index < 0 || index >= Count())
        return {};
    QPixmap &cached = cache_[static_cast<size_t>(index)];
    if (cached.isNull()) {
        QSvgRenderer renderer(resources_[index]);
        // An unreadable resource leaves its slot null, so every later call tries to render it
        // again.
        if (!renderer.isValid())
            return {};
        QPixmap pixmap(size_);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        cached = pixmap;
    }
    return cached;
}
