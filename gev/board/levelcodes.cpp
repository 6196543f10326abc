#include "gev/board/levelcodes.h"

#include <QRegularExpression>

namespace board {

namespace {

// The loose form of a code or of a typed text: blanks collapsed, case folded, a half written
// as ".5" and the decimal comma as a point.
QString loose(const QString& text) {
    static const QRegularExpression half(QStringLiteral("(\\d)\\s*(?:½|\\s1/2)$"));
    QString s = text.simplified().toCaseFolded();
    s.replace(half, QStringLiteral("\\1.5"));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}

} // namespace

int MatchLevelCode(const QString& typed, const QStringList& codes) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return -1;
    const int exact = int(codes.indexOf(text));
    if (exact >= 0)
        return exact;
    const QString wanted = loose(text);
    int found = -1;
    for (int i = 0; i < codes.size(); ++i) {
        if (loose(codes[i]) != wanted)
            continue;
        if (found >= 0)
            return -1; // two levels read the same: the text says neither
        found = i;
    }
    return found;
}

} // namespace board
