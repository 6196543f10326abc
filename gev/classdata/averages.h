#pragma once

// A student's average: the mean of the subject averages, each the mean of the component
// grades weighted by the component weights, leaving out the subjects that do not count in
// the student's study plan and "RELIGIONE" and "CONDOTTA".

#include "platform/datapacket/table.h"

#include <QString>

namespace classdata {

// Builds the average input of one student from an open table of grade rows (the grades or
// proposals file, or a board's working copy; it needs iSitId, iClsSesMatId, iCmpScaId and
// iValDato). The grade table is left filtered on that student. The returned table has the
// fields iClsSesMatId, iValDato, bValInMedia, iCmpPeso, sMatCodCorvex; it is rebuilt on every
// call. The subject and component files of the work folder are read again whenever they
// change on disk. Throws dpk::Error when a file cannot be read.
dpk::Table& BuildAverageInput(int iSitId, dpk::Table& grades, const QString& workFolder);

// The average of one subject (iClsSesMatId) when `subject` > 0, else of all subjects; 0 when
// nothing counts. Only subjects whose counted components have some weight are averaged.
double SubjectAverage(dpk::Table& input, int subject);

// The two steps together, rounded to two decimals: what the boards show.
double StudentAverage(int iSitId, dpk::Table& grades, const QString& workFolder);

} // namespace classdata
