#include "tools/mkclass/democlass.h"

#include "gev/classdata/workfolder.h"
#include "platform/datapacket/table.h"
#include "platform/files/atomicfile.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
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

struct Year {
    int ansId;
    int firstYear;
    int acsId;
    int courseYear;
    int clsId;
    const char* cls;
    const char* acsDesc;
};

const Year kYears[] = {
    {22, 2022, 13, 3, 310, "3B", "Terzo anno"},
    {23, 2023, 14, 4, 411, "4B", "Quarto anno"},
    {kAnsId, 2024, 15, 5, kClsId, "5B", "Quinto anno"},
};
const Year& kThisYear = kYears[2];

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
// Subjects of the fifth year. `plan` lists the study plans holding the subject (bit 1 the
// ordinary plan, bit 2 the plan without religion); 0 = outside every study plan.

enum Plan { InPlan7 = 1, InPlan8 = 2, InBoth = 3 };

struct Subject {
    int no; // 1…15: iMatId = 100 + no, iMatRmaId = 500 + no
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
};

const Subject kSubjects[] = {
    {1, "ITA", "Italiano", "Lingua e letteratura italiana", "LI01", "ITALIANO", {CmpScritto, CmpOrale}, 1, true, InBoth, 0},
    {2, "LAT", "Latino", "Lingua e cultura latina", "LC01", "LATINO", {CmpScritto, CmpOrale}, 2, true, InBoth, 0},
    {3, "ING", "Inglese", "Lingua e cultura straniera (inglese)", "LS01", "INGLESE", {CmpScritto, CmpOrale}, 3, true, InBoth, 1},
    {4, "STO", "Storia", "Storia", "ST01", "STORIA", {CmpOrale, 0}, 4, true, InBoth, 2},
    {5, "FIL", "Filosofia", "Filosofia", "FI01", "FILOSOFIA", {CmpOrale, 0}, 5, true, InBoth, 2},
    {6, "MAT", "Matematica", "Matematica", "MA01", "MATEMATICA", {CmpScritto, CmpOrale}, 6, true, InBoth, 3},
    {7, "FIS", "Fisica", "Fisica", "FS01", "FISICA", {CmpScritto, CmpOrale}, 7, true, InBoth, 3},
    {8, "SCI", "Scienze", "Scienze naturali (biologia, chimica, scienze della Terra)", "SN01", "SCIENZE", {CmpOrale, CmpPratico}, 8, true, InBoth, 4},
    {9, "DIS", "Disegno e arte", "Disegno e storia dell'arte", "DS01", "DISEGNO", {CmpPratico, CmpOrale}, 9, true, InBoth, 5},
    {10, "MOT", "Sc. motorie", "Scienze motorie e sportive", "SM01", "SCIENZE MOTORIE", {CmpPratico, 0}, 10, true, InBoth, 6},
    {11, "CIV", "Ed. civica", "Educazione civica", "EC01", "EDUCAZIONE CIVICA", {CmpUnico, 0}, 11, true, InBoth, 2},
    {12, "REL", "Religione", "Religione cattolica", "RC01", "RELIGIONE", {CmpGiudizio, 0}, 12, false, InPlan7, 7},
    {13, "ALT", "Att. alternativa", "Attività alternativa all'insegnamento della religione cattolica", "AA01", "ALTERNATIVA", {CmpGiudizio, 0}, 12, false, InPlan8, 8},
    {14, "CON", "Comportamento", "Comportamento", "CO01", "CONDOTTA", {CmpCondotta, 0}, 13, true, InBoth, -1},
    {15, "POT", "Potenz. mat.", "Potenziamento di matematica", "PM01", "POTENZIAMENTO", {CmpOrale, 0}, 0, false, 0, 3},
};
constexpr int kSubjectCount = int(std::size(kSubjects));
constexpr int kSubjRel = 12, kSubjAlt = 13, kSubjCon = 14, kSubjPot = 15, kSubjIta = 1, kSubjMat = 6;

const Subject& subject(int no) { return kSubjects[no - 1]; }
int matId(const Subject& s) { return 100 + s.no; }
int matRmaId(const Subject& s) { return 500 + s.no; }
// Ordinary subjects carry the taxonomy components too.
bool hasTaxonomies(const Subject& s) { return s.no <= 11; }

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
};

