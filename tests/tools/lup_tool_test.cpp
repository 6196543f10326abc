// lup as tav runs it: on a small class, one case per rule, and on the demo class, where every
// student's averages are those gevctl shows.
#include "fixture.h"
#include "runtool.h"
#include "tav/core/tavfiles.h"
#include "tools/mkclass/democlass.h"

#include <QDir>
#include <QFile>

using fixture::ClassFolder;
using fixture::Row;
using fixture::writeTable;

namespace {

// Runs the lup executable at LUP_PATH with the given arguments and returns its exit status and the
// text it wrote to standard output and standard error.
ToolResult lup(const QStringList& args) { return runTool(QStringLiteral(LUP_PATH), args); }

// The fixture's class in session 100 only, with its students' grades, proposals, absences,
// debts, outcomes, credits and teachers.
//   Rossi Mario (7): his own subjects ITA, MAT, REL, CON; ITA written 8 (weight 2) and oral 5
//     → 7, MAT 5 insufficient, REL 10, CON 9; an open debt in ITA this year, MAT's cleared;
//     last year ITA not cleared and MAT cleared by a later row; not admitted; credit 9.
//   Bianchi Anna (123): no grade at all.
//   Verdi Luca (5): every subject; ITA 6, REL 4, MAT "NC"; a name longer than the file's 50 characters.
class SmallClass : public ::testing::Test {
protected:
    // Writes the class tables into the fixture's folder. ClsMat.xml is edited rather than written,
    // so the fixture's folder must already hold it.
    void SetUp() override {
        // The path is joined to file names with no separator in between, so it must already end
        // with one. extract() relies on the same thing.
        const QString& p = c.path;
        writeTable(p, QStringLiteral("ClsSes.xml"),
                   {{{"iClsSesId", 100},
                     {"iClsId", 5},
                     {"iAnsSesDwgId", 7},
                     {"iAnsId", 2024},
                     {"iSfiId", 2},
                     {"sClsDesc", "5A"},
                     {"sPstLDesc", "Liceo classico"},
                     {"sSesDesc", "Scrutinio finale"},
                     {"sAnnoScol", "2024/2025"},
                     {"iAnsFreDwgId", 1}}});
        // Two subjects of one description are told apart by their codes.
        dpk::Table mat;
        // Renames the subject coded ZER to the description that the SCI subject has. Test
        // StudentsInRegisterOrder… then expects lup to tell the two apart as "Materia SCI (SCI)"
        // and "Materia SCI (ZER)".
        mat.open(p + QStringLiteral("ClsMat.xml"));
        for (mat.first(); !mat.eof(); mat.next())
            if (mat.field(u"sMatCodUser").asString() == QLatin1String("ZER")) {
                mat.edit();
                mat.field(u"sMatLDesc").setString(QStringLiteral("Materia SCI"));
                mat.post();
            }
        mat.close();
        // The school office writes the students in register order.
        writeTable(p, QStringLiteral("ClsAlu.xml"),
                   {{{"iSitPosReg", 5},
                     {"sAnaCognome", QString(47, QLatin1Char('V'))},
                     {"sAnaNome", "Luca"},
                     {"iAnaId", 50},
                     {"iSitId", 5},
                     {"iPstId", 1},
                     {"iClsId", 5},
                     {"sSexSDesc", "M"}},
                    {{"iSitPosReg", 7},
                     {"sAnaCognome", "Rossi"},
                     {"sAnaNome", "Mario"},
                     {"iAnaId", 70},
                     {"iSitId", 7},
                     {"iPstId", 1},
                     {"iClsId", 5},
                     {"sSexSDesc", "M"}},
                    {{"iSitPosReg", 12},
                     {"sAnaCognome", "Bianchi"},
                     {"sAnaNome", "Anna"},
                     {"iAnaId", 1230},
                     {"iSitId", 123},
                     {"iPstId", 1},
                     {"iClsId", 5},
                     {"sSexSDesc", "F"}}});
        // Only Rossi (iSitId 7) gets rows here, for subjects 11 to 14. He is shown just those four
        // subjects. Verdi has no row, so he gets every subject of the class.
        QList<Row> own;
        for (int id : {11, 12, 13, 14})
            own << Row{{"iSitId", 7}, {"iClsSesMatId", id}, {"iClsSesId", 100}, {"iAnaId", 70}};
        writeTable(p, QStringLiteral("AluMat.xml"), own);

        // Adds bValSuff to the fixture's grade row, which decides whether the grade counts as
        // insufficient. The session defaults to 100, the only one lup should read. By the class
        // comment, cmp 1 is the written grade with weight 2 and cmp 2 the oral, so Rossi's ITA is
        // (8·2 + 5) / 3 = 7.
        auto grade = [](int pk, int sit, int subj, int cmp, double value, int suff, int session = 100) {
            Row r = ClassFolder::grade(pk, sit, subj, cmp, value, session);
            r.insert("bValSuff", suff);
            return r;
        };
        // "NC": a level without a value, not sufficient.
        auto notClassified = [&](int pk, int sit, int subj) {
            // Removing iValDato leaves a level with no value. It adds nothing to Verdi's average,
            // which is 6 from ITA alone, yet still counts as one insufficiency.
            Row r = grade(pk, sit, subj, 2, 0, 0);
            r.remove("iValDato");
            return r;
        };
        // Row 6 is Rossi's MAT 2 in session 99. If it were read, his MAT average would drop below
        // 5. His general average is (7 + 5) / 2 = 6, with REL and CON left out.
        writeTable(p, QStringLiteral("ClsVot.xml"),
                   {grade(1, 7, 11, 1, 8, 1), grade(2, 7, 11, 2, 5, 0), grade(3, 7, 12, 2, 5, 0),
                    grade(4, 7, 13, 2, 10, 1), grade(5, 7, 14, 3, 9, 1), grade(6, 7, 12, 2, 2, 0, 99),
                    grade(7, 5, 11, 2, 6, 1), grade(8, 5, 13, 2, 4, 0), notClassified(9, 5, 12)});
        // The board's working copy is not saved data.
        writeTable(p, QStringLiteral("TmpClsVot.xml"), {grade(1, 5, 11, 2, 10, 1)});
        // Proposals give Rossi 7 in ITA and nothing in MAT, so his MAT proposal average stays
        // empty. Verdi's 6.5 sits on MAT, the subject whose grade is "NC".
        writeTable(p, QStringLiteral("ClsVtp.xml"), {grade(1, 7, 11, 2, 7, 1), grade(2, 5, 12, 2, 6.5, 1)});
        // Absence hours: Rossi's total is 3 + 2 = 5. The 5 hours in session 99 must be ignored,
        // otherwise the total would be 10.
        auto hours = [](int pk, int sit, int subj, int h, int session = 100) {
            return Row{{"iPKId", pk}, {"iSitId", sit}, {"iClsSesMatId", subj}, {"iValId", h}, {"iClsSesId", session}};
        };
        writeTable(p, QStringLiteral("ClsAss.xml"), {hours(1, 7, 11, 3), hours(2, 7, 12, 2), hours(3, 7, 11, 5, 99)});
        // Every debt belongs to Rossi (iAnaId 70). iDesSufficiente set to 1 means cleared, 0 means
        // not cleared, and a null means still open.
        auto debt = [](int id, int year, int matId, QVariant cleared, const char* kind, QDateTime when) {
            return Row{{"iDebId", id},
                       {"iAnaId", 70},
                       {"iAnsId", year},
                       {"iMatId", matId},
                       {"iDesSufficiente", cleared},
                       {"sDtdLDesc", kind},
                       {"dInsert", when}};
        };
        // Only the order of these times matters. The second is later than the first, so on MAT for
        // 2023 the cleared row 3 outranks the open row 2, whatever their ids.
        const QDateTime june23(QDate(2024, 6, 10), QTime(10, 0)), sept23(QDate(2024, 9, 2), QTime(10, 0)),
            jan24(QDate(2025, 1, 20), QTime(10, 0));
        // For 2023, three rows cover two subjects, and the count is 2, so debts are counted per
        // subject. The 2022 row is left out because the year before 2024 is 2023 in Ans.xml. For
        // 2024, ITA is open and MAT cleared, giving 1.
        writeTable(p, QStringLiteral("ClsDeb.xml"),
                   {debt(1, 2023, 1, 0, "Carenza lieve", june23), debt(3, 2023, 2, 1, "Carenza lieve", sept23),
                    debt(2, 2023, 2, QVariant(), "Carenza lieve", june23),
                    debt(4, 2024, 1, QVariant(), "Carenza grave", jan24), debt(5, 2024, 2, 1, "Carenza", jan24),
                    debt(6, 2022, 4, 0, "Vecchia", june23)});
        // Outcome descriptions are looked up by iPosFinId. Bianchi has no ClsFin row, so his
        // outcome is an empty string.
        writeTable(p, QStringLiteral("Esi_Esito.xml"),
                   {{{"iPosFinId", 1}, {"sStaFinDettLDesc", "AMMESSO"}},
                    {{"iPosFinId", 2}, {"sStaFinDettLDesc", "NON AMMESSO"}}});
        writeTable(p, QStringLiteral("ClsFin.xml"),
                   {{{"iSitId", 7}, {"iPosFinId", 2}}, {{"iSitId", 5}, {"iPosFinId", 1}}});
        // Only the credit of the session's year, 2024, is taken: Rossi gets 9, not 7. Verdi has no
        // row, so his credit stays empty.
        writeTable(p, QStringLiteral("ClsCre.xml"),
                   {{{"iSitId", 7}, {"iAnsId", 2024}, {"iCreCredito", 9}},
                    {{"iSitId", 7}, {"iAnsId", 2023}, {"iCreCredito", 7}}});
        // The teacher is attached by iMatId 1, which turns up as the teacher of Rossi's ITA.
        writeTable(p, QStringLiteral("DocCls.xml"), {{{"iMatId", 1}, {"iClsId", 5}, {"sDocNome", "Neri Paola"}}});
        writeTable(p, QStringLiteral("Ans.xml"), {{{"iAnsId", 2022}}, {{"iAnsId", 2023}}, {{"iAnsId", 2024}}});
    }

