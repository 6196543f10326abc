/*
 * Holds pixmaps of one size in insertion order and emits changed after each add or clear, so views
 * can reload their icons by index.
 */
#include "platform/widgets/imagelist.h"

namespace widgets {

ImageList::ImageList(QSize size, QObject* parent) : QObject(parent), m_size(size) {}

int ImageList::add(const QPixmap& image) {
    if (image.isNull())
        return -1;
    // Scaling keeps the aspect ratio, so a stored image can be smaller than the list size on one
    // side.
    m_images.append(image.size() == m_size ? image
                                           : image.scaled(m_size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    emit changed();
    return count() - 1;
}

void ImageList::clear() {
    m_images.clear();
    emit changed();
}

QPixmap ImageList::pixmap(int index) const { return index >= 0 && index < count() ? m_images[index] : QPixmap(); }

QIcon ImageList::icon(int index) const {
    const QPixmap p = pixmap(index);
    return p.isNull() ? QIcon() : QIcon(p);
}

} // namespace widgets
