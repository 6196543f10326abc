#pragma once

// The fixed facts of the demo class: its school years and sessions, the grade components and
// their scales, the subjects of the five course years, the remedial and debt codes and the
// credit bands.

#include "tools/mkclass/democlass.h"

#include <QDate>
#include <QString>

#include <array>
#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

namespace mkclass {

// ---------------------------------------------------------------------------------------
// School years, sessions and components.

// One school year of the class's history: the current one and the two before it.
struct Year {
    int ansId;
    int firstYear;
    int courseYear; // 1…5, also the course-year id iAcsId
    int clsId;
    QString cls;
};

constexpr int kEarlierYears = 2; // indexes 0 and 1 of the history; 2 is the current year
constexpr int kPrevious = 1;
constexpr int kCurrent = 2;

std::array<Year, 3> historyOf(int courseYear);
const char* courseYearDesc(int courseYear);
QString schoolYearText(const Year& y);
QDate yearStart(const Year& y);
QDate yearEnd(const Year& y);

// Sessions of a class: 1 first term, 2 final. Ids carry the class and the session number.
int sessionOfYearId(const Year& y, int ses);
int classSessionIdOf(const Year& y, int ses);
int classSessionSubjectId(int clsSesId, int subjectNo);

inline const QDate kFirstTermMeeting(2025, 1, 28);
inline const QDate kFinalMeeting(2025, 6, 10);
inline const QDate kRemedialAssigned(2025, 2, 3);
inline const QDate kRemedialChecked(2025, 3, 14);
inline const QDate kSummerRemedialAssigned(2025, 6, 16);

enum Comp {
    CmpScritto = 1,
    CmpOrale = 2,
    CmpPratico = 3,
    CmpGiudizio = 4,
    CmpCondotta = 5,
    CmpImpegno = 6,
    CmpPartecipazione = 7,
    CmpTipoRecupero = 8,
    CmpEsitoRecupero = 9,
    CmpUnico = 10,
};

struct Component {
    int id;
    const char* sdesc;
    const char* ldesc;
    int scaId;
    int tass;
    int weight;
    int order;
};

inline constexpr Component kComponents[] = {
    {CmpScritto, "Scritto", "Prova scritta", 1, 0, 2, 1},
    {CmpOrale, "Orale", "Prova orale", 1, 0, 1, 2},
    {CmpPratico, "Pratico", "Prova pratica / grafica", 1, 0, 1, 3},
    {CmpGiudizio, "Giudizio", "Giudizio sintetico", 2, 0, 1, 1},
    {CmpCondotta, "Voto", "Voto di comportamento", 1, 0, 1, 1},
    {CmpImpegno, "Imp.", "Impegno", 3, 1, 1, 11},
    {CmpPartecipazione, "Part.", "Partecipazione", 3, 1, 1, 12},
    {CmpTipoRecupero, "Rec.", "Tipo di recupero", 4, 1, 999, 13},
    {CmpEsitoRecupero, "Es.rec.", "Esito del recupero", 5, 1, 888, 14},
    {CmpUnico, "Unico", "Voto unico", 1, 0, 1, 1},
};

const Component& component(int id);
const char* scaleDesc(int scaId);

// ---------------------------------------------------------------------------------------
// Subjects of the five course years. `plan` lists the study plans holding the subject (bit 1
// the ordinary plan, bit 2 the plan without religion); 0 = outside every study plan. `years`
// has bit n set when the subject is taught in course year n.

enum Plan { InPlan7 = 1, InPlan8 = 2, InBoth = 3 };

constexpr int courseYears(int from, int to) {
    int mask = 0;
    for (int y = from; y <= to; ++y)
        mask |= 1 << y;
    return mask;
}
constexpr int kEveryYear = courseYears(1, 5);
constexpr int kFirstTwo = courseYears(1, 2);
constexpr int kLastThree = courseYears(3, 5);

struct Subject {
    int no; // 1…18: iMatId = 100 + no (conduct: kMatIdConduct), iMatRmaId = 500 + no
    const char* code;
    const char* sdesc;
    const char* ldesc;
    const char* codMin;
    const char* codCorvex;
    std::array<int, 2> comps; // grade components (0 = none)
    int order;                // position in the study plan; 0 = outside
    bool inAverage;
    int plan;
    int teacher; // index into the teachers
    int years;
};

inline constexpr Subject kSubjects[] = {
    {1,
     "ITA",
     "Italiano",
     "Lingua e letteratura italiana",
     "LI01",
     "ITALIANO",
     {CmpScritto, CmpOrale},
     1,
     true,
     InBoth,
     0,
     kEveryYear},
    {2,
     "LAT",
     "Latino",
     "Lingua e cultura latina",
     "LC01",
     "LATINO",
     {CmpScritto, CmpOrale},
     2,
     true,
     InBoth,
     0,
     kEveryYear},
    {3,
     "ING",
     "Inglese",
     "Lingua e cultura straniera (inglese)",
     "LS01",
     "INGLESE",
     {CmpScritto, CmpOrale},
     3,
     true,
     InBoth,
     1,
     kEveryYear},
    {4, "STO", "Storia", "Storia", "ST01", "STORIA", {CmpOrale, 0}, 4, true, InBoth, 2, kLastThree},
    {5, "FIL", "Filosofia", "Filosofia", "FI01", "FILOSOFIA", {CmpOrale, 0}, 5, true, InBoth, 2, kLastThree},
    {6,
     "MAT",
     "Matematica",
     "Matematica",
     "MA01",
     "MATEMATICA",
     {CmpScritto, CmpOrale},
     6,
     true,
     InBoth,
     3,
     kEveryYear},
    {7, "FIS", "Fisica", "Fisica", "FS01", "FISICA", {CmpScritto, CmpOrale}, 7, true, InBoth, 3, kEveryYear},
    {8,
     "SCI",
     "Scienze",
     "Scienze naturali (biologia, chimica, scienze della Terra)",
     "SN01",
     "SCIENZE",
     {CmpOrale, CmpPratico},
     8,
     true,
     InBoth,
     4,
     kEveryYear},
    {9,
     "DIS",
     "Disegno e arte",
     "Disegno e storia dell'arte",
     "DS01",
     "DISEGNO",
     {CmpPratico, CmpOrale},
     10,
     true,
     InBoth,
     5,
     kEveryYear},
    {10,
     "MOT",
     "Sc. motorie",
     "Scienze motorie e sportive",
     "SM01",
     "SCIENZE MOTORIE",
     {CmpPratico, 0},
     11,
     true,
     InBoth,
     6,
     kEveryYear},
    {11,
     "CIV",
     "Ed. civica",
     "Educazione civica",
     "EC01",
     "EDUCAZIONE CIVICA",
     {CmpUnico, 0},
     12,
     true,
     InBoth,
     2,
     kEveryYear},
    {12,
     "REL",
     "Religione",
     "Religione cattolica",
     "RC01",
     "RELIGIONE",
     {CmpGiudizio, 0},
     13,
     false,
     InPlan7,
     7,
     kEveryYear},
    {13,
     "ALT",
     "Att. alternativa",
     "Attività alternativa all'insegnamento della religione cattolica",
     "AA01",
     "ALTERNATIVA",
     {CmpGiudizio, 0},
     13,
     false,
     InPlan8,
     8,
     kEveryYear},
    {14,
     "CON",
     "Comportamento",
     "Comportamento",
     "CO01",
     "CONDOTTA",
     {CmpCondotta, 0},
     14,
     true,
     InBoth,
     -1,
     kEveryYear},
    {15,
     "POT",
     "Potenz. mat.",
     "Potenziamento di matematica",
     "PM01",
     "POTENZIAMENTO",
     {CmpOrale, 0},
     0,
     false,
     0,
     3,
     kLastThree},
    {16, "GEO", "Geostoria", "Storia e geografia", "GS01", "GEOSTORIA", {CmpOrale, 0}, 4, true, InBoth, 2, kFirstTwo},
    {17,
     "LCH",
     "Lab. chimica",
     "Laboratorio di chimica",
     "LB01",
     "LAB CHIMICA",
     {CmpPratico, CmpOrale},
     9,
     true,
     InBoth,
     4,
     courseYears(3, 3)},
    {18,
     "LFI",
     "Lab. fisica",
     "Laboratorio di fisica",
     "LB02",
     "LAB FISICA",
     {CmpPratico, CmpOrale},
     9,
     true,
     InBoth,
     3,
     courseYears(4, 4)},
};
constexpr int kSubjIta = 1, kSubjLat = 2, kSubjIng = 3, kSubjSto = 4, kSubjMat = 6, kSubjFis = 7, kSubjSci = 8,
              kSubjMot = 10, kSubjRel = 12, kSubjAlt = 13, kSubjCon = 14, kSubjPot = 15, kSubjGeo = 16, kSubjLch = 17,
              kSubjLfi = 18;
// The subjects whose offsets are drawn for every student; the later ones borrow the offset
// of a related subject.
constexpr int kDrawnOffsets = 16;

const Subject& subject(int no);
int matId(const Subject& s);
int matRmaId(const Subject& s);
bool taughtIn(const Subject& s, int courseYear);
// The subjects that make the average; they carry the taxonomy components too.
bool countsInAverage(const Subject& s);
bool hasTaxonomies(const Subject& s);
bool judgedApart(int subjectNo);

// The subject of the study plan taught in a course year and no more in the next one.
int subjectEndingIn(int courseYear);

std::vector<int> componentsOf(const Subject& s, bool withTaxonomies);

// ---------------------------------------------------------------------------------------
// Levels of the scales.

struct Level {
    int id;
    QString sdesc;
    QString ldesc;
    double value;
    bool sufficient;
    int gradeIndex = -1; // proposals: the grade level they stand for
    bool valued = true;  // false: the level has no numeric value ("NC")
    bool inAverage = true;
};

std::vector<Level> makeGradeLevels();
// Proposals: every grade level, plus the "+" levels that stand for the whole grade below.
std::vector<Level> makeProposalLevels(const std::vector<Level>& grades);
std::vector<Level> makeJudgementLevels(int firstId);
std::vector<Level> makeSimpleLevels(int firstId,
                                    std::initializer_list<std::tuple<const char*, const char*, int, bool>> t);

// A coded entry of a list file: id, description, short code and a number (a weight, or the
// final state of an outcome).
struct Coded {
    int id;
    const char* ldesc;
    const char* sdesc;
    int value;
};

// Remedial types and outcomes; the taxonomy scales 4 and 5 carry their weights as values.
inline constexpr Coded kRemedialTypes[] = {
    {1, "Corso di recupero", "Corso", 1},
    {2, "Studio individuale", "Studio", 0},
    {3, "Sportello didattico", "Sportello", 2},
    {4, "Recupero in itinere", "In itinere", 9},
};
constexpr int kTreCourse = 1, kTreStudy = 2;

inline constexpr Coded kRemedialOutcomes[] = {
    {1, "Recuperato", "Rec.", 1},
    {2, "Non recuperato", "Non rec.", 0},
    {3, "Parzialmente recuperato", "Parz.", 2},
};

struct DebtKind {
    int id;
    const char* ldesc;
    const char* sdesc;
};
inline constexpr DebtKind kDebtTypes[] = {
    {1, "Carenza lieve", "Lieve"},
    {2, "Carenza grave", "Grave"},
    {3, "Sospensione del giudizio", "Sospensione"},
};
constexpr int kDebtMild = 1, kDebtSerious = 2, kDebtSuspension = 3;
// Outcomes of debts and of remedial work share their codes.
inline constexpr DebtKind kDebtOutcomes[] = {
    {1, "Superato", "Sup."},
    {2, "Non superato", "Non sup."},
    {3, "Parzialmente superato", "Parz."},
};
constexpr int kPassed = 1, kFailed = 2, kPartly = 3;

// What an insufficient proposal implies: (debt type, remedial type), or (0, 0).
std::pair<int, int> implications(const Level& proposal);

struct Scales {
    std::vector<Level> grades = makeGradeLevels();
    std::vector<Level> proposals = makeProposalLevels(grades);
    std::vector<Level> judgements = makeJudgementLevels(2001);
    std::vector<Level> judgementProposals = makeJudgementLevels(2101);
    std::vector<Level> taxonomy = makeSimpleLevels(3001, {{"SC", "Scarso", 1, false},
                                                          {"SU", "Sufficiente", 2, true},
                                                          {"BU", "Buono", 3, true},
                                                          {"OT", "Ottimo", 4, true}});
    std::vector<Level> remedialTypes = makeSimpleLevels(4001, {{"ST", "Studio individuale", 0, true},
                                                               {"CR", "Corso di recupero", 1, true},
                                                               {"SP", "Sportello didattico", 2, true},
                                                               {"IT", "Recupero in itinere", 9, true}});
    std::vector<Level> remedialOutcomes = makeSimpleLevels(
        5001,
        {{"NR", "Non recuperato", 0, true}, {"R", "Recuperato", 1, true}, {"PR", "Parzialmente recuperato", 2, true}});

