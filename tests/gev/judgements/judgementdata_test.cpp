// The judgements' data on the demo class: which judgement a student shows, what a save
// changes in "ClsGdz.xml", the letter codes in the minutes' letter file, and the summary.
#include "qtprinters.h"
#include "runtool.h"

#include "gev/classdata/workfolder.h"
#include "gev/judgements/judgementdata.h"
#include "platform/datapacket/error.h"
#include "tools/mkclass/democlass.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace judgements;

namespace {

// A file that cannot be opened gives an empty array, so it reads like an empty file, and
// judgementRow then finds no row.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The <ROW …/> element of "ClsGdz.xml" whose iGdzId is `id`, as written in the file.
QByteArray judgementRow(const QString& folder, int id) {
    // The raw bytes are read rather than loaded into a table, so the test sees the row exactly as
    // written, escapes included.
    const QByteArray bytes = bytesOf(classdata::workFilePath(folder, QStringLiteral("ClsGdz.xml")));
    // iGdzId must be the row's first attribute. The closing quote keeps id 2 from matching
    // iGdzId="20". The result is empty when no row matches.
    const QRegularExpression row(QStringLiteral("<ROW iGdzId=\"%1\"[^>]*/>").arg(id));
    return row.match(QString::fromUtf8(bytes)).captured(0).toUtf8();
}

// "id:student/session" of every row of "ClsGdz.xml", in file order.
QStringList storedJudgements(const QString& folder) {
    // This loads through dpk::Table, so the values come back decoded, unlike the raw text that
    // judgementRow returns.
    dpk::Table t;
    t.loadFromFile(classdata::workFilePath(folder, QStringLiteral("ClsGdz.xml")));
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << QStringLiteral("%1:%2/%3")
                   .arg(t.field(u"iGdzId").asInt())
                   .arg(t.field(u"iSitId").asInt())
                   .arg(t.field(u"iClsSesId").asInt());
    return out;
}

// Each test writes a fresh demo class into its own temporary folder, so saves made in one test
// never reach another.
class DemoJudgements : public ::testing::Test {
protected:
    DemoJudgements() {
        // The folder keeps its trailing slash, because the letter-file checks below build paths by
        // plain concatenation, such as folder + "outfin/AluLet.cds".
        folder = dir.path() + QStringLiteral("/5B/");
        QDir().mkpath(folder);
        mkclass::writeDemoClass(folder, {});
        // The session comes from the written class; the first test asserts that it is the final
        // session.
        session = ReadSession(folder);
        for (const Student& s : ReadStudents(folder))
            students.append(s);
    }
    // Register numbers start at 1, so reg(1) is students[0]. There is no bounds check, so r must
    // lie between 1 and the number of students.
    const Student& reg(int r) const { return students[r - 1]; }

