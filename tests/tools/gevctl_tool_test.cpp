// gevctl as its users run it, on the demo class and on a small class.
#include "fixture.h"
#include "runtool.h"
#include "tools/mkclass/democlass.h"

#include <QDir>
#include <QFile>
#include <QSet>

using fixture::ClassFolder;
using fixture::Row;

namespace {

ToolResult gevctl(const QStringList& args) { return runTool(QStringLiteral(GEVCTL_PATH), args); }

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The demo class of seed 1, final session of the fifth year. The expected averages were worked
// out apart, from the XML files, by a separate reading of the average rules (student 2 by hand:
// ITA (2·8+7.5)/3, LAT 6, ING 8, STO 6, FIL 7, MAT (2·5+5.5)/3, FIS (2·7+6)/3, SCI 7, DIS 7.25,
// MOT 7.5, CIV 7.75 → 76.1667 / 11 = 6.92; student 4 has only RELIGIONE and CONDOTTA, so no
// average at all; student 5 is "NC" in MOT, a grade without a value that does not count: the
// other ten subjects give 90.1667 / 10 = 9.02, in grades and in proposals).
const char* const kDemoGrades[] = {"1\tCaruso Stefano\t8,90",          "2\tConte Samuele\t6,92",
                                   "3\tCoppola Tommaso\t7,94",         "4\tCosta Nicole\t",
                                   "5\tD'Angelo Maria Vittoria\t9,02", "6\tFerrari Simone\t6,26",
                                   "7\tFontana Matteo\t9,27",          "8\tGreco Giorgia\t7,30",
                                   "9\tLombardi Sofia\t6,94",          "10\tMarchetti Nicole\t8,51",
                                   "11\tMariani Chiara\t6,70",         "12\tMarini Francesco\t7,11",
                                   "13\tMarino Matilde\t9,30",         "14\tMartinelli Marco\t6,69",
                                   "15\tMessina Luca\t6,50",           "16\tMoretti Elena\t6,52",
                                   "17\tOrlando Arianna\t7,52",        "18\tPalumbo Giovanni\t8,13",
                                   "19\tParisi Elena\t7,43",           "20\tRicci Elisa\t6,23",
                                   "21\tRizzo Francesca\t6,24",        "22\tSala Stefano\t8,14"};
const char* const kDemoProposals[] = {"8,93", "6,95", "8,00", "",     "9,02", "6,06", "9,33", "7,33",
                                      "6,97", "8,54", "6,70", "7,12", "9,31", "6,64", "6,56", "6,41",
                                      "7,57", "8,17", "7,45", "5,99", "6,09", "8,17"};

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
        EXPECT_EQ(lines[i].section(QLatin1Char('\t'), 2), QString::fromUtf8(kDemoProposals[i]))
            << lines[i].toStdString();
}

