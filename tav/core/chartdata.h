#pragma once

// The data of tav's charts, worked out from the rows of the two files, and the name a chart
// is exported under.

#include "tav/core/tavfiles.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace tav {

// "Media Maschi e Femmine": mean of the assigned and of the proposed averages of the boys
// and of the girls; a group without rows (or without values) has 0.
struct SexMeans {
    double boysVot = 0, boysVtp = 0, girlsVot = 0, girlsVtp = 0;
};
SexMeans sexMeans(const std::vector<GeneralRow>& rows);

// "Ripartizione esito": one slice per outcome with its number of students, in ascending
// order of the outcome; students without one form the slice "Non presente". Empty when no
// student has an outcome.
QList<QPair<QString, int>> outcomeSlices(const std::vector<GeneralRow>& rows);

// "Materie / Media": per subject (religion and conduct left out) the mean of the assigned
// averages of the classified students, two decimals; highest first, equal values in
// descending order of name. A subject without such a value is left out.
QList<QPair<QString, double>> subjectMeans(const std::vector<SubjectRow>& rows);

// Whether a subject is left out of the subject statistics ("RELIGIONE", "CONDOTTA", any case).
bool excludedSubjectName(const QString& name);

// The file name (without extension) a chart titled `line1` / `line2` is exported under:
// line1 + "--" + line2, slashes and backslashes turned into "-", control characters removed,
// at most 120 characters. Empty when there is no second line.
QString chartExportName(const QString& line1, const QString& line2);

} // namespace tav
