// The subject board's figures: order, unclassified students, scores and class values, the
// median the charts compare with, the middle lines and the colours; and the subject charts'
// data.
#include "tav/core/chartdata.h"
#include "tav/core/subjectboard.h"

#include "platform/datapacket/table.h"

#include <gtest/gtest.h>

using namespace tav;

namespace {

// Other rows in fourAndOne are named with a prefix of this name or a longer form of it. Only the
// exact name belongs to the board.
const QString kArte = QStringLiteral("Disegno e storia dell'arte");

// If no proposed average is given, the assigned one is used. Each row has 2 hours of absence, so
// the class line's hours are twice the number of students.
SubjectRow row(qint64 id, const char* name, std::optional<double> vot, std::optional<double> vtp = std::nullopt,
               bool nc = false, const QString& subject = kArte) {
    SubjectRow r;
    r.iidAlunno = id;
    r.sCognomeNome = QString::fromUtf8(name);
    r.sMatLDesc = subject;
    r.fMediaVot = vot;
    r.fMediaVtp = vtp ? vtp : vot;
    r.NC = nc;
    r.iOreAss = 2;
    return r;
}

// Four classified students and one not classified, with rows of other subjects around them.
std::vector<SubjectRow> fourAndOne() {
    // The "Disegno e storia" row and the "...moderna" row share words with kArte. Neither may
    // enter the board, even the one with Alfa's id.
    std::vector<SubjectRow> rows = {
        row(1, "Alfa Anna", 8),
        row(2, "Beta Bruno", 5),
        row(9, "Alfa Anna", 3, 3, false, QStringLiteral("Disegno e storia")),
        row(3, "Gamma Carla", std::nullopt, std::nullopt, true),
        row(4, "Delta Dario", 7),
        row(5, "Epsilon Elsa", 6),
        row(1, "Alfa Anna", 10, 10, false, QStringLiteral("Disegno e storia dell'arte moderna")),
    };
    // Alfa's debt is cleared (1), while Beta's and the unclassified Gamma's are not (0). Delta and
    // Epsilon keep the default, which the colour test treats as no debt.
    rows[0].DebitiP = 1;
    rows[1].DebitiP = 0;
    rows[3].DebitiP = 0;
    rows[1].sDtdLDesc = QStringLiteral("Carenza lieve");
    return rows;
}

QStringList column(const SubjectBoard& b, int col) {
    QStringList texts;
    for (const SubjectLine& l : b.lines)
        texts << subjectCellText(l, col);
    return texts;
}

// Returns the 1-based positions of the lines the board marks as middle lines.
std::vector<int> middleLines(const SubjectBoard& b) {
    std::vector<int> lines;
    for (int i = 0; i < int(b.lines.size()); ++i)
        if (isSubjectMiddleLine(b, i))
            lines.push_back(i + 1);
    return lines;
}

} // namespace

TEST(SubjectBoard, FourClassifiedAndOneUnclassified) {
    const SubjectBoard b = buildSubjectBoard(fourAndOne(), kArte, ScoreBasis::Assigned);
    // rows counts every student of the subject, the unclassified one included. classified counts
    // only the four with a value.
    EXPECT_EQ(b.rows, 5);
    EXPECT_EQ(b.classified, 4);
    EXPECT_EQ(column(b, smAlunni), QStringList({"Alfa Anna", "Delta Dario", "Epsilon Elsa", "Beta Bruno",
                                                "** Gamma Carla **", "Valori della classe"}));
    // The unclassified line has no average. The class average 6,50 comes from 8, 7, 6 and 5 only.
    EXPECT_EQ(column(b, smMedia), QStringList({"8,00", "7,00", "6,00", "5,00", "", "6,50"}));
    EXPECT_EQ(column(b, smMediaVtp), QStringList({"8,00", "7,00", "6,00", "5,00", "", "6,50"}));
    // 8, 7, 6, 5 about 6,50: sigma √1,25; the unclassified line has no score.
    EXPECT_EQ(column(b, smPuntiZ), QStringList({"1,34", "0,45", "-0,45", "-1,34", "0", "Sigma: 1,12"}));
    // The class line: debts not cleared, current-year debts, hours over all five.
    EXPECT_EQ(subjectCellText(b.lines.back(), smDebAnnoP), QStringLiteral("2"));
    EXPECT_EQ(subjectCellText(b.lines.back(), smDebAttuale), QStringLiteral("1"));
    EXPECT_EQ(subjectCellText(b.lines.back(), smOreAss), QStringLiteral("10"));
    // The median and the middle lines of the four, not of the five.
    ASSERT_TRUE(b.median.has_value());
    EXPECT_DOUBLE_EQ(*b.median, 6.5);
    EXPECT_EQ(middleLines(b), (std::vector<int>{2, 3}));
}

