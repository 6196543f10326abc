/*
 * Draws the people of the demo class from one shared Rng: the school's teachers with shuffled
 * surnames, the students with distinct surnames in register order, and each student's address.
 * Every draw advances the same generator, so the class a seed gives depends on the order of the
 * calls and on the number of draws each one makes. drawStudents runs its own shuffle, a pass of
 * draws per student, a sort, the renaming of one student, a second sort and then the numbering.
 * drawAddress draws even when it stores nothing, so the students after it get the same addresses
 * either way.
 */
#include "tools/mkclass/people.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace mkclass {
namespace {

// drawStudents takes the first options.students entries of a shuffle of these 60 surnames, so
// surnames are distinct as long as the class has no more than 60 students.
const char* const kSurnames[] = {
    "Rossi",     "Russo",     "Ferrari",   "Esposito", "Bianchi",    "Romano",     "Colombo",    "Ricci",    "Marino",
    "Greco",     "Bruno",     "Gallo",     "Conti",    "De Luca",    "Mancini",    "Costa",      "Giordano", "Rizzo",
    "Lombardi",  "Moretti",   "Barbieri",  "Fontana",  "Santoro",    "Mariani",    "Rinaldi",    "Caruso",   "Ferrara",
    "Galli",     "Martini",   "Leone",     "Longo",    "Gentile",    "Martinelli", "Vitale",     "Serra",    "Coppola",
    "De Santis", "D'Angelo",  "Marchetti", "Parisi",   "Villa",      "Conte",      "Ferraro",    "Fabbri",   "Marini",
    "Grasso",    "Valentini", "Messina",   "Sala",     "De Angelis", "Gatti",      "Pellegrini", "Palumbo",  "Sanna",
    "Farina",    "Rizzi",     "Monti",     "Cattaneo", "Benedetti",  "Orlando"};
// Both name lists hold 25 entries, and any two people may draw the same first name.
const char* const kFemaleNames[] = {"Giulia",   "Chiara", "Francesca", "Sara",    "Martina", "Alessia", "Giorgia",
                                    "Federica", "Elisa",  "Valentina", "Sofia",   "Aurora",  "Alice",   "Beatrice",
                                    "Ginevra",  "Noemi",  "Arianna",   "Camilla", "Elena",   "Matilde", "Irene",
                                    "Anna",     "Silvia", "Nicole",    "Greta"};
const char* const kMaleNames[] = {"Alessandro", "Lorenzo",  "Matteo",   "Andrea",   "Leonardo", "Francesco", "Riccardo",
                                  "Tommaso",    "Gabriele", "Davide",   "Edoardo",  "Federico", "Marco",     "Luca",
                                  "Simone",     "Pietro",   "Filippo",  "Giovanni", "Nicolò",   "Samuele",   "Michele",
                                  "Stefano",    "Giacomo",  "Emanuele", "Daniele"};
// These 16 surnames are all used: drawTeachers gives the first nine of its shuffle to the chairs
// and the other seven to the rest of the school.
const char* const kTeacherSurnames[] = {"Albertini", "Bellini", "Carrara", "Donati", "Ferretti", "Guidi",
                                        "Lazzari",   "Morelli", "Negri",   "Pagano", "Quaranta", "Sartori",
                                        "Tosi",      "Vergani", "Zanetti", "Bassi"};
// The student with the long name and the apostrophe that every class has.
const char* const kLongSurname = "D'Angelo";
// Written together with kLongSurname by placeLongName, which also makes the student female to
// match the name.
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
// Milano appears twice with different postcodes, so a uniform draw over the list picks it twice as
// often as any other town.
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

// Gives the long name with the apostrophe to one student, keeping the register order: the
// student already called D'Angelo, or the one whose place in the order D'Angelo would take.
void placeLongName(std::vector<Student>& students) {
    // At least one student must be present: on an empty vector the fallback below would step
    // before begin.
    const QString surname = QString::fromUtf8(kLongSurname);
    // If D'Angelo was drawn, the first student with that surname only gets the new first name.
    auto it = std::find_if(students.begin(), students.end(), [&](const Student& s) { return s.surname == surname; });
    if (it == students.end()) {
        // Otherwise the student renamed is the first one whose surname sorts after D'Angelo.
        // Example: Colombo, Esposito, Rossi become Colombo, D'Angelo, Rossi, so the order does not
        // change.
        it = std::find_if(students.begin(), students.end(),
                          [&](const Student& s) { return s.surname.compare(surname, Qt::CaseInsensitive) > 0; });
        if (it == students.end())
            --it;
    }
    it->surname = surname;
    it->name = QString::fromUtf8(kLongName);
    it->female = true;
}

} // namespace

