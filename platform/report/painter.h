#pragma once

#include "platform/report/document.h"

#include <QString>

class QPainter;

namespace rpt {

// Paints one laid-out page with the painter's origin at the page's top left corner and
// `dotsPerMm` device dots per millimetre. Text is drawn line by line as laid out, with the
// same fonts the layout measured.
void paintPage(QPainter& painter, const Page& page, double dotsPerMm);

// Writes the document as a PDF through QPdfWriter; the fonts are embedded. Throws
// rpt::Error with the file name when the file cannot be written.
void writePdf(const Document& doc, const QString& fileName);

} // namespace rpt