    // The directory is declared first, so it is destroyed last and removes the folder after the
    // other members are gone.
    QTemporaryDir dir;
    QString folder;
    Session session;
    QList<Student> students;
};

TEST_F(DemoJudgements, TheSessionsJudgementIsShownAndSavedWithoutTouchingOtherSessions) {
    const int first = mkclass::classSessionId(mkclass::Session::Intermedia);
    const int final = mkclass::classSessionId(mkclass::Session::Finale);
    ASSERT_EQ(session.iClsSesId, final);
    const Student& two = reg(mkclass::kRegInsufficient);
    const QStringList before = storedJudgements(folder);
    // At least two rows are needed before mid(0, 2) is compared with the two judgements of
    // register 2.
    ASSERT_GE(before.size(), 2);
    EXPECT_EQ(before.mid(0, 2), (QStringList{QStringLiteral("1:%1/%2").arg(two.iSitId).arg(first),
                                             QStringLiteral("2:%1/%2").arg(two.iSitId).arg(final)}));
    // With keys running from 1 to n, the row count equals the highest key, so a new row is
    // expected at highest + 1.
    const int highest = int(before.size()); // the demo numbers its judgements from 1
    // The lookup goes by student and session, so the final session's row 2 is found, not the
    // first-term row 1.
    const Judgement shown = ReadJudgement(folder, two.iSitId, final);
    EXPECT_EQ(shown.iGdzId, 2);
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("Il Consiglio di classe")));
    const QByteArray firstTerm = judgementRow(folder, 1);
    ASSERT_FALSE(firstTerm.isEmpty());

    // Saving keeps the loaded row's key and its other values; the first-term row stays as it was.
    EXPECT_EQ(SaveJudgement(folder, session, two, QStringLiteral("Prima riga\nseconda riga")), 2);
    // Row 1 is compared as raw bytes, so even a change of escaping or attribute order would fail
    // here.
    EXPECT_EQ(judgementRow(folder, 1), firstTerm);
    EXPECT_TRUE(judgementRow(folder, 2).contains("Prima riga&#13;&#10;seconda riga") ||
                judgementRow(folder, 2).contains("Prima riga&#013;&#010;seconda riga"))
        << judgementRow(folder, 2).toStdString();
    EXPECT_TRUE(judgementRow(folder, 2).contains("dInsert=")); // the loaded row's values stay
    EXPECT_EQ(ReadJudgement(folder, two.iSitId, final).text, QStringLiteral("Prima riga\nseconda riga"));

    // A student without a judgement gets one row after the highest key; saving again keeps it.
    const Student& one = reg(1);
    // An iGdzId of 0 means the student has no judgement in this session.
    EXPECT_EQ(ReadJudgement(folder, one.iSitId, final).iGdzId, 0);
    const qint64 id = SaveJudgement(folder, session, one, QStringLiteral("Ottimo"));
    EXPECT_EQ(id, highest + 1);
    // A second save finds the row the first save created and returns the same key instead of
    // appending.
    EXPECT_EQ(SaveJudgement(folder, session, one, QStringLiteral("Ottimo davvero")), id);
    // The filter ":<iSitId>/" keeps only this student's rows; exactly one row must remain, in the
    // final session.
    EXPECT_EQ(storedJudgements(folder).filter(QStringLiteral(":%1/").arg(one.iSitId)),
              QStringList{QStringLiteral("%1:%2/%3").arg(id).arg(one.iSitId).arg(final)});
    EXPECT_EQ(storedJudgements(folder).size(), before.size() + 1);

    // An empty text leaves no row of this session; the first-term judgement is not shown instead.
    EXPECT_EQ(SaveJudgement(folder, session, two, QStringLiteral("  ")), 0);
    // Reading again gives 0 even though row 1 of the first session still exists for this student.
    EXPECT_EQ(ReadJudgement(folder, two.iSitId, final).iGdzId, 0);
    EXPECT_EQ(judgementRow(folder, 1), firstTerm);
}

TEST_F(DemoJudgements, ChoicesListTemplatesThenJudgementsNamingOtherSessions) {
    const QList<ChoiceEntry> choices = ReadChoices(folder, session);
    QStringList captions;
    for (const ChoiceEntry& c : choices)
        captions << c.caption;
    dpk::Table templates;
    templates.loadFromFile(classdata::workFilePath(folder, QStringLiteral("Gdt_GdzTemplate.xml")));
    const int count = templates.recordCount();
    ASSERT_GT(count, 1);
    // Every stored judgement, whatever its session, adds exactly one choice after the templates.
    ASSERT_EQ(captions.size(), count + storedJudgements(folder).size());
    const QStringList titles = captions.mid(0, count);
    QStringList sorted = titles;
    std::sort(sorted.begin(), sorted.end());
    // The template captions must already be in QString order, which compares by code unit, so
    // uppercase sorts before lowercase.
    EXPECT_EQ(titles, sorted);
    // Register 2 has two judgements: this session's first, then the other one named by its session.
    const Student& two = reg(mkclass::kRegInsufficient);
    // indexOf finds the caption that is the bare name; it belongs to this session's judgement and
    // must come after all templates.
    const qsizetype at = captions.indexOf(two.Name());
    ASSERT_GE(at, count);
    // Only a judgement of another session carries a session suffix in its caption.
    EXPECT_EQ(captions.value(at + 1), two.Name() + QStringLiteral(" - sessione 51201"));
    EXPECT_TRUE(choices[at].text.startsWith(QStringLiteral("Il Consiglio di classe")));
    EXPECT_TRUE(choices[at + 1].text.startsWith(QStringLiteral("L'alunno ha mostrato")));
    QStringList names = captions.mid(count);
    QStringList byName = names;
    std::sort(byName.begin(), byName.end());
    // The bare name sorts before the same name with a suffix, which agrees with the other
    // judgement sitting at at + 1.
    EXPECT_EQ(names, byName);
}

