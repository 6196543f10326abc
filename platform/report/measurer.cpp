/*
 * Measures text in millimetres for report layout, using Qt font metrics on a fixed-resolution
 * off-screen image so results do not depend on any screen. ensureFonts registers the bundled
 * DejaVu fonts once, and the TextMeasurer constructor calls it. metrics caches one QFontMetricsF
 * per style. lineHeight, ascent, width and breakLines all read through that cache and convert
 * layout units to millimetres with kMmPerUnit.
 */
#include "platform/report/measurer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>

#include <cmath>

namespace rpt {

namespace {

constexpr double kMmPerUnit = 25.4 / kLayoutDpi;

QImage& layoutDevice() {
    static QImage image = [] {
        QImage img(4, 4, QImage::Format_ARGB32);
        // QImage stores resolution per metre, so the dpi is divided by 0.0254 m per inch and
        // rounded.
        const int dpm = int(std::lround(kLayoutDpi / 0.0254));
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return image;
}

} // namespace

bool ensureFonts() {
    // The lambda runs on the first call only; later calls return its stored result.
    static const bool loaded = [] {
        QStringList dirs;
        const QString app = QCoreApplication::applicationDirPath();
        if (!app.isEmpty())
            dirs << app + QStringLiteral("/../LIB/fonts") << app + QStringLiteral("/../share/fonts")
                 << app + QStringLiteral("/fonts");
        dirs << QStringLiteral("/usr/share/fonts/truetype/dejavu");
        const QStringList wanted = {
            QStringLiteral("DejaVuSans.ttf"),         QStringLiteral("DejaVuSans-Bold.ttf"),
            QStringLiteral("DejaVuSans-Oblique.ttf"), QStringLiteral("DejaVuSans-BoldOblique.ttf"),
            QStringLiteral("DejaVuSerif.ttf"),        QStringLiteral("DejaVuSerif-Bold.ttf"),
            QStringLiteral("DejaVuSansMono.ttf"),     QStringLiteral("DejaVuSansMono-Bold.ttf")};
        // Directories are tried in order, and the search stops at the first one where at least one
        // font registered.
        for (const QString& d : dirs) {
            const QDir dir(d);
            bool any = false;
            for (const QString& f : wanted)
                if (dir.exists(f) && QFontDatabase::addApplicationFont(dir.filePath(f)) >= 0)
                    any = true;
            if (any)
                return true;
        }
        // The constructor ignores this result, so a failed search still leaves a working measurer
        // with whatever fonts Qt finds.
        return false;
    }();
    return loaded;
}

QFont fontFor(const TextStyle& s) {
    QFont f(s.family);
    f.setPointSizeF(s.size);
    f.setBold(s.bold);
    f.setItalic(s.italic);
    f.setUnderline(s.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: text copied or searched in a PDF must read as typed ("fi", not U+FB01).
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    return f;
}

TextMeasurer::TextMeasurer() { ensureFonts(); }
TextMeasurer::~TextMeasurer() = default;

QFontMetricsF& TextMeasurer::metrics(const TextStyle& s) {
    // Underline is not in the key, so styles that differ only in underline share one entry.
    const QString key = QStringLiteral("%1|%2|%3%4").arg(s.family).arg(s.size).arg(s.bold).arg(s.italic);
    auto it = m_cache.find(key);
    if (it == m_cache.end())
        it = m_cache.insert(key, std::make_shared<QFontMetricsF>(fontFor(s), &layoutDevice()));
    // Entries are held by shared_ptr, so the returned reference survives later inserts that grow
    // the hash.
    return **it;
}

double TextMeasurer::lineHeight(const TextStyle& s) { return metrics(s).lineSpacing() * kMmPerUnit; }
double TextMeasurer::ascent(const TextStyle& s) { return metrics(s).ascent() * kMmPerUnit; }
double TextMeasurer::width(const TextStyle& s, const QString& text) {
    return metrics(s).horizontalAdvance(text) * kMmPerUnit;
}

QStringList TextMeasurer::breakLines(const TextStyle& s, const QString& text, double width, bool wrap,
                                     QList<bool>* wrapped) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList paragraphs = t.split(QLatin1Char('\n'));
    if (wrapped)
        wrapped->clear();
    if (!wrap) {
        if (wrapped)
            wrapped->fill(false, paragraphs.size());
        return paragraphs;
    }
    QFontMetricsF& fm = metrics(s);
    const double limit = width / kMmPerUnit;
    QStringList out;
    // New flags default to true (the line ended by a wrap); only the paragraph's last line is set
    // false.
    auto ends = [&] {
        if (wrapped) {
            wrapped->resize(out.size(), true);
            wrapped->back() = false;
        }
    };
    for (const QString& para : paragraphs) {
        if (fm.horizontalAdvance(para) <= limit) {
            out << para;
            ends();
            continue;
        }
        QString line;
        // Splitting on single spaces keeps runs of spaces as empty words, which rejoin as spaces.
        const QStringList words = para.split(QLatin1Char(' '));
        for (const QString& word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(candidate) <= limit) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                out << line;
            line = word;
            // A word wider than the box is cut where it must.
            while (fm.horizontalAdvance(line) > limit && line.size() > 1) {
                // Takes the longest prefix that fits, at least one character; if three characters
                // of "abcdefg" fit, this emits "abc", then "def", and "g" stays in line.
                int n = 1;
                while (n < line.size() && fm.horizontalAdvance(line.left(n + 1)) <= limit)
                    ++n;
                out << line.left(n);
                line = line.mid(n);
            }
        }
        // The last partial line is always emitted, even if it is empty.
        out << line;
        ends();
    }
    return out;
}

} // namespace rpt
