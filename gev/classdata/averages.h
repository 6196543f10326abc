#pragma once

// A student's average: the mean of the subject averages, each the mean of the component
// grades weighted by the component weights, leaving out the subjects that do not count in
// the student's study plan and "RELIGIONE" and "CONDOTTA".

#include "platform/datapacket/table.h"

#include <QString>

#include <optional>

namespace classdata {

// Whose average: the student, the student's study plan and the class session whose grades
// count.
struct AverageScope {
    int iSitId = 0;
    int iPstId = 0;
    int iClsSesId = 0;
};

// Builds the average input of one student from a table of grade rows (the grades or
// proposals file, or a board's working copy; it needs iSitId, iClsSesMatId, iCmpScaId and
// iValDato). Every row the table shows is looked at (a filter the caller set applies); the
// table keeps its filter, order and current row. A row counts when it is the student's, belongs to the
// scope's class session (when the table has iClsSesId) and holds a grade: a value, and a
// level when the table has iValId. Whether its subject counts comes from the row of
// "MatRmaPst.xml" with the subject and the student's study plan, or from the subject's first
// row there when the plan has none. The returned table has the fields iClsSesMatId,
// iValDato, bValInMedia, iCmpPeso, sMatCodCorvex; it is the caller's, made anew on every
// call, and the subject, study-plan and component files are read again on every call. Throws
// dpk::Error when a file cannot be read.
dpk::Table BuildAverageInput(const AverageScope& scope, dpk::Table& grades, const QString& workFolder);

// The average of one subject (iClsSesMatId) when `subject` > 0, else of all subjects;
// nothing when no grade counts. Only subjects whose counted components have some weight are
// averaged. The input keeps its filter, order and current row.
std::optional<double> SubjectAverage(dpk::Table& input, int subject);

// The two steps together, rounded to two decimals: what the boards show.
std::optional<double> StudentAverage(const AverageScope& scope, dpk::Table& grades, const QString& workFolder);

// An average as the boards and gevctl show it: two decimals at most, empty when nothing
// counted.
QString AverageText(std::optional<double> average);

} // namespace classdata