TEST_F(DemoJudgements, LetterCodesChangeOnlyTheStudentsRow) {
    struct Folder {
        int iSfiId;
        const char* sub;
    } folders[] = {{1, "out"}, {2, "outfin"}, {0, "outfin"}};
    for (const Folder& f : folders)
        EXPECT_EQ(LetterFile(folder, f.iSfiId), folder + QString::fromUtf8(f.sub) + QStringLiteral("/AluLet.cds"));

    const QString file = LetterFile(folder, session.iSfiId);
    const Student& one = reg(1);
    const Student& five = reg(5);
    // ReadLetterCode returns an empty string when the file does not exist yet.
    EXPECT_EQ(ReadLetterCode(file, one.iSitId), QString()); // no file yet
    SaveLetterCode(file, one, QStringLiteral("b"));
    // The lowercase "b" is read back as "B".
    EXPECT_EQ(ReadLetterCode(file, one.iSitId), QStringLiteral("B"));

    // Another writer (the minutes) adds a code: it survives the next save.
    {
        // The table is written directly to the file, so the next SaveLetterCode must reload the
        // file rather than write from an older copy.
        dpk::Table t;
        t.loadFromFile(file);
        t.append();
        t.field(u"iSitId").setInt(five.iSitId);
        t.field(u"Alunno").setString(five.Name());
        t.field(u"Tipo").setString(QStringLiteral("A"));
        t.post();
        t.saveToFile(file);
    }
    SaveLetterCode(file, one, QStringLiteral("c"));
    EXPECT_EQ(ReadLetterCode(file, one.iSitId), QStringLiteral("C"));
    EXPECT_EQ(ReadLetterCode(file, five.iSitId), QStringLiteral("A"));

    // An empty code removes the row, and adds none for a student without one.
    SaveLetterCode(file, one, QString());
    // Register 6 has no code, so saving an empty one must not add a row; only register 5's row is
    // left.
    SaveLetterCode(file, reg(6), QString());
    dpk::Table t;
    t.loadFromFile(file);
    ASSERT_EQ(t.recordCount(), 1);
    t.first();
    EXPECT_EQ(t.field(u"iSitId").asInt(), five.iSitId);
    EXPECT_EQ(t.field(u"Alunno").asString(), five.Name());
}

TEST_F(DemoJudgements, AverageEqualsGevctlForEveryStudent) {
    // gevctl runs as a separate process with the "medie" command on the same folder.
    const ToolResult r = runTool(QStringLiteral(GEVCTL_PATH), {QStringLiteral("medie"), folder});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // gevctl must print one line per student, in the order of ReadStudents.
    ASSERT_EQ(lines.size(), students.size());
    for (int i = 0; i < students.size(); ++i) {
        // section(tab, 2) takes everything from the third tab-separated field onward, for example
        // "a\tb\t7,25" gives "7,25". It is compared as text, so the number format must match too.
        const QString expected = lines[i].section(QLatin1Char('\t'), 2);
        EXPECT_EQ(ReadSummary(folder, session, students[i]).average, expected) << students[i].Name().toStdString();
    }
}

