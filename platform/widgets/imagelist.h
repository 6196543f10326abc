#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>

namespace widgets {

// An ordered list of images of one size, addressed by index, shared by menus, tool bars,
// side bars and task bars. Images of another size are scaled on insertion.
class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QSize size, QObject* parent = nullptr);

    QSize size() const { return m_size; }
    int count() const { return static_cast<int>(m_images.size()); }

    // Adds the image and returns its index; a null image adds nothing and returns -1.
    int add(const QPixmap& image);
    void clear();

    // The image at `index`; a null pixmap / icon for an index outside the list.
    QPixmap pixmap(int index) const;
    QIcon icon(int index) const;

signals:
    void changed();

private:
    QSize m_size;
    QList<QPixmap> m_images;
};

} // namespace widgets
