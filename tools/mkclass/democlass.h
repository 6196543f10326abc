#pragma once

// The demo class: a fifth-year class of a liceo scientifico written as a complete work
// folder, the same bytes for the same seed.

#include <QString>

#include <cstdint>

namespace mkclass {

enum class Session {
    Intermedia, // first term (iSfiId 1)
    Finale,     // final meeting (iSfiId 2)
};

struct Options {
    Session session = Session::Finale;
    int students = 22;
    std::uint64_t seed = 1;
};

constexpr int kMinStudents = 8;
constexpr int kMaxStudents = 35;

// Register numbers of the students that carry the edge cases (every class has them).
constexpr int kRegFractionalProposal = 1; // proposals "6+" (→ grade "6") and "7-" in ITA
constexpr int kRegInsufficient = 2;       // insufficient MAT grades, kept in both sessions
constexpr int kRegOnlyReligionConduct = 4; // graded only in RELIGIONE and CONDOTTA
constexpr int kRegOtherStudyPlan = 6;     // study plan without religion (alternative activity)
constexpr int kRegOutsidePlan = 8;        // also graded in a subject outside every study plan

// Well-known identifiers of the demo class.
constexpr int kClsId = 512;
constexpr int kAnsId = 24;           // school year 2024/2025
constexpr int kPstId = 7;            // "Liceo scientifico"
constexpr int kPstIdAlternative = 8; // the same without religion
constexpr int kPhaseFirstTerm = 241; // remedial phases (iAnsFreDwgId)
constexpr int kPhaseSummer = 242;

int classSessionId(Session s); // 51201 first term, 51202 final
int studentSitId(int reg);     // iSitId of this year
int studentAnaId(int reg);     // iAnaId

// Writes every table of the work folder and "Info.ini" into `dir`, which must exist.
// Throws dpk::Error or files::WriteError on failure.
void writeDemoClass(const QString& dir, const Options& options);

} // namespace mkclass
