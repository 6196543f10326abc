// The general board's figures: order, scores, class values, middle lines and colours.
#include "tav/core/generalboard.h"
#include "tav/core/tavnumbers.h"

#include "platform/datapacket/table.h"

#include <gtest/gtest.h>

using namespace tav;

namespace {

// If no proposed average is given, the assigned one is used. Class, session and year are fixed, so
// the board title is predictable.
GeneralRow student(const char* name, std::optional<double> vot, std::optional<double> vtp = std::nullopt,
                   const char* sex = "M") {
    GeneralRow r;
    r.sCognomeNome = QString::fromUtf8(name);
    r.fMediaVot = vot;
    r.fMediaVtp = vtp ? vtp : vot;
    r.sSexLDesc = QString::fromUtf8(sex);
    r.sClasseIndirizzo = QStringLiteral("3A - Liceo");
    r.sSess = QStringLiteral("Primo periodo");
    r.sAns = QStringLiteral("2024/2025");
    return r;
}

// Collects one column's text from every line, the class line last.
QStringList column(const GeneralBoard& b, int col) {
    QStringList texts;
    for (const BoardLine& l : b.lines)
        texts << boardCellText(l, col);
    return texts;
}

} // namespace

TEST(GeneralBoard, EqualAveragesGiveSigmaZeroAndEveryScoreZero) {
    // 6.1 has no exact double: a mean and sigma on doubles come out a hair off and every
    // score ±1.
    for (double v : {6.1, 7.0, 8.33, 5.55}) {
        const GeneralBoard b =
            buildGeneralBoard({student("A", v), student("B", v), student("C", v)}, ScoreBasis::Assigned);
        // With a sigma of zero, each student's score prints as a bare "0", not "0,00".
        EXPECT_EQ(column(b, colPuntiZ), QStringList({"0", "0", "0", "Sigma: 0,00"})) << v;
        EXPECT_EQ(b.sigma, 0.0);
    }
}

TEST(GeneralBoard, ScoresOrderAndClassLineOnAssignedAndOnProposed) {
    struct Case {
        ScoreBasis basis;
        QStringList names, scores;
    };
    // Assigned 6, 8, 7 → mean 7, sigma √(2/3) = 0,82; proposed 9, 5, 7 → mean 7, sigma 1,63.
    const std::vector<GeneralRow> rows = {student("Uno", 6, 9), student("Due", 8, 5), student("Tre", 7, 7)};
    // Lines are ordered by the chosen average, highest first. A score is (value − 7) / sigma, so 8
    // gives 1 / 0.816 = 1.22.
    const Case cases[] = {
        {ScoreBasis::Assigned, {"Due", "Tre", "Uno", "Valori della classe"}, {"1,22", "0,00", "-1,22", "Sigma: 0,82"}},
        {ScoreBasis::Proposed, {"Uno", "Tre", "Due", "Valori della classe"}, {"1,22", "0,00", "-1,22", "Sigma: 1,63"}},
    };
    for (const Case& c : cases) {
        const GeneralBoard b = buildGeneralBoard(rows, c.basis);
        EXPECT_EQ(column(b, colAlunni), c.names);
        EXPECT_EQ(column(b, colPuntiZ), c.scores);
        EXPECT_EQ(b.title, QStringLiteral("Quadro generale: 3A - Liceo, Primo periodo 2024/2025"));
        // The class line keeps its averages in hundredths, so a mean of 7 is stored as 700, on
        // either basis.
        EXPECT_EQ(b.lines.back().mediaVot, 700);
        EXPECT_EQ(b.lines.back().mediaVtp, 700);
    }
}