// The year's credits as "Calcola i crediti" computes them, against the figures the demo class
// was written with by its own rules (credit by average the band's minimum, "+1" with activities
// and no open debt, "(1)" with an open debt); the averages are those of "medie". With --salva
// only this year's rows change, every earlier year stays field for field, ids stay unique.
TEST_F(DemoClass, CreditsOfTheYearAsTheDemoWasWrittenAndSavedWithoutTouchingEarlierYears) {
    const QString file = dir.path() + QStringLiteral("/ClsCre.xml");
    dpk::Table session;
    session.open(dir.path() + QStringLiteral("/ClsSes.xml"));
    session.first();
    const qint64 year = session.field(u"iAnsId").asInt();
    auto rows = [&](bool currentYear) {
        dpk::Table t;
        t.open(file);
        QStringList out;
        for (t.first(); !t.eof(); t.next()) {
            if ((t.field(u"iAnsId").asInt() == year) != currentYear)
                continue;
            QStringList f;
            for (int i = 0; i < t.fieldCount(); ++i)
                f << t.field(i).asString();
            out << f.join(QLatin1Char('|'));
        }
        return out;
    };
    const QStringList earlier = rows(false);
    ASSERT_FALSE(earlier.isEmpty());
    dpk::Table stored;
    stored.open(file);

    const ToolResult r = gevctl({QStringLiteral("crediti"), dir.path()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 22) << r.out.toStdString(); // every student of the demo has an outcome
    dpk::Table students;
    students.open(dir.path() + QStringLiteral("/ClsAlu.xml"));
    for (int i = 0; i < 22; ++i) {
        const QStringList f = lines[i].split(QLatin1Char('\t'));
        ASSERT_EQ(f.size(), 7) << lines[i].toStdString();
        EXPECT_EQ(f[0] + QLatin1Char('\t') + f[1] + QLatin1Char('\t') + f[2], QString::fromUtf8(kDemoGrades[i]));
        const QVariant sit = students.lookup(QStringLiteral("iSitPosReg"), {f[0].toInt()}, QStringLiteral("iSitId"));
        ASSERT_TRUE(stored.locate(QStringLiteral("iSitId;iAnsId"), {sit, year})) << lines[i].toStdString();
        if (stored.field(u"iCreOutBanda").asInt() != 0)
            continue; // the council's credit above the band is not recomputed
        const QString mark = stored.field(u"iCreFrmSco").asInt() != 0 ? QStringLiteral("+1")
                             : stored.field(u"iCreSosp").asInt() != 0 ? QStringLiteral("(1)")
                                                                      : QString();
        EXPECT_EQ(f[4].toInt(), stored.field(u"iCrePerMedia").asInt()) << lines[i].toStdString();
        EXPECT_EQ(f[5], mark) << lines[i].toStdString();
        EXPECT_EQ(f[6].toInt(), stored.field(u"iCreCredito").asInt()) << lines[i].toStdString();
    }
    EXPECT_EQ(lines[3], QStringLiteral("4\tCosta Nicole\t\t\t0\t\t0")); // not admitted: no average, all 0

    const QByteArray links = fileBytes(dir.path() + QStringLiteral("/ClsCreSco.xml"));
    const ToolResult saved = gevctl({QStringLiteral("crediti"), dir.path(), QStringLiteral("--salva")});
    ASSERT_EQ(saved.status, 0) << saved.err.toStdString();
    EXPECT_EQ(rows(false), earlier);
    EXPECT_EQ(rows(true).size(), 22);
    EXPECT_EQ(fileBytes(dir.path() + QStringLiteral("/ClsCreSco.xml")), links);
    dpk::Table after;
    after.open(file);
    QSet<qint64> ids;
    for (after.first(); !after.eof(); after.next()) {
        const qint64 id = after.field(u"iCreId").asInt();
        if (id == 0)
            continue;
        EXPECT_FALSE(ids.contains(id)) << id;
        ids.insert(id);
    }
    // Saved, the figures stay the same.
    EXPECT_EQ(gevctl({QStringLiteral("crediti"), dir.path()}).out, r.out);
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

// A final-session folder (session 200) that also holds first-term grades (session 199, kept
// by the board's save), empty grade rows, and students of two study plans.
//   Subjects of session 200: ITA 21 (written 1 weighs 2, oral 2 weighs 1), MAT 22, ING 23,
//   SCI 25, REL 24 (RELIGIONE); of session 199: ITA 11, MAT 12.
//   Study plans: ING counts in plan 2 only, SCI in plan 1 only; the first row of ING says no
//   and the first row of SCI says yes.
//   Rossi (plan 1): ITA 6 written, 8 oral; MAT an empty row; ING 7; SCI 9; REL 10; ITA 4 in
//   the first term → ITA (6·2 + 8) / 3 = 6.667, SCI 9 (ING does not count in plan 1):
//   (6.667 + 9) / 2 = 7.83.
//   Bianchi (plan 2): ITA written with no level (value 0), ITA oral 7; MAT 5; ING 8; SCI 4;
//   MAT 9 in the first term → ITA 7, MAT 5, ING 8 (SCI does not count in plan 2):
//   20 / 3 = 6.67.
//   Verdi (plan 1): an empty ITA row, REL 9, ITA 6 in the first term → no average.
class TwoTermsFolder {
public:
    TwoTermsFolder() {
        EXPECT_TRUE(dir.isValid());
        path = dir.path() + QLatin1Char('/');
        write("ClsSes.xml", {{{"iClsSesId", 200},
                              {"iClsId", 5},
                              {"iAnsSesDwgId", 8},
                              {"iAnsId", 2024},
                              {"sClsDesc", "5A"},
                              {"sSesDesc", "Scrutinio finale"},
                              {"sAnnoScol", "2024/2025"},
                              {"iSfiId", 2},
                              {"iClsSesVot", 1},
                              {"iAnsFreDwgId", 1}}});
        QList<Row> clsMat;
        auto subject = [&](int id, int rma, int order, const char* code, const char* corvex, int cmp, int session) {
            clsMat << Row{{"iClsSesMatId", id},
                          {"iMatId", rma - 300},
                          {"iMatRmaId", rma},
                          {"iMatRmaPstOrdine", order},
                          {"sMatCodUser", code},
                          {"sMatSDesc", code},
                          {"sMatLDesc", code},
                          {"sMatCodCorvex", corvex},
                          {"iCmpScaId", cmp},
                          {"iScaId", 40},
                          {"sCmpSDesc", cmp == 1 ? "S" : "O"},
                          {"iCmpScaTass", 0},
                          {"iCmpScaInMedia", 1},
                          {"iClsId", 5},
                          {"iAnsSesDwgId", session == 200 ? 8 : 7},
                          {"iClsSesId", session},
                          {"iCmpScaOrdine", cmp}};
        };
        subject(21, 301, 1, "ITA", "ITA", 1, 200);
        subject(21, 301, 1, "ITA", "ITA", 2, 200);
        subject(22, 302, 2, "MAT", "MAT", 2, 200);
        subject(23, 303, 3, "ING", "ING", 2, 200);
        subject(25, 305, 4, "SCI", "SCI", 2, 200);
        subject(24, 304, 5, "REL", "RELIGIONE", 2, 200);
        subject(11, 301, 1, "ITA", "ITA", 1, 199);
        subject(11, 301, 1, "ITA", "ITA", 2, 199);
        subject(12, 302, 2, "MAT", "MAT", 2, 199);
        write("ClsMat.xml", clsMat);
        auto plan = [](int rma, int pst, int inMedia) {
            return Row{{"iMatRmaId", rma}, {"iPstId", pst}, {"iMatRmaPstInMedia", inMedia}};
        };
        write("MatRmaPst.xml", {plan(303, 1, 0), plan(305, 1, 1), plan(301, 1, 1), plan(302, 1, 1), plan(304, 1, 1),
                                plan(301, 2, 1), plan(302, 2, 1), plan(303, 2, 1), plan(305, 2, 0), plan(304, 2, 1)});
        write("CmpSca.xml", {{{"iCmpScaId", 1}, {"iCmpPeso", 2}}, {{"iCmpScaId", 2}, {"iCmpPeso", 1}}});
        auto student = [](int reg, const char* surname, const char* name, int sit, int pst) {
            return Row{{"iSitPosReg", reg}, {"sAnaCognome", surname}, {"sAnaNome", name}, {"iAnaId", sit * 10},
                       {"iSitId", sit},     {"iPstId", pst},          {"iClsId", 5}};
        };
        write("ClsAlu.xml", {student(1, "Rossi", "Mario", 7, 1), student(2, "Bianchi", "Anna", 8, 2),
                             student(3, "Verdi", "Luca", 9, 1)});
        int pk = 0;
        auto grade = [&pk](int sit, int mat, int cmp, QVariant level, QVariant value, int session = 200) {
            return Row{{"iPKId", ++pk},    {"iSitId", sit},        {"iClsSesMatId", mat},
                       {"iCmpScaId", cmp}, {"iValId", level},      {"iValDato", value},
                       {"bValInMed", 1},   {"iClsSesId", session}, {"iClsId", 5}};
        };
        const QVariant none;
        write("ClsVot.xml",
              {grade(7, 21, 1, 206, 6), grade(7, 21, 2, 208, 8), grade(7, 22, 2, none, none), grade(7, 23, 2, 207, 7),
               grade(7, 25, 2, 209, 9), grade(7, 24, 2, 210, 10), grade(7, 11, 2, 204, 4, 199),
               grade(8, 21, 1, none, 0), grade(8, 21, 2, 207, 7), grade(8, 22, 2, 205, 5), grade(8, 23, 2, 208, 8),
               grade(8, 25, 2, 204, 4), grade(8, 12, 2, 209, 9, 199), grade(9, 21, 2, none, none),
               grade(9, 24, 2, 209, 9), grade(9, 11, 1, 206, 6, 199)});
    }
    void write(const char* name, const QList<Row>& rows) const {
        fixture::writeTable(path, QString::fromUtf8(name), rows);
    }

    QTemporaryDir dir;
    QString path;
};

TEST(GevctlTool, AveragesCountOnlyGradesOfTheSessionByTheStudentsOwnPlan) {
    TwoTermsFolder f;
    const ToolResult r = gevctl({QStringLiteral("medie"), f.path});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("1\tRossi Mario\t7,83\n"
                                    "2\tBianchi Anna\t6,67\n"
                                    "3\tVerdi Luca\t\n"));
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
        EXPECT_EQ(r.out, QStringLiteral("Classe: %1B  Sessione: %2  A.S.: 2024/2025\n")
                             .arg(c.year)
                             .arg(QString::fromUtf8(c.sessionName)));
        r = gevctl({QStringLiteral("medie"), dir.path()});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 22);
        for (int i = 0; i < 22; ++i)
            EXPECT_TRUE(lines[i].startsWith(QStringLiteral("%1\t").arg(i + 1))) << lines[i].toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("2\tConte Samuele\t") + QString::fromLatin1(c.second));
        EXPECT_EQ(lines[2], QStringLiteral("3\tCoppola Tommaso\t") + QString::fromLatin1(c.third));
        EXPECT_EQ(lines[3], QStringLiteral("4\tCosta Nicole\t"));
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

