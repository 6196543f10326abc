#pragma once

// The survey of a class ("Ricognizione") without widgets: one row per student that says
// whether proposals, grades, outcome, remedial records and credit are complete and agree,
// with the key figures beside them ("Ricog.xml"), and the further findings of the same pass,
// one row each ("RicogAltri.xml"). Every build reads its sources afresh and looks rows up by
// value through maps made once per build; the result is kept in memory until it is stored,
// and storing writes both files or neither.

#include "platform/datapacket/table.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace survey {

// The first row of "ClsSes.xml": which session, and what it handles.
struct Session {
    int iClsSesId = 0;
    int iAnsId = 0;
    int iAcsId = 0;
    std::optional<int> iAnsFreDwgId; // the session's remedial phase
    int iClsSesVtp = 0, iClsSesVot = 0, iClsSesDeb = 0, iClsSesEsi = 0, iClsSesCre = 0, iClsSesAss = 0, iClsSesGdz = 0;
};
// Throws dpk::Error when the file cannot be read or has no row.
Session ReadSession(const QString& folder);

// A remedial phase of "FasiRec.xml".
struct Phase {
    int iAnsFreDwgId = 0;
    QString sFreSDesc;
};
// The phases in file order. Throws dpk::Error when the file cannot be read.
std::vector<Phase> ReadPhases(const QString& folder);
// The phase chosen at first: the first one when the session's phase is empty or not above 0,
// otherwise the one that carries it; -1 when none does (or the list is empty).
int PreselectedPhase(const std::vector<Phase>& phases, std::optional<int> sessionPhase);

// How serious a further finding is.
enum Gravity { Warning = 1, Error = 2 };

// The codes of the further findings.
namespace code {
inline const char* const MissingGrade = "VOTO_MANCANTE";
inline const char* const MissingProposal = "PROPOSTA_MANCANTE";
inline const char* const AdmittedInsufficient = "AMMESSO_INSUFF";
inline const char* const NoInsufficientGrades = "ESITO_SENZA_INSUFF";
inline const char* const Conduct = "CONDOTTA";
inline const char* const CreditBelowBand = "CREDITO_SOTTO_BANDA";
inline const char* const BandNotOfAverage = "BANDA_MEDIA";
inline const char* const AdmittedWithoutCredit = "SENZA_CREDITO";
inline const char* const CreditNotSum = "CREDITO_CALCOLO";
inline const char* const CreditTotal = "CREDITO_TRIENNIO";
inline const char* const MissingDebt = "DEBITO_MANCANTE";
inline const char* const MissingJudgement = "GIUDIZIO_MANCANTE";
inline const char* const AbsenceNotNumber = "ASSENZE_NON_NUMERO";
} // namespace code

// The two tables of a survey.
struct Result {
    dpk::Table survey;   // "Ricog.xml", in register order
    dpk::Table findings; // "RicogAltri.xml", in register order, then as found
};

// Empty tables of the two layouts.
dpk::Table EmptySurvey();
dpk::Table EmptyFindings();

// Builds the survey of the folder for the remedial phase `phase` (none: no remedial record
// counts). `progress` hears (students done, students in all) after each student. Throws
// dpk::Error when a source cannot be read; nothing is kept then.
Result Build(const QString& folder, std::optional<int> phase,
             const std::function<void(int done, int total)>& progress = {});

// Writes "Ricog.xml" and "RicogAltri.xml". Throws dpk::Error or files::WriteError saying why;
// both files are then byte for byte as they were.
void Store(const QString& folder, const Result& result);

// The stored survey and findings. A file that is missing, cannot be read or has another
// layout is derived data of an older survey: it is replaced by an empty table of the layout
// (written at once) without a word.
Result LoadStored(const QString& folder);

// --- Reading a survey row ---------------------------------------------------------------------

// A cell as the grid and gevctl show it: numbers as they are, the average with two decimals
// and a decimal comma, empty for an empty field.
QString CellText(const dpk::Table& table, int row, const QString& field);

// The statuses of a row as words: proposals ("ok", "manca"), grades ("ok", "incoerente",
// "senza recupero"), outcome ("ammesso", "manca", "non ammesso", "sospeso"), remedial
// records ("ok", "incoerente") and credit ("ok", "fuori banda"); "-" for what the session
// does not handle.
QStringList StatusWords(const dpk::Table& survey, int row, const Session& session);

// The gravity as a word: "errore", "avviso".
QString GravityWord(int gravity);

} // namespace survey