    // Runs lup on the folder, requires exit status 0, and loads both files it wrote so the tests
    // can look up rows.
    void extract() {
        const ToolResult r = lup({c.path});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        general = tav::readGeneral(c.path + QStringLiteral("generale.cds"));
        subjects = tav::readSubjects(c.path + QStringLiteral("materie.cds"));
    }
    // Linear search by iidAlunno. If no row matches it throws, so a missing student fails the test
    // instead of reading an invalid reference.
    const tav::GeneralRow& student(qint64 id) const {
        for (const tav::GeneralRow& r : general)
            if (r.iidAlunno == id)
                return r;
        throw std::runtime_error("no student");
    }
    // Keeps the order of materie.cds, so tests can compare it with the plan order.
    QStringList subjectsOf(qint64 id) const {
        QStringList names;
        for (const tav::SubjectRow& r : subjects)
            if (r.iidAlunno == id)
                names << r.sMatLDesc;
        return names;
    }
    const tav::SubjectRow& subject(qint64 id, const char* name) const {
        for (const tav::SubjectRow& r : subjects)
            if (r.iidAlunno == id && r.sMatLDesc == QString::fromUtf8(name))
                return r;
        throw std::runtime_error("no subject");
    }

    ClassFolder c;
    std::vector<tav::GeneralRow> general;
    std::vector<tav::SubjectRow> subjects;
};

} // namespace

