#pragma once

// Rules of the minutes that need no window: which subject is conduct, religion or physical
// education, the minutes average, the remedial join, the vote counts of a majority decision.

#include "gev/minutes/minutesfiles.h"
#include "platform/datapacket/table.h"

#include <QHash>
#include <QString>

#include <optional>

namespace minutes {

enum class SubjectKind { Other, Conduct, Religion, PhysicalEducation };

// One test for every part of the minutes: a subject is conduct when its code (sMatCodCorvex)
// or one of its names (sMatLDesc, sMatSDesc) is "CONDOTTA", religion when one of them is
// "RELIGIONE", physical education when one of them is "EDUCAZIONE FISICA" or "SCIENZE MOTORIE"
// (letter case and outer blanks ignored).
SubjectKind SubjectKindOf(const QString& code, const QString& longName, const QString& shortName);

// A class subject of the session: one entry per iClsSesMatId of "ClsMat.xml".
struct ClassSubject {
    int iClsSesMatId = 0;
    int iMatId = 0;
    QString sMatLDesc;
    QString sMatSDesc;
    QString sMatCodCorvex;
    int iMatRmaPstOrdine = 0;
    bool inAverage = true; // iMatInMedia is 1
    SubjectKind kind = SubjectKind::Other;
};

// The class subjects of the session `iClsSesId`, by iClsSesMatId (the first row of each).
QHash<int, ClassSubject> ReadClassSubjects(const dpk::Table& clsMat, int iClsSesId);

// The minutes average of a student: the plain mean of the subject means, each the plain mean
// of the student's grades (iValDato) in the session that count (bValInMed 1) in a subject that
// counts (iMatInMedia 1 in "ClsMat.xml"). 0 when the grades are empty, when "ClsMat.xml" is
// missing or when no grade remains. Leaves the grades table as it was.
double MinutesAverage(dpk::Table& grades, int iSitId, int iClsSesId, const QString& workFolder);

// The remedial records joined with their type, phase, outcome and test ("Rec.xml" with
// "TipoRec.xml", "FasiRec.xml", "EsitoRec.xml", "ProvaRec.xml"): the fields of the five files
// in file order (a name already taken keeps its first declaration), one row per remedial
// record with the fields of the first matching row of each other file. Throws dpk::Error when a
// file cannot be read.
dpk::Table BuildRemedialJoin(const QString& workFolder);

// Builds the join and writes it as "Recuperi.cds" into the meeting's folder (made when
// missing) in one atomic write, only when the whole join was built. Throws dpk::Error or
// files::WriteError saying why; no file is then written or changed.
void WriteRemedialJoin(const QString& workFolder, Meeting meeting);

// A vote count as typed: a whole number of zero or more; nothing for any other text (an empty
// text included).
std::optional<int> ParseVoteCount(const QString& text);

// Why the vote counts of a majority decision cannot stand, or "" when they can: both are
// needed, and the votes for must be more than those against.
QString MajorityVotesProblem(std::optional<int> favour, std::optional<int> against);

// A detail's rows of one student: a copy of the rows of `table` whose `keyField` equals `key`,
// in the table's order; none at all when the key is empty or 0 (the rows of an earlier student
// never show).
dpk::Table RowsOf(const dpk::Table& table, const QString& keyField, const QVariant& key);

} // namespace minutes