    // The grade levels of a component (LivVot_Tas.xml).
    const std::vector<Level>& gradeScale(int comp) const {
        switch (component(comp).scaId) {
        case 1: return grades;
        case 2: return judgements;
        case 3: return taxonomy;
        case 4: return remedialTypes;
        default: return remedialOutcomes;
        }
    }
    const std::vector<Level>& proposalScale(int comp) const {
        return component(comp).scaId == 2 ? judgementProposals : proposals;
    }
    int proposalIndex(int comp, const QString& sdesc) const {
        const std::vector<Level>& p = proposalScale(comp);
        for (std::size_t i = 0; i < p.size(); ++i)
            if (p[i].sdesc == sdesc)
                return int(i);
        return -1;
    }
    int gradeIndex(int comp, const QString& sdesc) const {
        const std::vector<Level>& g = gradeScale(comp);
        for (std::size_t i = 0; i < g.size(); ++i)
            if (g[i].sdesc == sdesc)
                return int(i);
        return -1;
    }
    // The decimal proposal nearest to `v`; whole grades only when asked.
    int nearestProposal(double v, bool wholeOnly) const {
        int best = 0;
        double bestDist = 1e9;
        for (std::size_t i = 0; i < proposals.size(); ++i) {
            const double pv = proposals[i].value;
            if (!proposals[i].valued || (wholeOnly && pv != std::floor(pv)))
                continue;
            const double dist = std::abs(pv - v);
            if (dist < bestDist - 1e-9) {
                best = int(i);
                bestDist = dist;
            }
        }
        return best;
    }
};

// Levels a component may take: conduct is always classified.
bool levelAllowed(int comp, const Level& l);

// ---------------------------------------------------------------------------------------
// Credit bands.

struct Band {
    int id;
    int acsId;
    int medMin, medMax, creMin, creMax;
};

const std::vector<Band>& bands();
QString bandDesc(const Band& b);
QString bandMed(const Band& b);
QString bandCre(const Band& b);
const Band* bandFor(int acsId, double avg);
bool hasCredit(const Year& y);

// Rounded to two decimals, as the averages are shown and compared.
double round2(double v);

} // namespace mkclass