TEST(GeneralBoard, ClassLineSumsAndMeans) {
    GeneralRow a = student("A", 6.25), b = student("B", 7.5);
    a.iDebAnnoP = 2;
    b.iDebAnnoP = 1;
    a.iInsufficienze = 3; // shown per student, not summed
    a.iDebAnnoC = 1;
    b.iDebAnnoC = 4;
    a.iCondotta = 8;
    b.iCondotta = 9;
    a.iOreAss = 10;
    b.iOreAss = 5;
    a.iCredito = 4;
    b.iCredito = 5;
    a.sEsito = QStringLiteral("AMMESSO");
    // Class line: averages (6.25 + 7.5) / 2 = 6.875, shown as "6,88". Sigma 0.625 shows as "0,62".
    // Previous debts 2 + 1 = 3, current debts 1 + 4 = 5, conduct (8 + 9) / 2 = "8,50", hours 10 +
    // 5 = 15 and credits 4 + 5 = 9.
    const GeneralBoard board = buildGeneralBoard({a, b}, ScoreBasis::Assigned);
    const BoardLine& total = board.lines.back();
    EXPECT_TRUE(total.classLine);
    QStringList texts;
    for (int c = 0; c < BoardColumnCount; ++c)
        texts << boardCellText(total, c);
    EXPECT_EQ(texts, QStringList({"Valori della classe", "6,88", "6,88", "Sigma: 0,62", "3", "5", "0", "***", "8,50",
                                  "15", "9", ""}));
    // B, with 7.5, comes first, so A with its 3 failing marks is the second line.
    EXPECT_EQ(boardCellText(board.lines[1], colInsufficienze), QStringLiteral("3"));
}

TEST(GeneralBoard, UnclassifiedStudentIsMarkedAndCounted) {
    GeneralRow nc = student("Rossi Mario", 5);
    nc.NC = true;
    // The unclassified student goes after the classified one and is wrapped in "** **". Its 5
    // still counts in the class mean: (5 + 7) / 2 gives 600.
    const GeneralBoard b = buildGeneralBoard({nc, student("Bianchi Anna", 7)}, ScoreBasis::Assigned);
    EXPECT_EQ(column(b, colAlunni), QStringList({"Bianchi Anna", "** Rossi Mario **", "Valori della classe"}));
    EXPECT_EQ(b.lines.back().mediaVot, 600);
}

TEST(GeneralBoard, StudentWithoutTheChosenAverageGoesLastWithoutScore) {
    // The student without an assigned average goes last with a blank score. Mean and sigma come
    // only from 6 and 8, which gives 7 and 1.
    const GeneralBoard b = buildGeneralBoard({student("Vuoto", std::nullopt, 6.0), student("A", 6), student("B", 8)},
                                             ScoreBasis::Assigned);
    EXPECT_EQ(column(b, colAlunni), QStringList({"B", "A", "Vuoto", "Valori della classe"}));
    EXPECT_EQ(column(b, colPuntiZ), QStringList({"1,00", "-1,00", "", "Sigma: 1,00"}));
    EXPECT_EQ(b.lines.back().mediaVot, 700);
}

TEST(GeneralBoard, FileWithoutRows) {
    // No rows give the "no file loaded" title and no class line either.
    const GeneralBoard b = buildGeneralBoard({}, ScoreBasis::Assigned);
    EXPECT_EQ(b.title, QStringLiteral("Nessun file caricato."));
    EXPECT_TRUE(b.lines.empty());
}

TEST(GeneralBoard, MiddleLines) {
    struct Case {
        int students;
        std::vector<int> middle; // 1-based
    };
    // An odd count n gives middle line (n + 1) / 2. An even count gives lines n / 2 and n / 2 + 1.
    // The loop also passes the class line's index, and that line is never a middle line. Zero
    // students give none.
    const Case cases[] = {{1, {1}}, {2, {1, 2}}, {5, {3}}, {6, {3, 4}}, {7, {4}}, {0, {}}};
    for (const Case& c : cases) {
        std::vector<int> got;
        for (int i = 0; i < c.students + 1; ++i)
            if (isMiddleLine(i, c.students))
                got.push_back(i + 1);
        EXPECT_EQ(got, c.middle) << c.students;
    }
}

