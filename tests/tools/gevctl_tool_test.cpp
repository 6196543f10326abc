// gevctl as its users run it, on the demo class and on a small class.
#include "runtool.h"
#include "fixture.h"
#include "tools/mkclass/democlass.h"

#include <QFile>

using fixture::ClassFolder;

namespace {

ToolResult gevctl(const QStringList& args) { return runTool(QStringLiteral(GEVCTL_PATH), args); }

// The demo class of seed 1, final session of the fifth year. The expected averages were worked
// out apart, from the XML files, by a separate reading of the average rules (student 2 by hand:
// ITA (2·8+7.5)/3, LAT 6, ING 8, STO 6, FIL 7, MAT (2·5+5.5)/3, FIS (2·7+6)/3, SCI 7, DIS 7.25,
// MOT 7.5, CIV 7.75 → 76.1667 / 11 = 6.92; student 4 has only RELIGIONE and CONDOTTA; student 5
// is "NC" in MOT, a grade without a value that does not count: the other ten subjects give
// 90.1667 / 10 = 9.02, in grades and in proposals).
const char* const kDemoGrades[] = {
    "1\tCaruso Stefano\t8,90",      "2\tConte Samuele\t6,92",      "3\tCoppola Tommaso\t7,94",
    "4\tCosta Nicole\t0,00",        "5\tD'Angelo Maria Vittoria\t9,02", "6\tFerrari Simone\t6,26",
    "7\tFontana Matteo\t9,27",      "8\tGreco Giorgia\t7,30",      "9\tLombardi Sofia\t6,94",
    "10\tMarchetti Nicole\t8,51",   "11\tMariani Chiara\t6,70",    "12\tMarini Francesco\t7,11",
    "13\tMarino Matilde\t9,30",     "14\tMartinelli Marco\t6,69",  "15\tMessina Luca\t6,50",
    "16\tMoretti Elena\t6,52",      "17\tOrlando Arianna\t7,52",   "18\tPalumbo Giovanni\t8,13",
    "19\tParisi Elena\t7,43",       "20\tRicci Elisa\t6,23",       "21\tRizzo Francesca\t6,24",
    "22\tSala Stefano\t8,14"};
const double kDemoProposals[] = {8.93, 6.95, 8.00, 0.00, 9.02, 6.06, 9.33, 7.33, 6.97, 8.54, 6.70,
                                 7.12, 9.31, 6.64, 6.56, 6.41, 7.57, 8.17, 7.45, 5.99, 6.09, 8.17};

class DemoClass : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        mkclass::writeDemoClass(dir.path(), mkclass::Options{});
    }
    QTemporaryDir dir;
};

TEST_F(DemoClass, VerifyNamesClassSessionAndYear) {
    const ToolResult r = gevctl({QStringLiteral("verifica"), dir.path()});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Classe: 5B  Sessione: Scrutinio finale  A.S.: 2024/2025\n"));
}

TEST_F(DemoClass, AveragesOfGradesAndOfProposals) {
    ToolResult r = gevctl({QStringLiteral("medie"), dir.path()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QStringList expected;
    for (const char* line : kDemoGrades)
        expected << QString::fromUtf8(line);
    EXPECT_EQ(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);

    r = gevctl({QStringLiteral("medie"), dir.path(), QStringLiteral("--proposte")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 22);
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(lines[i].section(QLatin1Char('\t'), 2), QString::number(kDemoProposals[i], 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','))) << lines[i].toStdString();
}

TEST_F(DemoClass, CopyingOneStudentsProposalsRestoresOnlyHisGrades) {
    // The demo's grades are the levels its proposals stand for. Spoil every grade of
    // students 2 and 3, then copy student 3's proposals back.
    dpk::Table grades;
    grades.open(dir.filePath(QStringLiteral("ClsVot.xml")));
    grades.setFilter(QStringLiteral("iSitId = 90002 OR iSitId = 90003"));
    grades.setFiltered(true);
    for (grades.first(); !grades.eof(); grades.next()) {
        grades.edit();
        grades.field(u"iValDato").setFloat(2);
        grades.post();
    }
    grades.close();
    ToolResult r = gevctl({QStringLiteral("medie"), dir.path()});
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[1], QStringLiteral("2\tConte Samuele\t2,00"));
    EXPECT_EQ(lines[2], QStringLiteral("3\tCoppola Tommaso\t2,00"));

    r = gevctl({QStringLiteral("copia-proposte"), dir.path(), QStringLiteral("--alunno"), QStringLiteral("90003")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Voti proposti passati nei voti per l'alunno Coppola Tommaso\n"));
    r = gevctl({QStringLiteral("medie"), dir.path()});
    lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[1], QStringLiteral("2\tConte Samuele\t2,00"));
    EXPECT_EQ(lines[2], QStringLiteral("3\tCoppola Tommaso\t7,94"));
}

// gevctl on the demo class of every course year and session: the class it names and an average
// per student, in register order. The averages of students 2 (insufficient in mathematics, and
// in latin where the judgement is suspended) and 3 (insufficient only in religion) were worked
// out apart from the XML files, as above.
TEST(GevctlTool, ReadsTheDemoClassOfEveryYearAndSession) {
    const struct {
        int year;
        mkclass::Session session;
        const char* sessionName;
        const char* second;
        const char* third;
    } cases[] = {
        {3, mkclass::Session::Intermedia, "Primo quadrimestre", "6,65", "7,56"},
        {3, mkclass::Session::Finale, "Scrutinio finale", "6,79", "7,82"},
        {4, mkclass::Session::Intermedia, "Primo quadrimestre", "6,63", "7,66"},
        {4, mkclass::Session::Finale, "Scrutinio finale", "6,78", "7,90"},
        {5, mkclass::Session::Intermedia, "Primo quadrimestre", "6,66", "7,30"},
        {5, mkclass::Session::Finale, "Scrutinio finale", "6,92", "7,94"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        SCOPED_TRACE(c.sessionName);
        QTemporaryDir dir;
        mkclass::Options options;
        options.courseYear = c.year;
        options.session = c.session;
        mkclass::writeDemoClass(dir.path(), options);
        ToolResult r = gevctl({QStringLiteral("verifica"), dir.path()});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("Classe: %1B  Sessione: %2  A.S.: 2024/2025\n").arg(c.year).arg(QString::fromUtf8(c.sessionName)));
        r = gevctl({QStringLiteral("medie"), dir.path()});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 22);
        for (int i = 0; i < 22; ++i)
            EXPECT_TRUE(lines[i].startsWith(QStringLiteral("%1\t").arg(i + 1))) << lines[i].toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("2\tConte Samuele\t") + QString::fromLatin1(c.second));
        EXPECT_EQ(lines[2], QStringLiteral("3\tCoppola Tommaso\t") + QString::fromLatin1(c.third));
        EXPECT_EQ(lines[3], QStringLiteral("4\tCosta Nicole\t0,00"));
        EXPECT_TRUE(lines[4].startsWith(QStringLiteral("5\tD'Angelo Maria Vittoria\t"))) << lines[4].toStdString();
    }
}

