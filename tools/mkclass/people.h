#pragma once

// The people of the demo class: its teachers and its students, their names and addresses and
// what each student is given in every subject.

#include "tools/mkclass/catalogue.h"
#include "tools/mkclass/rng.h"

#include <QDate>
#include <QString>

#include <array>
#include <map>
#include <vector>

namespace mkclass {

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

// The teachers of the school in a drawn order: the first nine hold the class's chairs.
void drawTeachers(Rng& rng, std::vector<Teacher>& chairs, std::vector<Teacher>& others);
// The students of the class, with distinct surnames, numbered in register order by surname
// and name, each on a study plan.
std::vector<Student> drawStudents(const Options& options, Rng& rng);
// The address the letters to a student go to. The draws are made for every student, also for
// the one who has no address on file.
void drawAddress(Student& st, Rng& rng);

} // namespace mkclass
