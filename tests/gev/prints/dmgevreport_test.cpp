// The report data of gev's prints over the demo class and small folders: the data sets a
// template declares, their linkage, the variables and the functions.
#include "gev/classdata/averages.h"
#include "gev/classdata/workfolder.h"
#include "gev/minutes/dmgevVrbDs.h"
#include "gev/minutes/minutesfiles.h"
#include "gev/prints/dmgevReport.h"
#include "platform/datapacket/error.h"
#include "platform/report/error.h"
#include "platform/report/templatereader.h"
#include "tools/mkclass/democlass.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// The text lines of a document, each box's lines joined by a blank, in page order.
QStringList linesOf(const rpt::Document& doc) {
    QStringList out;
    // Only text boxes are kept, one entry per box in page order; a text printed on several lines
    // comes back as one string with blanks at the breaks, so a value holding a line break compares
    // as its parts joined by a blank.
    for (const rpt::Page& p : doc.pages)
        for (const rpt::Box& b : p.boxes)
            if (b.kind == rpt::Box::Kind::Text)
                out << b.lines.join(QLatin1Char(' '));
    return out;
}

// A template of one data band per line: `body` holds the <data> elements.
std::unique_ptr<rpt::Template> tpl(const QString& datasets, const QString& body) {
    // The page is A4 portrait with 10 mm margins on every side; the title and the file name passed
    // to parseTemplate only label the template.
    QString xml = QStringLiteral("<report version=\"1\" title=\"prova\"><page size=\"A4\" orientation=\"portrait\" "
                                 "left=\"10\" right=\"10\" top=\"10\" bottom=\"10\"/>");
    // Each blank-separated name in `datasets` becomes an empty <dataset> declaration;
    // SkipEmptyParts stops doubled or trailing blanks from declaring an empty name, so a test
    // lists exactly the sets its body may use.
    for (const QString& d : datasets.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        xml += QStringLiteral("<dataset name=\"%1\"/>").arg(d);
    // `body` is spliced in as raw XML, so expressions holding markup characters must be escaped by
    // the caller, as the function tests do with toHtmlEscaped.
    xml += body + QStringLiteral("</report>");
    // The report's template functions go to the parser, so expressions in the body such as
    // GETMEDIA or TIPOLETTERA can call them.
    return rpt::parseTemplate(xml.toUtf8(), QStringLiteral("prova.frf"), &TdmgevReport::TemplateFunctions());
}

// One text line of 190 mm.
QString line(const QString& text) {
    // The width 190 is the 210 mm A4 width less the two 10 mm margins set in tpl, so each line
    // spans the whole printable width.
    return QStringLiteral("<band height=\"5\"><text width=\"190\" height=\"5\" grow=\"true\">%1</text></band>")
        .arg(text);
}

// Reads a work-folder file from the path classdata::workFilePath gives, the same path rewrite
// writes back to.
dpk::Table load(const QString& folder, const char* file) {
    dpk::Table t;
    t.loadFromFile(classdata::workFilePath(folder, QString::fromLatin1(file)));
    return t;
}

// Runs f and returns the message of the rpt::Error it throws, or an empty string when it returns
// normally; exceptions of other types pass through. Callers check the text with contains, so a
// print that does not fail makes that check fail.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rpt::Error& e) {
        return e.message();
    }
    return {};
}

// Text measuring needs a GUI application (offscreen in tests).
void ensureApp() {
    // Creates the application once per process and never deletes it, so later fixtures find it
    // through instance(); argc and argv are static because QGuiApplication keeps referring to them
    // for as long as it lives.
    if (!QGuiApplication::instance()) {
        static int argc = 1;
        static char name[] = "prints_report_test";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
}

// Each test gets its own temporary directory, removed with the fixture; make must run before print
// or render, because both read the folder it sets.
class DemoPrint : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }
    void make(mkclass::Session session, int year = 5) {
        // The subfolder name joins "c", the session's integer value and the course year, e.g. a
        // session of value 2 and year 4 give "c24".
        folder = dir.path() + QStringLiteral("/c%1%2").arg(int(session)).arg(year);
        QDir().mkpath(folder);
        // Fills the folder with the demo class files for that session and year, the files the
        // tests then load and rewrite.
        mkclass::writeDemoClass(folder, {.session = session, .courseYear = year});
    }
    rpt::Document render(const rpt::Template& t) { return report.Render({&t}, folder); }
    // The unique_ptr from tpl is a temporary that lives until the end of the full expression, so
    // the template stays valid for the whole Render call inside render.
    QStringList print(const QString& datasets, const QString& body) { return linesOf(render(*tpl(datasets, body))); }

    QTemporaryDir dir;
    QString folder;
    // One report object serves every print of a test, so what it keeps, such as LastPrintPhase,
    // reflects the latest print.
    TdmgevReport report;
};

