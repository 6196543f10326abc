/*
 * Parses and formats the dd/mm/yyyy text of the date editor, with text made only of blanks and
 * slashes standing for no date; short years are placed by KrExpandTwoDigitYear.
 */
#include "framework/dataforms/KrDateText.h"

#include "framework/params/KrDateWindow.h"

#include <QStringList>

bool KrIsEmptyDateText(const QString& text) {
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('/'))
            return false;
    return true;
}

std::optional<QDate> KrParseDateText(const QString& text, int currentYear) {
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    int values[3] = {};
    int yearDigits = 0;
    for (int i = 0; i < 3; ++i) {
        const QString part = parts[i].trimmed();
        // Day and month take one or two characters, the year one to four.
        if (part.isEmpty() || part.size() > (i == 2 ? 4 : 2))
            return std::nullopt;
        for (QChar c : part)
            if (!c.isDigit() || c.unicode() > '9')
                return std::nullopt;
        values[i] = part.toInt();
        if (i == 2)
            yearDigits = int(part.size());
    }
    int year = values[2];
    // A year of one or two digits, "7" or "07" alike, goes through the window; three or four
    // digits are taken as written.
    if (yearDigits <= 2)
        year = KrExpandTwoDigitYear(year, currentYear);
    // QDate rejects impossible days and months, so "30/02/2005" gives no date rather than a
    // corrected one.
    const QDate date(year, values[1], values[0]);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString KrDateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : KrEmptyDateText();
}

QString KrEmptyDateText() { return QStringLiteral("  /  /    "); }
