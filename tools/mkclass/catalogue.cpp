/*
 * Computes the demo class's derived values: the ids and dates of its three-year history, lookups
 * into the component and subject tables, the level lists of each scale, and the credit bands. Ids
 * are built by multiplying by 100 and adding a number, so a class-session subject id contains its
 * class session, which in turn contains the class. Levels take consecutive ids from a fixed first
 * id per scale. The bands are the only state; they are built once, on the first call.
 */
#include "tools/mkclass/catalogue.h"

#include <cmath>

namespace mkclass {

// Index 0 is two years before the current one. For course year 3, i = 0..2 give first years
// 2022..2024, ansId 22..24, course years 1..3, clsId 110, 211, 312 and classes "1B", "2B", "3B".
std::array<Year, 3> historyOf(int courseYear) {
    std::array<Year, 3> out;
    for (int i = 0; i < 3; ++i) {
        const int first = 2022 + i;
        const int cy = courseYear - 2 + i;
        out[std::size_t(i)] = {22 + i, first, cy, cy * 100 + first - 2012, QStringLiteral("%1B").arg(cy)};
    }
    return out;
}

// courseYear must be 0..5 to index the table; 0 gives an empty name.
const char* courseYearDesc(int courseYear) {
    static const char* const names[] = {"", "Primo anno", "Secondo anno", "Terzo anno", "Quarto anno", "Quinto anno"};
    return names[courseYear];
}

QString schoolYearText(const Year& y) { return QStringLiteral("%1/%2").arg(y.firstYear).arg(y.firstYear + 1); }
QDate yearStart(const Year& y) { return QDate(y.firstYear, 9, 1); }
QDate yearEnd(const Year& y) { return QDate(y.firstYear + 1, 8, 31); }

// For example, ansId 24 with session 2 gives 2402, class 312 gives class session 31202, and its
// subject 6 gives 3120206.
int sessionOfYearId(const Year& y, int ses) { return y.ansId * 100 + ses; }
int classSessionIdOf(const Year& y, int ses) { return y.clsId * 100 + ses; }
int classSessionSubjectId(int clsSesId, int subjectNo) { return clsSesId * 100 + subjectNo; }

// An unknown id falls back to the first component.
const Component& component(int id) {
    for (const Component& c : kComponents)
        if (c.id == id)
            return c;
    return kComponents[0];
}

// Scale ids 1 to 4 have their own names; 5 and every other id get the remedial-outcome name.
const char* scaleDesc(int scaId) {
    switch (scaId) {
    case 1: return "Voti in decimi";
    case 2: return "Giudizi (IRC e attività alternativa)";
    case 3: return "Livelli (tassonomie)";
    case 4: return "Tipi di recupero";
    default: return "Esiti dei recuperi";
    }
}

// Subjects are numbered from 1 and stored in order, so number n is element n - 1.
const Subject& subject(int no) { return kSubjects[no - 1]; }
// For example, subject 6 gives iMatId 106 and iMatRmaId 506, while conduct takes its own fixed id.
int matId(const Subject& s) { return s.no == kSubjCon ? kMatIdConduct : 100 + s.no; }
int matRmaId(const Subject& s) { return 500 + s.no; }
// Bit n marks course year n. kLastThree sets bits 3 to 5, so Storia is taught in year 3 but not in
// year 2.
bool taughtIn(const Subject& s, int courseYear) { return ((s.years >> courseYear) & 1) != 0; }
bool countsInAverage(const Subject& s) { return s.inAverage && s.no != kSubjCon; }
bool hasTaxonomies(const Subject& s) { return countsInAverage(s); }
bool judgedApart(int subjectNo) { return subjectNo == kSubjCon || subjectNo == kSubjRel || subjectNo == kSubjAlt; }

// Only subjects inside the study plan are considered, in table order. For example, year 2 gives 16
// (Geostoria) and year 3 gives 17 (Lab. chimica).
int subjectEndingIn(int courseYear) {
    for (const Subject& s : kSubjects)
        if (s.order > 0 && taughtIn(s, courseYear) && !taughtIn(s, courseYear + 1))
            return s.no;
    return 0;
}

// Empty slots are dropped. A subject in the average adds the four taxonomy components when asked,
// so Italiano gives 1, 2, 6, 7, 8, 9.
std::vector<int> componentsOf(const Subject& s, bool withTaxonomies) {
    std::vector<int> out;
    for (int c : s.comps)
        if (c)
            out.push_back(c);
    if (withTaxonomies && hasTaxonomies(s))
        out.insert(out.end(), {CmpImpegno, CmpPartecipazione, CmpTipoRecupero, CmpEsitoRecupero});
    return out;
}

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
    // The levels take ids 1001..1020 in table order and are sufficient from value 6; NC follows
    // with id 1021.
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
    // Each grade is copied with a new id and a gradeIndex pointing back to it. After each whole
    // valued grade from 4 to 9 comes a "+" level worth 0.25 more; for example, 5 is followed by
    // "5+" at 5.25, and "6+" is the first sufficient one.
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
    // Ids run from firstId, gradeIndex is the position 0..5, and the levels are sufficient from
    // SUF (6).
    std::vector<Level> out;
    int id = firstId;
    int i = 0;
    for (const auto& e : t)
        out.push_back({id++, QString::fromUtf8(e.s), QString::fromUtf8(e.l), e.v, e.v >= 6, i++});
    return out;
}