// The outer band walks cdsClsAlu and prints a '#' header per student; the inner band walks
// cdsClsMatAss and prints sit/column/component=grade, so the test checks that cdsClsVot answers
// with the grade of each student and column pair.
TEST_F(DemoPrint, EveryGradeCellShowsTheGradeOfItsStudentSubjectAndComponent) {
    make(mkclass::Session::Finale);
    const QStringList got =
        print(QStringLiteral("cdsClsAlu cdsClsMatAss cdsClsVot"),
              QStringLiteral("<data dataset=\"cdsClsAlu\">%1<data dataset=\"cdsClsMatAss\">%2</data></data>")
                  .arg(line(QStringLiteral("#[cdsClsAlu.iSitId]")),
                       line(QStringLiteral("[cdsClsAlu.iSitId]/[cdsClsMatAss.iClsSesMatId]/[cdsClsMatAss.iCmpScaId]="
                                           "[cdsClsVot.sValSDesc]"))));
    // Expected: every grade of the file for the session's subject columns.
    const dpk::Table votes = load(folder, "ClsVot.xml");
    // Expected grades are keyed like the printed lines: a file row with sit 12, column 34 and
    // component 5 maps "12/34/5" to its sValSDesc.
    QHash<QString, QString> expected;
    for (int r = 0; r < votes.recordCount(); ++r)
        expected.insert(QStringLiteral("%1/%2/%3")
                            .arg(votes.stringAt(r, votes.fieldIndex(u"iSitId")),
                                 votes.stringAt(r, votes.fieldIndex(u"iClsSesMatId")),
                                 votes.stringAt(r, votes.fieldIndex(u"iCmpScaId"))),
                        votes.stringAt(r, votes.fieldIndex(u"sValSDesc")));
    // Without this, a render with no lines would pass the loop below with nothing checked.
    ASSERT_FALSE(got.isEmpty());
    int graded = 0;
    for (const QString& l : got) {
        if (l.startsWith(QLatin1Char('#')))
            continue;
        // section(…, 0, 0) is the text before the first '=', and section(…, 1) is everything after
        // it, so a grade that itself held '=' would stay whole.
        const QString key = l.section(QLatin1Char('='), 0, 0);
        const QString value = l.section(QLatin1Char('='), 1);
        // A key missing from the file gives an empty expected value, so a column with no grade
        // must print nothing after '='.
        EXPECT_EQ(value, expected.value(key)) << key.toStdString();
        graded += value.isEmpty() ? 0 : 1;
    }
    // If every printed value were empty and every key were missing from the file, all the
    // comparisons would pass; requiring more than 100 printed grades rules that out.
    EXPECT_GT(graded, 100);
}

// The rows of a work-folder file changed in place: `change` edits the loaded table, which is
// written back.
void rewrite(const QString& folder, const char* file, const std::function<void(dpk::Table&)>& change) {
    // The edit works on the whole loaded table and the result replaces the file at the same path,
    // so the next print of the test reads the changed rows.
    const QString path = classdata::workFilePath(folder, QString::fromLatin1(file));
    dpk::Table t;
    t.loadFromFile(path);
    change(t);
    t.saveToFile(path);
}

QByteArray folderDigest(const QString& folder) {
    // Hashes each file under the folder, hidden files and subfolders included: first its path,
    // then its bytes. The paths are sorted first, so the order QDirIterator returns them in does
    // not change the digest, and hashing the path means an added, removed or renamed file changes
    // the digest even when it is empty.
    QCryptographicHash h(QCryptographicHash::Sha256);
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString& f : files) {
        QFile file(f);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros work only in functions
        // returning void.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        h.addData(f.toUtf8());
        h.addData(file.readAll());
    }
    return h.result();
}