std::vector<Level> makeGradeLevels() {
    const struct {
        const char* s;
        const char* l;
        double v;
    } t[] = {{"1", "uno", 1},           {"2", "due", 2},
             {"3", "tre", 3},           {"4", "quattro", 4},
             {"4½", "quattro e mezzo", 4.5}, {"5-", "cinque meno", 4.75},
             {"5", "cinque", 5},        {"5½", "cinque e mezzo", 5.5},
             {"6", "sei", 6},           {"6½", "sei e mezzo", 6.5},
             {"7-", "sette meno", 6.75}, {"7", "sette", 7},
             {"7½", "sette e mezzo", 7.5}, {"8-", "otto meno", 7.75},
             {"8", "otto", 8},          {"8½", "otto e mezzo", 8.5},
             {"9-", "nove meno", 8.75}, {"9", "nove", 9},
             {"9½", "nove e mezzo", 9.5}, {"10", "dieci", 10}};
    std::vector<Level> out;
    int id = 1001;
    for (const auto& e : t)
        out.push_back({id++, QString::fromUtf8(e.s), QString::fromUtf8(e.l), e.v, e.v >= 6});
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
        if (v >= 4 && v <= 9 && v == std::floor(v)) {
            Level plus{id++, grades[i].sdesc + QLatin1Char('+'), grades[i].ldesc + QStringLiteral(" più"),
                       v + 0.25, v >= 6, int(i)};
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

std::vector<Level> makeSimpleLevels(int firstId, std::initializer_list<std::tuple<const char*, const char*, int, bool>> t) {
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
const DebtKind kDebtOutcomes[] = {
    {1, "Superato", "Sup."},
    {2, "Non superato", "Non sup."},
    {3, "Parzialmente superato", "Parz."},
};

// What an insufficient proposal implies: (debt type, remedial type), or (0, 0).
std::pair<int, int> implications(const Level& proposal) {
    if (proposal.sufficient)
        return {0, 0};
    return proposal.value < 5 ? std::pair{2, kTreCourse} : std::pair{1, kTreStudy};
}

struct Scales {
    std::vector<Level> grades = makeGradeLevels();
    std::vector<Level> proposals = makeProposalLevels(grades);
    std::vector<Level> judgements = makeJudgementLevels(2001);
    std::vector<Level> judgementProposals = makeJudgementLevels(2101);
    std::vector<Level> taxonomy = makeSimpleLevels(
        3001, {{"SC", "Scarso", 1, false}, {"SU", "Sufficiente", 2, true}, {"BU", "Buono", 3, true}, {"OT", "Ottimo", 4, true}});
    std::vector<Level> remedialTypes = makeSimpleLevels(
        4001, {{"ST", "Studio individuale", 0, true}, {"CR", "Corso di recupero", 1, true},
               {"SP", "Sportello didattico", 2, true}, {"IT", "Recupero in itinere", 9, true}});
    std::vector<Level> remedialOutcomes = makeSimpleLevels(
        5001, {{"NR", "Non recuperato", 0, true}, {"R", "Recuperato", 1, true}, {"PR", "Parzialmente recuperato", 2, true}});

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
            if (wholeOnly && pv != std::floor(pv))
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

// ---------------------------------------------------------------------------------------
// People.

const char* const kSurnames[] = {
    "Rossi", "Russo", "Ferrari", "Esposito", "Bianchi", "Romano", "Colombo", "Ricci", "Marino",
    "Greco", "Bruno", "Gallo", "Conti", "De Luca", "Mancini", "Costa", "Giordano", "Rizzo",
    "Lombardi", "Moretti", "Barbieri", "Fontana", "Santoro", "Mariani", "Rinaldi", "Caruso",
    "Ferrara", "Galli", "Martini", "Leone", "Longo", "Gentile", "Martinelli", "Vitale", "Serra",
    "Coppola", "De Santis", "D'Angelo", "Marchetti", "Parisi", "Villa", "Conte", "Ferraro",
    "Fabbri", "Marini", "Grasso", "Valentini", "Messina", "Sala", "De Angelis", "Gatti",
    "Pellegrini", "Palumbo", "Sanna", "Farina", "Rizzi", "Monti", "Cattaneo", "Benedetti", "Orlando"};
const char* const kFemaleNames[] = {
    "Giulia", "Chiara", "Francesca", "Sara", "Martina", "Alessia", "Giorgia", "Federica",
    "Elisa", "Valentina", "Sofia", "Aurora", "Alice", "Beatrice", "Ginevra", "Noemi", "Arianna",
    "Camilla", "Elena", "Matilde", "Irene", "Anna", "Silvia", "Nicole", "Greta"};
const char* const kMaleNames[] = {
    "Alessandro", "Lorenzo", "Matteo", "Andrea", "Leonardo", "Francesco", "Riccardo", "Tommaso",
    "Gabriele", "Davide", "Edoardo", "Federico", "Marco", "Luca", "Simone", "Pietro", "Filippo",
    "Giovanni", "Nicolò", "Samuele", "Michele", "Stefano", "Giacomo", "Emanuele", "Daniele"};
const char* const kTeacherSurnames[] = {
    "Albertini", "Bellini", "Carrara", "Donati", "Ferretti", "Guidi", "Lazzari", "Morelli",
    "Negri", "Pagano", "Quaranta", "Sartori", "Tosi", "Vergani", "Zanetti", "Bassi"};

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

struct Student {
    int reg = 0;
    QString surname;
    QString name;
    bool female = false;
    int pst = kPstId;
    bool outsidePlanSubject = false;
    double ability = 7;
    std::array<double, kSubjectCount + 1> offset{};
    std::vector<Mark> first, final; // grades and proposals of the two terms
    std::vector<TaxMark> firstTax, finalTax;
    std::map<int, int> absences;        // subject → hours in the current term
    std::map<int, std::vector<int>> earlier; // year index (0, 1) → whole grade per subject 1…11
    int earlierDebtSubject = 0;         // subject of a debt of the fourth year (0 = none)
    std::array<int, 2> schoolItems{}, trainingItems{}; // per earlier year: activity ids (0 = none)

    int sitId(int yearIndex) const { return (7 + yearIndex) * 10000 + reg; }
    int anaId() const { return studentAnaId(reg); }
    bool takes(const Subject& s) const {
        if (s.no == kSubjPot)
            return outsidePlanSubject;
        return (s.plan & (pst == kPstId ? InPlan7 : InPlan8)) != 0;
    }
};


// ---------------------------------------------------------------------------------------
// The class as it stands: students, teachers, the two terms.

struct DemoClass {
    Options options;
    Scales scales;
    std::vector<Student> students;
    std::vector<Teacher> teachers;
    std::vector<Teacher> otherTeachers;

    bool final() const { return options.session == Session::Finale; }
    int sessionNo() const { return final() ? 2 : 1; }
    int clsSesId() const { return classSessionIdOf(kThisYear, sessionNo()); }
    int sesOfYearId() const { return sessionOfYearId(kThisYear, sessionNo()); }
    const std::vector<Mark>& marks(const Student& s) const { return final() ? s.final : s.first; }
    QDateTime inserted() const {
        return QDateTime(final() ? kFinalMeeting.addDays(-1) : kFirstTermMeeting.addDays(-1), QTime(18, 30));
    }
    const Teacher* teacherOf(const Subject& s) const {
        return s.teacher >= 0 ? &teachers[std::size_t(s.teacher)] : nullptr;
    }
};

// A student's first-term insufficient subjects with their worst proposal.
std::vector<std::pair<int, const Level*>> firstTermShortfalls(const DemoClass& c, const Student& st) {
    std::map<int, const Level*> worst;
    for (const Mark& m : st.first) {
        const Level& g = c.scales.gradeScale(m.comp)[std::size_t(m.grade)];
        if (g.sufficient || m.subject == kSubjCon || m.subject == kSubjRel || m.subject == kSubjAlt)
            continue;
        const Level* p = &c.scales.proposalScale(m.comp)[std::size_t(m.proposal)];
        auto it = worst.find(m.subject);
        if (it == worst.end() || p->value < it->second->value)
            worst[m.subject] = p;
    }
    return {worst.begin(), worst.end()};
}

// Whether the final-term grades of a subject are all sufficient.
bool recoveredInFinal(const DemoClass& c, const Student& st, int subjectNo) {
    bool any = false;
    for (const Mark& m : st.final) {
        if (m.subject != subjectNo)
            continue;
        any = true;
        if (!c.scales.gradeScale(m.comp)[std::size_t(m.grade)].sufficient)
            return false;
    }
    return any;
}

void makeMarks(DemoClass& c, Student& st, Rng& rng, bool finalTerm) {
    std::vector<Mark>& out = finalTerm ? st.final : st.first;
    const double ability = st.ability + (finalTerm ? 0.3 : 0.0);
    const Scales& sc = c.scales;
    for (const Subject& s : kSubjects) {
        if (!st.takes(s))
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
                double v = ability + st.offset[std::size_t(s.no)] + (rng.real() - 0.5);
                if (finalTerm)
                    v = std::max(v, 5.4); // by June the council's students are near the line
                if (st.reg == kRegInsufficient)
                    v = std::max(v, 6.0); // only mathematics stays below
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
    if (!finalTerm) {
        force(kRegInsufficient, kSubjMat, CmpScritto, "4½");
        force(kRegInsufficient, kSubjMat, CmpOrale, "5+");
        force(kRegFractionalProposal, kSubjIta, CmpScritto, "6+");
        force(kRegOutsidePlan, kSubjPot, CmpOrale, "7");
    } else {
        force(kRegInsufficient, kSubjMat, CmpScritto, "5");
        force(kRegInsufficient, kSubjMat, CmpOrale, "5½");
        force(kRegFractionalProposal, kSubjIta, CmpScritto, "6+");
        force(kRegFractionalProposal, kSubjIta, CmpOrale, "7-");
        force(kRegOutsidePlan, kSubjPot, CmpOrale, "8");
    }
    // Grades: the level each proposal stands for; in June the council lifts an isolated
    // shortfall to a pass ("aiuto"), except for the student kept insufficient on purpose.
    for (Mark& m : out) {
        m.grade = sc.proposalScale(m.comp)[std::size_t(m.proposal)].gradeIndex;
        if (finalTerm && st.reg != kRegInsufficient && m.comp != CmpGiudizio &&
            !sc.grades[std::size_t(m.grade)].sufficient) {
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
            if (!st.takes(s) || !hasTaxonomies(s))
                continue;
            for (int comp : {CmpImpegno, CmpPartecipazione}) {
                const double v = (st.ability + st.offset[std::size_t(s.no)] - 5.0) / 1.3 + (rng.real() - 0.5);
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

DemoClass buildClass(const Options& options) {
    DemoClass c;
    c.options = options;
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
        Teacher t{2001 + int(i), QString::fromUtf8(kTeacherSurnames[surnameOrder[i]]) + QLatin1Char(' ') + QString::fromUtf8(first)};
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
    std::sort(c.students.begin(), c.students.end(), [](const Student& a, const Student& b) {
        const int bySurname = a.surname.compare(b.surname, Qt::CaseInsensitive);
        return bySurname != 0 ? bySurname < 0 : a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    const int otherPlanReg2 = options.students >= 16 ? 15 : 0;
    for (std::size_t i = 0; i < c.students.size(); ++i) {
        Student& st = c.students[i];
        st.reg = int(i) + 1;
        if (st.reg == kRegOtherStudyPlan || st.reg == otherPlanReg2)
            st.pst = kPstIdAlternative;
        st.outsidePlanSubject = st.reg == kRegOutsidePlan;
    }

    for (Student& st : c.students) {
        makeMarks(c, st, rng, false);
        makeMarks(c, st, rng, true);
        makeTaxonomies(c, st, rng);
        for (const Subject& s : kSubjects) {
            if (!st.takes(s) || s.no == kSubjCon)
                continue;
            const int hours = st.reg == kRegOnlyReligionConduct ? 30 + rng.below(30)
                                                                 : (rng.chance(0.7) ? rng.below(9) : 0);
            if (hours > 0)
                st.absences[s.no] = hours;
        }
        // Earlier years: whole grades 6…10 in the subjects that count.
        for (int y = 0; y < 2; ++y) {
            std::vector<int>& g = st.earlier[y];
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
    // Debts of the fourth year (judgement suspended in June, made good in August): the
    // insufficient student in mathematics and two more.
    c.students[std::size_t(kRegInsufficient - 1)].earlierDebtSubject = kSubjMat;
    for (int picked = 0; picked < 2;) {
        Student& st = c.students[std::size_t(rng.below(options.students))];
        if (st.earlierDebtSubject || st.reg == kRegOnlyReligionConduct)
            continue;
        const int subjects[] = {2, 3, 7};
        st.earlierDebtSubject = subjects[rng.below(3)];
        ++picked;
    }
    for (Student& st : c.students) {
        if (!st.earlierDebtSubject)
            continue;
        st.earlier[1][std::size_t(st.earlierDebtSubject - 1)] = 6; // the grade given in August
        st.schoolItems[1] = st.trainingItems[1] = 0;
    }
    return c;
}

// ---------------------------------------------------------------------------------------
// Writing.

using Row = std::initializer_list<std::pair<const char*, QVariant>>;

void add(dpk::Table& t, Row row) {
    t.append();
    for (const auto& [name, value] : row)
        t.field(QString::fromLatin1(name)).setVariant(value);
    t.post();
}

QVariant nullable(int v) { return v ? QVariant(v) : QVariant(); }

double round2(double v) { return std::nearbyint(v / 0.01) * 0.01; }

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
    }

private:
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
        dpk::Table ses = table("ClsSes.xml");
        add(ses, {{"iClsSesId", c.clsSesId()},
                  {"iAnsSesDwgId", c.sesOfYearId()},
                  {"iClsId", kClsId},
                  {"sClsDesc", QStringLiteral("5B")},
                  {"iSesId", c.sessionNo()},
                  {"sSesDesc", fin ? QStringLiteral("Scrutinio finale") : QStringLiteral("Primo quadrimestre")},
                  {"sSesNote", fin ? QStringLiteral("Ammissione all'Esame di Stato") : QString()},
                  {"iSfiId", c.sessionNo()},
                  {"sSfiLDesc", fin ? QStringLiteral("Scrutinio finale") : QStringLiteral("Scrutinio intermedio")},
                  {"sSfiSDesc", fin ? QStringLiteral("Finale") : QStringLiteral("Intermedio")},
                  {"iAnsId", kAnsId},
                  {"sAnnoScol", schoolYearText(kThisYear)},
                  {"iAcsId", kThisYear.acsId},
                  {"iAcsAnnoCorso", kThisYear.courseYear},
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
        for (const Year& y : kYears)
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
                    {"iSitId", st.sitId(2)},
                    {"iPstId", st.pst},
                    {"iClsId", kClsId},
                    {"sSexSDesc", st.female ? QStringLiteral("F") : QStringLiteral("M")}});
        save(t, "ClsAlu.xml");
    }

    // The class sessions of this year up to the current one.
    std::vector<int> sessionsSoFar() const { return c.final() ? std::vector<int>{1, 2} : std::vector<int>{1}; }

    void writeSubjects() const {
        dpk::Table clsMat = table("ClsMat.xml");
        dpk::Table matCls = table("MatCls.xml");
        for (int ses : sessionsSoFar()) {
            const int clsSesId = classSessionIdOf(kThisYear, ses);
            for (const Subject& s : kSubjects) {
                const int clsSesMatId = classSessionSubjectId(clsSesId, s.no);
                add(matCls, {{"iClsSesMatId", clsSesMatId},
                             {"sMatLDesc", QString::fromUtf8(s.ldesc)},
                             {"sMatSDesc", QString::fromUtf8(s.sdesc)},
                             {"sMatCodUser", QString::fromUtf8(s.code)},
                             {"sMatCodMin", QString::fromUtf8(s.codMin)},
                             {"iClsId", kClsId}});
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
                                 {"iAnsSesDwgId", sessionOfYearId(kThisYear, ses)},
                                 {"iClsId", kClsId},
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
                if (s.plan & (pst == kPstId ? InPlan7 : InPlan8))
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
        std::vector<Ses> sessions{{0, 2}, {1, 2}};
        for (int ses : sessionsSoFar())
            sessions.push_back({2, ses});
        dpk::Table t = table("AluMat.xml");
        for (const Student& st : c.students) {
            for (const Ses& ss : sessions) {
                const Year& y = kYears[ss.yearIndex];
                const bool thisYear = ss.yearIndex == 2;
                const int clsSesId = classSessionIdOf(y, ss.ses);
                for (const Subject& s : kSubjects) {
                    if (!st.takes(s) || (s.no == kSubjPot && !thisYear))
                        continue;
                    for (int comp : componentsOf(s, thisYear)) {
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

    void writeScales() const {
        dpk::Table lv = table("LivVot_Tas.xml");
        for (const Component& k : kComponents)
            for (const Level& l : c.scales.gradeScale(k.id))
                add(lv, {{"iCmpScaId", k.id},
                         {"iCmpScaTass", k.tass},
                         {"iValId", l.id},
                         {"sValSDesc", l.sdesc},
                         {"sValLDesc", l.ldesc},
                         {"iValDato", l.value},
                         {"bValSuff", l.sufficient ? 1 : 0},
                         {"bValInMed", 1}});
        save(lv, "LivVot_Tas.xml");

        dpk::Table lp = table("LivVtp.xml");
        for (const Component& k : kComponents) {
            if (k.tass)
                continue;
            const std::vector<Level>& grades = c.scales.gradeScale(k.id);
            for (const Level& p : c.scales.proposalScale(k.id)) {
                const Level& g = grades[std::size_t(p.gradeIndex)];
                const auto [debt, type] = k.scaId == 1 ? implications(p) : std::pair{0, 0};
                const Coded* tre = type ? &kRemedialTypes[type - 1] : nullptr;
                add(lp, {{"iCmpScaId", k.id},
                         {"iCmpScaTass", 0},
                         {"iValId", p.id},
                         {"sValSDesc", p.sdesc},
                         {"sValLDesc", p.ldesc},
                         {"iValDato", p.value},
                         {"bValSuff", g.sufficient ? 1 : 0},
                         {"iScaLivId", g.id},
                         {"sLivSDesc", g.sdesc},
                         {"sLivLDesc", g.ldesc},
                         {"bValInMed", 1},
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

    // The common tail of a grade-like row.
    void addValue(dpk::Table& t, const Student& st, int subj, int pk, int valId, const QString& s,
                  const QString& l, std::optional<std::tuple<bool, double, int>> level) const {
        t.append();
        t.field(u"iSitId").setInt(st.sitId(2));
        t.field(u"iPKId").setInt(pk);
        t.field(u"iValId").setInt(valId);
        t.field(u"sValSDesc").setString(s);
        t.field(u"sValLDesc").setString(l);
        if (level) {
            const auto [suff, value, comp] = *level;
            t.field(u"bValSuff").setInt(suff ? 1 : 0);
            t.field(u"iValDato").setFloat(value);
            t.field(u"bValInMed").setInt(1);
            t.field(u"iCmpScaId").setInt(comp);
        }
        t.field(u"iClsId").setInt(kClsId);
        t.field(u"iClsSesMatId").setInt(classSessionSubjectId(c.clsSesId(), subj));
        t.field(u"iClsSesId").setInt(c.clsSesId());
        t.field(u"dInsert").setDateTime(c.inserted());
        t.field(u"dStart").setDate(yearStart(kThisYear));
        t.field(u"dEnd").setDate(yearEnd(kThisYear));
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
                addValue(vot, st, m.subject, pk, g.id, g.sdesc, g.ldesc, std::tuple{g.sufficient, g.value, m.comp});
                addValue(vtp, st, m.subject, pk, p.id, p.sdesc, p.ldesc, std::tuple{behind.sufficient, p.value, m.comp});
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
                addValue(tas, st, m.subject, ++pkTas, l.id, l.sdesc, l.ldesc, std::tuple{l.sufficient, l.value, m.comp});
            }
            for (const auto& [subj, hours] : st.absences)
                addValue(ass, st, subj, ++pkAss, hours, QString::number(hours), QString::number(hours), std::nullopt);
            if (!c.final())
                continue;
            std::vector<int> aided;
            for (const Mark& m : st.final)
                if (m.aid && std::find(aided.begin(), aided.end(), m.subject) == aided.end())
                    aided.push_back(m.subject);
            for (int subj : aided)
                addValue(aiu, st, subj, ++pkAiu, 0, QStringLiteral("A"), QStringLiteral("A"), std::nullopt);
        }
        save(tas, "ClsTas.xml");
        save(ass, "ClsAss.xml");
        save(aiu, "ClsAiu.xml");
    }

    void writeNotesAndJudgements() const {
        dpk::Table notes = table("ClsNot.xml");
        int id = 0;
        auto note = [&](const Student& st, int subj, const QString& text) {
            const Teacher* t = c.teacherOf(subject(subj));
            add(notes, {{"iNotId", ++id},
                        {"iSitId", st.sitId(2)},
                        {"iClsSesMatId", classSessionSubjectId(c.clsSesId(), subj)},
                        {"bNotNota", text},
                        {"dNotData", c.inserted().date()},
                        {"iAnaId", t ? QVariant(t->anaId) : QVariant()},
                        {"sDocNome", t ? QVariant(t->name) : QVariant()},
                        {"iClsId", kClsId},
                        {"iClsSesId", c.clsSesId()},
                        {"dInsert", c.inserted()},
                        {"dStart", yearStart(kThisYear)},
                        {"dEnd", yearEnd(kThisYear)}});
        };
        const Student& weak = c.students[std::size_t(kRegInsufficient - 1)];
        note(weak, kSubjMat,
             QStringLiteral("Lacune nel calcolo differenziale e integrale.\r\nStudio discontinuo; si consiglia la frequenza dello sportello didattico."));
        const Student& absent = c.students[std::size_t(kRegOnlyReligionConduct - 1)];
        for (int subj : {kSubjIta, kSubjMat, 3})
            note(absent, subj, QStringLiteral("Assente per un lungo periodo per motivi di salute: elementi di valutazione insufficienti."));
        note(c.students[std::size_t(kRegFractionalProposal - 1)], kSubjIta,
             QStringLiteral("Elaborati scritti corretti ma poco approfonditi; buona l'esposizione orale."));
        save(notes, "ClsNot.xml");

        dpk::Table cno = table("Cno_ClassiNoteOre.xml");
        add(cno, {{"iClsSesMatId", classSessionSubjectId(c.clsSesId(), kSubjIta)},
                  {"bCnoNota", QStringLiteral("Programma svolto fino al Novecento; lettura integrale di due romanzi.")}});
        add(cno, {{"iClsSesMatId", classSessionSubjectId(c.clsSesId(), kSubjMat)},
                  {"bCnoNota", QStringLiteral("Svolti limiti, derivate e studio di funzione; gli integrali saranno completati entro maggio.")}});
        add(cno, {{"iClsSesMatId", classSessionSubjectId(c.clsSesId(), 3)},
                  {"bCnoNota", QStringLiteral("Un'ora settimanale in compresenza con il docente di conversazione.")}});
        save(cno, "Cno_ClassiNoteOre.xml");

        // The meeting writes the judgements; the export carries last term's for one student.
        dpk::Table gdz = table("ClsGdz.xml");
        if (c.final())
            add(gdz, {{"iGdzId", 1},
                      {"iSitId", weak.sitId(2)},
                      {"iClsSesId", classSessionIdOf(kThisYear, 1)},
                      {"iAnsSesDwgId", sessionOfYearId(kThisYear, 1)},
                      {"bGdzGiudizio", QStringLiteral("L'alunno ha mostrato impegno discontinuo; permangono lacune in matematica.")},
                      {"dInsert", QDateTime(kFirstTermMeeting, QTime(17, 0))},
                      {"dStart", yearStart(kThisYear)},
                      {"dEnd", yearEnd(kThisYear)},
                      {"iClsId", kClsId}});
        save(gdz, "ClsGdz.xml");

        dpk::Table gdt = table("Gdt_GdzTemplate.xml");
        const std::pair<const char*, const char*> templates[] = {
            {"Profitto ottimo", "L'alunno/a ha partecipato con vivo interesse al dialogo educativo, raggiungendo in tutte le discipline risultati ottimi."},
            {"Profitto buono", "L'alunno/a ha mostrato impegno costante e ha conseguito una buona preparazione complessiva."},
            {"Profitto sufficiente", "L'alunno/a ha raggiunto gli obiettivi minimi nelle diverse discipline, con un impegno non sempre regolare."},
            {"Carenze nel primo quadrimestre", "L'alunno/a presenta carenze nelle discipline indicate, che dovrà colmare con le attività di recupero proposte."},
            {"Ammissione con delibera motivata", "Il Consiglio di classe, pur in presenza di una insufficienza, delibera l'ammissione all'Esame di Stato considerato il percorso complessivo."},
            {"Non ammissione", "Il Consiglio di classe, considerate le numerose assenze e la mancanza di elementi di valutazione, delibera la non ammissione."},
        };
        int gid = 0;
        for (const auto& [title, text] : templates)
            add(gdt, {{"iGdtId", ++gid}, {"sGdtTitolo", QString::fromUtf8(title)}, {"bGdtGiudizio", QString::fromUtf8(text)}});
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

        dpk::Table fin = table("ClsFin.xml");
        if (c.final())
            for (const Student& st : c.students) {
                const Coded& e = esiti[st.reg == kRegOnlyReligionConduct ? 4 : 3];
                add(fin, {{"iSitId", st.sitId(2)},
                          {"iPosFinId", e.id},
                          {"sStaFinDettSDesc", QString::fromUtf8(e.sdesc)},
                          {"iClsId", kClsId}});
            }
        save(fin, "ClsFin.xml");
    }

    struct Band {
        int id;
        int acsId;
        int medMin, medMax, creMin, creMax;
    };

    std::vector<Band> bands() const {
        // Bands by average: M < 6, M = 6, 6 < M ≤ 7, 7 < M ≤ 8, 8 < M ≤ 9, 9 < M ≤ 10.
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
                out.push_back({id++, kYears[y].acsId, med[b][0], med[b][1], credits[y][b][0], credits[y][b][1]});
            }
        return out;
    }

    static QString bandDesc(const Band& b) {
        if (b.medMax == 6 && b.medMin == 0)
            return QStringLiteral("M < 6");
        if (b.medMin == b.medMax)
            return QStringLiteral("M = %1").arg(b.medMin);
        return QStringLiteral("%1 < M ≤ %2").arg(b.medMin).arg(b.medMax);
    }

    const Band* bandFor(int acsId, double avg) const {
        static const std::vector<Band> all = bands();
        const Band* found = nullptr;
        for (const Band& b : all)
            if (b.acsId == acsId && avg == std::floor(avg) && b.medMin == int(avg) && b.medMax == int(avg))
                return &b;
        for (const Band& b : all)
            if (b.acsId == acsId && b.medMin < avg && avg <= b.medMax)
                found = &b;
        return found;
    }

    void writeCredits() const {
        dpk::Table bnd = table("Bnd_Bande.xml");
        for (const Band& b : bands())
            add(bnd, {{"iBndId", b.id},
                      {"iAcsId", b.acsId},
                      {"sAcsLDesc", QString::fromUtf8(kYears[b.acsId - kYears[0].acsId].acsDesc)},
                      {"sBndDesc", bandDesc(b)},
                      {"iBndMedMin", b.medMin},
                      {"iBndMedMax", b.medMax},
                      {"iBndCreMin", b.creMin},
                      {"iBndCreMax", b.creMax},
                      {"sBndMed", QStringLiteral("%1-%2").arg(b.medMin).arg(b.medMax)},
                      {"sBndCre", QStringLiteral("%1-%2").arg(b.creMin).arg(b.creMax)},
                      {"iLocked", 1}});
        save(bnd, "Bnd_Bande.xml");

        const char* const schoolItems[] = {"Olimpiadi di matematica", "Giornalino scolastico", "Orientamento in entrata",
                                           "Coro d'istituto", "Rappresentante degli studenti"};
        const char* const schoolShort[] = {"Olimpiadi", "Giornalino", "Orientamento", "Coro", "Rappresentante"};
        dpk::Table sco = table("Sco_Scol.xml");
        for (int i = 0; i < 5; ++i)
            add(sco, {{"iScoId", i + 1},
                      {"sScoLDesc", QString::fromUtf8(schoolItems[i])},
                      {"sScoSDesc", QString::fromUtf8(schoolShort[i])},
                      {"iScoPeso", 1},
                      {"iLocked", 0}});
        save(sco, "Sco_Scol.xml");
        const char* const trainingItems[] = {"Certificazione linguistica (B2 o superiore)", "Attività sportiva agonistica",
                                             "Volontariato", "Studi musicali in conservatorio", "Stage in azienda o ente"};
        const char* const trainingShort[] = {"Cert. lingue", "Sport", "Volontariato", "Musica", "Stage"};
        dpk::Table frm = table("Frm_Form.xml");
        for (int i = 0; i < 5; ++i)
            add(frm, {{"iFrmId", i + 1},
                      {"sFrmLDesc", QString::fromUtf8(trainingItems[i])},
                      {"sFrmSDesc", QString::fromUtf8(trainingShort[i])},
                      {"iFrmPeso", 1}});
        save(frm, "Frm_Form.xml");
        dpk::Table enc = table("Enc_Encomio.xml");
        add(enc, {{"iEncId", 1}, {"sEncLDesc", QStringLiteral("Encomio per il profitto")}, {"sEncSDesc", QStringLiteral("Profitto")}});
        add(enc, {{"iEncId", 2}, {"sEncLDesc", QStringLiteral("Encomio per il comportamento")}, {"sEncSDesc", QStringLiteral("Comportamento")}});
        save(enc, "Enc_Encomio.xml");

        // Credits of the third and fourth years, from the final grades of those years.
        dpk::Table cre = table("ClsCre.xml");
        dpk::Table creSco = table("ClsCreSco.xml");
        dpk::Table creFrm = table("ClsCreFrm.xml");
        dpk::Table med = table("AluMed.xml");
        int linkId = 1000000;
        for (const Student& st : c.students) {
            for (int y = 0; y < 2; ++y) {
                const Year& yr = kYears[y];
                const std::vector<int>& grades = st.earlier.at(y);
                double sum = 0;
                for (int g : grades) {
                    sum += g;
                    add(med, {{"iScaLivValore", double(g)}, {"iSitId", st.sitId(y)}});
                }
                const double avg = round2(sum / double(grades.size()));
                const Band* b = bandFor(yr.acsId, avg);
                const int creId = 1000000 + (y + 3) * 1000 + st.reg;
                const bool extra = (st.schoolItems[std::size_t(y)] || st.trainingItems[std::size_t(y)]) && b &&
                                   b->creMax > b->creMin;
                const int base = b ? b->creMin : 0;
                const QDateTime when(QDate(yr.firstYear + 1, 6, 12), QTime(16, 0));
                add(cre, {{"iSitId", st.sitId(y)},
                          {"iCreId", creId},
                          {"sClsSDesc", QString::fromUtf8(yr.cls)},
                          {"sAnnoScol", schoolYearText(yr)},
                          {"fCreMediaVoti", avg},
                          {"iBndId", b ? QVariant(b->id) : QVariant()},
                          {"sBndMed", b ? QVariant(QStringLiteral("%1-%2").arg(b->medMin).arg(b->medMax)) : QVariant()},
                          {"sBndDesc", b ? QVariant(bandDesc(*b)) : QVariant()},
                          {"sBndCre", b ? QVariant(QStringLiteral("%1-%2").arg(b->creMin).arg(b->creMax)) : QVariant()},
                          {"iCrePerMedia", base},
                          {"iCreOutBanda", 0},
                          {"iCreFrmSco", extra ? 1 : 0},
                          {"iCreSosp", 0},
                          {"iCreRecup", 0},
                          {"iCreCredito", base + (extra ? 1 : 0)},
                          {"bCreNota", y == 1 && st.earlierDebtSubject
                                           ? QVariant(QStringLiteral("Credito attribuito dopo la verifica di fine agosto."))
                                           : QVariant()},
                          {"iAcsId", yr.acsId},
                          {"iAnsId", yr.ansId},
                          {"iAnaId", st.anaId()},
                          {"dInsert", when},
                          {"dStart", yearStart(yr)},
                          {"dEnd", yearEnd(yr)}});
                if (const int item = st.schoolItems[std::size_t(y)])
                    add(creSco, {{"iCreScoId", ++linkId}, {"iCreId", creId}, {"iScoId", item},
                                 {"dInsert", when}, {"dStart", yearStart(yr)}, {"dEnd", yearEnd(yr)}});
                if (const int item = st.trainingItems[std::size_t(y)])
                    add(creFrm, {{"iCreFrmId", ++linkId}, {"iCreId", creId}, {"iFrmId", item},
                                 {"dInsert", when}, {"dStart", yearStart(yr)}, {"dEnd", yearEnd(yr)}, {"iClsId", yr.clsId}});
            }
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
            const Year& yr = kYears[yearIndex];
            const Teacher* t = c.teacherOf(s);
            add(deb, {{"iDebId", ++id},
                      {"iMatId", matId(s)},
                      {"sMatSDesc", QString::fromUtf8(s.sdesc)},
                      {"sMatLDesc", QString::fromUtf8(s.ldesc)},
                      {"sMatCodUser", QString::fromUtf8(s.code)},
                      {"iDesSufficiente", outcome == 1 ? QVariant(1) : QVariant()},
                      {"dDebAttr", assigned},
                      {"dDebVer", checked.isValid() ? QVariant(checked) : QVariant()},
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
                      {"bDebNota", note.isEmpty() ? QVariant() : QVariant(note)},
                      {"dInsert", QDateTime(assigned, QTime(17, 30))},
                      {"dStart", yearStart(yr)},
                      {"dEnd", yearEnd(yr)},
                      {"iClsId", yr.clsId},
                      {"iAnaId", st.anaId()},
                      {"iAnsId", yr.ansId},
                      {"iSitId", st.sitId(yearIndex)}});
        };
        auto values = [&](const Student& st, int ansId, int subj, int comp, double grade, double proposal) {
            add(mvot, {{"iAnaId", st.anaId()}, {"iAnsId", ansId}, {"iMatId", matId(subject(subj))},
                       {"iCmpScaId", comp}, {"iScaLivValore", grade}});
            add(mvtp, {{"iAnaId", st.anaId()}, {"iAnsId", ansId}, {"iMatId", matId(subject(subj))},
                       {"iCmpScaId", comp}, {"fPrpScaLivValore", proposal}});
        };
        for (const Student& st : c.students) {
            // Fourth year: judgement suspended in June, made good at the end of August.
            if (const int subj = st.earlierDebtSubject) {
                debt(st, 1, subj, 3, 1, QDate(2024, 6, 12), QDate(2024, 8, 30),
                     QStringLiteral("Prova di verifica di fine agosto superata."));
                for (int comp : subject(subj).comps)
                    if (comp)
                        values(st, kYears[1].ansId, subj, comp, 5, comp == CmpScritto ? 4.5 : 5);
            }
            // This year: the shortfalls of the first term, checked in March.
            for (const auto& [subj, worst] : firstTermShortfalls(c, st)) {
                const int type = implications(*worst).first;
                const int outcome = c.final() ? (recoveredInFinal(c, st, subj) ? 1 : 2) : 0;
                debt(st, 2, subj, type, outcome, kFirstTermMeeting, c.final() ? kRemedialChecked : QDate(), QString());
                for (const Mark& m : st.first)
                    if (m.subject == subj)
                        values(st, kAnsId, subj, m.comp, c.scales.gradeScale(m.comp)[std::size_t(m.grade)].value,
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
            if (const Teacher* t = c.teacherOf(s))
                add(doc, {{"iAnaId", t->anaId}, {"sDocNome", t->name}, {"iClsId", kClsId}, {"iMatId", matId(s)}});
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
            add(tip, {{"iTreId", r.id}, {"sTreLDesc", QString::fromUtf8(r.ldesc)}, {"sTreSDesc", QString::fromUtf8(r.sdesc)},
                      {"iTrePeso", r.value}});
        save(tip, "TipoRec.xml");
        dpk::Table esi = table("EsitoRec.xml");
        for (const Coded& o : kRemedialOutcomes)
            add(esi, {{"iEreId", o.id}, {"sEreLDesc", QString::fromUtf8(o.ldesc)}, {"sEreSDesc", QString::fromUtf8(o.sdesc)},
                      {"iPesoRec", o.value}});
        save(esi, "EsitoRec.xml");
        dpk::Table prova = table("ProvaRec.xml");
        const std::pair<const char*, const char*> tests[] = {
            {"Prova scritta", "Scritta"}, {"Prova orale", "Orale"}, {"Prova scritta e orale", "Scritta e orale"}, {"Prova pratica", "Pratica"}};
        int pid = 0;
        for (const auto& [l, s] : tests)
            add(prova, {{"iPvrId", ++pid}, {"sPvrLDesc", QString::fromUtf8(l)}, {"sPvrSDesc", QString::fromUtf8(s)}});
        save(prova, "ProvaRec.xml");
        dpk::Table fasi = table("FasiRec.xml");
        add(fasi, {{"iAnsFreDwgId", kPhaseFirstTerm}, {"sFreSDesc", QStringLiteral("Recupero primo quadrimestre")},
                   {"sFreLDesc", QStringLiteral("Attività di recupero dopo lo scrutinio del primo quadrimestre")}, {"iAnsId", kAnsId}});
        add(fasi, {{"iAnsFreDwgId", kPhaseSummer}, {"sFreSDesc", QStringLiteral("Recupero estivo")},
                   {"sFreLDesc", QStringLiteral("Attività di recupero dopo lo scrutinio finale")}, {"iAnsId", kAnsId}});
        save(fasi, "FasiRec.xml");

        // Remedial work of the first term; records of the school office are numbered from
        // 1000000 up, so the numbers gev gives its own records stay below.
        dpk::Table rec = table("Rec.xml");
        int id = 1000000;
        for (const Student& st : c.students)
            for (const auto& [subj, worst] : firstTermShortfalls(c, st)) {
                const bool written = subject(subj).comps[0] == CmpScritto;
                const int outcome = c.final() ? (recoveredInFinal(c, st, subj) ? 1 : 2) : 0;
                add(rec, {{"iRecId", ++id},
                          {"iTreId", implications(*worst).second},
                          {"iEreId", nullable(outcome)},
                          {"iMatId", matId(subject(subj))},
                          {"iSitId", st.sitId(2)},
                          {"iAnsFreDwgId", kPhaseFirstTerm},
                          {"dRecAttr", kRemedialAssigned},
                          {"dRecVer", c.final() ? QVariant(kRemedialChecked) : QVariant()},
                          {"iPvrId", written ? 3 : 2}});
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
        const QString text = QStringLiteral("[Esportazione]\r\nClasse=5B\r\nSessione=%1\r\nAnnoScolastico=%2\r\nData=%3\r\n"
                                            "\r\n[DebDef]\r\niDtpDtdId=1\r\n")
                                 .arg(c.final() ? QStringLiteral("Scrutinio finale") : QStringLiteral("Primo quadrimestre"),
                                      schoolYearText(kThisYear), when);
        files::writeFileAtomically(classdata::workFilePath(m_dir, QStringLiteral("Info.ini")), text.toUtf8());
    }

    QString m_dir;
    const DemoClass& c;
};

} // namespace

int classSessionId(Session s) { return classSessionIdOf(kThisYear, s == Session::Finale ? 2 : 1); }
int studentSitId(int reg) { return 90000 + reg; }
int studentAnaId(int reg) { return 15000 + reg; }

void writeDemoClass(const QString& dir, const Options& options) {
    const DemoClass c = buildClass(options);
    FolderWriter(dir, c).writeAll();
}

} // namespace mkclass
