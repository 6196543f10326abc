#pragma once

#include "platform/report/model.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QFontMetricsF;

namespace rpt {

// Registers the fonts shipped with the programs (DejaVu) with the font database, once.
// Looks beside the program (../LIB/fonts, ../share/fonts) and in the system's DejaVu
// folder. Returns false when none could be loaded.
bool ensureFonts();

// The QFont of a text style, the same for measuring and painting.
QFont fontFor(const TextStyle& style);

// Measures text once for layout, in millimetres, on a fixed-resolution device so the
// result does not depend on the screen. Needs a QGuiApplication.
class TextMeasurer {
public:
    TextMeasurer();
    ~TextMeasurer();

    double lineHeight(const TextStyle& s);
    double ascent(const TextStyle& s);
    double width(const TextStyle& s, const QString& text);
    // Breaks `text` into lines no wider than `width`: at blanks when possible, inside a
    // word only when the word alone is too wide. '\n' (and "\r\n") always break.
    // `wrapped`, when given, tells for each line whether it was broken inside its paragraph.
    QStringList breakLines(const TextStyle& s, const QString& text, double width, bool wrap,
                           QList<bool>* wrapped = nullptr);

private:
    QFontMetricsF& metrics(const TextStyle& s);
    QHash<QString, std::shared_ptr<QFontMetricsF>> m_cache;
};

// Device resolution of the measurer; painters of the laid-out document use it for PDF.
constexpr double kLayoutDpi = 720.0;

} // namespace rpt
