#include "tools/mkclass/generator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace mkclass {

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

namespace {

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

} // namespace

DemoClass buildClass(const Options& options) {
    DemoClass c;
    c.options = options;
    c.years = historyOf(options.courseYear);
    Rng rng(options.seed);

    // Teachers: one per chair, then a few more of the school.
    drawTeachers(rng, c.teachers, c.otherTeachers);

    // Students: distinct surnames, register order by surname and name.
    c.students = drawStudents(options, rng);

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
        drawAddress(st, rng);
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

} // namespace mkclass