TEST(GevctlTool, AProposalOutsideItsScaleLeavesTheGradeAndIsReported) {
    ClassFolder f;
    fixture::writeTable(f.path, QStringLiteral("ClsVot.xml"),
                        {ClassFolder::grade(1, 7, 21, 2, 4, 99), ClassFolder::grade(2, 123, 21, 2, 5, 99)});
    // Level 601 belongs to component 1: Rossi's proposal for component 2 is not found.
    fixture::writeTable(
        f.path, QStringLiteral("ClsVtp.xml"),
        {{{"iSitId", 7}, {"iClsSesMatId", 21}, {"iCmpScaId", 2}, {"iValId", 601}, {"iClsSesId", 99}},
         {{"iSitId", 123}, {"iClsSesMatId", 21}, {"iCmpScaId", 2}, {"iValId", 602}, {"iClsSesId", 99}}});
    fixture::writeTable(
        f.path, QStringLiteral("LivVtp.xml"),
        {{{"iValId", 601}, {"iCmpScaId", 1}, {"iScaLivId", 8}}, {{"iValId", 602}, {"iCmpScaId", 2}, {"iScaLivId", 7}}});
    fixture::writeTable(
        f.path, QStringLiteral("LivVot_Tas.xml"),
        {{{"iCmpScaId", 1}, {"iValId", 8}, {"iValDato", 8}}, {{"iCmpScaId", 2}, {"iValId", 7}, {"iValDato", 7}}});
    const ToolResult r = gevctl({QStringLiteral("copia-proposte"), f.path});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Voti proposti passati nei voti.")));
    EXPECT_EQ(lines.mid(1).join(QLatin1Char('\n')),
              QStringLiteral("Attenzione!\n\n1 voto proposto non trovato nella scala:\nRossi Mario - Materia FIS / "
                             "Componente O\n\nIl voto di questa cella non è stato cambiato.\n"));
    dpk::Table t;
    t.open(f.path + QStringLiteral("ClsVot.xml"));
    QStringList values;
    for (t.first(); !t.eof(); t.next())
        values << QStringLiteral("%1=%2").arg(t.field(u"iSitId").asInt()).arg(t.field(u"iValDato").asFloat());
    EXPECT_EQ(values, (QStringList{"7=4", "123=7"}));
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
        {{QStringLiteral("verifica"), empty.path()},
         1,
         "La cartella selezionata contiene dati non validi o esportati con una versione obsoleta del mirello.\n",
         "gevctl: "},
        {{QStringLiteral("medie"), empty.path()},
         1,
         "La cartella selezionata contiene dati non validi o esportati con una versione obsoleta del mirello.\n",
         "gevctl: "},
        {{QStringLiteral("medie"), noStudents.path}, 1, "", "gevctl: Impossibile aprire il file"},
        {{QStringLiteral("crediti"), empty.path(), QStringLiteral("--salva")},
         1,
         "La cartella selezionata contiene dati non validi o esportati con una versione obsoleta del mirello.\n",
         "gevctl: "},
        {{QStringLiteral("copia-proposte"), noStudents.path, QStringLiteral("--alunno"), QStringLiteral("4")},
         1,
         "",
         "gevctl: "},
        {{}, 2, "", "Uso:"},
        {{QStringLiteral("medie")}, 2, "", "gevctl: manca la cartella di lavoro"},
        {{QStringLiteral("esporta"), empty.path()}, 2, "", "gevctl: comando sconosciuto \"esporta\""},
        {{QStringLiteral("verifica"), empty.path(), QStringLiteral("--proposte")},
         2,
         "",
         "gevctl: opzione sconosciuta --proposte"},
        {{QStringLiteral("copia-proposte"), empty.path(), QStringLiteral("--alunno")},
         2,
         "",
         "gevctl: manca il valore di --alunno"},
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
    const ToolResult r =
        gevctl({QStringLiteral("copia-proposte"), f.path, QStringLiteral("--alunno"), QStringLiteral("4242")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QStringLiteral("gevctl: l'alunno 4242 non è nella classe\n"));
}

} // namespace

