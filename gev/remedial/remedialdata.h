#pragma once

// What the remedial windows read and compute, without widgets: the session, the phases,
// types, outcomes and tests, the students, the class grid of remedial work per subject, the
// outcome grid, one student's subjects, and the rules that propose remedial work from the
// insufficient grades, convert taxonomy values into remedial work or into outcomes, and map a
// digit key to a type.

#include "gev/remedial/recstore.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace remedial {

struct SessionInfo {
    int iClsSesId = 0;
    int iSfiId = 0;       // 1: a term meeting; greater: a final one
    int iAnsFreDwgId = 0; // the session's remedial phase (0 or less: none)
};
SessionInfo ReadSessionInfo(const QString& folder);

struct Phase {
    int iAnsFreDwgId = 0;
    QString sFreSDesc;
};
struct RecType {
    int iTreId = 0;
    QString sTreLDesc;
    std::optional<int> iTrePeso;
};
struct Outcome {
    int iEreId = 0;
    QString sEreLDesc;
    std::optional<int> iPesoRec;
};
struct TestKind {
    int iPvrId = 0;
    QString sPvrLDesc;
};
struct Student {
    int iSitId = 0;
    int iSitPosReg = 0;
    int iPstId = 0;
    QString sAnaCognome;
    QString sAnaNome;
    QString Name() const { return sAnaCognome + QLatin1Char(' ') + sAnaNome; }
};

QList<Phase> ReadPhases(const QString& folder);
QList<RecType> ReadTypes(const QString& folder);
QList<Outcome> ReadOutcomes(const QString& folder);
QList<TestKind> ReadTests(const QString& folder);
// The students with a register number above 0, in file order.
QList<Student> ReadStudents(const QString& folder);

// The phases a class window offers: those equal to the session's phase, or all when the
// session has none (0 or less). Empty when the session's phase is not among `all`.
QList<Phase> SessionPhases(const QList<Phase>& all, int sessionPhase);

// --- Digits and colours --------------------------------------------------------------------

// The digit of a key: 0–9 from the keypad or the top row; none for any other key.
std::optional<int> DigitOfKey(int key, bool keypad);
// The type whose weight is the digit; a type without weight never matches.
const RecType* TypeOfDigit(const QList<RecType>& types, int digit);
// The colour of a cell with remedial work of this weight: 0 yellow, 1 aqua, 9 fuchsia, any
// other (or none) silver.
QColor TypeColour(std::optional<int> weight);
// The colour of an outcome cell: no outcome, an unknown outcome or a weight missing silver;
// 0 red, 1 green, greater yellow.
QColor OutcomeColour(std::optional<int> weight);

// --- Class grid ----------------------------------------------------------------------------

struct GridSubject {
    int iMatRmaId = 0;
    QString sMatSDesc;
    int iMatId = 0;           // of the session's class subject; 0 when the session has none
    bool hidden = false;      // no class subject, or religion or conduct
    QList<int> classSubjects; // the session's iClsSesMatId of the subject
};

struct GridCell {
    bool taken = false; // the subject is in the student's study plan and the session has it
    qint64 iRecId = 0;  // 0: no remedial work
    std::optional<int> iTreId;
    std::optional<int> weight; // of the type
    QString text;              // the grades
};

struct ClassGrid {
    QList<GridSubject> subjects;
    QList<Student> students;
    QList<QString> names;         // "reg) [tag] surname name"
    QList<QList<GridCell>> cells; // [student][subject]
};

// The class grid of `phase`, showing the definitive grades or the proposals.
ClassGrid BuildClassGrid(const QString& folder, const SessionInfo& session, int phase, bool proposals,
                         const RecStore& store);
// The cell of a key in a grid already built, after a change: its record and weight again.
void RefreshCell(GridCell& cell, const RecKey& key, const RecStore& store, const QList<RecType>& types);

// --- Proposal and conversion ---------------------------------------------------------------

// A shortfall or taxonomy value that calls for remedial work.
struct Candidate {
    int iSitId = 0;
    int iMatId = 0;
    int iTreId = 0;
    std::optional<int> weight;
};
// One record per student and subject: the candidate of the smallest weight (a weight missing
// counts last; ties keep the first). Outcome none, assigned `today`, in the order met.
QList<RecRecord> OneRecordPerSubject(const QList<Candidate>& candidates, const QDate& today);

// The records "Proponi" writes: every insufficient grade (or proposal) of the session whose
// level has a remedial type, religion and conduct left out; in a final session only the
// students whose judgement is suspended.
QList<RecRecord> ProposeRecords(const QString& folder, const SessionInfo& session, bool proposals, const QDate& today);

struct Conversion {
    QList<RecRecord> records;
    int skipped = 0; // values no type has as its weight
};
// The records "Converti" writes: the session's taxonomy values of the components weighted
// 999, each to the type whose weight is the value. Throws dpk::Error without "ClsTas.xml".
Conversion ConvertTaxonomies(const QString& folder, const SessionInfo& session, const QList<RecType>& types,
                             const QDate& today);

// A taxonomy value naming an outcome by its weight (components weighted 888).
struct OutcomeValue {
    RecKey key;
    int value = 0;
};
QList<OutcomeValue> ReadOutcomeValues(const QString& folder, const SessionInfo& session, int phase);

struct OutcomeImport {
    int changed = 0;
    int skipped = 0; // no outcome of that weight, or no record
};
// Sets the outcomes of `values` on the stored records in one write (the records are looked up
// in the file just read).
OutcomeImport ImportOutcomes(RecStore& store, const QList<OutcomeValue>& values, const QList<Outcome>& outcomes);

// --- Outcome grid --------------------------------------------------------------------------

struct OutcomeColumn {
    int iMatId = 0;
    QString sMatSDesc;
};
// Study-plan subjects with a class subject, without religion and conduct, one per iMatId.
QList<OutcomeColumn> OutcomeColumns(const QString& folder);

// --- One student ---------------------------------------------------------------------------

struct StudentSubject {
    int iMatId = 0;
    QString sMatLDesc;
};
// The student's subjects of "AluMat.xml", once each, by study-plan order.
QList<StudentSubject> StudentSubjects(const QString& folder, int iSitId);

} // namespace remedial