TEST(SubjectBoard, MedianAndMiddleLinesOverTheClassifiedLines) {
    struct Case {
        std::vector<double> values;
        int unclassified;
        std::optional<double> median;
        std::vector<int> middle;
    };
    const Case cases[] = {
        {{9, 8, 7, 6, 5, 4, 3}, 0, 6.0, {4}},
        {{9, 8, 7, 6.5, 5, 4, 3, 2}, 0, 5.75, {4, 5}},
        {{9, 8, 7, 6, 5, 4, 3}, 1, 6.0, {4}},
        {{7.25}, 2, 7.25, {1}},
        {{}, 3, std::nullopt, {}},
        {{}, 0, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        std::vector<SubjectRow> rows;
        qint64 id = 0;
        for (int i = 0; i < c.unclassified; ++i)
            rows.push_back(row(++id, "Non classificato", std::nullopt, std::nullopt, true));
        for (double v : c.values)
            rows.push_back(row(++id, "Classificato", v));
        const SubjectBoard b = buildSubjectBoard(rows, kArte, ScoreBasis::Assigned);
        EXPECT_EQ(b.median, c.median) << c.values.size() << "+" << c.unclassified;
        EXPECT_EQ(middleLines(b), c.middle) << c.values.size() << "+" << c.unclassified;
        // Each row gives one line, plus the class line. No rows give no lines at all.
        EXPECT_EQ(b.lines.size(), rows.empty() ? 0u : rows.size() + 1);
    }
}

TEST(SubjectBoard, ProposedBasisReordersAndScoresTheProposals) {
    std::vector<SubjectRow> rows = {row(1, "Uno", 6, 9), row(2, "Due", 8, 5), row(3, "Tre", 7, 7)};
    // On the proposed basis, the order, the scores and the median all come from the proposals 9, 7
    // and 5.
    const SubjectBoard b = buildSubjectBoard(rows, kArte, ScoreBasis::Proposed);
    EXPECT_EQ(column(b, smAlunni), QStringList({"Uno", "Tre", "Due", "Valori della classe"}));
    EXPECT_EQ(column(b, smPuntiZ), QStringList({"1,22", "0,00", "-1,22", "Sigma: 1,63"}));
    ASSERT_TRUE(b.median.has_value());
    EXPECT_DOUBLE_EQ(*b.median, 7.0);
}

TEST(SubjectBoard, NamesAreCutToTwentyCharactersKeepingTheMarks) {
    std::vector<SubjectRow> rows = {row(1, "Esposito Marco Maria Giuseppe", 7),
                                    row(2, "Esposito Marco Maria Giuseppe", std::nullopt, std::nullopt, true),
                                    row(3, "Neri Ada", std::nullopt, std::nullopt, true)};
    const SubjectBoard b = buildSubjectBoard(rows, kArte, ScoreBasis::Assigned);
    // Shown names are at most 20 characters. A marked name keeps its "** " and " **" and is cut to
    // 14 letters. A short name keeps its marks uncut.
    EXPECT_EQ(column(b, smAlunni),
              QStringList({"Esposito Marco Maria", "** Esposito Marco **", "** Neri Ada **", "Valori della classe"}));
    // The line itself keeps the full name, uncut.
    EXPECT_EQ(b.lines[1].name, QStringLiteral("Esposito Marco Maria Giuseppe"));
}

TEST(SubjectBoard, SubjectListLeavesOutReligionAndConductInNameOrder) {
    std::vector<SubjectRow> rows = fourAndOne();
    rows.push_back(row(1, "Alfa Anna", 10, 10, false, QStringLiteral("Religione")));
    rows.push_back(row(1, "Alfa Anna", 10, 10, false, QStringLiteral("CONDOTTA")));
    rows.push_back(row(1, "Alfa Anna", 10, 10, false, QStringLiteral("latino")));
    // Names are distinct and in name order. Religion and conduct are dropped in any letter case.
    EXPECT_EQ(subjectNames(rows), QStringList({"Disegno e storia", "Disegno e storia dell'arte",
                                               "Disegno e storia dell'arte moderna", "latino"}));
}

TEST(SubjectBoard, CellColours) {
    const SubjectBoard b = buildSubjectBoard(fourAndOne(), kArte, ScoreBasis::Assigned);
    struct Case {
        int line, column;
        CellColour background;
        bool blank;
    };
    // Lines: Alfa (cleared), Delta (no debt), Epsilon (no debt), Beta (not cleared, current
    // debt), Gamma (unclassified, not cleared), class line.
    const Case cases[] = {
        {0, smDebAnnoP, CellColour::Green, true},   {1, smDebAnnoP, CellColour::Black, true},
        {3, smDebAnnoP, CellColour::Red, true},     {4, smDebAnnoP, CellColour::Red, true},
        {5, smDebAnnoP, CellColour::None, false},   {4, smMedia, CellColour::White, true},
        {4, smMediaVtp, CellColour::White, true},   {3, smMedia, CellColour::None, false},
        {1, smMedia, CellColour::Yellow, false},    {2, smAlunni, CellColour::Yellow, false},
        {4, smAlunni, CellColour::None, false},     {0, smPuntiZ, CellColour::Yellow, false},
        {3, smDebAttuale, CellColour::Red, false},  {0, smDebAttuale, CellColour::White, false},
        {5, smDebAttuale, CellColour::None, false},
    };
    for (const Case& c : cases) {
        const CellLook look = subjectCellLook(b, c.line, c.column);
        EXPECT_EQ(look.background, c.background) << c.line << "," << c.column;
        EXPECT_EQ(look.blank, c.blank) << c.line << "," << c.column;
    }
}

TEST(SubjectBoard, PrintTableShadesTheClassifiedMiddleAndPrintsTheDebts) {
    const SubjectBoard b = buildSubjectBoard(fourAndOne(), kArte, ScoreBasis::Assigned);
    struct Case {
        DebtTotals totals;
        const char* classLine;
    };
    // The class line's debt cell prints the total of debts not cleared, 2, or both counts, "S: 1,
    // NS: 2", depending on the chosen totals.
    for (const Case& c : {Case{DebtTotals::NotCleared, "2"}, Case{DebtTotals::ClearedAndNot, "S: 1, NS: 2"}}) {
        dpk::Table t = subjectPrintTable({b}, c.totals);
        QStringList debts, middle, total;
        for (t.first(); !t.eof(); t.next()) {
            debts << t.field(u"DebAnnoP").asString();
            middle << t.field(u"Mediano").asString();
            total << t.field(u"TotAlunni").asString();
        }
        EXPECT_EQ(debts, QStringList({"Sanato", "", "", "Non Sanato", "Non Sanato", QString::fromUtf8(c.classLine)}));
        // The "1" in Mediano marks only the two classified middle lines. TotAlunni repeats the 5
        // students on every record.
        EXPECT_EQ(middle, QStringList({"", "1", "1", "", "", ""}));
        EXPECT_EQ(total, QStringList(6, QStringLiteral("5")));
    }
}

TEST(SubjectCharts, SexMeansCountOnlyClassifiedStudentsWithAValue) {
    auto general = [](qint64 id, const char* sex) {
        GeneralRow g;
        g.iidAlunno = id;
        g.sSexLDesc = QString::fromUtf8(sex);
        return g;
    };
    // Sexes come from the general rows, matched by id. Only classified kArte rows with a value
    // count. Assigned: boys 8 and girls (6 + 7) / 2 = 6.5. Proposed: boys 6 and girls 9, because
    // F6 has no proposal.
    std::vector<SubjectRow> rows = {row(1, "M8", 8, 6),
                                    row(2, "M unclassified with a value", 2, 2, true),
                                    row(3, "F6", 6, std::nullopt),
                                    row(4, "F7", 7, 9),
                                    row(5, "M unclassified", std::nullopt, std::nullopt, true),
                                    row(1, "M8 elsewhere", 1, 1, false, QStringLiteral("Storia"))};
    // row() copies the assigned value into the proposal when none is given, so the proposal is
    // cleared here.
    rows[2].fMediaVtp.reset();
    const std::vector<GeneralRow> sexes = {general(1, "M"), general(2, "M"), general(3, "F"), general(4, "F"),
                                           general(5, "M")};
    struct Case {
        ScoreBasis basis;
        double boys, girls;
    };
    for (const Case& c : {Case{ScoreBasis::Assigned, 8, 6.5}, Case{ScoreBasis::Proposed, 6, 9}}) {
        const SubjectSexMeans m = subjectSexMeans(rows, sexes, kArte, c.basis);
        EXPECT_DOUBLE_EQ(m.boys, c.boys);
        EXPECT_DOUBLE_EQ(m.girls, c.girls);
    }
    // Without general rows, no student has a sex, so both means are 0.
    const SubjectSexMeans none = subjectSexMeans(rows, {}, kArte, ScoreBasis::Assigned);
    EXPECT_DOUBLE_EQ(none.boys, 0);
    EXPECT_DOUBLE_EQ(none.girls, 0);
}

TEST(SubjectCharts, FiveAndAHalfIsInsufficientSixIsSufficient) {
    struct Case {
        std::vector<double> values;
        int insufficient, sufficient, percentInsufficient, percentSufficient;
    };
    // The test is on the value rounded to two decimals: 5.99 is insufficient, but 5.999 shows as
    // 6,00 and is sufficient. The unclassified row with 2 is never counted. One of three gives
    // 33/67, and no values give 0/0.
    const Case cases[] = {
        {{5.5}, 1, 0, 100, 0},
        {{6}, 0, 1, 0, 100},
        {{5.5, 6, 7}, 1, 2, 33, 67},
        {{5.99, 5.999, 4, 8, 9, 10}, 2, 4, 33, 67}, // 5,999 is shown as 6,00
        {{}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<SubjectRow> rows;
        for (double v : c.values)
            rows.push_back(row(1, "A", v));
        rows.push_back(row(2, "Unclassified", 2, 2, true));
        const Sufficiency s = sufficiency(rows, kArte, ScoreBasis::Assigned);
        EXPECT_EQ(s.insufficient, c.insufficient);
        EXPECT_EQ(s.sufficient, c.sufficient);
        EXPECT_EQ(s.percent.first, c.percentInsufficient);
        EXPECT_EQ(s.percent.second, c.percentSufficient);
    }
}
