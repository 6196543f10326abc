#include "tools/mkclass/democlass.h"

#include "gev/classdata/workfolder.h"
#include "platform/datapacket/table.h"
#include "platform/files/atomicfile.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace mkclass {
namespace {

// ---------------------------------------------------------------------------------------
// A small generator of our own, so that a seed gives the same class on every platform.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed ^ 0x5DEECE66DULL) {}
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % std::uint64_t(n)); }
    double real() { return double(next() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
    bool chance(double p) { return real() < p; }

private:
    std::uint64_t m_state;
};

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

std::array<Year, 3> historyOf(int courseYear) {
    std::array<Year, 3> out;
    for (int i = 0; i < 3; ++i) {
        const int first = 2022 + i;
        const int cy = courseYear - 2 + i;
        out[std::size_t(i)] = {22 + i, first, cy, cy * 100 + first - 2012, QStringLiteral("%1B").arg(cy)};
    }
    return out;
}

const char* courseYearDesc(int courseYear) {
    static const char* const names[] = {"", "Primo anno", "Secondo anno", "Terzo anno", "Quarto anno", "Quinto anno"};
    return names[courseYear];
}

QString schoolYearText(const Year& y) { return QStringLiteral("%1/%2").arg(y.firstYear).arg(y.firstYear + 1); }
QDate yearStart(const Year& y) { return QDate(y.firstYear, 9, 1); }
QDate yearEnd(const Year& y) { return QDate(y.firstYear + 1, 8, 31); }

// Sessions of a class: 1 first term, 2 final. Ids carry the class and the session number.
int sessionOfYearId(const Year& y, int ses) { return y.ansId * 100 + ses; }
int classSessionIdOf(const Year& y, int ses) { return y.clsId * 100 + ses; }
int classSessionSubjectId(int clsSesId, int subjectNo) { return clsSesId * 100 + subjectNo; }

const QDate kFirstTermMeeting(2025, 1, 28);
const QDate kFinalMeeting(2025, 6, 10);
const QDate kRemedialAssigned(2025, 2, 3);
const QDate kRemedialChecked(2025, 3, 14);
const QDate kSummerRemedialAssigned(2025, 6, 16);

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

const Component kComponents[] = {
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

const Component& component(int id) {
    for (const Component& c : kComponents)
        if (c.id == id)
            return c;
    return kComponents[0];
}

const char* scaleDesc(int scaId) {
    switch (scaId) {
    case 1: return "Voti in decimi";
    case 2: return "Giudizi (IRC e attività alternativa)";
    case 3: return "Livelli (tassonomie)";
    case 4: return "Tipi di recupero";
    default: return "Esiti dei recuperi";
    }
}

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

const Subject kSubjects[] = {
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

const Subject& subject(int no) { return kSubjects[no - 1]; }
int matId(const Subject& s) { return s.no == kSubjCon ? kMatIdConduct : 100 + s.no; }
int matRmaId(const Subject& s) { return 500 + s.no; }
bool taughtIn(const Subject& s, int courseYear) { return ((s.years >> courseYear) & 1) != 0; }
// The subjects that make the average; they carry the taxonomy components too.
bool countsInAverage(const Subject& s) { return s.inAverage && s.no != kSubjCon; }
bool hasTaxonomies(const Subject& s) { return countsInAverage(s); }
bool judgedApart(int subjectNo) { return subjectNo == kSubjCon || subjectNo == kSubjRel || subjectNo == kSubjAlt; }

// The subject of the study plan taught in a course year and no more in the next one.
int subjectEndingIn(int courseYear) {
    for (const Subject& s : kSubjects)
        if (s.order > 0 && taughtIn(s, courseYear) && !taughtIn(s, courseYear + 1))
            return s.no;
    return 0;
}

std::vector<int> componentsOf(const Subject& s, bool withTaxonomies) {
    std::vector<int> out;
    for (int c : s.comps)
        if (c)
            out.push_back(c);
    if (withTaxonomies && hasTaxonomies(s))
        out.insert(out.end(), {CmpImpegno, CmpPartecipazione, CmpTipoRecupero, CmpEsitoRecupero});
    return out;
}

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

std::vector<Level> makeGradeLevels() {
    const struct {
        const char* s;
        const char* l;
        double v;
    } t[] = {{"1", "uno", 1},
             {"2", "due", 2},
             {"3", "tre", 3},
             {"4", "quattro", 4},
             {"4½", "quattro e mezzo", 4.5},
             {"5-", "cinque meno", 4.75},
             {"5", "cinque", 5},
             {"5½", "cinque e mezzo", 5.5},
             {"6", "sei", 6},
             {"6½", "sei e mezzo", 6.5},
             {"7-", "sette meno", 6.75},
             {"7", "sette", 7},
             {"7½", "sette e mezzo", 7.5},
             {"8-", "otto meno", 7.75},
             {"8", "otto", 8},
             {"8½", "otto e mezzo", 8.5},
             {"9-", "nove meno", 8.75},
             {"9", "nove", 9},
             {"9½", "nove e mezzo", 9.5},
             {"10", "dieci", 10}};
    std::vector<Level> out;
    int id = 1001;
    for (const auto& e : t)
        out.push_back({id++, QString::fromUtf8(e.s), QString::fromUtf8(e.l), e.v, e.v >= 6});
    // Not classified: no value, not sufficient, never in an average.
    out.push_back({id++, QStringLiteral("NC"), QStringLiteral("non classificato"), 0, false, -1, false, false});
    return out;
}

// Proposals: every grade level, plus the "+" levels that stand for the whole grade below.
std::vector<Level> makeProposalLevels(const std::vector<Level>& grades) {
    std::vector<Level> out;
    int id = 1101;
    for (std::size_t i = 0; i < grades.size(); ++i) {
        Level p = grades[i];
        p.id = id++;
        p.gradeIndex = int(i);
        out.push_back(p);
        const double v = grades[i].value;
        if (grades[i].valued && v >= 4 && v <= 9 && v == std::floor(v)) {
            Level plus{
                id++,  grades[i].sdesc + QLatin1Char('+'), grades[i].ldesc + QStringLiteral(" più"), v + 0.25, v >= 6,
                int(i)};
            out.push_back(plus);
        }
    }
    return out;
}

std::vector<Level> makeJudgementLevels(int firstId) {
    const struct {
        const char* s;
        const char* l;
        double v;
    } t[] = {{"INS", "Insufficiente", 5}, {"SUF", "Sufficiente", 6}, {"DIS", "Discreto", 7},
             {"BUO", "Buono", 8},         {"DST", "Distinto", 9},    {"OTT", "Ottimo", 10}};
    std::vector<Level> out;
    int id = firstId;
    int i = 0;
    for (const auto& e : t)
        out.push_back({id++, QString::fromUtf8(e.s), QString::fromUtf8(e.l), e.v, e.v >= 6, i++});
    return out;
}

std::vector<Level> makeSimpleLevels(int firstId,
                                    std::initializer_list<std::tuple<const char*, const char*, int, bool>> t) {
    std::vector<Level> out;
    int id = firstId;
    for (const auto& [s, l, v, suff] : t)
        out.push_back({id++, QString::fromUtf8(s), QString::fromUtf8(l), double(v), suff});
    return out;
}

// A coded entry of a list file: id, description, short code and a number (a weight, or the
// final state of an outcome).
struct Coded {
    int id;
    const char* ldesc;
    const char* sdesc;
    int value;
};

// Remedial types and outcomes; the taxonomy scales 4 and 5 carry their weights as values.
const Coded kRemedialTypes[] = {
    {1, "Corso di recupero", "Corso", 1},
    {2, "Studio individuale", "Studio", 0},
    {3, "Sportello didattico", "Sportello", 2},
    {4, "Recupero in itinere", "In itinere", 9},
};
constexpr int kTreCourse = 1, kTreStudy = 2;

const Coded kRemedialOutcomes[] = {
    {1, "Recuperato", "Rec.", 1},
    {2, "Non recuperato", "Non rec.", 0},
    {3, "Parzialmente recuperato", "Parz.", 2},
};

struct DebtKind {
    int id;
    const char* ldesc;
    const char* sdesc;
};
const DebtKind kDebtTypes[] = {
    {1, "Carenza lieve", "Lieve"},
    {2, "Carenza grave", "Grave"},
    {3, "Sospensione del giudizio", "Sospensione"},
};
constexpr int kDebtMild = 1, kDebtSerious = 2, kDebtSuspension = 3;
// Outcomes of debts and of remedial work share their codes.
const DebtKind kDebtOutcomes[] = {
    {1, "Superato", "Sup."},
    {2, "Non superato", "Non sup."},
    {3, "Parzialmente superato", "Parz."},
};
constexpr int kPassed = 1, kFailed = 2, kPartly = 3;

// What an insufficient proposal implies: (debt type, remedial type), or (0, 0).
std::pair<int, int> implications(const Level& proposal) {
    if (proposal.sufficient || !proposal.valued)
        return {0, 0};
    return proposal.value < 5 ? std::pair{kDebtSerious, kTreCourse} : std::pair{kDebtMild, kTreStudy};
}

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
bool levelAllowed(int comp, const Level& l) { return l.valued || comp != CmpCondotta; }

// ---------------------------------------------------------------------------------------
// People.

const char* const kSurnames[] = {
    "Rossi",     "Russo",     "Ferrari",   "Esposito", "Bianchi",    "Romano",     "Colombo",    "Ricci",    "Marino",
    "Greco",     "Bruno",     "Gallo",     "Conti",    "De Luca",    "Mancini",    "Costa",      "Giordano", "Rizzo",
    "Lombardi",  "Moretti",   "Barbieri",  "Fontana",  "Santoro",    "Mariani",    "Rinaldi",    "Caruso",   "Ferrara",
    "Galli",     "Martini",   "Leone",     "Longo",    "Gentile",    "Martinelli", "Vitale",     "Serra",    "Coppola",
    "De Santis", "D'Angelo",  "Marchetti", "Parisi",   "Villa",      "Conte",      "Ferraro",    "Fabbri",   "Marini",
    "Grasso",    "Valentini", "Messina",   "Sala",     "De Angelis", "Gatti",      "Pellegrini", "Palumbo",  "Sanna",
    "Farina",    "Rizzi",     "Monti",     "Cattaneo", "Benedetti",  "Orlando"};
const char* const kFemaleNames[] = {"Giulia",   "Chiara", "Francesca", "Sara",    "Martina", "Alessia", "Giorgia",
                                    "Federica", "Elisa",  "Valentina", "Sofia",   "Aurora",  "Alice",   "Beatrice",
                                    "Ginevra",  "Noemi",  "Arianna",   "Camilla", "Elena",   "Matilde", "Irene",
                                    "Anna",     "Silvia", "Nicole",    "Greta"};
const char* const kMaleNames[] = {"Alessandro", "Lorenzo",  "Matteo",   "Andrea",   "Leonardo", "Francesco", "Riccardo",
                                  "Tommaso",    "Gabriele", "Davide",   "Edoardo",  "Federico", "Marco",     "Luca",
                                  "Simone",     "Pietro",   "Filippo",  "Giovanni", "Nicolò",   "Samuele",   "Michele",
                                  "Stefano",    "Giacomo",  "Emanuele", "Daniele"};
const char* const kTeacherSurnames[] = {"Albertini", "Bellini", "Carrara", "Donati", "Ferretti", "Guidi",
                                        "Lazzari",   "Morelli", "Negri",   "Pagano", "Quaranta", "Sartori",
                                        "Tosi",      "Vergani", "Zanetti", "Bassi"};
// The student with the long name and the apostrophe that every class has.
const char* const kLongSurname = "D'Angelo";
const char* const kLongName = "Maria Vittoria";

const char* const kStreets[] = {"Via Roma",
                                "Via Giuseppe Garibaldi",
                                "Via Giuseppe Mazzini",
                                "Corso Vittorio Emanuele II",
                                "Via Dante Alighieri",
                                "Viale Monza",
                                "Via Alessandro Manzoni",
                                "Piazza della Repubblica",
                                "Via Giuseppe Verdi",
                                "Via dei Mille",
                                "Via Camillo Benso Conte di Cavour",
                                "Viale Lombardia"};
const struct Town {
    const char* name;
    const char* postcode;
    const char* province;
} kTowns[] = {{"Milano", "20131", "MI"},
              {"Milano", "20157", "MI"},
              {"Sesto San Giovanni", "20099", "MI"},
              {"Cinisello Balsamo", "20092", "MI"},
              {"Cologno Monzese", "20093", "MI"},
              {"Monza", "20900", "MB"},
              {"Bresso", "20091", "MI"},
              {"Cusano Milanino", "20095", "MI"}};

struct Teacher {
    int anaId;
    QString name; // "Surname Name"
};

struct Mark {
    int subject;
    int comp;
    int proposal; // index into the component's proposal scale
    int grade;    // index into the component's grade scale
    bool aid = false;
};

struct TaxMark {
    int subject;
    int comp;
    int level; // index into the component's scale
};

// A debt of the previous school year.
struct EarlierDebt {
    int subject = 0; // 0 = none
    int type = 0;
    int outcome = 0; // 0 = not checked yet
    QDate assigned;
    QDate checked;
    const char* note = "";
};

struct Student {
    int reg = 0;
    QString surname;
    QString name;
    bool female = false;
    int pst = kPstId;
    bool outsidePlanSubject = false;
    double ability = 7;
    std::array<double, kDrawnOffsets> offset{};
    std::vector<Mark> first, final; // grades and proposals of the two terms
    std::vector<TaxMark> firstTax, finalTax;
    std::map<int, int> absences; // subject → hours in the current term
    // Earlier years (index 0, 1): the whole grade of each of the subjects 1…11 and of the
    // year's laboratory.
    std::array<std::vector<int>, kEarlierYears> earlier;
    std::array<int, kEarlierYears> labGrade{};
    EarlierDebt earlierDebt;
    std::array<int, kEarlierYears> schoolItems{}, trainingItems{}; // activity ids (0 = none)
    int schoolItemNow = 0, trainingItemNow = 0;                    // the same this year
    bool suspended = false;        // judgement suspended in June (third and fourth years)
    std::vector<int> juneFailures; // subjects a suspended student fails in June
    QString street, postcode, town, province;

    int sitId(int yearIndex) const { return (7 + yearIndex) * 10000 + reg; }
    int anaId() const { return studentAnaId(reg); }
    QString fullName() const { return surname + QLatin1Char(' ') + name; }
    double offsetOf(int no) const {
        switch (no) {
        case kSubjGeo: return offset[kSubjSto];
        case kSubjLch: return offset[kSubjSci];
        case kSubjLfi: return offset[kSubjFis];
        default: return offset[std::size_t(no)];
        }
    }
    // Whether the student takes the subject in a course year; the subject outside the
    // study plans only this year.
    bool takes(const Subject& s, int courseYear, bool thisYear) const {
        if (!taughtIn(s, courseYear))
            return false;
        if (s.no == kSubjPot)
            return thisYear && outsidePlanSubject;
        return (s.plan & (pst == kPstId ? InPlan7 : InPlan8)) != 0;
    }
    int earlierGrade(int y, int subjectNo) const {
        if (subjectNo == kSubjGeo)
            return earlier[std::size_t(y)][kSubjSto - 1];
        if (subjectNo == kSubjLch || subjectNo == kSubjLfi)
            return labGrade[std::size_t(y)];
        return earlier[std::size_t(y)][std::size_t(subjectNo - 1)];
    }
    void setEarlierGrade(int y, int subjectNo, int grade) {
        if (subjectNo == kSubjGeo)
            earlier[std::size_t(y)][kSubjSto - 1] = grade;
        else if (subjectNo == kSubjLch || subjectNo == kSubjLfi)
            labGrade[std::size_t(y)] = grade;
        else
            earlier[std::size_t(y)][std::size_t(subjectNo - 1)] = grade;
    }
};

// ---------------------------------------------------------------------------------------
// The class as it stands: students, teachers, the two terms.

struct DemoClass {
    Options options;
    std::array<Year, 3> years;
    Scales scales;
    std::vector<Student> students;
    std::vector<Teacher> teachers;
    std::vector<Teacher> otherTeachers;
    // A first-term shortfall (register number, subject) whose March check failed although the
    // June proposals are sufficient: there is always one failed check in the final meeting.
    std::pair<int, int> failedInMarch{0, 0};

    bool final() const { return options.session == Session::Finale; }
    int courseYear() const { return options.courseYear; }
    const Year& thisYear() const { return years[kCurrent]; }
    // In June of the third and fourth years the council may suspend its judgement.
    bool suspensions() const { return final() && courseYear() < kMaxCourseYear; }
    int sessionNo() const { return final() ? 2 : 1; }
    int clsSesId() const { return classSessionIdOf(thisYear(), sessionNo()); }
    int sesOfYearId() const { return sessionOfYearId(thisYear(), sessionNo()); }
    const std::vector<Mark>& marks(const Student& s) const { return final() ? s.final : s.first; }
    QDateTime inserted() const {
        return QDateTime(final() ? kFinalMeeting.addDays(-1) : kFirstTermMeeting.addDays(-1), QTime(18, 30));
    }
    const Teacher* teacherOf(const Subject& s) const {
        return s.teacher >= 0 ? &teachers[std::size_t(s.teacher)] : nullptr;
    }
    // The class coordinator, who writes the conduct notes.
    const Teacher& coordinator() const { return teachers[0]; }
    bool suspended(const Student& st) const { return suspensions() && st.suspended; }
    bool admitted(const Student& st) const { return final() && st.reg != kRegOnlyReligionConduct && !suspended(st); }
    // The subjects of an earlier year that make its average, in study-plan order.
    std::vector<int> earlierSubjects(const Student& st, int y) const {
        std::vector<const Subject*> list;
        for (const Subject& s : kSubjects)
            if (countsInAverage(s) && st.takes(s, years[std::size_t(y)].courseYear, false))
                list.push_back(&s);
        std::stable_sort(list.begin(), list.end(),
                         [](const Subject* a, const Subject* b) { return a->order < b->order; });
        std::vector<int> out;
        for (const Subject* s : list)
            out.push_back(s->no);
        return out;
    }
};

// The insufficient subjects of a term (conduct, religion and the alternative activity are
// judged apart; a grade that was not classified is no shortfall) with their worst proposal.
std::vector<std::pair<int, const Level*>> shortfalls(const DemoClass& c, const std::vector<Mark>& marks) {
    std::map<int, const Level*> worst;
    for (const Mark& m : marks) {
        const Level& g = c.scales.gradeScale(m.comp)[std::size_t(m.grade)];
        if (g.sufficient || !g.valued || judgedApart(m.subject))
            continue;
        const Level* p = &c.scales.proposalScale(m.comp)[std::size_t(m.proposal)];
        auto it = worst.find(m.subject);
        if (it == worst.end() || p->value < it->second->value)
            worst[m.subject] = p;
    }
    return {worst.begin(), worst.end()};
}

std::vector<std::pair<int, const Level*>> firstTermShortfalls(const DemoClass& c, const Student& st) {
    return shortfalls(c, st.first);
}

// The subjects of a student whose judgement is suspended in June.
std::vector<std::pair<int, const Level*>> juneShortfalls(const DemoClass& c, const Student& st) {
    if (!c.suspended(st))
        return {};
    return shortfalls(c, st.final);
}

// Whether the teachers' June proposals of a subject are all sufficient: a shortfall the
// council only lifts with its aid has not been made good.
bool recoveredInFinal(const DemoClass& c, const Student& st, int subjectNo) {
    bool any = false;
    for (const Mark& m : st.final) {
        if (m.subject != subjectNo)
            continue;
        any = true;
        const Level& p = c.scales.proposalScale(m.comp)[std::size_t(m.proposal)];
        if (!c.scales.gradeScale(m.comp)[std::size_t(p.gradeIndex)].sufficient)
            return false;
    }
    return any;
}

// The outcome of the remedial work and of the debt of a first-term shortfall: known only by
// the final meeting, and even then not yet entered for two students.
int firstTermOutcome(const DemoClass& c, const Student& st, int subjectNo) {
    if (!c.final() || st.reg == kRegWeak || st.reg == kRegOutsidePlan)
        return 0;
    if (st.reg == kRegFractionalProposal)
        return kPartly;
    if (c.failedInMarch == std::pair{st.reg, subjectNo})
        return kFailed;
    return recoveredInFinal(c, st, subjectNo) ? kPassed : kFailed;
}

// A debt of the current year.
struct CurrentDebt {
    int subject;
    int type;
    int outcome; // 0 = not checked yet
    QDate assigned;
    QDate checked;
    bool june; // a suspended judgement
};

// The debts of the current year: the first-term shortfalls, except those that became a
// suspended judgement in June (one debt per subject and year).
std::vector<CurrentDebt> currentDebts(const DemoClass& c, const Student& st) {
    std::vector<CurrentDebt> out;
    const auto june = juneShortfalls(c, st);
    std::set<int> suspendedIn;
    for (const auto& [subj, worst] : june)
        suspendedIn.insert(subj);
    for (const auto& [subj, worst] : firstTermShortfalls(c, st)) {
        if (suspendedIn.count(subj))
            continue;
        const int outcome = firstTermOutcome(c, st, subj);
        out.push_back({subj, implications(*worst).first, outcome, kFirstTermMeeting,
                       outcome ? kRemedialChecked : QDate(), false});
    }
    for (const auto& [subj, worst] : june)
        out.push_back({subj, kDebtSuspension, 0, kFinalMeeting, QDate(), true});
    std::sort(out.begin(), out.end(), [](const CurrentDebt& a, const CurrentDebt& b) { return a.subject < b.subject; });
    return out;
}

// The debt state the credits read: 0 no debts, 1 one not made good, 2 all made good.
int debtState(const std::vector<CurrentDebt>& debts) {
    if (debts.empty())
        return 0;
    for (const CurrentDebt& d : debts)
        if (d.outcome != kPassed)
            return 1;
    return 2;
}

// The student's grade average of the current term: per subject the mean of the classified
// grades weighted by their components, over the subjects of the study plan that count
// (religion and conduct apart).
double currentAverage(const DemoClass& c, const Student& st) {
    std::map<int, std::pair<double, double>> bySubject; // subject → (Σ value × weight, Σ weight)
    for (const Mark& m : c.marks(st)) {
        const Subject& s = subject(m.subject);
        const Level& g = c.scales.gradeScale(m.comp)[std::size_t(m.grade)];
        if (!countsInAverage(s) || s.order == 0 || !g.valued)
            continue;
        const double w = component(m.comp).weight;
        bySubject[m.subject].first += g.value * w;
        bySubject[m.subject].second += w;
    }
    double total = 0;
    int n = 0;
    for (const auto& [subj, sums] : bySubject)
        if (sums.second > 0) {
            total += sums.first / sums.second;
            ++n;
        }
    return n ? total / n : 0.0;
}

void makeMarks(DemoClass& c, Student& st, Rng& rng, bool finalTerm) {
    std::vector<Mark>& out = finalTerm ? st.final : st.first;
    const double ability = st.ability + (finalTerm ? 0.3 : 0.0);
    const Scales& sc = c.scales;
    for (const Subject& s : kSubjects) {
        if (!st.takes(s, c.courseYear(), true))
            continue;
        if (st.reg == kRegOnlyReligionConduct && s.no != kSubjRel && s.no != kSubjAlt && s.no != kSubjCon)
            continue;
        for (int comp : s.comps) {
            if (!comp)
                continue;
            Mark m{s.no, comp, 0, 0};
            if (comp == CmpGiudizio) {
                m.proposal = std::clamp(int(std::lround(ability - 5 + (rng.real() - 0.5))), 0, 5);
            } else if (comp == CmpCondotta) {
                const double v = std::clamp(std::round(ability + 0.6 + (rng.real() - 0.5)), 7.0, 10.0);
                m.proposal = sc.nearestProposal(v, true);
            } else {
                double v = ability + st.offsetOf(s.no) + (rng.real() - 0.5);
                if (finalTerm)
                    v = std::max(v, 5.4); // by June the council's students are near the line
                if (st.reg == kRegInsufficient || st.reg == kRegOnlyReligion)
                    v = std::max(v, 6.0); // only mathematics (or religion) stays below
                v = std::clamp(v, 3.0, 10.0);
                m.proposal = sc.nearestProposal(v, rng.chance(0.45));
            }
            out.push_back(m);
        }
    }
    // Fixed marks of the edge-case students.
    auto force = [&](int reg, int subj, int comp, const char* proposal) {
        if (st.reg != reg)
            return;
        for (Mark& m : out)
            if (m.subject == subj && m.comp == comp)
                m.proposal = sc.proposalIndex(comp, QString::fromUtf8(proposal));
    };
    force(kRegOnlyReligion, kSubjRel, CmpGiudizio, "INS");
    force(kRegNotClassified, kSubjMot, CmpPratico, "NC");
    if (!finalTerm) {
        force(kRegInsufficient, kSubjMat, CmpScritto, "4½");
        force(kRegInsufficient, kSubjMat, CmpOrale, "5+");
        force(kRegFractionalProposal, kSubjIta, CmpScritto, "6+");
        force(kRegFractionalProposal, kSubjFis, CmpOrale, "5");
        force(kRegNotClassified, kSubjSci, CmpOrale, "5");
        force(kRegWeak, kSubjLat, CmpScritto, "4½");
        force(kRegWeak, kSubjLat, CmpOrale, "5");
        force(kRegWeak, kSubjFis, CmpScritto, "5");
        force(kRegOutsidePlan, kSubjIng, CmpOrale, "5");
        force(kRegOutsidePlan, kSubjPot, CmpOrale, "7");
    } else {
        force(kRegInsufficient, kSubjMat, CmpScritto, "5");
        force(kRegInsufficient, kSubjMat, CmpOrale, "5½");
        force(kRegFractionalProposal, kSubjIta, CmpScritto, "6+");
        force(kRegFractionalProposal, kSubjIta, CmpOrale, "7-");
        force(kRegOutsidePlan, kSubjPot, CmpOrale, "8");
        if (c.suspended(st)) {
            force(kRegWeak, kSubjLat, CmpScritto, "5");
            force(kRegWeak, kSubjFis, CmpScritto, "4½");
            // Every component of a failed subject below the line.
            for (Mark& m : out)
                if (std::find(st.juneFailures.begin(), st.juneFailures.end(), m.subject) != st.juneFailures.end() &&
                    sc.proposals[std::size_t(m.proposal)].sufficient)
                    m.proposal = sc.proposalIndex(m.comp, QStringLiteral("5"));
        }
    }
    // Grades: the level each proposal stands for; in June the council lifts an isolated
    // shortfall to a pass ("aiuto"), except for the student kept insufficient on purpose and
    // in the subjects whose judgement it suspends. A grade not classified stays so.
    const auto kept = [&](int subj) {
        return st.reg == kRegInsufficient ||
               (c.suspended(st) &&
                std::find(st.juneFailures.begin(), st.juneFailures.end(), subj) != st.juneFailures.end());
    };
    for (Mark& m : out) {
        m.grade = sc.proposalScale(m.comp)[std::size_t(m.proposal)].gradeIndex;
        const Level& g = sc.gradeScale(m.comp)[std::size_t(m.grade)];
        if (finalTerm && !kept(m.subject) && m.comp != CmpGiudizio && g.valued && !g.sufficient) {
            m.grade = sc.gradeIndex(m.comp, QStringLiteral("6"));
            m.aid = true;
        }
    }
}

void makeTaxonomies(DemoClass& c, Student& st, Rng& rng) {
    if (st.reg == kRegOnlyReligionConduct)
        return;
    for (int term = 0; term < 2; ++term) {
        std::vector<TaxMark>& out = term ? st.finalTax : st.firstTax;
        for (const Subject& s : kSubjects) {
            if (!st.takes(s, c.courseYear(), true) || !hasTaxonomies(s))
                continue;
            for (int comp : {CmpImpegno, CmpPartecipazione}) {
                const double v = (st.ability + st.offsetOf(s.no) - 5.0) / 1.3 + (rng.real() - 0.5);
                out.push_back({s.no, comp, std::clamp(int(std::lround(v)), 0, 3)});
            }
        }
    }
    // The remedial type proposed for every first-term shortfall, and in June its outcome.
    for (const auto& [subj, worst] : firstTermShortfalls(c, st)) {
        const int type = implications(*worst).second;
        const int weight = type == kTreCourse ? 1 : 0;
        const std::vector<Level>& types = c.scales.remedialTypes;
        for (std::size_t i = 0; i < types.size(); ++i)
            if (int(types[i].value) == weight)
                st.firstTax.push_back({subj, CmpTipoRecupero, int(i)});
        st.finalTax.push_back({subj, CmpEsitoRecupero, recoveredInFinal(c, st, subj) ? 1 : 0});
    }
}

// Gives the long name with the apostrophe to one student, keeping the register order: the
// student already called D'Angelo, or the one whose place in the order D'Angelo would take.
void placeLongName(std::vector<Student>& students) {
    const QString surname = QString::fromUtf8(kLongSurname);
    auto it = std::find_if(students.begin(), students.end(), [&](const Student& s) { return s.surname == surname; });
    if (it == students.end()) {
        it = std::find_if(students.begin(), students.end(),
                          [&](const Student& s) { return s.surname.compare(surname, Qt::CaseInsensitive) > 0; });
        if (it == students.end())
            --it;
    }
    it->surname = surname;
    it->name = QString::fromUtf8(kLongName);
    it->female = true;
}

DemoClass buildClass(const Options& options) {
    DemoClass c;
    c.options = options;
    c.years = historyOf(options.courseYear);
    Rng rng(options.seed);

    // Teachers: one per chair, then a few more of the school.
    std::vector<int> surnameOrder(std::size(kTeacherSurnames));
    for (std::size_t i = 0; i < surnameOrder.size(); ++i)
        surnameOrder[i] = int(i);
    for (std::size_t i = surnameOrder.size() - 1; i > 0; --i)
        std::swap(surnameOrder[i], surnameOrder[std::size_t(rng.below(int(i) + 1))]);
    for (std::size_t i = 0; i < surnameOrder.size(); ++i) {
        const bool female = rng.chance(0.6);
        const char* first = female ? kFemaleNames[rng.below(int(std::size(kFemaleNames)))]
                                   : kMaleNames[rng.below(int(std::size(kMaleNames)))];
        Teacher t{2001 + int(i),
                  QString::fromUtf8(kTeacherSurnames[surnameOrder[i]]) + QLatin1Char(' ') + QString::fromUtf8(first)};
        (i < 9 ? c.teachers : c.otherTeachers).push_back(t);
    }

    // Students: distinct surnames, register order by surname and name.
    std::vector<int> pool(std::size(kSurnames));
    for (std::size_t i = 0; i < pool.size(); ++i)
        pool[i] = int(i);
    for (std::size_t i = pool.size() - 1; i > 0; --i)
        std::swap(pool[i], pool[std::size_t(rng.below(int(i) + 1))]);
    for (int i = 0; i < options.students; ++i) {
        Student st;
        st.surname = QString::fromUtf8(kSurnames[pool[std::size_t(i)]]);
        st.female = rng.chance(0.55);
        st.name = QString::fromUtf8(st.female ? kFemaleNames[rng.below(int(std::size(kFemaleNames)))]
                                              : kMaleNames[rng.below(int(std::size(kMaleNames)))]);
        st.ability = 5.7 + rng.real() * 3.4;
        for (double& o : st.offset)
            o = rng.real() * 2.0 - 1.1;
        c.students.push_back(std::move(st));
    }
    auto registerOrder = [](const Student& a, const Student& b) {
        const int bySurname = a.surname.compare(b.surname, Qt::CaseInsensitive);
        return bySurname != 0 ? bySurname < 0 : a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    };
    std::sort(c.students.begin(), c.students.end(), registerOrder);
    placeLongName(c.students);
    std::stable_sort(c.students.begin(), c.students.end(), registerOrder);
    const int otherPlanReg2 = options.students >= 16 ? 15 : 0;
    for (std::size_t i = 0; i < c.students.size(); ++i) {
        Student& st = c.students[i];
        st.reg = int(i) + 1;
        if (st.reg == kRegOtherStudyPlan || st.reg == otherPlanReg2)
            st.pst = kPstIdAlternative;
        st.outsidePlanSubject = st.reg == kRegOutsidePlan;
    }

    // Judgement suspended in June (where the course year allows it): the two students
    // weak on purpose and the weakest of the others, each in two subjects at least.
    if (c.suspensions()) {
        c.students[std::size_t(kRegInsufficient - 1)].juneFailures = {kSubjMat, kSubjLat};
        c.students[std::size_t(kRegWeak - 1)].juneFailures = {kSubjLat, kSubjFis};
        Student* weakest = nullptr;
        for (std::size_t i = kRegOutsidePlan; i < c.students.size(); ++i)
            if (!weakest || c.students[i].ability < weakest->ability)
                weakest = &c.students[i];
        if (weakest) {
            std::vector<const Subject*> own; // the subjects with a written test
            for (const Subject& s : kSubjects)
                if (s.comps[0] == CmpScritto && weakest->takes(s, c.courseYear(), true))
                    own.push_back(&s);
            std::stable_sort(own.begin(), own.end(), [&](const Subject* a, const Subject* b) {
                return weakest->offsetOf(a->no) < weakest->offsetOf(b->no);
            });
            weakest->juneFailures = {own[0]->no, own[1]->no};
        }
        for (Student& st : c.students)
            st.suspended = !st.juneFailures.empty();
    }

    for (Student& st : c.students) {
        makeMarks(c, st, rng, false);
        makeMarks(c, st, rng, true);
        makeTaxonomies(c, st, rng);
        for (const Subject& s : kSubjects) {
            if (!st.takes(s, c.courseYear(), true) || s.no == kSubjCon)
                continue;
            const int hours =
                st.reg == kRegOnlyReligionConduct ? 30 + rng.below(30) : (rng.chance(0.7) ? rng.below(9) : 0);
            if (hours > 0)
                st.absences[s.no] = hours;
        }
        // Earlier years: whole grades 6…10 in the subjects 1…11.
        for (int y = 0; y < kEarlierYears; ++y) {
            std::vector<int>& g = st.earlier[std::size_t(y)];
            for (int no = 1; no <= 11; ++no) {
                const double v = st.ability - 0.2 * (1 - y) + st.offset[std::size_t(no)] * 0.7 + (rng.real() - 0.5);
                g.push_back(std::clamp(int(std::lround(v)), 6, 10));
            }
            if (rng.chance(0.3))
                st.schoolItems[std::size_t(y)] = 1 + rng.below(5);
            if (rng.chance(0.25))
                st.trainingItems[std::size_t(y)] = 1 + rng.below(5);
        }
    }

    // Debts of the previous year: the insufficient student's mathematics, suspended in June
    // and made good in August; two shortfalls admitted with a debt, one checked and failed
    // in November, one still to check; and a debt in the subject the previous year had and
    // this one has not, made good in September.
    const Year& previous = c.years[kPrevious];
    const int june = previous.firstYear + 1;
    c.students[std::size_t(kRegInsufficient - 1)].earlierDebt = {
        kSubjMat,           kDebtSuspension,    kPassed,
        QDate(june, 6, 12), QDate(june, 8, 30), "Prova di verifica di fine agosto superata."};
    auto pick = [&]() -> Student& {
        for (;;) {
            Student& st = c.students[std::size_t(rng.below(options.students))];
            if (!st.earlierDebt.subject && st.reg != kRegOnlyReligionConduct)
                return st;
        }
    };
    const int debtSubjects[] = {kSubjLat, kSubjIng, kSubjFis};
    {
        Student& st = pick();
        st.earlierDebt = {debtSubjects[rng.below(3)],
                          kDebtMild,
                          kFailed,
                          QDate(june, 6, 12),
                          QDate(june, 11, 15),
                          "Verifica di novembre non superata: lacune ancora presenti."};
    }
    {
        Student& st = pick();
        st.earlierDebt = {debtSubjects[rng.below(3)], kDebtSerious, 0,
                          QDate(june, 6, 12),         QDate(),      "Verifica da programmare."};
    }
    {
        Student& st = pick();
        st.earlierDebt = {subjectEndingIn(previous.courseYear),
                          kDebtMild,
                          kPassed,
                          QDate(june, 6, 12),
                          QDate(june, 9, 12),
                          "Materia non più prevista quest'anno: verifica svolta a settembre."};
    }
    for (Student& st : c.students)
        for (int y = 0; y < kEarlierYears; ++y) {
            const double v = st.ability - 0.2 * (1 - y) + st.offsetOf(kSubjLfi) * 0.7 + (rng.real() - 0.5);
            st.labGrade[std::size_t(y)] = std::clamp(int(std::lround(v)), 6, 10);
        }
    for (Student& st : c.students) {
        if (!st.earlierDebt.subject)
            continue;
        st.setEarlierGrade(kPrevious, st.earlierDebt.subject, 6); // the grade of the admission
        st.schoolItems[kPrevious] = st.trainingItems[kPrevious] = 0;
    }

    // This year's school and training activities, and the addresses the letters go to.
    for (Student& st : c.students) {
        if (rng.chance(0.3))
            st.schoolItemNow = 1 + rng.below(5);
        if (rng.chance(0.25))
            st.trainingItemNow = 1 + rng.below(5);
        const Town& town = kTowns[rng.below(int(std::size(kTowns)))];
        const char* street = kStreets[rng.below(int(std::size(kStreets)))];
        const int number = 1 + rng.below(120);
        if (st.reg == kRegOtherStudyPlan)
            continue; // not on file
        st.street = QStringLiteral("%1, %2").arg(QString::fromUtf8(street)).arg(number);
        st.postcode = QString::fromLatin1(town.postcode);
        st.town = QString::fromUtf8(town.name);
        st.province = QString::fromLatin1(town.province);
    }
    if (std::none_of(c.students.begin(), c.students.end(),
                     [](const Student& st) { return st.schoolItemNow || st.trainingItemNow; }))
        c.students[std::size_t(kRegFractionalProposal - 1)].schoolItemNow = 1;

    // When every first-term debt that June left standing was made good, the one with the
    // lowest June proposals failed its March check (if there is another to stay passed).
    if (c.final()) {
        bool anyFailed = false;
        int checked = 0;
        double lowest = 1e9;
        std::pair<int, int> candidate{0, 0};
        for (const Student& st : c.students)
            for (const CurrentDebt& d : currentDebts(c, st)) {
                const int outcome = firstTermOutcome(c, st, d.subject);
                if (d.june || outcome == kPartly || outcome == 0)
                    continue;
                anyFailed = anyFailed || outcome == kFailed;
                ++checked;
                double sum = 0;
                int n = 0;
                for (const Mark& m : st.final)
                    if (m.subject == d.subject) {
                        sum += c.scales.proposalScale(m.comp)[std::size_t(m.proposal)].value;
                        ++n;
                    }
                if (n && sum / n < lowest) {
                    lowest = sum / n;
                    candidate = {st.reg, d.subject};
                }
            }
        if (!anyFailed && checked > 1)
            c.failedInMarch = candidate;
    }
    return c;
}

// ---------------------------------------------------------------------------------------
// Credits.

struct Band {
    int id;
    int acsId;
    int medMin, medMax, creMin, creMax;
};

const std::vector<Band>& bands() {
    // Bands by average: M < 6, M = 6, 6 < M ≤ 7, 7 < M ≤ 8, 8 < M ≤ 9, 9 < M ≤ 10, for the
    // third, fourth and fifth years.
    static const std::vector<Band> all = [] {
        const int credits[3][6][2] = {
            {{0, 0}, {7, 8}, {8, 9}, {9, 10}, {10, 11}, {11, 12}},
            {{0, 0}, {8, 9}, {9, 10}, {10, 11}, {11, 12}, {12, 13}},
            {{7, 8}, {9, 10}, {10, 11}, {11, 12}, {13, 14}, {14, 15}},
        };
        const int med[6][2] = {{0, 6}, {6, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}};
        std::vector<Band> out;
        int id = 3001; // thousands: the number of school years with a credit
        for (int y = 0; y < 3; ++y)
            for (int b = 0; b < 6; ++b) {
                if (credits[y][b][1] == 0)
                    continue; // no credit below 6 in the third and fourth years
                out.push_back({id++, 3 + y, med[b][0], med[b][1], credits[y][b][0], credits[y][b][1]});
            }
        return out;
    }();
    return all;
}

QString bandDesc(const Band& b) {
    if (b.medMax == 6 && b.medMin == 0)
        return QStringLiteral("M < 6");
    if (b.medMin == b.medMax)
        return QStringLiteral("M = %1").arg(b.medMin);
    return QStringLiteral("%1 < M ≤ %2").arg(b.medMin).arg(b.medMax);
}
QString bandMed(const Band& b) { return QStringLiteral("%1-%2").arg(b.medMin).arg(b.medMax); }
QString bandCre(const Band& b) { return QStringLiteral("%1-%2").arg(b.creMin).arg(b.creMax); }

const Band* bandFor(int acsId, double avg) {
    const Band* found = nullptr;
    for (const Band& b : bands())
        if (b.acsId == acsId && avg == std::floor(avg) && b.medMin == int(avg) && b.medMax == int(avg))
            return &b;
    for (const Band& b : bands())
        if (b.acsId == acsId && b.medMin < avg && avg <= b.medMax)
            found = &b;
    return found;
}

double round2(double v) { return std::nearbyint(v / 0.01) / 100.0; }

QString decimal(double v) { return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }

// The credit of an earlier year (course years three and four), from its final grades.
struct EarlierCredit {
    double average = 0;
    const Band* band = nullptr;
    int byAverage = 0;
    bool extra = false;
    int credit = 0;
};

bool hasCredit(const Year& y) { return y.courseYear >= 3; }

EarlierCredit earlierCredit(const DemoClass& c, const Student& st, int y) {
    EarlierCredit out;
    const std::vector<int> subjects = c.earlierSubjects(st, y);
    double sum = 0;
    for (int no : subjects)
        sum += st.earlierGrade(y, no);
    out.average = round2(sum / double(subjects.size()));
    out.band = bandFor(c.years[std::size_t(y)].courseYear, out.average);
    out.extra = (st.schoolItems[std::size_t(y)] || st.trainingItems[std::size_t(y)]) && out.band &&
                out.band->creMax > out.band->creMin;
    out.byAverage = out.band ? out.band->creMin : 0;
    out.credit = out.byAverage + (out.extra ? 1 : 0);
    return out;
}

int creditId(const Year& y, const Student& st) { return 1000000 + y.courseYear * 1000 + st.reg; }

// ---------------------------------------------------------------------------------------
// Writing.

using Row = std::initializer_list<std::pair<const char*, QVariant>>;
using Fields = std::vector<std::pair<const char*, QVariant>>;

template <typename Values> void addRow(dpk::Table& t, const Values& row) {
    t.append();
    for (const auto& [name, value] : row)
        t.field(QString::fromLatin1(name)).setVariant(value);
    t.post();
}
void add(dpk::Table& t, Row row) { addRow(t, row); }

QVariant nullable(int v) { return v ? QVariant(v) : QVariant(); }
QVariant nullable(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
QVariant nullable(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

class FolderWriter {
public:
    FolderWriter(QString dir, const DemoClass& demo) : m_dir(std::move(dir)), c(demo) {}

    void writeAll() {
        writeSession();
        writeStudents();
        writeSubjects();
        writeStudentSubjects();
        writeScales();
        writeGrades();
        writeTaxonomiesAbsencesAids();
        writeNotesAndJudgements();
        writeOutcomes();
        writeCredits();
        writeDebts();
        writeTeachers();
        writeRemedial();
        writeSchool();
        writeEmpty({"Ricog.xml", "DocClsOrdinati.xml"});
        writeInfoIni();
        writeHistories();
    }

private:
    const Year& thisYear() const { return c.thisYear(); }
    int clsId() const { return thisYear().clsId; }

    dpk::Table table(const char* name) const { return classdata::emptyWorkTable(QString::fromLatin1(name)); }
    void save(dpk::Table& t, const char* name) const {
        t.saveToFile(classdata::workFilePath(m_dir, QString::fromLatin1(name)));
    }
    void writeEmpty(std::initializer_list<const char*> names) const {
        for (const char* n : names) {
            dpk::Table t = table(n);
            save(t, n);
        }
    }

    void writeSession() const {
        const bool fin = c.final();
        QString note;
        if (fin)
            note = c.courseYear() == kMaxCourseYear ? QStringLiteral("Ammissione all'Esame di Stato")
                                                    : QStringLiteral("Ammissione alla classe successiva");
        dpk::Table ses = table("ClsSes.xml");
        add(ses, {{"iClsSesId", c.clsSesId()},
                  {"iAnsSesDwgId", c.sesOfYearId()},
                  {"iClsId", clsId()},
                  {"sClsDesc", thisYear().cls},
                  {"iSesId", c.sessionNo()},
                  {"sSesDesc", fin ? QStringLiteral("Scrutinio finale") : QStringLiteral("Primo quadrimestre")},
                  {"sSesNote", nullable(note)},
                  {"iSfiId", c.sessionNo()},
                  {"sSfiLDesc", fin ? QStringLiteral("Scrutinio finale") : QStringLiteral("Scrutinio intermedio")},
                  {"sSfiSDesc", fin ? QStringLiteral("Finale") : QStringLiteral("Intermedio")},
                  {"iAnsId", kAnsId},
                  {"sAnnoScol", schoolYearText(thisYear())},
                  {"iAcsId", c.courseYear()},
                  {"iAcsAnnoCorso", c.courseYear()},
                  {"iClsSesVot", 1},
                  {"iClsSesVtp", 1},
                  {"iClsSesTas", 1},
                  {"iClsSesAss", 1},
                  {"iClsSesAiu", fin ? 1 : 0},
                  {"iClsSesNot", 1},
                  {"iClsSesDeb", 1},
                  {"iClsSesEsi", fin ? 1 : 0},
                  {"iClsSesCre", fin ? 1 : 0},
                  {"iClsSesGdz", 1},
                  {"iAnsFreDwgId", fin ? kPhaseSummer : kPhaseFirstTerm},
                  {"sPstLDesc", QStringLiteral("Liceo scientifico")}});
        save(ses, "ClsSes.xml");

        dpk::Table ans = table("Ans.xml");
        for (const Year& y : c.years)
            add(ans, {{"iAnsId", y.ansId},
                      {"sAnnoScol", schoolYearText(y)},
                      {"dAnsCorvexInizio", yearStart(y)},
                      {"dAnsCorvexFine", yearEnd(y)}});
        save(ans, "Ans.xml");
    }

    void writeStudents() const {
        dpk::Table t = table("ClsAlu.xml");
        for (const Student& st : c.students)
            add(t, {{"iSitPosReg", st.reg},
                    {"sAnaCognome", st.surname},
                    {"sAnaNome", st.name},
                    {"iAnaId", st.anaId()},
                    {"iSitId", st.sitId(kCurrent)},
                    {"iPstId", st.pst},
                    {"iClsId", clsId()},
                    {"sSexSDesc", st.female ? QStringLiteral("F") : QStringLiteral("M")},
                    {"sAbtIndirizzo", nullable(st.street)},
                    {"sCapValue", nullable(st.postcode)},
                    {"sComDesc", nullable(st.town)},
                    {"sProSigla", nullable(st.province)}});
        save(t, "ClsAlu.xml");
    }

    // The class sessions of this year up to the current one.
    std::vector<int> sessionsSoFar() const { return c.final() ? std::vector<int>{1, 2} : std::vector<int>{1}; }

    void writeSubjects() const {
        dpk::Table clsMat = table("ClsMat.xml");
        dpk::Table matCls = table("MatCls.xml");
        for (int ses : sessionsSoFar()) {
            const int clsSesId = classSessionIdOf(thisYear(), ses);
            for (const Subject& s : kSubjects) {
                if (!taughtIn(s, c.courseYear()))
                    continue;
                const int clsSesMatId = classSessionSubjectId(clsSesId, s.no);
                add(matCls, {{"iClsSesMatId", clsSesMatId},
                             {"sMatLDesc", QString::fromUtf8(s.ldesc)},
                             {"sMatSDesc", QString::fromUtf8(s.sdesc)},
                             {"sMatCodUser", QString::fromUtf8(s.code)},
                             {"sMatCodMin", QString::fromUtf8(s.codMin)},
                             {"iClsId", clsId()}});
                for (int comp : componentsOf(s, true)) {
                    const Component& k = component(comp);
                    add(clsMat, {{"iClsSesMatId", clsSesMatId},
                                 {"iMatRmaPstOrdine", nullable(s.order)},
                                 {"iMatId", matId(s)},
                                 {"sMatLDesc", QString::fromUtf8(s.ldesc)},
                                 {"sMatSDesc", QString::fromUtf8(s.sdesc)},
                                 {"sMatCodUser", QString::fromUtf8(s.code)},
                                 {"sMatCodMin", QString::fromUtf8(s.codMin)},
                                 {"sMatCodCorvex", QString::fromUtf8(s.codCorvex)},
                                 {"iCmpScaId", k.id},
                                 {"iScaId", k.scaId},
                                 {"iCmpScaTass", k.tass},
                                 {"iCmpScaInMedia", k.tass ? 0 : 1},
                                 {"sCmpLDesc", QString::fromUtf8(k.ldesc)},
                                 {"sCmpSDesc", QString::fromUtf8(k.sdesc)},
                                 {"sScaDesc", QString::fromUtf8(scaleDesc(k.scaId))},
                                 {"iAnsSesDwgId", sessionOfYearId(thisYear(), ses)},
                                 {"iClsId", clsId()},
                                 {"iClsSesId", clsSesId},
                                 {"iMatRmaId", matRmaId(s)},
                                 {"iMatInMedia", s.inAverage ? 1 : 0},
                                 {"iCmpScaOrdine", k.order}});
                }
            }
        }
        save(clsMat, "ClsMat.xml");
        save(matCls, "MatCls.xml");

        dpk::Table plans = table("MatRmaPst.xml");
        for (int pst : {kPstId, kPstIdAlternative})
            for (const Subject& s : kSubjects)
                if ((s.plan & (pst == kPstId ? InPlan7 : InPlan8)) && taughtIn(s, c.courseYear()))
                    add(plans, {{"iMatRmaId", matRmaId(s)},
                                {"iPstId", pst},
                                {"iMatRmaPstInMedia", s.inAverage ? 1 : 0},
                                {"iMatRmaPstOrdine", s.order}});
        save(plans, "MatRmaPst.xml");

        dpk::Table cmp = table("CmpSca.xml");
        for (const Component& k : kComponents)
            add(cmp, {{"iCmpScaId", k.id}, {"iCmpPeso", k.weight}});
        save(cmp, "CmpSca.xml");
    }

    // Per student, the subjects and components of the final sessions of the earlier years
    // and of the sessions of this year so far.
    void writeStudentSubjects() const {
        struct Ses {
            int yearIndex;
            int ses;
        };
        std::vector<Ses> sessions{{0, 2}, {kPrevious, 2}};
        for (int ses : sessionsSoFar())
            sessions.push_back({kCurrent, ses});
        dpk::Table t = table("AluMat.xml");
        for (const Student& st : c.students) {
            for (const Ses& ss : sessions) {
                const Year& y = c.years[std::size_t(ss.yearIndex)];
                const bool current = ss.yearIndex == kCurrent;
                const int clsSesId = classSessionIdOf(y, ss.ses);
                for (const Subject& s : kSubjects) {
                    if (!st.takes(s, y.courseYear, current))
                        continue;
                    for (int comp : componentsOf(s, current)) {
                        const Component& k = component(comp);
                        add(t, {{"iClsSesMatId", classSessionSubjectId(clsSesId, s.no)},
                                {"iMatId", matId(s)},
                                {"sMatLDesc", QString::fromUtf8(s.ldesc)},
                                {"sMatSDesc", QString::fromUtf8(s.sdesc)},
                                {"sMatCodUser", QString::fromUtf8(s.code)},
                                {"sMatCodMin", QString::fromUtf8(s.codMin)},
                                {"iCmpScaId", k.id},
                                {"iScaId", k.scaId},
                                {"iCmpScaTass", k.tass},
                                {"iCmpScaInMedia", k.tass ? 0 : 1},
                                {"sCmpLDesc", QString::fromUtf8(k.ldesc)},
                                {"sCmpSDesc", QString::fromUtf8(k.sdesc)},
                                {"sScaDesc", QString::fromUtf8(scaleDesc(k.scaId))},
                                {"iSitId", st.sitId(ss.yearIndex)},
                                {"iClsSesId", clsSesId},
                                {"iAnaId", st.anaId()},
                                {"iAnsId", y.ansId},
                                {"iClsId", y.clsId},
                                {"iMatRmaId", matRmaId(s)},
                                {"iMatInMedia", s.inAverage ? 1 : 0},
                                {"iCmpScaOrdine", k.order},
                                {"iMatRmaPstOrdine", nullable(s.order)}});
                    }
                }
            }
        }
        save(t, "AluMat.xml");
    }

    static QVariant valueOf(const Level& l) { return l.valued ? QVariant(l.value) : QVariant(); }

    void writeScales() const {
        dpk::Table lv = table("LivVot_Tas.xml");
        for (const Component& k : kComponents)
            for (const Level& l : c.scales.gradeScale(k.id))
                if (levelAllowed(k.id, l))
                    add(lv, {{"iCmpScaId", k.id},
                             {"iCmpScaTass", k.tass},
                             {"iValId", l.id},
                             {"sValSDesc", l.sdesc},
                             {"sValLDesc", l.ldesc},
                             {"iValDato", valueOf(l)},
                             {"bValSuff", l.sufficient ? 1 : 0},
                             {"bValInMed", l.inAverage ? 1 : 0}});
        save(lv, "LivVot_Tas.xml");

        dpk::Table lp = table("LivVtp.xml");
        for (const Component& k : kComponents) {
            if (k.tass)
                continue;
            const std::vector<Level>& grades = c.scales.gradeScale(k.id);
            for (const Level& p : c.scales.proposalScale(k.id)) {
                if (!levelAllowed(k.id, p))
                    continue;
                const Level& g = grades[std::size_t(p.gradeIndex)];
                const auto [debt, type] = k.scaId == 1 ? implications(p) : std::pair{0, 0};
                const Coded* tre = type ? &kRemedialTypes[type - 1] : nullptr;
                add(lp, {{"iCmpScaId", k.id},
                         {"iCmpScaTass", 0},
                         {"iValId", p.id},
                         {"sValSDesc", p.sdesc},
                         {"sValLDesc", p.ldesc},
                         {"iValDato", valueOf(p)},
                         {"bValSuff", g.sufficient ? 1 : 0},
                         {"iScaLivId", g.id},
                         {"sLivSDesc", g.sdesc},
                         {"sLivLDesc", g.ldesc},
                         {"bValInMed", p.inAverage ? 1 : 0},
                         {"iDtpId", nullable(debt)},
                         {"sDtdLDesc", debt ? QString::fromUtf8(kDebtTypes[debt - 1].ldesc) : QVariant()},
                         {"iTreId", nullable(type)},
                         {"sTreSDesc", tre ? QString::fromUtf8(tre->sdesc) : QVariant()},
                         {"sTreLDesc", tre ? QString::fromUtf8(tre->ldesc) : QVariant()},
                         {"iTrePeso", tre ? QVariant(tre->value) : QVariant()}});
            }
        }
        save(lp, "LivVtp.xml");
    }

    // One grade-like row of the current session. `level` gives its sufficiency, value and
    // averaging; `sufficient` overrides the level's own (a proposal is as sufficient as the
    // grade it stands for).
    void addValue(dpk::Table& t, const Student& st, int subj, int pk, int valId, const QString& s, const QString& l,
                  const Level* level = nullptr, int comp = 0, bool sufficient = false) const {
        t.append();
        t.field(u"iSitId").setInt(st.sitId(kCurrent));
        t.field(u"iPKId").setInt(pk);
        t.field(u"iValId").setInt(valId);
        t.field(u"sValSDesc").setString(s);
        t.field(u"sValLDesc").setString(l);
        if (level) {
            t.field(u"bValSuff").setInt(sufficient ? 1 : 0);
            if (level->valued)
                t.field(u"iValDato").setFloat(level->value);
            t.field(u"bValInMed").setInt(level->inAverage ? 1 : 0);
            t.field(u"iCmpScaId").setInt(comp);
        }
        t.field(u"iClsId").setInt(clsId());
        t.field(u"iClsSesMatId").setInt(classSessionSubjectId(c.clsSesId(), subj));
        t.field(u"iClsSesId").setInt(c.clsSesId());
        t.field(u"dInsert").setDateTime(c.inserted());
        t.field(u"dStart").setDate(yearStart(thisYear()));
        t.field(u"dEnd").setDate(yearEnd(thisYear()));
        t.post();
    }

    void writeGrades() const {
        dpk::Table vot = table("ClsVot.xml");
        dpk::Table vtp = table("ClsVtp.xml");
        int pk = 0;
        for (const Student& st : c.students) {
            for (const Mark& m : c.marks(st)) {
                ++pk;
                const Level& p = c.scales.proposalScale(m.comp)[std::size_t(m.proposal)];
                const Level& behind = c.scales.gradeScale(m.comp)[std::size_t(p.gradeIndex)];
                const Level& g = c.scales.gradeScale(m.comp)[std::size_t(m.grade)];
                addValue(vot, st, m.subject, pk, g.id, g.sdesc, g.ldesc, &g, m.comp, g.sufficient);
                addValue(vtp, st, m.subject, pk, p.id, p.sdesc, p.ldesc, &p, m.comp, behind.sufficient);
            }
        }
        save(vot, "ClsVot.xml");
        save(vtp, "ClsVtp.xml");
        // The working copies start as copies of the saved files.
        save(vot, "TmpClsVot.xml");
        save(vtp, "TmpClsVtp.xml");
    }

    void writeTaxonomiesAbsencesAids() const {
        dpk::Table tas = table("ClsTas.xml");
        dpk::Table ass = table("ClsAss.xml");
        dpk::Table aiu = table("ClsAiu.xml");
        int pkTas = 0, pkAss = 0, pkAiu = 0;
        for (const Student& st : c.students) {
            for (const TaxMark& m : c.final() ? st.finalTax : st.firstTax) {
                const Level& l = c.scales.gradeScale(m.comp)[std::size_t(m.level)];
                addValue(tas, st, m.subject, ++pkTas, l.id, l.sdesc, l.ldesc, &l, m.comp, l.sufficient);
            }
            for (const auto& [subj, hours] : st.absences)
                addValue(ass, st, subj, ++pkAss, hours, QString::number(hours), QString::number(hours));
            if (!c.final())
                continue;
            std::vector<int> aided;
            for (const Mark& m : st.final)
                if (m.aid && std::find(aided.begin(), aided.end(), m.subject) == aided.end())
                    aided.push_back(m.subject);
            for (int subj : aided)
                addValue(aiu, st, subj, ++pkAiu, 0, QStringLiteral("A"), QStringLiteral("A"));
        }
        save(tas, "ClsTas.xml");
        save(ass, "ClsAss.xml");
        save(aiu, "ClsAiu.xml");
    }

    const Student& student(int reg) const { return c.students[std::size_t(reg - 1)]; }

    // The subjects' names joined for a sentence: "latino e fisica".
    static QString subjectList(const std::vector<std::pair<int, const Level*>>& subjects) {
        QStringList names;
        for (const auto& [subj, worst] : subjects)
            names << QString::fromUtf8(subject(subj).sdesc).toLower();
        if (names.size() < 2)
            return names.join(QString());
        const QString last = names.takeLast();
        return names.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
    }

    // The judgements of the current session, for the students the council discusses at
    // length.
    std::vector<std::pair<const Student*, QString>> judgements() const {
        std::vector<std::pair<const Student*, QString>> out;
        const bool lastYear = c.courseYear() == kMaxCourseYear;
        for (const Student& st : c.students) {
            QString text;
            if (c.suspended(st)) {
                text = QStringLiteral(
                           "Il Consiglio di classe sospende il giudizio: permangono carenze in %1, da colmare con "
                           "le attività di recupero estive e da verificare entro l'inizio del prossimo anno "
                           "scolastico.")
                           .arg(subjectList(juneShortfalls(c, st)));
            } else if (st.reg == kRegInsufficient) {
                text =
                    c.final()
                        ? QStringLiteral("Il Consiglio di classe, pur in presenza di un'insufficienza in "
                                         "matematica, delibera l'ammissione considerato il percorso "
                                         "complessivo e l'impegno del secondo quadrimestre.")
                        : QStringLiteral("L'alunno ha mostrato impegno discontinuo; permangono lacune in matematica.");
            } else if (st.reg == kRegOnlyReligion) {
                text =
                    QStringLiteral("Preparazione buona in tutte le discipline; scarsi l'interesse e la partecipazione "
                                   "alle lezioni di religione cattolica.");
            } else if (st.reg == kRegOnlyReligionConduct) {
                text =
                    !c.final() ? QStringLiteral("Lunghe assenze per motivi di salute: gli elementi di valutazione sono "
                                                "insufficienti in quasi tutte le discipline.")
                    : lastYear
                        ? QStringLiteral("Il Consiglio di classe, considerate le numerose assenze e la mancanza "
                                         "di elementi di valutazione, delibera la non ammissione all'Esame di Stato.")
                        : QStringLiteral("Il Consiglio di classe, considerate le numerose assenze e la mancanza "
                                         "di elementi di valutazione, delibera la non ammissione alla classe "
                                         "successiva.");
            } else if (st.reg == kRegWeak) {
                text = c.final()
                           ? QStringLiteral("Impegno non sempre costante; le carenze del primo quadrimestre sono state "
                                            "colmate solo in parte.")
                           : QStringLiteral(
                                 "Carenze in latino e fisica; si consiglia la frequenza dei corsi di recupero.");
            }
            if (!text.isEmpty())
                out.push_back({&st, text});
        }
        return out;
    }

    void writeNotesAndJudgements() const {
        dpk::Table notes = table("ClsNot.xml");
        int id = 0;
        auto note = [&](const Student& st, int subj, const Teacher* t, const QString& text) {
            add(notes, {{"iNotId", ++id},
                        {"iSitId", st.sitId(kCurrent)},
                        {"iClsSesMatId", classSessionSubjectId(c.clsSesId(), subj)},
                        {"bNotNota", text},
                        {"dNotData", c.inserted().date()},
                        {"iAnaId", t ? QVariant(t->anaId) : QVariant()},
                        {"sDocNome", t ? QVariant(t->name) : QVariant()},
                        {"iClsId", clsId()},
                        {"iClsSesId", c.clsSesId()},
                        {"dInsert", c.inserted()},
                        {"dStart", yearStart(thisYear())},
                        {"dEnd", yearEnd(thisYear())}});
        };
        auto teacherNote = [&](const Student& st, int subj, const QString& text) {
            note(st, subj, c.teacherOf(subject(subj)), text);
        };
        teacherNote(
            student(kRegInsufficient), kSubjMat,
            QStringLiteral("Lacune nel calcolo differenziale e integrale.\r\nStudio discontinuo; si consiglia la "
                           "frequenza dello sportello didattico."));
        for (int subj : {kSubjIta, kSubjMat, kSubjIng})
            teacherNote(
                student(kRegOnlyReligionConduct), subj,
                QStringLiteral(
                    "Assente per un lungo periodo per motivi di salute: elementi di valutazione insufficienti."));
        teacherNote(student(kRegFractionalProposal), kSubjIta,
                    QStringLiteral("Elaborati scritti corretti ma poco approfonditi; buona l'esposizione orale."));
        teacherNote(
            student(kRegNotClassified), kSubjMot,
            QStringLiteral("Esonerato dalle attività pratiche per un infortunio: non classificato per mancanza di "
                           "elementi di valutazione."));
        // Conduct: the coordinator's notes.
        note(student(kRegWeak), kSubjCon, &c.coordinator(),
             QStringLiteral("Frequenti ritardi all'ingresso e due note disciplinari sul registro di classe."));
        note(student(kRegOutsidePlan), kSubjCon, &c.coordinator(),
             QStringLiteral("Uso ripetuto del telefono cellulare durante le lezioni, nonostante i richiami."));
        save(notes, "ClsNot.xml");

        dpk::Table cno = table("Cno_ClassiNoteOre.xml");
        add(cno,
            {{"iClsSesMatId", classSessionSubjectId(c.clsSesId(), kSubjIta)},
             {"bCnoNota",
              QStringLiteral(
                  "Programma svolto secondo la programmazione di dipartimento; lettura integrale di due romanzi.")}});
        add(cno, {{"iClsSesMatId", classSessionSubjectId(c.clsSesId(), kSubjMat)},
                  {"bCnoNota",
                   QStringLiteral("Programma svolto regolarmente; l'ultimo modulo sarà completato entro maggio.")}});
        add(cno, {{"iClsSesMatId", classSessionSubjectId(c.clsSesId(), kSubjIng)},
                  {"bCnoNota", QStringLiteral("Un'ora settimanale in compresenza con il docente di conversazione.")}});
        save(cno, "Cno_ClassiNoteOre.xml");

        // The export carries the judgements written so far: last term's for one student (in
        // the final meeting) and the current session's for a few.
        dpk::Table gdz = table("ClsGdz.xml");
        int gid = 0;
        auto judgement = [&](const Student& st, int ses, const QString& text, const QDateTime& when) {
            add(gdz, {{"iGdzId", ++gid},
                      {"iSitId", st.sitId(kCurrent)},
                      {"iClsSesId", classSessionIdOf(thisYear(), ses)},
                      {"iAnsSesDwgId", sessionOfYearId(thisYear(), ses)},
                      {"bGdzGiudizio", text},
                      {"dInsert", when},
                      {"dStart", yearStart(thisYear())},
                      {"dEnd", yearEnd(thisYear())},
                      {"iClsId", clsId()}});
        };
        if (c.final())
            judgement(student(kRegInsufficient), 1,
                      QStringLiteral("L'alunno ha mostrato impegno discontinuo; permangono lacune in matematica."),
                      QDateTime(kFirstTermMeeting, QTime(17, 0)));
        for (const auto& [st, text] : judgements())
            judgement(*st, c.sessionNo(), text, c.inserted());
        save(gdz, "ClsGdz.xml");

        dpk::Table gdt = table("Gdt_GdzTemplate.xml");
        const std::pair<const char*, const char*> templates[] = {
            {"Profitto ottimo", "L'alunno/a ha partecipato con vivo interesse al dialogo educativo, raggiungendo in "
                                "tutte le discipline risultati ottimi."},
            {"Profitto buono",
             "L'alunno/a ha mostrato impegno costante e ha conseguito una buona preparazione complessiva."},
            {"Profitto sufficiente", "L'alunno/a ha raggiunto gli obiettivi minimi nelle diverse discipline, con un "
                                     "impegno non sempre regolare."},
            {"Carenze nel primo quadrimestre", "L'alunno/a presenta carenze nelle discipline indicate, che dovrà "
                                               "colmare con le attività di recupero proposte."},
            {"Ammissione con delibera motivata", "Il Consiglio di classe, pur in presenza di una insufficienza, "
                                                 "delibera l'ammissione considerato il percorso complessivo."},
            {"Sospensione del giudizio", "Il Consiglio di classe sospende il giudizio: l'alunno/a dovrà colmare le "
                                         "carenze indicate con le attività di recupero estive."},
            {"Non ammissione", "Il Consiglio di classe, considerate le numerose assenze e la mancanza di elementi di "
                               "valutazione, delibera la non ammissione."},
        };
        int tid = 0;
        for (const auto& [title, text] : templates)
            add(gdt, {{"iGdtId", ++tid},
                      {"sGdtTitolo", QString::fromUtf8(title)},
                      {"bGdtGiudizio", QString::fromUtf8(text)}});
        save(gdt, "Gdt_GdzTemplate.xml");
    }

    void writeOutcomes() const {
        // The final state (iStaFinId) of each outcome is its value.
        const Coded esiti[] = {
            {1, "AMMESSO", "Ammesso", 1},
            {2, "NON AMMESSO", "Non ammesso", 2},
            {3, "SOSPENSIONE DEL GIUDIZIO", "Sospeso", 11},
            {4, "AMMESSO ALL'ESAME DI STATO", "Ammesso esame", 1},
            {5, "NON AMMESSO ALL'ESAME DI STATO", "Non amm. esame", 2},
        };
        dpk::Table esi = table("Esi_Esito.xml");
        for (const Coded& e : esiti)
            add(esi, {{"iPosFinId", e.id},
                      {"sStaFinDettLDesc", QString::fromUtf8(e.ldesc)},
                      {"sStaFinDettSDesc", QString::fromUtf8(e.sdesc)},
                      {"iStaFinId", e.value}});
        save(esi, "Esi_Esito.xml");

        const bool lastYear = c.courseYear() == kMaxCourseYear;
        dpk::Table fin = table("ClsFin.xml");
        if (c.final())
            for (const Student& st : c.students) {
                const int outcome = c.suspended(st)                     ? 3
                                    : st.reg == kRegOnlyReligionConduct ? (lastYear ? 5 : 2)
                                                                        : (lastYear ? 4 : 1);
                const Coded& e = esiti[outcome - 1];
                add(fin, {{"iSitId", st.sitId(kCurrent)},
                          {"iPosFinId", e.id},
                          {"sStaFinDettSDesc", QString::fromUtf8(e.sdesc)},
                          {"iClsId", clsId()}});
            }
        save(fin, "ClsFin.xml");
    }

    // The admitted student with the best average (the note's student apart), whose credit the
    // council puts above the band.
    const Student* outOfBandStudent() const {
        const Student* best = nullptr;
        double bestAverage = -1;
        for (const Student& st : c.students) {
            if (!c.admitted(st) || st.reg == kRegFractionalProposal)
                continue;
            const double avg = round2(currentAverage(c, st));
            if (avg > bestAverage) {
                best = &st;
                bestAverage = avg;
            }
        }
        return best;
    }

    void writeCatalogues() const {
        dpk::Table bnd = table("Bnd_Bande.xml");
        for (const Band& b : bands())
            add(bnd, {{"iBndId", b.id},
                      {"iAcsId", b.acsId},
                      {"sAcsLDesc", QString::fromUtf8(courseYearDesc(b.acsId))},
                      {"sBndDesc", bandDesc(b)},
                      {"iBndMedMin", b.medMin},
                      {"iBndMedMax", b.medMax},
                      {"iBndCreMin", b.creMin},
                      {"iBndCreMax", b.creMax},
                      {"sBndMed", bandMed(b)},
                      {"sBndCre", bandCre(b)},
                      {"iLocked", 1}});
        save(bnd, "Bnd_Bande.xml");

        const char* const schoolItems[] = {"Olimpiadi di matematica", "Giornalino scolastico",
                                           "Orientamento in entrata", "Coro d'istituto",
                                           "Rappresentante degli studenti"};
        const char* const schoolShort[] = {"Olimpiadi", "Giornalino", "Orientamento", "Coro", "Rappresentante"};
        dpk::Table sco = table("Sco_Scol.xml");
        for (int i = 0; i < 5; ++i)
            add(sco, {{"iScoId", i + 1},
                      {"sScoLDesc", QString::fromUtf8(schoolItems[i])},
                      {"sScoSDesc", QString::fromUtf8(schoolShort[i])},
                      {"iScoPeso", 1},
                      {"iLocked", 0}});
        save(sco, "Sco_Scol.xml");
        const char* const trainingItems[] = {"Certificazione linguistica (B2 o superiore)",
                                             "Attività sportiva agonistica", "Volontariato",
                                             "Studi musicali in conservatorio", "Stage in azienda o ente"};
        const char* const trainingShort[] = {"Cert. lingue", "Sport", "Volontariato", "Musica", "Stage"};
        dpk::Table frm = table("Frm_Form.xml");
        for (int i = 0; i < 5; ++i)
            add(frm, {{"iFrmId", i + 1},
                      {"sFrmLDesc", QString::fromUtf8(trainingItems[i])},
                      {"sFrmSDesc", QString::fromUtf8(trainingShort[i])},
                      {"iFrmPeso", 1}});
        save(frm, "Frm_Form.xml");
        dpk::Table enc = table("Enc_Encomio.xml");
        add(enc, {{"iEncId", 1},
                  {"sEncLDesc", QStringLiteral("Encomio per il profitto")},
                  {"sEncSDesc", QStringLiteral("Profitto")}});
        add(enc, {{"iEncId", 2},
                  {"sEncLDesc", QStringLiteral("Encomio per il comportamento")},
                  {"sEncSDesc", QStringLiteral("Comportamento")}});
        save(enc, "Enc_Encomio.xml");
    }

    void writeCredits() const {
        writeCatalogues();
        dpk::Table cre = table("ClsCre.xml");
        dpk::Table creSco = table("ClsCreSco.xml");
        dpk::Table creFrm = table("ClsCreFrm.xml");
        dpk::Table med = table("AluMed.xml");
        int linkId = 1000000;
        auto links = [&](const Year& yr, int creId, int school, int training, const QDateTime& when) {
            if (school)
                add(creSco, {{"iCreScoId", ++linkId},
                             {"iCreId", creId},
                             {"iScoId", school},
                             {"dInsert", when},
                             {"dStart", yearStart(yr)},
                             {"dEnd", yearEnd(yr)}});
            if (training)
                add(creFrm, {{"iCreFrmId", ++linkId},
                             {"iCreId", creId},
                             {"iFrmId", training},
                             {"dInsert", when},
                             {"dStart", yearStart(yr)},
                             {"dEnd", yearEnd(yr)},
                             {"iClsId", yr.clsId}});
        };
        const Student* aboveBand = outOfBandStudent();
        for (const Student& st : c.students) {
            // Earlier years of the last three: the credit given from the final grades.
            for (int y = 0; y < kEarlierYears; ++y) {
                const Year& yr = c.years[std::size_t(y)];
                if (!hasCredit(yr))
                    continue;
                for (int no : c.earlierSubjects(st, y))
                    add(med, {{"iScaLivValore", double(st.earlierGrade(y, no))}, {"iSitId", st.sitId(y)}});
                const EarlierCredit ec = earlierCredit(c, st, y);
                const Band* b = ec.band;
                const int creId = creditId(yr, st);
                const QDateTime when(QDate(yr.firstYear + 1, 6, 12), QTime(16, 0));
                const bool afterAugust = y == kPrevious && st.earlierDebt.type == kDebtSuspension;
                add(cre, {{"iSitId", st.sitId(y)},
                          {"iCreId", creId},
                          {"sClsSDesc", yr.cls},
                          {"sAnnoScol", schoolYearText(yr)},
                          {"fCreMediaVoti", ec.average},
                          {"iBndId", b ? QVariant(b->id) : QVariant()},
                          {"sBndMed", b ? QVariant(bandMed(*b)) : QVariant()},
                          {"sBndDesc", b ? QVariant(bandDesc(*b)) : QVariant()},
                          {"sBndCre", b ? QVariant(bandCre(*b)) : QVariant()},
                          {"iCrePerMedia", ec.byAverage},
                          {"iCreOutBanda", 0},
                          {"iCreFrmSco", ec.extra ? 1 : 0},
                          {"iCreSosp", 0},
                          {"iCreRecup", 0},
                          {"iCreCredito", ec.credit},
                          {"bCreNota",
                           afterAugust ? QVariant(QStringLiteral("Credito attribuito dopo la verifica di fine agosto."))
                                       : QVariant()},
                          {"iAcsId", yr.courseYear},
                          {"iAnsId", yr.ansId},
                          {"iAnaId", st.anaId()},
                          {"dInsert", when},
                          {"dStart", yearStart(yr)},
                          {"dEnd", yearEnd(yr)}});
                links(yr, creId, st.schoolItems[std::size_t(y)], st.trainingItems[std::size_t(y)], when);
            }

            // This year: a row per student with its situation. It has no id until the board
            // first saves it, unless the school office has already recorded the student's
            // activities against it. The final meeting's export carries the credit as the
            // averages give it (nothing for a suspended judgement, zero when not admitted).
            const Year& yr = thisYear();
            const bool activities = st.schoolItemNow || st.trainingItemNow;
            const int creId = activities ? creditId(yr, st) : 0;
            const QDateTime when(QDate(yr.firstYear, 12, 10), QTime(12, 0));
            Fields row{{"iSitId", st.sitId(kCurrent)}, {"iCreId", nullable(creId)},
                       {"sClsSDesc", yr.cls},          {"sAnnoScol", schoolYearText(yr)},
                       {"iAcsId", yr.courseYear},      {"iAnsId", yr.ansId},
                       {"iAnaId", st.anaId()},         {"dInsert", c.inserted()},
                       {"dStart", yearStart(yr)},      {"dEnd", yearEnd(yr)}};
            if (c.admitted(st)) {
                const double avg = round2(currentAverage(c, st));
                const Band* b = bandFor(yr.courseYear, avg);
                const int byAverage = b ? b->creMin : 0;
                const bool unremedied = debtState(currentDebts(c, st)) == 1;
                const int extra = activities && b && !unremedied ? 1 : 0;
                const bool above = &st == aboveBand && b;
                row.insert(row.end(), {{"fCreMediaVoti", avg},
                                       {"iCrePerMedia", byAverage},
                                       {"iCreOutBanda", above ? 1 : 0},
                                       {"iCreFrmSco", extra},
                                       {"iCreSosp", activities && b && unremedied ? 1 : 0},
                                       {"iCreRecup", 0},
                                       {"iCreCredito", above ? b->creMax + 1 : byAverage + extra}});
                if (b)
                    row.insert(row.end(), {{"iBndId", b->id},
                                           {"sBndMed", bandMed(*b)},
                                           {"sBndDesc", bandDesc(*b)},
                                           {"sBndCre", bandCre(*b)}});
                if (st.reg == kRegFractionalProposal)
                    row.push_back({"bCreNota", QStringLiteral("Partecipazione alla fase nazionale delle Olimpiadi di "
                                                              "matematica, documentata dalla scuola.")});
            } else if (c.final() && !c.suspended(st)) {
                for (const char* f : {"fCreMediaVoti", "iCrePerMedia", "iCreOutBanda", "iCreFrmSco", "iCreSosp",
                                      "iCreRecup", "iCreCredito"})
                    row.push_back({f, 0});
            }
            addRow(cre, row);
            if (creId)
                links(yr, creId, st.schoolItemNow, st.trainingItemNow, when);
        }
        save(cre, "ClsCre.xml");
        save(creSco, "ClsCreSco.xml");
        save(creFrm, "ClsCreFrm.xml");
        save(med, "AluMed.xml");
    }

    void writeDebts() const {
        dpk::Table tip = table("DebTip.xml");
        for (const DebtKind& k : kDebtTypes)
            add(tip, {{"iDtpDtdId", k.id},
                      {"sDtdLDesc", QString::fromUtf8(k.ldesc)},
                      {"sDtdSDesc", QString::fromUtf8(k.sdesc)},
                      {"sDtpLDescCorvex", QString::fromUtf8(k.ldesc).toUpper()},
                      {"sDtpSDescCorvex", QString::fromUtf8(k.sdesc).toUpper()}});
        save(tip, "DebTip.xml");
        dpk::Table esi = table("DebEsi.xml");
        for (const DebtKind& k : kDebtOutcomes)
            add(esi, {{"iDesDedId", k.id},
                      {"sDedLDesc", QString::fromUtf8(k.ldesc)},
                      {"sDedSDesc", QString::fromUtf8(k.sdesc)},
                      {"sDesLDescCorvex", QString::fromUtf8(k.ldesc).toUpper()},
                      {"sDesSDescCorvex", QString::fromUtf8(k.sdesc).toUpper()}});
        save(esi, "DebEsi.xml");

        dpk::Table deb = table("ClsDeb.xml");
        dpk::Table mvot = table("MVotDeb.xml");
        dpk::Table mvtp = table("MVtpDeb.xml");
        int id = 0;
        auto debt = [&](const Student& st, int yearIndex, int subj, int type, int outcome, QDate assigned,
                        QDate checked, const QString& note) {
            const Subject& s = subject(subj);
            const Year& yr = c.years[std::size_t(yearIndex)];
            const Teacher* t = c.teacherOf(s);
            add(deb,
                {{"iDebId", ++id},
                 {"iMatId", matId(s)},
                 {"sMatSDesc", QString::fromUtf8(s.sdesc)},
                 {"sMatLDesc", QString::fromUtf8(s.ldesc)},
                 {"sMatCodUser", QString::fromUtf8(s.code)},
                 {"iDesSufficiente", outcome == kPassed ? QVariant(1) : QVariant()},
                 {"dDebAttr", assigned},
                 {"dDebVer", nullable(checked)},
                 {"iDesDedId", nullable(outcome)},
                 {"sDedLDesc", outcome ? QVariant(QString::fromUtf8(kDebtOutcomes[outcome - 1].ldesc)) : QVariant()},
                 {"sDedSDesc", outcome ? QVariant(QString::fromUtf8(kDebtOutcomes[outcome - 1].sdesc)) : QVariant()},
                 {"iDtpDtdId", type},
                 {"sDtdLDesc", QString::fromUtf8(kDebtTypes[type - 1].ldesc)},
                 {"sDtdSDesc", QString::fromUtf8(kDebtTypes[type - 1].sdesc)},
                 {"iAnaId_Attr", t->anaId},
                 {"sDocAttr", t->name},
                 {"iAnaId_Ver", checked.isValid() ? QVariant(t->anaId) : QVariant()},
                 {"sDocVer", checked.isValid() ? QVariant(t->name) : QVariant()},
                 {"bDebNota", nullable(note)},
                 {"dInsert", QDateTime(assigned, QTime(17, 30))},
                 {"dStart", yearStart(yr)},
                 {"dEnd", yearEnd(yr)},
                 {"iClsId", yr.clsId},
                 {"iAnaId", st.anaId()},
                 {"iAnsId", yr.ansId},
                 {"iSitId", st.sitId(yearIndex)}});
        };
        auto values = [&](const Student& st, int ansId, int subj, int comp, double grade, double proposal) {
            add(mvot, {{"iAnaId", st.anaId()},
                       {"iAnsId", ansId},
                       {"iMatId", matId(subject(subj))},
                       {"iCmpScaId", comp},
                       {"iScaLivValore", grade}});
            add(mvtp, {{"iAnaId", st.anaId()},
                       {"iAnsId", ansId},
                       {"iMatId", matId(subject(subj))},
                       {"iCmpScaId", comp},
                       {"fPrpScaLivValore", proposal}});
        };
        for (const Student& st : c.students) {
            // The previous year's debt, with the June values that gave it.
            if (const EarlierDebt& d = st.earlierDebt; d.subject) {
                debt(st, kPrevious, d.subject, d.type, d.outcome, d.assigned, d.checked, QString::fromUtf8(d.note));
                for (int comp : subject(d.subject).comps)
                    if (comp)
                        values(st, c.years[kPrevious].ansId, d.subject, comp, 5, comp == CmpScritto ? 4.5 : 5);
            }
            // This year: the first-term shortfalls, checked in March, and the suspended
            // judgements of June.
            for (const CurrentDebt& d : currentDebts(c, st)) {
                debt(st, kCurrent, d.subject, d.type, d.outcome, d.assigned, d.checked, QString());
                for (const Mark& m : d.june ? st.final : st.first)
                    if (m.subject == d.subject)
                        values(st, kAnsId, d.subject, m.comp, c.scales.gradeScale(m.comp)[std::size_t(m.grade)].value,
                               c.scales.proposalScale(m.comp)[std::size_t(m.proposal)].value);
            }
        }
        save(deb, "ClsDeb.xml");
        save(mvot, "MVotDeb.xml");
        save(mvtp, "MVtpDeb.xml");
    }

    void writeTeachers() const {
        dpk::Table doc = table("DocCls.xml");
        for (const Subject& s : kSubjects)
            if (const Teacher* t = c.teacherOf(s); t && taughtIn(s, c.courseYear()))
                add(doc, {{"iAnaId", t->anaId}, {"sDocNome", t->name}, {"iClsId", clsId()}, {"iMatId", matId(s)}});
        save(doc, "DocCls.xml");
        dpk::Table ist = table("DocIst.xml");
        for (const auto* list : {&c.teachers, &c.otherTeachers})
            for (const Teacher& t : *list)
                add(ist, {{"iAnaCagId", 1}, {"sDocNome", t.name}, {"iAnaId", t.anaId}});
        save(ist, "DocIst.xml");
    }

    void writeRemedial() const {
        dpk::Table tip = table("TipoRec.xml");
        for (const Coded& r : kRemedialTypes)
            add(tip, {{"iTreId", r.id},
                      {"sTreLDesc", QString::fromUtf8(r.ldesc)},
                      {"sTreSDesc", QString::fromUtf8(r.sdesc)},
                      {"iTrePeso", r.value}});
        save(tip, "TipoRec.xml");
        dpk::Table esi = table("EsitoRec.xml");
        for (const Coded& o : kRemedialOutcomes)
            add(esi, {{"iEreId", o.id},
                      {"sEreLDesc", QString::fromUtf8(o.ldesc)},
                      {"sEreSDesc", QString::fromUtf8(o.sdesc)},
                      {"iPesoRec", o.value}});
        save(esi, "EsitoRec.xml");
        dpk::Table prova = table("ProvaRec.xml");
        const std::pair<const char*, const char*> tests[] = {{"Prova scritta", "Scritta"},
                                                             {"Prova orale", "Orale"},
                                                             {"Prova scritta e orale", "Scritta e orale"},
                                                             {"Prova pratica", "Pratica"}};
        int pid = 0;
        for (const auto& [l, s] : tests)
            add(prova, {{"iPvrId", ++pid}, {"sPvrLDesc", QString::fromUtf8(l)}, {"sPvrSDesc", QString::fromUtf8(s)}});
        save(prova, "ProvaRec.xml");
        dpk::Table fasi = table("FasiRec.xml");
        add(fasi, {{"iAnsFreDwgId", kPhaseFirstTerm},
                   {"sFreSDesc", QStringLiteral("Recupero primo quadrimestre")},
                   {"sFreLDesc", QStringLiteral("Attività di recupero dopo lo scrutinio del primo quadrimestre")},
                   {"iAnsId", kAnsId}});
        add(fasi, {{"iAnsFreDwgId", kPhaseSummer},
                   {"sFreSDesc", QStringLiteral("Recupero estivo")},
                   {"sFreLDesc", QStringLiteral("Attività di recupero dopo lo scrutinio finale")},
                   {"iAnsId", kAnsId}});
        save(fasi, "FasiRec.xml");

        // Remedial work of the first term, and in June the summer's for the suspended
        // judgements (one subject of each still without it). Records of the school office
        // are numbered from 1000000 up, so the numbers gev gives its own records stay below.
        dpk::Table rec = table("Rec.xml");
        int id = 1000000;
        auto record = [&](const Student& st, int subj, int type, int outcome, int phase, QDate assigned,
                          QDate checked) {
            add(rec, {{"iRecId", ++id},
                      {"iTreId", nullable(type)},
                      {"iEreId", nullable(outcome)},
                      {"iMatId", matId(subject(subj))},
                      {"iSitId", st.sitId(kCurrent)},
                      {"iAnsFreDwgId", phase},
                      {"dRecAttr", assigned},
                      {"dRecVer", nullable(checked)},
                      {"iPvrId", subject(subj).comps[0] == CmpScritto ? 3 : 2}});
        };
        for (const Student& st : c.students) {
            bool untyped = st.reg == kRegNotClassified; // its first record: no type chosen yet
            for (const auto& [subj, worst] : firstTermShortfalls(c, st)) {
                const int outcome = firstTermOutcome(c, st, subj);
                record(st, subj, untyped ? 0 : implications(*worst).second, outcome, kPhaseFirstTerm, kRemedialAssigned,
                       outcome ? kRemedialChecked : QDate());
                untyped = false;
            }
        }
        for (const Student& st : c.students) {
            auto june = juneShortfalls(c, st);
            if (!june.empty())
                june.pop_back();
            for (const auto& [subj, worst] : june)
                record(st, subj, implications(*worst).second, 0, kPhaseSummer, kSummerRemedialAssigned, QDate());
        }
        save(rec, "Rec.xml");
    }

    void writeSchool() const {
        dpk::Table sed = table("InfoSed.xml");
        add(sed, {{"iSedId", 1},
                  {"sSedLDesc", QStringLiteral("Liceo Scientifico Statale \"Galileo Galilei\"")},
                  {"sSedSDesc", QStringLiteral("LS Galilei")},
                  {"sSedCodMin", QStringLiteral("MIPS990001")},
                  {"sSedTipoScuola", QStringLiteral("Liceo scientifico")},
                  {"sSedIndirizzo", QStringLiteral("Via dei Tigli, 14")},
                  {"sSedCap", QStringLiteral("20100")},
                  {"sSedComune", QStringLiteral("Milano")},
                  {"sSedProvincia", QStringLiteral("MI")},
                  {"sSedTelefono", QStringLiteral("02 1234567")},
                  {"sSedEmail", QStringLiteral("segreteria@liceogalilei.example.it")},
                  {"sSedPec", QStringLiteral("liceogalilei@pec.example.it")},
                  {"sSedSitoWeb", QStringLiteral("www.liceogalilei.example.it")},
                  {"sSedCodFiscale", QStringLiteral("80012345678")},
                  {"sDocDirigente", QStringLiteral("Ferraresi Marta")}});
        save(sed, "InfoSed.xml");
    }

    void writeInfoIni() const {
        const QString when = c.inserted().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        const QString text =
            QStringLiteral("[Esportazione]\r\nClasse=%1\r\nSessione=%2\r\nAnnoScolastico=%3\r\nData=%4\r\n"
                           "\r\n[DebDef]\r\niDtpDtdId=1\r\n")
                .arg(thisYear().cls,
                     c.final() ? QStringLiteral("Scrutinio finale") : QStringLiteral("Primo quadrimestre"),
                     schoolYearText(thisYear()), when);
        files::writeFileAtomically(classdata::workFilePath(m_dir, QStringLiteral("Info.ini")), text.toUtf8());
    }

    // "storico/<iSitId>/main.html": the student's earlier years as the school office keeps
    // them, a small XHTML page.
    QByteArray historyPage(const Student& st) const {
        auto esc = [](const QString& s) { return s.toHtmlEscaped(); };
        QString h;
        h += QStringLiteral(
                 "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"it\" xml:lang=\"it\">\n<head>\n"
                 "<meta charset=\"utf-8\"/>\n<title>Storico di %1</title>\n"
                 "<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}"
                 "th,td{border:1px solid #999;padding:2px 8px}td.voto{text-align:center}</style>\n"
                 "</head>\n<body>\n")
                 .arg(esc(st.fullName()));
        h += QStringLiteral("<h1>%1</h1>\n<p>Classe %2, anno scolastico %3: il percorso degli anni precedenti.</p>\n")
                 .arg(esc(st.fullName()), esc(thisYear().cls), schoolYearText(thisYear()));
        int total = 0;
        bool anyCredit = false;
        for (int y = 0; y < kEarlierYears; ++y) {
            const Year& yr = c.years[std::size_t(y)];
            h += QStringLiteral("<h2>Classe %1 (%2), anno scolastico %3</h2>\n<table>\n"
                                "<tr><th>Materia</th><th>Voto finale</th></tr>\n")
                     .arg(esc(yr.cls), QString::fromUtf8(courseYearDesc(yr.courseYear)).toLower(), schoolYearText(yr));
            for (int no : c.earlierSubjects(st, y))
                h += QStringLiteral("<tr><td>%1</td><td class=\"voto\">%2</td></tr>\n")
                         .arg(esc(QString::fromUtf8(subject(no).ldesc)))
                         .arg(st.earlierGrade(y, no));
            h += QStringLiteral("</table>\n");
            if (y == kPrevious && st.earlierDebt.subject)
                h += QStringLiteral("<p>Debito formativo in %1.</p>\n")
                         .arg(esc(QString::fromUtf8(subject(st.earlierDebt.subject).ldesc).toLower()));
            if (hasCredit(yr)) {
                const EarlierCredit ec = earlierCredit(c, st, y);
                h += QStringLiteral("<p>Media dei voti: %1. Credito scolastico: %2")
                         .arg(decimal(ec.average))
                         .arg(ec.credit);
                if (ec.band)
                    h += QStringLiteral(" (fascia %1, da %2 a %3)")
                             .arg(esc(bandDesc(*ec.band)))
                             .arg(ec.band->creMin)
                             .arg(ec.band->creMax);
                h += QStringLiteral(".</p>\n");
                total += ec.credit;
                anyCredit = true;
            } else {
                h += QStringLiteral("<p>Nessun credito scolastico nel %1.</p>\n")
                         .arg(QString::fromUtf8(courseYearDesc(yr.courseYear)).toLower());
            }
        }
        if (anyCredit)
            h += QStringLiteral("<p><strong>Credito scolastico degli anni precedenti: %1.</strong></p>\n").arg(total);
        h += QStringLiteral("</body>\n</html>\n");
        return h.toUtf8();
    }

    void writeHistories() const {
        for (const Student& st : c.students) {
            const QString path =
                classdata::workFilePath(m_dir, QStringLiteral("storico/%1/main.html").arg(st.sitId(kCurrent)));
            if (!QDir().mkpath(QFileInfo(path).absolutePath()))
                throw files::WriteError(
                    QStringLiteral("Impossibile creare la cartella \"%1\".").arg(QFileInfo(path).absolutePath()));
            files::writeFileAtomically(path, historyPage(st));
        }
    }

    QString m_dir;
    const DemoClass& c;
};

} // namespace

int classId(int courseYear) { return historyOf(courseYear)[kCurrent].clsId; }
int classSessionId(Session s, int courseYear) {
    return classSessionIdOf(historyOf(courseYear)[kCurrent], s == Session::Finale ? 2 : 1);
}
int studentSitId(int reg) { return 90000 + reg; }
int studentAnaId(int reg) { return 15000 + reg; }

void writeDemoClass(const QString& dir, const Options& options) {
    const DemoClass c = buildClass(options);
    FolderWriter(dir, c).writeAll();
}

void emptyOwnedSubfolders(const QString& dir) {
    for (const char* name : {"out", "outfin", "storico"}) {
        const QString path = classdata::workFilePath(dir, QString::fromLatin1(name));
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            continue;
        if (!info.isDir() || info.isSymLink())
            throw files::WriteError(QStringLiteral("\"%1\" non è una cartella: impossibile svuotarla.").arg(path));
        const QDir folder(path);
        for (const QFileInfo& entry :
             folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                                     : QFile::remove(entry.filePath());
            if (!removed)
                throw files::WriteError(QStringLiteral("Impossibile cancellare \"%1\".").arg(entry.filePath()));
        }
    }
}

} // namespace mkclass