// Rows follow iSitPosReg (5, 7, 12), not the id. iidAlunno carries the iSitId (123 for Bianchi),
// not iAnaId.
TEST_F(SmallClass, StudentsInRegisterOrderWithTheirOwnSubjectsInPlanOrder) {
    extract();
    ASSERT_EQ(general.size(), 3u);
    EXPECT_EQ(general[0].iidAlunno, 5);
    EXPECT_EQ(general[1].iidAlunno, 7);
    EXPECT_EQ(general[2].iidAlunno, 123);
    // 47 V's plus " Luca" is 52 characters. Cut to 50, that leaves " Lu".
    EXPECT_EQ(general[0].sCognomeNome, QString(47, QLatin1Char('V')) + QStringLiteral(" Lu")); // cut to 50
    EXPECT_EQ(general[1].sClasseIndirizzo, QStringLiteral("5A - Liceo classico"));
    EXPECT_EQ(general[1].sSess, QStringLiteral("Scrutinio finale"));
    EXPECT_EQ(general[1].sAns, QStringLiteral("2024/2025"));
    EXPECT_EQ(general[1].sSexLDesc, QStringLiteral("M"));
    EXPECT_EQ(subjectsOf(7), QStringList({"Materia ITA", "Materia MAT", "RELIGIONE", "CONDOTTA"}));
    EXPECT_EQ(subjectsOf(5), QStringList({"Materia ITA", "Materia MAT", "RELIGIONE", "CONDOTTA", "Materia SCI (SCI)",
                                          "Materia SCI (ZER)"}));
}