// A fourth-year class: each line joins the student, the year id and credit of the third-year set,
// the year id and credit of the fourth-year set, the fifth-year credit and the session's year id.
TEST_F(DemoPrint, CreditsOfAFourthYearShowTheThirdAndFourthYearAndNoFifth) {
    make(mkclass::Session::Finale, 4);
    const QStringList got =
        print(QStringLiteral("cdsClsAlu cdsClsCre3 cdsClsCre4 cdsClsCre5 cdsClsSes"),
              QStringLiteral("<data dataset=\"cdsClsAlu\">%1</data>")
                  .arg(line(QStringLiteral("[cdsClsAlu.iSitId];[cdsClsCre3.iAcsId];[cdsClsCre3.iCreCredito];"
                                           "[cdsClsCre4.iAcsId];[cdsClsCre4.iCreCredito];[cdsClsCre5.iCreCredito];"
                                           "[cdsClsSes.iAcsId]"))));
    ASSERT_FALSE(got.isEmpty());
    int third = 0;
    for (const QString& l : got) {
        const QStringList f = l.split(QLatin1Char(';'));
        // Empty fields still count, since split keeps empty parts: "5;;;;;;9" gives 7 entries, so
        // a different count means the line lost its shape.
        ASSERT_EQ(f.size(), 7) << l.toStdString();
        // acs is the session's year id: third-year credits must belong to the year before it and
        // fourth-year credits to the same year, e.g. acs 9 requires 8 and 9.
        const int acs = f[6].toInt();
        if (!f[1].isEmpty()) {
            EXPECT_EQ(f[1].toInt(), acs - 1) << l.toStdString();
            EXPECT_GT(f[2].toInt(), 0);
            ++third;
        }
        if (!f[3].isEmpty())
            EXPECT_EQ(f[3].toInt(), acs) << l.toStdString();
        // A fourth-year student has no fifth-year credits, so that field is empty on every line.
        EXPECT_TRUE(f[5].isEmpty()) << l.toStdString();
    }
    // At least one student must have third-year credits, or the checks on them above never ran.
    EXPECT_GT(third, 0);
}

