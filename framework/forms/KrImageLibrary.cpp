/*
 * Registers the image library file as a Qt resource mounted at /KrLCommon and reads bitmaps from
 * it. The registration is cached together with its path and redone only when the path built from
 * the global value changes. The availability, bitmap and require functions all go through the same
 * lazy load.
 */
#include "framework/forms/KrImageLibrary.h"

#include "framework/forms/KrExceptions.h"
#include "framework/params/KrGlobalValues.h"
#include "framework/params/KrRootFolder.h"

#include "platform/files/paths.h"
#include "platform/widgets/imagelist.h"

#include <QFileInfo>
#include <QResource>

namespace {

constexpr char kMapRoot[] = "/KrLCommon";

struct Loaded {
    QString path;
    bool ok = false;
};

Loaded& loaded() {
    static Loaded l;
    return l;
}

// The check is against the last attempted path, so a failed load is not retried until the path
// changes.
bool ensureLoaded() {
    const QString path = KrImageLibraryPath();
    Loaded& l = loaded();
    if (path == l.path)
        return l.ok;
    // Only a path that was actually registered is unregistered before switching to the new one.
    if (l.ok)
        QResource::unregisterResource(l.path, QLatin1String(kMapRoot));
    l.path = path;
    l.ok = QFileInfo(path).isFile() && QResource::registerResource(path, QLatin1String(kMapRoot));
    return l.ok;
}

} // namespace

QString KrImageLibraryPath() {
    return files::resolvePath(LibFolder() + GetGlobalValue(QStringLiteral("ImageDLLName")).toString());
}

bool KrImageLibraryAvailable() { return ensureLoaded(); }

QPixmap KrLibraryBitmap(const QString& name) {
    if (!ensureLoaded())
        return QPixmap();
    // Names are upper-cased: "krsplash" reads ":/KrLCommon/KRSPLASH.png".
    return QPixmap(QStringLiteral(":%1/%2.png").arg(QLatin1String(kMapRoot), name.toUpper()));
}

void KrRequireImageLibrary() {
    if (ensureLoaded())
        return;
    throw EKrError(QStringLiteral("La libreria %1 non è stata trovata nella directory %2")
                       .arg(GetGlobalValue(QStringLiteral("ImageDLLName")).toString(), LibFolder()));
}

int KrAddImage(widgets::ImageList& list, const QPixmap& image) {
    if (!image.isNull())
        return list.add(image);
    // The placeholder takes the list's image size, so it occupies a normal slot.
    QPixmap empty(list.size());
    empty.fill(Qt::transparent);
    return list.add(empty);
}