// Confirms lup reads only saved grades of session 100: not session 99, not TmpClsVot.xml. Bianchi
// has no grade, so he and his subjects are NC with no averages.
TEST_F(SmallClass, AveragesOfTheSavedGradesOfTheSession) {
    extract();
    const tav::GeneralRow& rossi = student(7);
    EXPECT_EQ(rossi.fMediaVot, 6.0); // ITA 7, MAT 5; religion and conduct apart
    EXPECT_EQ(rossi.fMediaVtp, 7.0);
    EXPECT_FALSE(rossi.NC);
    EXPECT_EQ(subject(7, "Materia ITA").fMediaVot, 7.0);
    EXPECT_EQ(subject(7, "Materia MAT").fMediaVot, 5.0); // not the 2 of the other session
    EXPECT_FALSE(subject(7, "Materia MAT").fMediaVtp.has_value());
    EXPECT_FALSE(subject(7, "RELIGIONE").fMediaVot.has_value());
    EXPECT_EQ(student(5).fMediaVot, 6.0); // the working copy's 10 is not read
    EXPECT_EQ(student(5).fMediaVtp, 6.5);
    const tav::GeneralRow& bianchi = student(123);
    EXPECT_FALSE(bianchi.fMediaVot.has_value());
    EXPECT_FALSE(bianchi.fMediaVtp.has_value());
    EXPECT_TRUE(bianchi.NC);
    EXPECT_TRUE(subject(123, "Materia ITA").NC);
    EXPECT_FALSE(subject(7, "Materia ITA").NC);
}

// Counts rows with bValSuff 0 in ordinary subjects. Rossi's oral 5 counts even though his ITA
// average is 7. Verdi's REL 4 does not count.
TEST_F(SmallClass, InsufficientSubjectsConductHoursCreditAndOutcome) {
    extract();
    const tav::GeneralRow& rossi = student(7);
    EXPECT_EQ(rossi.iInsufficienze, 2);      // ITA's oral 5 and MAT; not the other session
    EXPECT_EQ(student(5).iInsufficienze, 1); // MAT's "NC"; religion's 4 does not count
    EXPECT_EQ(rossi.iCondotta, 9);
    EXPECT_FALSE(student(5).iCondotta.has_value());
    EXPECT_EQ(rossi.iOreAss, 5);
    EXPECT_EQ(subject(7, "Materia ITA").iOreAss, 3);
    EXPECT_EQ(rossi.iCredito, 9);
    EXPECT_FALSE(student(5).iCredito.has_value());
    EXPECT_EQ(rossi.sEsito, QStringLiteral("NON AMMESSO"));
    EXPECT_EQ(student(5).sEsito, QStringLiteral("AMMESSO"));
    EXPECT_EQ(student(123).sEsito, QString());
    EXPECT_EQ(subject(7, "Materia ITA").sDocNome, QStringLiteral("Neri Paola"));
}