void drawTeachers(Rng& rng, std::vector<Teacher>& chairs, std::vector<Teacher>& others) {
    std::vector<int> surnameOrder(std::size(kTeacherSurnames));
    for (std::size_t i = 0; i < surnameOrder.size(); ++i)
        surnameOrder[i] = int(i);
    // Fisher–Yates shuffle of the surname indices, drawing i from 15 down to 1, so 15 draws come
    // before any name is drawn.
    for (std::size_t i = surnameOrder.size() - 1; i > 0; --i)
        std::swap(surnameOrder[i], surnameOrder[std::size_t(rng.below(int(i) + 1))]);
    for (std::size_t i = 0; i < surnameOrder.size(); ++i) {
        // Each teacher uses two draws, sex first and then first name, and each teacher is about
        // 60% likely to be female.
        const bool female = rng.chance(0.6);
        const char* first = female ? kFemaleNames[rng.below(int(std::size(kFemaleNames)))]
                                   : kMaleNames[rng.below(int(std::size(kMaleNames)))];
        // anaIds run from 2001 to 2016 in drawn order, so the first chair, whom
        // DemoClass::coordinator returns, always has 2001.
        Teacher t{2001 + int(i),
                  QString::fromUtf8(kTeacherSurnames[surnameOrder[i]]) + QLatin1Char(' ') + QString::fromUtf8(first)};
        (i < 9 ? chairs : others).push_back(t);
    }
}

std::vector<Student> drawStudents(const Options& options, Rng& rng) {
    std::vector<Student> students;
    std::vector<int> pool(std::size(kSurnames));
    for (std::size_t i = 0; i < pool.size(); ++i)
        pool[i] = int(i);
    // The same shuffle as in drawTeachers, over all 60 surnames, so each seed fixes which surnames
    // enter the class.
    for (std::size_t i = pool.size() - 1; i > 0; --i)
        std::swap(pool[i], pool[std::size_t(rng.below(int(i) + 1))]);
    for (int i = 0; i < options.students; ++i) {
        Student st;
        st.surname = QString::fromUtf8(kSurnames[pool[std::size_t(i)]]);
        st.female = rng.chance(0.55);
        st.name = QString::fromUtf8(st.female ? kFemaleNames[rng.below(int(std::size(kFemaleNames)))]
                                              : kMaleNames[rng.below(int(std::size(kMaleNames)))]);
        // Ability lies in [5.7, 9.1) and each offset in [-1.1, 0.9), because real() is in [0, 1).
        st.ability = 5.7 + rng.real() * 3.4;
        for (double& o : st.offset)
            o = rng.real() * 2.0 - 1.1;
        students.push_back(std::move(st));
    }
    // Case-insensitive by surname, then by first name. The surnames are distinct, so the first
    // name only matters if two surnames differ in case alone.
    auto registerOrder = [](const Student& a, const Student& b) {
        const int bySurname = a.surname.compare(b.surname, Qt::CaseInsensitive);
        return bySurname != 0 ? bySurname < 0 : a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    };
    std::sort(students.begin(), students.end(), registerOrder);
    placeLongName(students);
    // Sorts again after the rename so that the register numbers given below follow the names as
    // they now stand. The sort is stable, so students that compare equal keep their places.
    std::stable_sort(students.begin(), students.end(), registerOrder);
    // With 16 or more students, register number 15 also gets the alternative plan. Otherwise 0
    // matches no one, because numbering starts at 1.
    const int otherPlanReg2 = options.students >= 16 ? 15 : 0;
    for (std::size_t i = 0; i < students.size(); ++i) {
        Student& st = students[i];
        // Register numbers are 1-based and follow the sorted order, which FolderWriter::student
        // relies on when it indexes by reg - 1.
        st.reg = int(i) + 1;
        if (st.reg == kRegOtherStudyPlan || st.reg == otherPlanReg2)
            st.pst = kPstIdAlternative;
        // Student::takes uses this flag to give the subject outside the study plans to this one
        // student in the current year only.
        st.outsidePlanSubject = st.reg == kRegOutsidePlan;
    }
    return students;
}

void drawAddress(Student& st, Rng& rng) {
    // All three draws (town, street and a house number from 1 to 120) come before the check below,
    // so skipping a student does not shift the draws of the others.
    const Town& town = kTowns[rng.below(int(std::size(kTowns)))];
    const char* street = kStreets[rng.below(int(std::size(kStreets)))];
    const int number = 1 + rng.below(120);
    // The address fields of this student stay empty, and the writer turns them into null fields
    // through nullable.
    if (st.reg == kRegOtherStudyPlan)
        return; // not on file
    // Gives a street and number such as "Via Roma, 12".
    st.street = QStringLiteral("%1, %2").arg(QString::fromUtf8(street)).arg(number);
    st.postcode = QString::fromLatin1(town.postcode);
    st.town = QString::fromUtf8(town.name);
    st.province = QString::fromLatin1(town.province);
}

} // namespace mkclass