TEST_F(DemoPrint, SubjectColumnsEndEachSubjectWithItsAbsencesExceptConduct) {
    make(mkclass::Session::Finale);
    // Each column line gives the class subject id, the subject code, the component id, the
    // component description and the report variable "Nr. Componenti"; the absences column arrives
    // as a component described "Assenze".
    const QString band = line(QStringLiteral("[cdsClsMatAss.iClsSesMatId];[cdsClsMatAss.sMatCodCorvex];"
                                             "[cdsClsMatAss.iCmpScaId];[cdsClsMatAss.sCmpLDesc];[\"Nr. Componenti\"]"));
    // Each case prints a line that evaluates `before` ahead of the column band and states whether
    // absences are expected: NoColAssenze alone turns them off, and YesColAssenze after it turns
    // them back on in the same print.
    struct Case {
        const char* before; // a variable evaluated in a band before the columns
        bool absences;
    } cases[] = {{"", true}, {"[NoColAssenze]", false}, {"[NoColAssenze][YesColAssenze]", true}};
    // A third component of mathematics, at the end of the file.
    rewrite(folder, "ClsMat.xml", [](dpk::Table& t) {
        // The empty copy with the same fields holds one new row, copied field by field from the
        // last mathematics row of the final session and then given component id 77, description
        // "Pratico" and iCmpScaTass 0.
        dpk::Table copy = t.emptyCopy();
        t.setValueFilter(QStringLiteral("sMatCodCorvex;iClsSesId"),
                         QVariantList{QStringLiteral("MATEMATICA"), mkclass::classSessionId(mkclass::Session::Finale)});
        // The demo class must have mathematics in the final session, or there is no row to copy.
        ASSERT_FALSE(t.isEmpty());
        t.last();
        copy.append();
        for (int f = 0; f < t.fieldCount(); ++f)
            copy.field(f).setValue(t.field(f).value());
        copy.field(u"iCmpScaId").setInt(77);
        copy.field(u"sCmpLDesc").setString(QStringLiteral("Pratico"));
        copy.field(u"iCmpScaTass").setInt(0);
        copy.post();
        // The filter is cleared before the copy is appended, so the new row comes after all the
        // file's rows and rewrite saves the whole table.
        t.clearValueFilter();
        t.appendRowsFrom(copy);
    });
    // Reading the file back confirms the new component was saved exactly once.
    dpk::Table check = load(folder, "ClsMat.xml");
    check.setValueFilter(QStringLiteral("iCmpScaId"), QVariantList{77});
    ASSERT_EQ(check.recordCount(), 1);

    for (const Case& c : cases) {
        // The line before the band is "#" plus whatever `before` prints, so it is always the first
        // entry and got.mid(1) skips it.
        const QStringList got = print(QStringLiteral("cdsClsMatAss"),
                                      QStringLiteral("%1<data dataset=\"cdsClsMatAss\">%2</data>")
                                          .arg(line(QStringLiteral("#%1").arg(QString::fromLatin1(c.before))), band));
        QHash<QString, QStringList> columns; // subject → component descriptions in order
        // counted keeps the last "Nr. Componenti" printed for each subject; it must equal the
        // number of columns the subject got, absences included.
        QHash<QString, int> counted;
        QString conduct;
        for (const QString& l : got.mid(1)) {
            const QStringList f = l.split(QLatin1Char(';'));
            ASSERT_EQ(f.size(), 5);
            columns[f[0]] << f[3];
            counted[f[0]] = f[4].toInt();
            // The subject coded CONDOTTA is conduct, which must never get an absences column.
            if (f[1] == QLatin1String("CONDOTTA"))
                conduct = f[0];
        }
        ASSERT_FALSE(conduct.isEmpty());
        EXPECT_FALSE(columns[conduct].contains(QStringLiteral("Assenze")));
        bool threeComponents = false;
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            EXPECT_EQ(counted[it.key()], it.value().size()) << it.key().toStdString();
            if (it.key() == conduct)
                continue;
            // With absences on, each other subject ends with exactly one "Assenze" column; with
            // them off, none has one.
            EXPECT_EQ(it.value().last() == QLatin1String("Assenze"), c.absences) << it.key().toStdString();
            EXPECT_EQ(it.value().count(QStringLiteral("Assenze")), c.absences ? 1 : 0);
            if (it.value().contains(QStringLiteral("Pratico"))) {
                threeComponents = true;
                // Mathematics now has three components, so it has four columns with absences and
                // three without.
                EXPECT_EQ(it.value().size(), c.absences ? 4 : 3) << it.value().join(QLatin1Char(',')).toStdString();
            }
        }
        EXPECT_TRUE(threeComponents) << got.join(QLatin1Char('|')).toStdString();
    }
    // The switch does not outlive its print: the next print starts with the absences on.
    const QStringList after =
        print(QStringLiteral("cdsClsMatAss"), QStringLiteral("<data dataset=\"cdsClsMatAss\">%1</data>").arg(band));
    EXPECT_TRUE(after.join(QLatin1Char('|')).contains(QStringLiteral("Assenze")));
}

