// Previous-year debts as the debt charts count them, and the debt table of the prints.
#include "tav/core/chartdata.h"
#include "tav/core/debttable.h"

#include "platform/datapacket/table.h"

#include <gtest/gtest.h>

using namespace tav;

namespace {

// DebitiP 1 marks a cleared previous-year debt, 0 one not cleared, and -1 no previous debt.
// sDtdLDesc holds the current-year debt text.
SubjectRow debt(qint64 id, const char* name, const QString& subject, qint64 debitiP, const char* current = "") {
    SubjectRow r;
    r.iidAlunno = id;
    r.sCognomeNome = QString::fromUtf8(name);
    r.sMatLDesc = subject;
    r.DebitiP = debitiP;
    r.sDtdLDesc = QString::fromUtf8(current);
    return r;
}

// The English and French names share their first 20 characters, "Lingua e cultura str". The debt
// table must still tell them apart.
const QString kInglese = QStringLiteral("Lingua e cultura straniera (inglese)");
const QString kFrancese = QStringLiteral("Lingua e cultura straniera (francese)");
const QString kArte = QStringLiteral("Disegno e storia dell'arte");

} // namespace

TEST(PreviousDebts, SharesTruncateTheClearedAndCompleteTheOther) {
    struct Case {
        int cleared, notCleared, clearedPercent, notClearedPercent;
    };
    // The cleared share is truncated and the other is 100 minus it. For example, 3 of 7 is 42.86,
    // which gives 42 and 58, and 2 of 3 is 66.67, which gives 66 and 34. No debts at all give 0
    // and 0.
    const Case cases[] = {{3, 4, 42, 58}, {1, 2, 33, 67}, {2, 1, 66, 34}, {5, 0, 100, 0}, {0, 3, 0, 100}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        std::vector<SubjectRow> rows;
        for (int i = 0; i < c.cleared; ++i)
            rows.push_back(debt(i, "A", kArte, 1));
        for (int i = 0; i < c.notCleared; ++i)
            rows.push_back(debt(i, "A", kArte, 0));
        // A row with -1 counts in neither number, so on its own it does not make hasPreviousDebts
        // true.
        rows.push_back(debt(99, "Senza", kArte, -1));
        const DebtCount count = previousDebts(rows);
        EXPECT_EQ(count.cleared, c.cleared);
        EXPECT_EQ(count.notCleared, c.notCleared);
        EXPECT_EQ(count.percent().first, c.clearedPercent) << c.cleared << "/" << c.notCleared;
        EXPECT_EQ(count.percent().second, c.notClearedPercent) << c.cleared << "/" << c.notCleared;
        EXPECT_EQ(hasPreviousDebts(rows), c.cleared + c.notCleared > 0);
    }
}

TEST(PreviousDebts, PerSubjectInNameOrderWithoutReligionAndConduct) {
    const std::vector<SubjectRow> rows = {
        debt(1, "A", kInglese, 1),
        debt(2, "B", kInglese, 0),
        debt(3, "C", kInglese, 0),
        debt(1, "A", kArte, -1),
        debt(2, "B", QStringLiteral("RELIGIONE"), 0),
        debt(3, "C", QStringLiteral("Condotta"), 1),
        debt(1, "A", QStringLiteral("Matematica"), 1),
    };
    // English has 1 cleared of 3, which gives 33/67. Mathematics has 1 of 1, which gives 100/0.
    // Religion and conduct get no bar, whatever their values.
    const QList<QPair<QString, DebtCount>> bySubject = previousDebtsBySubject(rows);
    QStringList texts;
    for (const auto& [subject, count] : bySubject)
        texts << QStringLiteral("%1 %2/%3").arg(subject).arg(count.percent().first).arg(count.percent().second);
    // Art, without previous-year debts, is no bar.
    EXPECT_EQ(texts, QStringList({"Lingua e cultura straniera (inglese) 33/67", "Matematica 100/0"}));
    // The overall share counts the two subjects left out of the bars.
    const DebtCount all = previousDebts(rows);
    // Cleared: English 1, Conduct 1 and Mathematics 1. Not cleared: English 2 and Religion 1.
    EXPECT_EQ(all.cleared, 3);
    EXPECT_EQ(all.notCleared, 3);
}

TEST(DebtTable, StudentsAndSubjectsByNameCellsByFullSubjectName) {
    const std::vector<SubjectRow> rows = {
        debt(7, "Rossi Mario", kInglese, 1),
        debt(7, "Rossi Mario", kFrancese, 0),
        debt(7, "Rossi Mario", kArte, -1),
        debt(3, "Bianchi Anna", kArte, -1, "Carenza lieve"), // a current-year debt only
        debt(3, "Bianchi Anna", kInglese, -1),
        debt(5, "Verdi Luca", QStringLiteral("RELIGIONE"), 0), // listed, but no column
        debt(6, "Neri Sara", kInglese, -1),                    // no debt: not listed
        debt(9, "Abate Ugo", QStringLiteral("Matematica"), -1),
    };
    // A student is listed only with a previous-year value of 0 or 1, or with current-year debt
    // text. Students are sorted by name, so Abate (only -1) and Neri are missing. A subject
    // becomes a column only through such a debt, and never for Religion. That is why Mathematics,
    // Abate's only subject, has no column.
    const DebtTable t = buildDebtTable(rows);
    QStringList students;
    for (const DebtTable::Student& s : t.students)
        students << QStringLiteral("%1 %2").arg(s.id).arg(s.name);
    EXPECT_EQ(students, QStringList({"3 Bianchi Anna", "7 Rossi Mario", "5 Verdi Luca"}));
    // Two subjects with the same first 20 characters stay two columns.
    EXPECT_EQ(t.subjects, QStringList({kArte, kFrancese, kInglese}));
    struct Case {
        qint64 student;
        QString subject;
        const char* mark;
    };
    // A cleared debt shows as "S" and a debt not cleared as "N". A -1 value, or a student with no
    // row for that subject, shows as empty.
    const Case cases[] = {{7, kInglese, "S"}, {7, kFrancese, "N"}, {7, kArte, ""},   {3, kArte, ""},
                          {3, kInglese, ""},  {3, kFrancese, ""},  {5, kInglese, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(t.mark(c.student, c.subject), QString::fromUtf8(c.mark)) << c.student << c.subject.toStdString();
    EXPECT_EQ(t.cell(3, kArte).debitoC, QStringLiteral("Carenza lieve"));
    // A cell with no row behind it reports -1, like a subject without a previous debt.
    EXPECT_EQ(t.cell(3, kFrancese).debitiP, -1);

    // Headings are cut to the given width of 20. Both languages then read "Lingua e cultura str",
    // while sMatLDesc keeps the full names as keys.
    dpk::Table headings = debtSubjectsTable(t, 20);
    QStringList keys, titles;
    for (headings.first(); !headings.eof(); headings.next()) {
        keys << headings.field(u"sMatLDesc").asString();
        titles << headings.field(u"sIntestazione").asString();
    }
    EXPECT_EQ(keys, t.subjects);
    EXPECT_EQ(titles, QStringList({"Disegno e storia del", "Lingua e cultura str", "Lingua e cultura str"}));
    // Names are cut to 10 characters, so "Bianchi Anna", the first by name, becomes "Bianchi An".
    dpk::Table names = debtStudentsTable(t, 10);
    names.first();
    EXPECT_EQ(names.field(u"sCognomeNome").asString(), QStringLiteral("Bianchi An"));
}