TEST_F(DemoJudgements, SubjectCellsUseTheSessionsGradesAndShowLevelsWhereNothingCounts) {
    const Summary only = ReadSummary(folder, session, reg(mkclass::kRegOnlyReligionConduct));
    // Religion and conduct grades do not enter the average, so this student's average is empty.
    EXPECT_EQ(only.average, QString());
    for (const SubjectRow& r : only.subjects) {
        if (r.materia == QStringLiteral("Religione cattolica") || r.materia == QStringLiteral("Comportamento")) {
            EXPECT_FALSE(r.voto.isEmpty()) << r.materia.toStdString();
            EXPECT_NE(r.voto, QStringLiteral("0"));
        } else {
            EXPECT_EQ(r.voto, QString()) << r.materia.toStdString(); // no grade: empty
        }
    }
    const Summary two = ReadSummary(folder, session, reg(mkclass::kRegInsufficient));
    ASSERT_FALSE(two.subjects.isEmpty());
    EXPECT_EQ(two.subjects[0].materia, QStringLiteral("Lingua e letteratura italiana"));
    for (const SubjectRow& r : two.subjects)
        EXPECT_LE(r.voto.size(), 5);

    // Subject cells: the decimal text cut to five characters.
    struct Cell {
        double value;
        const char* text;
    } cells[] = {{20.0 / 3.0, "6,666"}, {7.0, "7"}, {6.5, "6,5"}, {10.0, "10"}, {5.125, "5,125"}};
    for (const Cell& c : cells)
        EXPECT_EQ(SubjectCellText(c.value), QString::fromUtf8(c.text));
}

TEST_F(DemoJudgements, PreviousDebtsAndCreditsOfAStudent) {
    // Last year's debts of register 2 with the three outcomes.
    const Student& two = reg(mkclass::kRegInsufficient);
    {
        dpk::Table debts;
        const QString file = classdata::workFilePath(folder, QStringLiteral("ClsDeb.xml"));
        debts.loadFromFile(file);
        // The two added debts cover the outcomes the demo lacks: one with iDesDedId 2 and a
        // sufficiency of 0, one with iDesDedId 0 and a null sufficiency.
        const struct {
            int dedId;
            QVariant sufficient;
            int matId;
        } extra[] = {{2, 0, 107}, {0, QVariant(), 101}};
        // The added debts get keys 100 and 101.
        int key = 100;
        for (const auto& e : extra) {
            debts.append();
            debts.field(u"iDebId").setInt(key++);
            debts.field(u"iMatId").setInt(e.matId);
            debts.field(u"iDesDedId").setInt(e.dedId);
            debts.field(u"iDesSufficiente").setVariant(e.sufficient);
            debts.field(u"iAnaId").setInt(two.iAnaId);
            // kAnsId - 1 puts the debts in the previous year, the only year the summary lists as
            // earlier debts.
            debts.field(u"iAnsId").setInt(mkclass::kAnsId - 1);
            debts.post();
        }
        debts.saveToFile(file);
    }
    const Summary s = ReadSummary(folder, session, two);
    QStringList debts;
    for (const PreviousDebt& d : s.debts)
        debts << QStringLiteral("%1=%2").arg(d.materia).arg(d.iSanato);
    // The expected list fixes both the order of the debts and the iSanato value of each outcome:
    // 1, 0 and -1.
    EXPECT_EQ(debts, (QStringList{QStringLiteral("Matematica=1"), QStringLiteral("Fisica=0"),
                                  QStringLiteral("Lingua e letteratura italiana=-1")}));
    EXPECT_TRUE(s.creditTotal.has_value());

    // A credit row without iCreId lists no activities, even where links lack the id too.
    const Student& one = reg(1);
    EXPECT_FALSE(ReadSummary(folder, session, one).credits.isEmpty());
    {
        const QString file = classdata::workFilePath(folder, QStringLiteral("ClsCre.xml"));
        dpk::Table credits;
        credits.loadFromFile(file);
        // The assert stops the test if register 1 has no credit row.
        ASSERT_TRUE(credits.locate(QStringLiteral("iSitId"), one.iSitId));
        credits.edit();
        // Both the credit row and the first link row lose iCreId, so a null would match a null if
        // that were allowed; the empty list shows that no activity is linked through a missing id.
        credits.field(u"iCreId").setNull();
        credits.post();
        credits.saveToFile(file);
        const QString links = classdata::workFilePath(folder, QStringLiteral("ClsCreFrm.xml"));
        dpk::Table frm;
        frm.loadFromFile(links);
        frm.first();
        frm.edit();
        frm.field(u"iCreId").setNull();
        frm.post();
        frm.saveToFile(links);
    }
    EXPECT_TRUE(ReadSummary(folder, session, one).credits.isEmpty());
}

} // namespace