TEST_F(DemoPrint, FunctionsAnswerForTheStudentOfTheSessionAndIgnoreHostileArguments) {
    make(mkclass::Session::Finale);
    // sit is the demo student of kRegInsufficient and ses the final session; ses - 1 is used below
    // as another session of the same student.
    const int sit = mkclass::studentSitId(mkclass::kRegInsufficient);
    const int ses = mkclass::classSessionId(mkclass::Session::Finale);
    // A judgement of another session comes first in the file: only the session's counts.
    rewrite(folder, "ClsGdz.xml", [&](dpk::Table& t) {
        // The cursor is on the first row when the new row is inserted, so a lookup that stopped at
        // the student's first row would meet the other session's text.
        t.first();
        t.insert();
        // The text "ALTRA SESSIONE" marks this row, so the last check of the test can tell it
        // apart.
        t.field(u"iGdzId").setInt(999999);
        t.field(u"iSitId").setInt(sit);
        t.field(u"iClsSesId").setInt(ses - 1);
        t.field(u"bGdzGiudizio").setString(QStringLiteral("ALTRA SESSIONE"));
        t.post();
    });
    // GETINDIRIZZO builds its text from these four fields: street, a line break, then postcode,
    // town and province in brackets.
    rewrite(folder, "ClsAlu.xml", [&](dpk::Table& t) {
        ASSERT_TRUE(t.locate(QStringLiteral("iSitId"), sit));
        t.edit();
        t.field(u"sAbtIndirizzo").setString(QStringLiteral("Via Roma 1"));
        t.field(u"sCapValue").setString(QStringLiteral("20100"));
        t.field(u"sComDesc").setString(QStringLiteral("Milano"));
        t.field(u"sProSigla").setString(QStringLiteral("MI"));
        t.post();
    });
    dpk::Table gdz = load(folder, "ClsGdz.xml");
    gdz.setValueFilter(QStringLiteral("iSitId;iClsSesId"), QVariantList{sit, ses});
    // The expected judgement is the file's row for this student and session, or empty when there
    // is none.
    const QString judgement = gdz.isEmpty() ? QString() : gdz.field(u"bGdzGiudizio").asString();
    dpk::Table grades = load(folder, "ClsVot.xml");
    const int pst =
        load(folder, "ClsAlu.xml").lookup(QStringLiteral("iSitId"), {sit}, QStringLiteral("iPstId")).toInt();
    // As "gevctl medie" prints it.
    const std::optional<double> value =
        classdata::StudentAverage({.iSitId = sit, .iPstId = pst, .iClsSesId = ses}, grades, folder);
    ASSERT_TRUE(value.has_value());
    // Italian formatting with two decimals, e.g. 6.5 becomes "6,50", the form FORMATNUM(…, 2) must
    // print.
    const QString average = QLocale(QLocale::Italian, QLocale::Italy).toString(*value, 'f', 2);

    // Besides the student's address, judgement and average, the cases feed id 1, quoted arguments
    // carrying OR clauses and doubled quotes, and a null field value; each must give empty text,
    // and the two bad average kinds must give 0.
    struct Case {
        QString expr;
        QString expected;
    } cases[] = {
        {QStringLiteral("GETINDIRIZZO(%1)").arg(sit), QStringLiteral("Via Roma 1\r\n20100Milano (MI)")},
        {QStringLiteral("GETINDIRIZZO(1)"), QString()},
        {QStringLiteral("GETGIUDIZIO(%1)").arg(sit), judgement},
        {QStringLiteral("GETGIUDIZIO('%1 OR 1=1')").arg(sit), QString()},
        {QStringLiteral("GETGIUDIZIO(cdsClsSes.sSesNote)"), QString()}, // a null argument
        {QStringLiteral("FORMATNUM(GETMEDIA(%1, 'VOT', 0), 2)").arg(sit), average},
        {QStringLiteral("GETMEDIA(%1, 'ABC', 0)").arg(sit), QStringLiteral("0")},
        {QStringLiteral("GETMEDIA(%1, 'VOT'' OR ''1''=''1', 0)").arg(sit), QStringLiteral("0")},
        {QStringLiteral("TIPOLETTERA('A'' OR ''1''=''1')"), QString()},
        {QStringLiteral("GETNOTE(%1, 'x'' OR 1=1')").arg(sit), QString()},
    };
    QString body;
    for (const Case& c : cases)
        body += line(QStringLiteral("[%1]|").arg(c.expr.toHtmlEscaped()));
    // Only cdsClsSes is declared, so the functions answer from files that no data set of this
    // template names.
    const QStringList got = print(QStringLiteral("cdsClsSes"), body);
    ASSERT_EQ(got.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(got[int(i)],
                  QString(cases[i].expected).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) + QLatin1Char('|'))
            << cases[i].expr.toStdString();
    // Checks the expectation itself: the judgement read from the file must not be the inserted
    // other-session row.
    EXPECT_FALSE(judgement.contains(QStringLiteral("ALTRA")));
}

