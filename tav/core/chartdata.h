#pragma once

// The data of tav's charts, worked out from the rows of the two files, and the name a chart
// is exported under.

#include "tav/core/generalboard.h"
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

// Two parts of a whole in whole percent: the first truncated, the second its complement to
// 100; both 0 when there is nothing to count.
struct PercentShares {
    int first = 0;
    int second = 0;
};
PercentShares percentShares(qint64 first, qint64 second);

// "Media per sesso" of one subject: the mean of the chosen average of the boys and of the
// girls among its classified students that have one (the sex read from the general file by
// the student's id); 0 for a group without any.
struct SubjectSexMeans {
    double boys = 0, girls = 0;
};
SubjectSexMeans subjectSexMeans(const std::vector<SubjectRow>& subjects, const std::vector<GeneralRow>& general,
                                const QString& subject, ScoreBasis basis);

// "sufficienti / non sufficienti" of one subject: its classified students with the chosen
// average below 6 (to the hundredth shown) and the others; the shares with the insufficient
// first.
struct Sufficiency {
    int insufficient = 0, sufficient = 0;
    PercentShares percent;
};
Sufficiency sufficiency(const std::vector<SubjectRow>& rows, const QString& subject, ScoreBasis basis);

// Previous-year debts cleared and not cleared; the shares with the cleared first.
struct DebtCount {
    int cleared = 0, notCleared = 0;
    PercentShares percent() const { return percentShares(cleared, notCleared); }
};
// Whether any row holds a previous-year debt.
bool hasPreviousDebts(const std::vector<SubjectRow>& rows);
// Over every row, "RELIGIONE" and "CONDOTTA" included.
DebtCount previousDebts(const std::vector<SubjectRow>& rows);
// Per subject with previous-year debts, in name order, "RELIGIONE" and "CONDOTTA" left out.
QList<QPair<QString, DebtCount>> previousDebtsBySubject(const std::vector<SubjectRow>& rows);

// Whether a subject is left out of the subject statistics ("RELIGIONE", "CONDOTTA", any case).
bool excludedSubjectName(const QString& name);

// The file name (without extension) a chart titled `line1` / `line2` is exported under:
// line1 + "--" + line2, slashes and backslashes turned into "-", control characters removed,
// at most 120 characters. Empty when there is no second line.
QString chartExportName(const QString& line1, const QString& line2);

} // namespace tav
