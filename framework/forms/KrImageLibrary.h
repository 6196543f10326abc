#pragma once

// The image library: a Qt resource file in LibFolder() named by the global value
// "ImageDLLName", holding the framework's bitmaps ("KRMINILOGO", "KRSPLASH",
// "KRABOUTLOGO_ALUNNI", …) and the common 32×32 command icons under their names.

#include <QPixmap>
#include <QString>

namespace widgets {
class ImageList;
}

// The full path of the library file.
QString KrImageLibraryPath();

// True when the library file could be loaded (it is loaded on first use and again whenever
// its path changes).
bool KrImageLibraryAvailable();

// The image `name`; a null pixmap when the library or the image is missing.
QPixmap KrLibraryBitmap(const QString& name);

// Raises EKrError "La libreria %s non è stata trovata nella directory %s" when the library
// cannot be loaded.
void KrRequireImageLibrary();

// Adds `image` to `list` and returns its index. A missing (null) image keeps its slot as an
// empty, transparent image, so the images after it keep the indices the commands name.
int KrAddImage(widgets::ImageList& list, const QPixmap& image);
