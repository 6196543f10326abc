#pragma once

#include "platform/report/document.h"

#include <QByteArray>
#include <QString>

namespace rpt {

// The text of the document on a character grid (2 mm a column, 4.23 mm a row); pages
// separated by a form feed.
QString exportText(const Document& doc);

// One line per band instance of the body (page headers and footers and repeated headers
// left out), its texts in order from left to right, separated by ';'. Texts holding ';',
// quotes, line breaks or outer blanks are quoted with '"' (doubled inside). Lines end with
// CRLF; UTF-8 with a byte-order mark, as spreadsheet programs expect.
QByteArray exportCsv(const Document& doc);

// A standalone HTML page per document: pages as boxes of their paper size, texts placed
// where the layout put them.
QString exportHtml(const Document& doc);

// An RTF document: per page, one paragraph per band instance with tab stops at its texts.
QByteArray exportRtf(const Document& doc);

enum class ExportFormat { Pdf, Html, Rtf, Csv, Text };

// Writes the document in the format to the file (atomically). Throws rpt::Error.
void exportDocument(const Document& doc, ExportFormat format, const QString& fileName);

// The format a file name asks for (".pdf", ".html"/".htm", ".rtf", ".csv", ".txt").
bool formatForFileName(const QString& fileName, ExportFormat* format);

} // namespace rpt
