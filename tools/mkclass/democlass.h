#pragma once

// The demo class: a third-, fourth- or fifth-year class of a liceo scientifico written as a
// complete work folder, the same bytes for the same seed.

#include <QString>

#include <cstdint>

namespace mkclass {

enum class Session {
    Intermedia, // first term (iSfiId 1)
    Finale,     // final meeting (iSfiId 2)
};

struct Options {
    Session session = Session::Finale;
    int courseYear = 5; // 3, 4 or 5: the class "3B", "4B" or "5B"
    int students = 22;
    std::uint64_t seed = 1;
};

constexpr int kMinStudents = 8;
constexpr int kMaxStudents = 35;
constexpr int kMinCourseYear = 3;
constexpr int kMaxCourseYear = 5;

// Register numbers of the students that carry the edge cases (every class has them).
constexpr int kRegFractionalProposal = 1;  // proposals "6+" (→ grade "6") and "7-" in ITA
constexpr int kRegInsufficient = 2;        // insufficient MAT grades, kept in both sessions
constexpr int kRegOnlyReligion = 3;        // insufficient in RELIGIONE and nowhere else
constexpr int kRegOnlyReligionConduct = 4; // graded only in RELIGIONE and CONDOTTA
constexpr int kRegNotClassified = 5;       // "NC" in Scienze motorie
constexpr int kRegOtherStudyPlan = 6;      // study plan without religion; no address on file
constexpr int kRegWeak = 7;                // first-term shortfalls in LAT and FIS
constexpr int kRegOutsidePlan = 8;         // also graded in a subject outside every study plan
// In the final meeting of a third or fourth year, judgement is suspended for the students
// kRegInsufficient and kRegWeak and for the weakest of the others above kRegOutsidePlan.

// Well-known identifiers of the demo class.
constexpr int kAnsId = 24;           // school year 2024/2025, the current one
constexpr int kPstId = 7;            // "Liceo scientifico"
constexpr int kPstIdAlternative = 8; // the same without religion
constexpr int kPhaseFirstTerm = 241; // remedial phases (iAnsFreDwgId)
constexpr int kPhaseSummer = 242;
constexpr int kMatIdConduct = 2; // iMatId of "CONDOTTA"

int classId(int courseYear);                                    // iClsId of this year's class
int classSessionId(Session s, int courseYear = kMaxCourseYear); // 51201 first term, 51202 final
int studentSitId(int reg);                                      // iSitId of this year
int studentAnaId(int reg);                                      // iAnaId

// Writes every table of the work folder, "Info.ini" and each student's history page
// "storico/<iSitId>/main.html" into `dir`, which must exist.
// Throws dpk::Error or files::WriteError on failure.
void writeDemoClass(const QString& dir, const Options& options);

// Empties the sub-folders of a work folder that a new class must not inherit: the minutes'
// "out" and "outfin" and the histories in "storico". Folders that do not exist are left so.
// Throws files::WriteError naming what could not be removed.
void emptyOwnedSubfolders(const QString& dir);

} // namespace mkclass