// --- gevctl verbale --------------------------------------------------------------------------

namespace {

ToolResult dpkTool(const QStringList& args) { return runTool(QStringLiteral(DPK_PATH), args); }

// Every file of the meeting's folder and the ordered teacher list, as `dpk mostra --csv` shows
// them, one after the other. The date and times of the general data are today's: left out.
QString minutesDump(const QString& folder, const QString& sub) {
    QStringList names = QDir(folder + QLatin1Char('/') + sub).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QString out;
    auto dump = [&](const QString& path, const QString& title) {
        const ToolResult r = dpkTool({QStringLiteral("mostra"), path, QStringLiteral("--csv")});
        out += QStringLiteral("== %1\n").arg(title);
        if (r.status != 0) {
            out += QStringLiteral("(errore) ") + r.err;
            return;
        }
        QStringList lines = r.out.split(QLatin1Char('\n'));
        if (title == QLatin1String("datigen.cds"))
            for (qsizetype i = 1; i < lines.size(); ++i) {
                if (lines[i].isEmpty())
                    continue;
                QStringList cells = lines[i].split(QLatin1Char(';'));
                for (int c : {0, 1, 2, 4, 9})
                    if (c < cells.size())
                        cells[c] = QStringLiteral("*");
                lines[i] = cells.join(QLatin1Char(';'));
            }
        out += lines.join(QLatin1Char('\n'));
    };
    EXPECT_FALSE(names.isEmpty()) << folder.toStdString();
    for (const QString& n : names)
        dump(folder + QLatin1Char('/') + sub + QLatin1Char('/') + n, n);
    dump(folder + QStringLiteral("/DocClsOrdinati.xml"), QStringLiteral("../DocClsOrdinati.xml"));
    return out;
}

// Compares with the golden file; MS_UPDATE_GOLDEN=1 rewrites it.
void expectGolden(const QString& text, const char* name) {
    const QString path = QStringLiteral(TOOLS_TEST_DIR "/golden/%1.txt").arg(QLatin1String(name));
    QFile f(path);
    if (qEnvironmentVariableIntValue("MS_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QStringLiteral(TOOLS_TEST_DIR "/golden"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing golden " << name;
    const QStringList want = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QStringList got = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
        ASSERT_EQ(got[i], want[i]) << name << " line " << i + 1;
    EXPECT_EQ(got.size(), want.size()) << name;
}

struct MinutesCase {
    mkclass::Session session;
    int year;
    const char* sub;
    const char* golden;
};

class MinutesFiles : public ::testing::TestWithParam<MinutesCase> {};

} // namespace

// The files of the minutes on the demo class as gevctl writes them the first time, against
// the golden dumps; a second run reopens the stored minutes and writes the same files.
TEST_P(MinutesFiles, FirstSaveMatchesTheGoldenDumpAndASecondRunChangesNothing) {
    const MinutesCase c = GetParam();
    QTemporaryDir dir;
    mkclass::Options o;
    o.session = c.session;
    o.courseYear = c.year;
    mkclass::writeDemoClass(dir.path(), o);
    ToolResult r = gevctl({QStringLiteral("verbale"), dir.path()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Verbale salvato in %1\n").arg(QLatin1String(c.sub)));
    const QString first = minutesDump(dir.path(), QLatin1String(c.sub));
    expectGolden(first, c.golden);
    r = gevctl({QStringLiteral("verbale"), dir.path()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(minutesDump(dir.path(), QLatin1String(c.sub)), first);
    r = gevctl({QStringLiteral("verbale"), dir.path(), QStringLiteral("--ricarica")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(minutesDump(dir.path(), QLatin1String(c.sub)), first);
}

INSTANTIATE_TEST_SUITE_P(Demo, MinutesFiles,
                         ::testing::Values(MinutesCase{mkclass::Session::Intermedia, 5, "out", "verbale_intermedio_5"},
                                           MinutesCase{mkclass::Session::Finale, 4, "outfin", "verbale_finale_4"},
                                           MinutesCase{mkclass::Session::Finale, 5, "outfin", "verbale_finale_5"}));

TEST(GevctlMinutes, AFolderThatIsNoWorkFolderIsRefused) {
    QTemporaryDir dir;
    const ToolResult r = gevctl({QStringLiteral("verbale"), dir.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(QDir(dir.path() + QStringLiteral("/out")).exists());
}
