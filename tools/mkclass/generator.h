#pragma once

// The demo class drawn from its seed: who is in it, the grades, proposals and levels of both
// terms, the debts and the credits, and the rules that derive one from the other.

#include "tools/mkclass/people.h"

#include <QDateTime>

#include <utility>
#include <vector>

namespace mkclass {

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
        out.reserve(list.size());
        for (const Subject* s : list)
            out.push_back(s->no);
        return out;
    }
};

// The insufficient subjects of a term (conduct, religion and the alternative activity are
// judged apart; a grade that was not classified is no shortfall) with their worst proposal.
std::vector<std::pair<int, const Level*>> shortfalls(const DemoClass& c, const std::vector<Mark>& marks);
std::vector<std::pair<int, const Level*>> firstTermShortfalls(const DemoClass& c, const Student& st);
// The subjects of a student whose judgement is suspended in June.
std::vector<std::pair<int, const Level*>> juneShortfalls(const DemoClass& c, const Student& st);
// Whether the teachers' June proposals of a subject are all sufficient: a shortfall the
// council only lifts with its aid has not been made good.
bool recoveredInFinal(const DemoClass& c, const Student& st, int subjectNo);
// The outcome of the remedial work and of the debt of a first-term shortfall: known only by
// the final meeting, and even then not yet entered for two students.
int firstTermOutcome(const DemoClass& c, const Student& st, int subjectNo);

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
std::vector<CurrentDebt> currentDebts(const DemoClass& c, const Student& st);
// The debt state the credits read: 0 no debts, 1 one not made good, 2 all made good.
int debtState(const std::vector<CurrentDebt>& debts);
// The student's grade average of the current term: per subject the mean of the classified
// grades weighted by their components, over the subjects of the study plan that count
// (religion and conduct apart).
double currentAverage(const DemoClass& c, const Student& st);

// The whole class for the options, the same for the same seed.
DemoClass buildClass(const Options& options);

// The credit of an earlier year (course years three and four), from its final grades.
struct EarlierCredit {
    double average = 0;
    const Band* band = nullptr;
    int byAverage = 0;
    bool extra = false;
    int credit = 0;
};

EarlierCredit earlierCredit(const DemoClass& c, const Student& st, int y);
int creditId(const Year& y, const Student& st);

} // namespace mkclass