TEST(GeneralBoard, CellColours) {
    GeneralRow f = student("Anna", 9, 9, "F");
    f.iDebAnnoP = 2;
    f.iDebSanati = 2;
    f.sEsito = QStringLiteral("non ammesso");
    GeneralRow m = student("Luca", 8, 8, "M");
    m.iDebAnnoP = 2;
    m.iDebSanati = 1;
    m.sEsito = QStringLiteral("NON AMMESSO ALL'ESAME DI STATO");
    GeneralRow z = student("Zeno", 7, 7, "M");
    z.iDebAnnoP = 0;
    z.iCredito = 0;
    z.sEsito = QStringLiteral("NON AMMESSOX");
    // The lines are ordered Anna 9, Luca 8, Zeno 7, with the class line fourth. Luca's line is the
    // middle of three.
    const GeneralBoard b = buildGeneralBoard({f, m, z}, ScoreBasis::Assigned);
    struct Case {
        int line, column;
        CellColour background, text;
        bool blank;
    };
    // Girls' names are fuchsia and boys' sky blue. Debts all cleared give green text, only some
    // cleared give red. Zeros in debts, credit and insufficient marks are white and blank. "non
    // ammesso" in small letters and "NON AMMESSO ALL'ESAME DI STATO" are red, but "NON AMMESSOX"
    // is not. The middle line is yellow, and the class line has no colour.
    const Case cases[] = {
        {0, colAlunni, CellColour::Fuchsia, CellColour::None, false},
        {1, colAlunni, CellColour::SkyBlue, CellColour::None, false},
        {0, colDebAnnoP, CellColour::None, CellColour::Green, false},
        {1, colDebAnnoP, CellColour::Yellow, CellColour::Red, false}, // the middle line
        {2, colDebAnnoP, CellColour::White, CellColour::None, true},
        {2, colCredito, CellColour::White, CellColour::None, true},
        {2, colInsufficienze, CellColour::White, CellColour::None, true},
        {0, colPuntiZ, CellColour::Yellow, CellColour::None, false},
        {0, colEsito, CellColour::None, CellColour::Red, false},
        {1, colEsito, CellColour::Yellow, CellColour::Red, false},
        {2, colEsito, CellColour::None, CellColour::None, false},
        {1, colMediaVot, CellColour::Yellow, CellColour::None, false},
        {3, colPuntiZ, CellColour::None, CellColour::None, false}, // the class line
        {3, colAlunni, CellColour::None, CellColour::None, false},
    };
    for (const Case& c : cases) {
        const CellLook look = boardCellLook(b, c.line, c.column);
        EXPECT_EQ(look.background, c.background) << c.line << "," << c.column;
        EXPECT_EQ(look.text, c.text) << c.line << "," << c.column;
        EXPECT_EQ(look.blank, c.blank) << c.line << "," << c.column;
    }
}

TEST(GeneralBoard, PrintTableHoldsTheShownTexts) {
    // Two students and the class line make three records. The last record holds the class line's
    // shown texts.
    dpk::Table t = tav::boardTable(buildGeneralBoard({student("A", 6), student("B", 8)}, ScoreBasis::Assigned));
    ASSERT_EQ(t.recordCount(), 3);
    t.last();
    EXPECT_EQ(t.field(u"Alunni").asString(), QStringLiteral("Valori della classe"));
    EXPECT_EQ(t.field(u"PuntiZ").asString(), QStringLiteral("Sigma: 1,00"));
    EXPECT_EQ(t.field(u"MediaVot").asString(), QStringLiteral("7,00"));
}

TEST(Numbers, TwoDecimalsWithItalianCommaAndNoNegativeZero) {
    // Uses a comma for decimals. Values that round to zero from below print as "0,00", never
    // "-0,00". 12.345 is stored a little below that value and prints "12,34". The exact half 0.125
    // goes to the even digit, "0,12".
    const std::pair<double, const char*> cases[] = {{7.25, "7,25"},  {-0.001, "0,00"}, {-0.004, "0,00"},
                                                    {-1.5, "-1,50"}, {0, "0,00"},      {12.345, "12,34"},
                                                    {0.125, "0,12"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(twoDecimals(value), QString::fromUtf8(text)) << value;
}