// DebitiP is 0 for a subject with a debt not cleared, 1 for one cleared, and -1 for a subject with
// no debt row at all, such as CONDOTTA.
TEST_F(SmallClass, DebtsOfThisYearAndOfThePreviousOne) {
    extract();
    const tav::GeneralRow& rossi = student(7);
    EXPECT_EQ(rossi.iDebAnnoC, 1);  // ITA open; MAT cleared
    EXPECT_EQ(rossi.iDebAnnoP, 2);  // ITA and MAT of 2023; 2022 is not the previous year
    EXPECT_EQ(rossi.iDebSanati, 1); // MAT: its later row decides
    EXPECT_EQ(subject(7, "Materia ITA").sDtdLDesc, QStringLiteral("Carenza grave"));
    EXPECT_EQ(subject(7, "Materia MAT").sDtdLDesc, QString());
    EXPECT_EQ(subject(7, "Materia ITA").DebitiP, 0);
    EXPECT_EQ(subject(7, "Materia MAT").DebitiP, 1);
    EXPECT_EQ(subject(7, "CONDOTTA").DebitiP, -1);
    EXPECT_EQ(student(5).iDebAnnoP, 0);
}

// Listing the folder before and after shows lup leaves no temporary or extra files. The only
// additions are generale.cds and materie.cds.
TEST_F(SmallClass, WritesOnlyTheTwoFiles) {
    const QStringList before = QDir(c.path).entryList(QDir::Files, QDir::Name);
    extract();
    QStringList expected = before;
    expected << QStringLiteral("generale.cds") << QStringLiteral("materie.cds");
    expected.sort();
    EXPECT_EQ(QDir(c.path).entryList(QDir::Files, QDir::Name), expected);
}

// A folder with the output file's name makes the write fail. lup must then exit with 1 and name
// the file on standard error.
TEST_F(SmallClass, FailedWriteIsReportedWithStatusOne) {
    ASSERT_TRUE(QDir(c.path).mkdir(QStringLiteral("generale.cds"))); // nothing can replace a folder
    const ToolResult r = lup({c.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("generale.cds"))) << r.err.toStdString();
}

// Wrong argument counts and options exit with 2 and the usage line. A missing folder, or one
// without class tables, exits with 1. Either way the empty folder must stay empty.
TEST(LupUsage, BadUsageAndBadFolders) {
    QTemporaryDir empty;
    struct Case {
        QStringList args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{}, 2, "Uso: lup CARTELLA"},
        {{empty.path(), empty.path()}, 2, "Uso: lup CARTELLA"},
        {{QStringLiteral("--opzione")}, 2, "Uso: lup CARTELLA"},
        {{empty.path() + QStringLiteral("/manca")}, 1, "non esiste"},
        {{empty.path()}, 1, "non contiene una classe valida"},
    };
    for (const Case& c : cases) {
        const ToolResult r = lup(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    EXPECT_TRUE(QDir(empty.path()).isEmpty());
}

// Compares lup's averages with `gevctl medie` on the demo class, both plain and with --proposte.
// It expects one output line per student, in the same order as generale.cds.
TEST(LupDemo, StudentAveragesAreThoseGevctlShows) {
    QTemporaryDir dir;
    mkclass::writeDemoClass(dir.path(), mkclass::Options{});
    ASSERT_EQ(lup({dir.path()}).status, 0);
    const std::vector<tav::GeneralRow> rows = tav::readGeneral(dir.filePath(QStringLiteral("generale.cds")));
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    // Formats the value as gevctl is expected to print it: Italian decimal comma, two decimals,
    // and an empty field when there is no average.
    auto text = [&](const std::optional<double>& v) { return v ? italian.toString(*v, 'f', 2) : QString(); };
    for (const bool proposals : {false, true}) {
        QStringList args{QStringLiteral("medie"), dir.path()};
        if (proposals)
            args << QStringLiteral("--proposte");
        const ToolResult g = runTool(QStringLiteral(GEVCTL_PATH), args);
        ASSERT_EQ(g.status, 0);
        const QStringList lines = g.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), int(rows.size()));
        for (int i = 0; i < lines.size(); ++i) {
            const tav::GeneralRow& r = rows[std::size_t(i)];
            // Field 1 of the tab-separated line is the name. Field 2 through the end of the line
            // is the average.
            EXPECT_EQ(lines[i].section(QLatin1Char('\t'), 1, 1), r.sCognomeNome);
            EXPECT_EQ(lines[i].section(QLatin1Char('\t'), 2), text(proposals ? r.fMediaVtp : r.fMediaVot))
                << lines[i].toStdString();
        }
    }
}