std::vector<Level> makeSimpleLevels(int firstId,
                                    std::initializer_list<std::tuple<const char*, const char*, int, bool>> t) {
    // Ids run consecutively from firstId in the order of the tuples.
    std::vector<Level> out;
    int id = firstId;
    for (const auto& [s, l, v, suff] : t)
        out.push_back({id++, QString::fromUtf8(s), QString::fromUtf8(l), double(v), suff});
    return out;
}

std::pair<int, int> implications(const Level& proposal) {
    // A sufficient or unvalued proposal implies nothing. Below 5 it implies a serious debt and a
    // course; from 5 up to 6 it implies a mild debt and individual study. For example, 4½ gives
    // (2, 1) and 5+ gives (1, 2).
    if (proposal.sufficient || !proposal.valued)
        return {0, 0};
    return proposal.value < 5 ? std::pair{kDebtSerious, kTreCourse} : std::pair{kDebtMild, kTreStudy};
}

// Only the conduct component refuses unvalued levels such as NC.
bool levelAllowed(int comp, const Level& l) { return l.valued || comp != CmpCondotta; }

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
        // A credit pair of {0, 0} yields no band, so course years 3 and 4 get five bands each and
        // year 5 gets six, with ids 3001 to 3016.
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

// A band from 0 to 6 reads "M < 6", a one-value band "M = 6", and the others read like "7 < M ≤
// 8".
QString bandDesc(const Band& b) {
    if (b.medMax == 6 && b.medMin == 0)
        return QStringLiteral("M < 6");
    if (b.medMin == b.medMax)
        return QStringLiteral("M = %1").arg(b.medMin);
    return QStringLiteral("%1 < M ≤ %2").arg(b.medMin).arg(b.medMax);
}
QString bandMed(const Band& b) { return QStringLiteral("%1-%2").arg(b.medMin).arg(b.medMax); }
QString bandCre(const Band& b) { return QStringLiteral("%1-%2").arg(b.creMin).arg(b.creMax); }

// A whole average first matches a one-value band, and only M = 6 exists. Otherwise the last band
// with medMin < avg ≤ medMax is taken. For example, 6 gives the M = 6 band and 6.5 gives the 6-7
// band; 5.8 finds M < 6 in year 5, but nullptr in years 3 and 4.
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

// For example, 7.456 / 0.01 is 745.6, which rounds to 746 and gives 7.46; exact halves round to
// even under the default mode.
double round2(double v) { return std::nearbyint(v / 0.01) / 100.0; }

// Only course years 3 to 5 carry a credit, the same years that have bands.
bool hasCredit(const Year& y) { return y.courseYear >= 3; }

} // namespace mkclass