TEST(GevctlTool, CopiesProposalsForTheWholeClass) {
    ClassFolder f;
    fixture::writeTable(f.path, QStringLiteral("ClsVot.xml"), {ClassFolder::grade(1, 7, 11, 1, 4)});
    fixture::writeTable(f.path, QStringLiteral("ClsVtp.xml"),
                        {{{"iSitId", 7}, {"iClsSesMatId", 11}, {"iCmpScaId", 1}, {"iValId", 601}, {"iClsSesId", 99}}});
    fixture::writeTable(f.path, QStringLiteral("LivVtp.xml"), {{{"iValId", 601}, {"iCmpScaId", 1}, {"iScaLivId", 8}}});
    fixture::writeTable(f.path, QStringLiteral("LivVot_Tas.xml"), {{{"iCmpScaId", 1}, {"iValId", 8}, {"iValDato", 8}}});
    // The first session of the folder is 99.
    const ToolResult r = gevctl({QStringLiteral("copia-proposte"), f.path});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    dpk::Table t;
    t.open(f.path + QStringLiteral("ClsVot.xml"));
    ASSERT_EQ(t.recordCount(), 2);
    t.last();
    EXPECT_EQ(t.field(u"iValDato").asFloat(), 8.0);
    EXPECT_EQ(t.field(u"iClsSesId").asInt(), 99);
}

TEST(GevctlTool, BadFoldersAndCommandLines) {
    QTemporaryDir empty;
    ClassFolder noStudents;
    QFile::remove(noStudents.path + QStringLiteral("ClsAlu.xml"));
    const struct {
        QStringList args;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{QStringLiteral("verifica"), empty.path()}, 1,
         "La cartella selezionata contiene dati non validi o esportati con una versione obsoleta del mirello.\n", "gevctl: "},
        {{QStringLiteral("medie"), empty.path()}, 1,
         "La cartella selezionata contiene dati non validi o esportati con una versione obsoleta del mirello.\n", "gevctl: "},
        {{QStringLiteral("medie"), noStudents.path}, 1, "", "gevctl: Impossibile aprire il file"},
        {{QStringLiteral("copia-proposte"), noStudents.path, QStringLiteral("--alunno"), QStringLiteral("4")}, 1, "", "gevctl: "},
        {{}, 2, "", "Uso:"},
        {{QStringLiteral("medie")}, 2, "", "gevctl: manca la cartella di lavoro"},
        {{QStringLiteral("esporta"), empty.path()}, 2, "", "gevctl: comando sconosciuto \"esporta\""},
        {{QStringLiteral("verifica"), empty.path(), QStringLiteral("--proposte")}, 2, "", "gevctl: opzione sconosciuta --proposte"},
        {{QStringLiteral("copia-proposte"), empty.path(), QStringLiteral("--alunno")}, 2, "", "gevctl: manca il valore di --alunno"},
    };
    for (const auto& c : cases) {
        const ToolResult r = gevctl(c.args);
        const std::string what = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.out, QString::fromUtf8(c.out)) << what;
        EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.err))) << what << ": " << r.err.toStdString();
    }
}

TEST(GevctlTool, UnknownStudentIsRefused) {
    ClassFolder f;
    const ToolResult r = gevctl({QStringLiteral("copia-proposte"), f.path, QStringLiteral("--alunno"), QStringLiteral("4242")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QStringLiteral("gevctl: l'alunno 4242 non è nella classe\n"));
}

} // namespace
