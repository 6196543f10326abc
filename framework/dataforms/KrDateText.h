#pragma once

// The text of the date editor: "dd/mm/yyyy", with the two-digit-year window for short years.
// Widget-free.

#include <QDate>
#include <QString>

#include <optional>

// A text made only of blanks and date separators: the empty date.
bool KrIsEmptyDateText(const QString& text);

// The date written in `text` as day/month/year (blanks around the parts ignored; a year of one
// or two digits is placed by the two-digit-year window from `currentYear`); nothing when the
// text is not a date of the calendar ("31/02/2005", "12/13/2005", "1/2").
std::optional<QDate> KrParseDateText(const QString& text, int currentYear);

// "dd/mm/yyyy"; the empty text of the editor's mask for a null date.
QString KrDateText(const QDate& date);
// What the editor shows for no date.
QString KrEmptyDateText();
