#pragma once
// A list of pictures of one size (the filter-type and LFO-shape pictures), drawn from
// resources when first asked for.

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class TImageList {
  public:
    TImageList(QSize size, QStringList resources);

    QSize Size() const { return size_; }
    int Count() const { return static_cast<int>(resources_.size()); }
    QString Resource(int index) const;
    // Empty for an index outside the list or a resource that cannot be read.
    QPixmap Picture(int index) const;

  private:
    QSize size_;
    QStringList resources_;
    mutable std::vector<QPixmap> cache_;
};