// The list and look-up functions answer from rows written for one student, never from a
// neighbour's rows, another phase or another session.
TEST_F(DemoPrint, ListAndLookUpFunctionsTakeTheRowsOfTheStudentOnly) {
    make(mkclass::Session::Finale);
    // Both students get rows below, so a function that read a neighbour's rows would print the
    // wrong text.
    const int sit = mkclass::studentSitId(mkclass::kRegWeak);
    const int other = mkclass::studentSitId(mkclass::kRegInsufficient);
    const int ses = mkclass::classSessionId(mkclass::Session::Finale);
    const dpk::Table subjects = load(folder, "ClsMat.xml");
    auto subjectText = [&](int iMatId, const char* field) {
        return subjects.lookup(QStringLiteral("iMatId"), {iMatId}, QString::fromLatin1(field)).toString();
    };
    // Subject ids of the demo class; the asserts below make sure mathematics and physics have
    // descriptions before they are used.
    const int math = 106, physics = 107, latin = 102;
    ASSERT_FALSE(subjectText(math, "sMatLDesc").isEmpty());
    ASSERT_FALSE(subjectText(physics, "sMatSDesc").isEmpty());
    // Debts: two subjects of the student (one twice), one of the neighbour.
    rewrite(folder, "ClsDeb.xml", [&](dpk::Table& t) {
        // The file is emptied first, so only these four rows exist; physics appears twice for sit
        // but is expected once, in the order of its first row.
        t.emptyTable();
        int id = 1;
        for (const auto& [who, subject] : {std::pair{sit, physics}, {other, latin}, {sit, math}, {sit, physics}}) {
            t.append();
            t.field(u"iDebId").setInt(id++);
            t.field(u"iSitId").setInt(who);
            t.field(u"iMatId").setInt(subject);
            t.post();
        }
    });
    // Remedial work: phase 241 (the first of "FasiRec.xml") and another phase.
    rewrite(folder, "Rec.xml", [&](dpk::Table& t) {
        // Expected for sit: mathematics and physics, both phase 241, as short descriptions in row
        // order; Latin is left out because its phase is 242, and the neighbour's physics row is
        // not counted.
        t.emptyTable();
        int id = 1;
        for (const auto& [who, subject, phase] :
             {std::tuple{sit, math, 241}, {sit, latin, 242}, {other, physics, 241}, {sit, physics, 241}}) {
            t.append();
            t.field(u"iRecId").setInt(id++);
            t.field(u"iSitId").setInt(who);
            t.field(u"iMatId").setInt(subject);
            t.field(u"iAnsFreDwgId").setInt(phase);
            t.post();
        }
    });
    // A note for the student and one for the neighbour on the same class subject.
    const int csm =
        subjects.lookup(QStringLiteral("iMatId;iClsSesId"), {math, ses}, QStringLiteral("iClsSesMatId")).toInt();
    rewrite(folder, "ClsNot.xml", [&](dpk::Table& t) {
        for (const auto& [who, note] : {std::pair{other, "Nota del vicino"}, {sit, "Studiare le derivate"}}) {
            t.append();
            // Note ids come from the student id to keep the two new rows apart, e.g. a student id
            // of 12345 gives 900345.
            t.field(u"iNotId").setInt(900000 + who % 1000);
            t.field(u"iSitId").setInt(who);
            t.field(u"iClsSesMatId").setInt(csm);
            t.field(u"bNotNota").setString(QString::fromUtf8(note));
            t.post();
        }
    });
    // The admission: a pseudo-subject of the session and one of an earlier session.
    rewrite(folder, "ClsMat.xml", [&](dpk::Table& t) {
        // Two pseudo-subjects coded AMMISSIONE: 990001 belongs to the previous session and 990002
        // to this one; the grades written next give "NO" to the first and "AMM" to the second, and
        // GETAMMISSIONE must answer "AMM".
        for (const auto& [id, session] : {std::pair{990001, ses - 1}, {990002, ses}}) {
            t.append();
            t.field(u"iClsSesMatId").setInt(id);
            t.field(u"iMatId").setInt(id);
            t.field(u"sMatCodCorvex").setString(QStringLiteral("AMMISSIONE"));
            t.field(u"iClsSesId").setInt(session);
            t.post();
        }
    });
    rewrite(folder, "ClsVot.xml", [&](dpk::Table& t) {
        // The highest iPkId in the file is found first, so the two new grades take the next two
        // keys and no existing key is reused.
        qint64 key = 0;
        for (t.first(); !t.eof(); t.next())
            key = std::max(key, t.field(u"iPkId").asInt());
        for (const auto& [subject, grade] : {std::pair{990001, "NO"}, {990002, "AMM"}}) {
            t.append();
            t.field(u"iPkId").setInt(++key);
            t.field(u"iSitId").setInt(sit);
            t.field(u"iClsSesMatId").setInt(subject);
            t.field(u"iClsSesId").setInt(subject == 990002 ? ses : ses - 1);
            t.field(u"sValSDesc").setString(QString::fromUtf8(grade));
            t.post();
        }
    });

    // GETNOTE with csm + 1 checks that the note is tied to its own class subject, and GETQUALIFICA
    // must print nothing for this student.
    struct Case {
        QString expr;
        QString expected;
    } cases[] = {
        {QStringLiteral("GETELENCODEBITI(%1)").arg(sit),
         subjectText(physics, "sMatLDesc") + QStringLiteral(", ") + subjectText(math, "sMatLDesc")},
        {QStringLiteral("GETELENCODEBITI(%1)").arg(other), subjectText(latin, "sMatLDesc")},
        {QStringLiteral("GETELENCOREC(%1)").arg(sit),
         subjectText(math, "sMatSDesc") + QStringLiteral(", ") + subjectText(physics, "sMatSDesc")},
        {QStringLiteral("GETNOTE(%1, %2)").arg(sit).arg(csm), QStringLiteral("Studiare le derivate")},
        {QStringLiteral("GETNOTE(%1, %2)").arg(sit).arg(csm + 1), QString()},
        {QStringLiteral("GETAMMISSIONE(%1)").arg(sit), QStringLiteral("AMM")},
        {QStringLiteral("GETAMMISSIONE(%1)").arg(other), QString()},
        {QStringLiteral("GETQUALIFICA(%1)").arg(sit), QString()},
    };
    QString body;
    for (const Case& c : cases)
        body += line(QStringLiteral("[%1]|").arg(c.expr.toHtmlEscaped()));
    const QStringList got = print(QStringLiteral("cdsClsSes"), body);
    ASSERT_EQ(got.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(got[int(i)], cases[i].expected + QLatin1Char('|')) << cases[i].expr.toStdString();
    // After the print, the report keeps the remedial phase it used, the 241 the GETELENCOREC case
    // relies on.
    EXPECT_EQ(report.LastPrintPhase(), 241);
}

TEST_F(DemoPrint, OnlyTheDeclaredFilesAreReadAndNoneIsWritten) {
    make(mkclass::Session::Finale);
    const QString body =
        QStringLiteral("<data dataset=\"cdsClsAlu\">%1</data>").arg(line(QStringLiteral("[cdsClsAlu.sAnaCognome]")));
    // A damaged grades file does not stop a print that does not use it.
    QFile votes(classdata::workFilePath(folder, QStringLiteral("ClsVot.xml")));
    ASSERT_TRUE(votes.open(QIODevice::WriteOnly | QIODevice::Truncate));
    votes.write("<DATAPACKET rotto");
    votes.close();
    // The digest must be the same after printing, which shows the print wrote no file in the
    // folder.
    const QByteArray before = folderDigest(folder);
    // The band prints one line per cdsClsAlu row, 22 for this demo class.
    EXPECT_EQ(print(QStringLiteral("cdsClsAlu"), body).size(), 22);
    EXPECT_EQ(folderDigest(folder), before);
    // A print that declares it says which file it cannot read.
    EXPECT_TRUE(
        errorOf([&] { print(QStringLiteral("cdsClsAlu cdsClsVot"), body); }).contains(QStringLiteral("ClsVot.xml")));
    // A missing grades file gives an empty set with the declared fields.
    ASSERT_TRUE(QFile::remove(votes.fileName()));
    // A fresh digest is taken because deleting the file has itself changed the folder.
    const QByteArray withoutVotes = folderDigest(folder);
    const QStringList got =
        print(QStringLiteral("cdsClsAlu cdsClsVot"),
              QStringLiteral("<data dataset=\"cdsClsAlu\">%1</data>")
                  .arg(line(QStringLiteral(
                      "[cdsClsVot.iSitId]-[cdsClsVot.sValSDesc]-[cdsClsVot.bValInMed]-[cdsClsVot.iClsSesId]"))));
    EXPECT_EQ(got.size(), 22);
    // The grades set is empty but keeps its fields, so each line holds only the three dashes;
    // value(0) gives an empty string rather than failing if nothing was printed.
    EXPECT_EQ(got.value(0), QStringLiteral("---"));
    EXPECT_EQ(folderDigest(folder), withoutVotes);
    // A missing class file a template declares names the file.
    ASSERT_TRUE(QFile::remove(classdata::workFilePath(folder, QStringLiteral("AluMat.xml"))));
    // With AluMat.xml gone, declaring cdsAluCmp fails with that file's name, while a print that
    // does not declare it still gives its 22 lines.
    const QString error = errorOf([&] { print(QStringLiteral("cdsClsAlu cdsAluCmp"), body); });
    EXPECT_TRUE(error.contains(QStringLiteral("AluMat.xml"))) << error.toStdString();
    EXPECT_EQ(print(QStringLiteral("cdsClsAlu"), body).size(), 22);
}

// Minutes files written as the minutes windows write them.
void writeMinutes(const QString& folder, minutes::Meeting m, const char* file, const QList<QVariantList>& rows) {
    // Values are set by position, so each row must list them in the field order EmptyOutputTable
    // gives for that meeting and file; the table is saved in the meeting's output folder, created
    // if needed.
    dpk::Table t = minutes::EmptyOutputTable(m, QString::fromLatin1(file));
    for (const QVariantList& r : rows) {
        t.append();
        for (int i = 0; i < r.size(); ++i)
            t.field(i).setVariant(r[i]);
        t.post();
    }
    const QString dir = minutes::OutputFolder(folder, m);
    QDir().mkpath(dir);
    t.saveToFile(classdata::workFilePath(dir, QString::fromLatin1(file)));
}

TEST_F(DemoPrint, MinutesSetsFollowTheirMastersAndTheLettersRefuseToMoveWhileWalked) {
    make(mkclass::Session::Finale);
    using minutes::Meeting;
    // The judgements are written in reverse order to the students, so the judgement set must
    // follow its master by student, not by row position: Rossi gets G1 and Bianchi G2.
    writeMinutes(folder, Meeting::Final, "Alu.cds",
                 {{1, QStringLiteral("Rossi"), true, 0, 0}, {2, QStringLiteral("Bianchi"), true, 0, 0}});
    writeMinutes(folder, Meeting::Final, "AluGdz.cds", {{2, QStringLiteral("G2")}, {1, QStringLiteral("G1")}});
    writeMinutes(
        folder, Meeting::Final, "AluLet.cds",
        {{1, QStringLiteral("Rossi"), QStringLiteral("A")}, {2, QStringLiteral("Bianchi"), QStringLiteral("B")}});
    // A term-meeting file that lists studentSitId(2); the FILTRATABVERBALE print at the end
    // expects that id alone.
    writeMinutes(folder, Meeting::Term, "AluIns.cds", {{mkclass::studentSitId(2), QStringLiteral("x")}});
    // Between the two bands, TIPOLETTERA('b') prints nothing and leaves only Bianchi, written with
    // letter B, in the letters walked after it; the lower-case argument still matches "B".
    const QStringList got = print(
        QStringLiteral("VrbFin_frDAlunni VrbFin_frDGiudizio VrbFin_frdAluLet"),
        QStringLiteral("<data dataset=\"VrbFin_frDAlunni\">%1</data>%2<data dataset=\"VrbFin_frdAluLet\">%3</data>")
            .arg(line(QStringLiteral("[VrbFin_frDAlunni.\"Nome Alunno\"]=[VrbFin_frDGiudizio.Giudizio]")),
                 line(QStringLiteral("[TIPOLETTERA('b')]")), line(QStringLiteral("[VrbFin_frdAluLet.Alunno]"))));
    EXPECT_EQ(got, (QStringList{QStringLiteral("Rossi=G1"), QStringLiteral("Bianchi=G2"), QString(),
                                QStringLiteral("Bianchi")}));
    // Inside the walk of the letters a function may not filter them.
    const QString error = errorOf([&] {
        print(QStringLiteral("VrbFin_frdAluLet"), QStringLiteral("<data dataset=\"VrbFin_frdAluLet\">%1</data>")
                                                      .arg(line(QStringLiteral("[TIPOLETTERA('A')]"))));
    });
    EXPECT_TRUE(error.contains(QStringLiteral("VrbFin_frdAluLet"))) << error.toStdString();
    // A minutes file not saved yet is named.
    EXPECT_TRUE(errorOf([&] {
                    // Vrb_frdDoc reads doc.cds, which nothing in this test has saved, so the error
                    // must name that file.
                    print(QStringLiteral("Vrb_frdDoc"), line(QStringLiteral("x")));
                }).contains(QStringLiteral("doc.cds")));
    // FILTRATABVERBALE keeps the students listed by the minutes.
    const QStringList listed = print(
        QStringLiteral("cdsClsAlu"),
        line(QStringLiteral("[FILTRATABVERBALE]")) +
            QStringLiteral("<data dataset=\"cdsClsAlu\">%1</data>").arg(line(QStringLiteral("[cdsClsAlu.iSitId]"))));
    // The FILTRATABVERBALE line prints nothing, then cdsClsAlu is left with one student.
    EXPECT_EQ(listed, (QStringList{QString(), QString::number(mkclass::studentSitId(2))}));
}

} // namespace
