// The minutes of both meetings on the demo class, composed and saved without a window: what
// reaches the files, what a reopening keeps and recomputes, the teacher lists, the decisions
// and their votes, and saves that fail.
#include "gev/classdata/workfolder.h"
#include "gev/minutes/finalminutes.h"
#include "gev/minutes/termminutes.h"
#include "platform/datapacket/error.h"
#include "tools/mkclass/democlass.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace minutes;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "a|b|c" of the fields of every row of a file.
QStringList rowsOf(const QString& file, const QStringList& fields) {
    dpk::Table t;
    t.loadFromFile(file);
    QStringList out;
    for (int r = 0; r < t.recordCount(); ++r) {
        QStringList cells;
        for (const QString& f : fields)
            cells << t.stringAt(r, t.requireField(f));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Changes the first row of a work-folder table matching `match` (field → value).
void changeRow(const QString& folder, const QString& name, const QVariantMap& match, const QVariantMap& values) {
    dpk::Table t;
    const QString file = classdata::workFilePath(folder, name);
    t.loadFromFile(file);
    for (t.first(); !t.eof(); t.next()) {
        bool all = true;
        for (auto it = match.begin(); it != match.end(); ++it)
            all = all && t.field(it.key()).variant() == it.value();
        if (!all)
            continue;
        t.edit();
        for (auto it = values.begin(); it != values.end(); ++it)
            t.field(it.key()).setVariant(it.value());
        t.post();
        break;
    }
    t.mergeChangeLog();
    t.saveToFile(file);
}

class DemoMinutes : public ::testing::Test {
protected:
    void make(mkclass::Session session, int year = 5) {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/classe/");
        QDir().mkpath(folder);
        mkclass::Options o;
        o.session = session;
        o.courseYear = year;
        mkclass::writeDemoClass(folder, o);
    }
    TermMinutes& term() {
        termData = std::make_unique<TdmgevVrbDs>();
        termDoc = std::make_unique<TermMinutes>(*termData);
        termDoc->Load(folder);
        return *termDoc;
    }
    FinalMinutes& final() {
        finalData = std::make_unique<TdmgevVrbFinDs>();
        finalDoc = std::make_unique<FinalMinutes>(*finalData);
        finalDoc->Load(folder);
        return *finalDoc;
    }
    QString out(const char* name) const { return folder + QStringLiteral("out/") + QString::fromLatin1(name); }
    QString outfin(const char* name) const { return folder + QStringLiteral("outfin/") + QString::fromLatin1(name); }
    static bool locate(dpk::Table& t, const QString& name) { return t.locate(QStringLiteral("Alunno"), name); }

    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<TdmgevVrbDs> termData;
    std::unique_ptr<TermMinutes> termDoc;
    std::unique_ptr<TdmgevVrbFinDs> finalData;
    std::unique_ptr<FinalMinutes> finalDoc;
};

const QString kCaruso = QStringLiteral("Caruso Stefano");   // register 1
const QString kConte = QStringLiteral("Conte Samuele");     // register 2
const QString kCoppola = QStringLiteral("Coppola Tommaso"); // register 3: insufficient in religion only

} // namespace

// The demo's conduct subject is called "Comportamento" with the code "CONDOTTA": its grades
// reach both minutes, and religion is told by its code as well.
TEST_F(DemoMinutes, ConductAndReligionFoundByCodeInBothMeetings) {
    make(mkclass::Session::Finale);
    final().Save();
    const QStringList una =
        rowsOf(outfin("condottauna.cds"), {QStringLiteral("Nome Alunno"), QStringLiteral("Voto Condotta")});
    EXPECT_EQ(una.size(), 22);
    EXPECT_TRUE(una.contains(kCaruso + QStringLiteral("|dieci")));
    // Register 3's only shortfall is religion: a student without insufficiencies.
    EXPECT_TRUE(rowsOf(outfin("AluNoIns.cds"), {QStringLiteral("Nome Alunno")}).contains(kCoppola));
    EXPECT_FALSE(rowsOf(outfin("AluIns.cds"), {QStringLiteral("Nome Alunno")}).contains(kCoppola));

    QTemporaryDir other;
    dir.swap(other);
    make(mkclass::Session::Intermedia);
    TermMinutes& t = term();
    ASSERT_TRUE(locate(t.Summary, kCoppola));
    EXPECT_EQ(t.Summary.field(u"Condotta").asInt(), 8);
    EXPECT_FALSE(t.Summary.field(u"Rel.").asString().isEmpty());
    EXPECT_TRUE(t.Summary.field(u"Insuff.").asString().isEmpty()); // religion does not count
    t.Save();
    EXPECT_EQ(rowsOf(out("condottauna.cds"), {QStringLiteral("Nome Alunno")}).size(), 22);
    // Neither conduct nor religion among the grade columns of a term meeting.
    for (const QString& row : rowsOf(out("AluVot.cds"), {QStringLiteral("Materia")}))
        EXPECT_FALSE(row.startsWith(QStringLiteral("Religione")) || row == QLatin1String("Comportamento"))
            << row.toStdString();
}

// A save writes every file or none: with one file of the folder that cannot be replaced, all
// the others stay byte for byte, and the message says the minutes were not saved.
TEST_F(DemoMinutes, AFailedSaveLeavesThePreviousMinutesIntact) {
    make(mkclass::Session::Finale);
    FinalMinutes& m = final();
    m.Save();
    QMap<QString, QByteArray> before;
    QDirIterator it(folder + QStringLiteral("outfin"), QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString f = it.next();
        before.insert(f, bytesOf(f));
    }
    before.insert(folder + QStringLiteral("DocClsOrdinati.xml"),
                  bytesOf(folder + QStringLiteral("DocClsOrdinati.xml")));
    QFile::remove(outfin("AluVot.cds"));
    before.remove(outfin("AluVot.cds"));
    ASSERT_TRUE(QDir().mkdir(outfin("AluVot.cds")));
    ASSERT_TRUE(m.Summary.locate(QStringLiteral("Alunno"), kCaruso));
    EXPECT_TRUE(m.SetDecision(QStringLiteral("E"), true, QStringLiteral("7"), QStringLiteral("3")).isEmpty());
    m.General.coordinator = QStringLiteral("PROF. ROSSI");
    try {
        m.Save();
        FAIL() << "the save must fail";
    } catch (const files::MessageError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Il verbale non è stato salvato")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("AluVot.cds"))) << e.message().toStdString();
    }
    for (auto b = before.begin(); b != before.end(); ++b)
        EXPECT_EQ(bytesOf(b.key()), b.value()) << b.key().toStdString();
    EXPECT_EQ(QDir(folder + QStringLiteral("outfin")).entryList(QDir::Files | QDir::Hidden).size(), before.size() - 1);
}

// A folder whose class files cannot be read: the load fails with its message, and nothing can
// be saved over good minutes.
TEST_F(DemoMinutes, AfterAFailedLoadNothingIsSaved) {
    make(mkclass::Session::Finale);
    final().Save();
    const QByteArray good = bytesOf(outfin("AluPro.cds"));
    QFile::remove(folder + QStringLiteral("AluMat.xml"));
    TdmgevVrbFinDs data;
    FinalMinutes m(data);
    try {
        m.Load(folder);
        FAIL() << "the load must fail";
    } catch (const EMinutesLoadError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Impossibile completare il caricamento, mancano dei file!")));
    }
    EXPECT_FALSE(m.IsLoaded());
    EXPECT_THROW(m.Save(), files::MessageError);
    EXPECT_EQ(bytesOf(outfin("AluPro.cds")), good);
}

// Reopened minutes: the figures come again from the class files, the user's decisions stay,
// and the students whose figures changed are named.
TEST_F(DemoMinutes, ReopenedMinutesAreRecomputedWithTheDecisionsKept) {
    make(mkclass::Session::Finale);
    {
        FinalMinutes& m = final();
        EXPECT_FALSE(m.WasStored());
        ASSERT_TRUE(locate(m.Summary, kCaruso));
        EXPECT_TRUE(m.SetDecision(QStringLiteral("E"), true, QStringLiteral("7"), QStringLiteral("3")).isEmpty());
        m.Summary.edit();
        m.Summary.field(u"L").setString(QStringLiteral("b"));
        m.Summary.post();
        m.Save();
    }
    // Register 1 is no longer admitted in the class files.
    changeRow(folder, QStringLiteral("ClsFin.xml"), {{QStringLiteral("iSitId"), mkclass::studentSitId(1)}},
              {{QStringLiteral("iPosFinId"), 3}, {QStringLiteral("sStaFinDettSDesc"), QStringLiteral("Sospeso")}});
    FinalMinutes& m = final();
    EXPECT_TRUE(m.WasStored());
    EXPECT_EQ(m.ChangedStudents(), QStringList{kCaruso});
    ASSERT_TRUE(locate(m.Summary, kCaruso));
    EXPECT_EQ(m.Summary.field(u"Esito").asString(), QStringLiteral("Sospeso"));
    EXPECT_EQ(m.Summary.field(u"S").asString(), QStringLiteral("X"));
    EXPECT_TRUE(m.Summary.field(u"A").asString().isEmpty());
    EXPECT_EQ(m.Summary.field(u"E_FC").asString(), QStringLiteral("M"));
    EXPECT_EQ(m.Summary.field(u"EF").asInt(), 7);
    EXPECT_EQ(m.Summary.field(u"L").asString(), QStringLiteral("B"));
    m.Save();
    EXPECT_TRUE(rowsOf(outfin("AluS.cds"), {QStringLiteral("Nome Alunno")}).contains(kCaruso));
    EXPECT_FALSE(rowsOf(outfin("AluPro.cds"), {QStringLiteral("Nome Alunno")}).contains(kCaruso));
    EXPECT_EQ(rowsOf(outfin("AluLet.cds"), {QStringLiteral("Alunno"), QStringLiteral("Tipo")}),
              QStringList{kCaruso + QStringLiteral("|B")});
}

// "Ricarica solo i dati degli alunni" takes the new figures and keeps the decisions and groups.
TEST_F(DemoMinutes, RebuildingTheStudentsKeepsDecisionsAndGroups) {
    make(mkclass::Session::Finale);
    FinalMinutes& m = final();
    ASSERT_TRUE(locate(m.Summary, kConte));
    EXPECT_TRUE(m.SetDecision(QStringLiteral("C"), true, QStringLiteral("6"), QStringLiteral("2")).isEmpty());
    dpk::Table rows = m.SubjectRowsOf(mkclass::studentSitId(2));
    ASSERT_GT(rows.recordCount(), 0);
    rows.first();
    rows.edit();
    rows.field(u"Gruppo").setInt(4);
    rows.post();
    m.SetGroups(rows);
    changeRow(
        folder, QStringLiteral("ClsFin.xml"), {{QStringLiteral("iSitId"), mkclass::studentSitId(2)}},
        {{QStringLiteral("iPosFinId"), 5}, {QStringLiteral("sStaFinDettSDesc"), QStringLiteral("Non amm. esame")}});
    m.Data().Load(folder);
    m.RebuildStudents();
    ASSERT_TRUE(locate(m.Summary, kConte));
    EXPECT_EQ(m.Summary.field(u"N").asString(), QStringLiteral("X"));
    EXPECT_EQ(m.Summary.field(u"C_FC").asString(), QStringLiteral("M"));
    EXPECT_EQ(m.Summary.field(u"CF").asInt(), 6);
    EXPECT_EQ(m.Summary.field(u"G").asString(), QStringLiteral("X"));
    m.Save();
    EXPECT_EQ(rowsOf(outfin("gruppo4.cds"), {QStringLiteral("Nome Alunno")}), QStringList{kConte});
    EXPECT_EQ(rowsOf(outfin("condottamag.cds"),
                     {QStringLiteral("Nome Alunno"), QStringLiteral("Favorevoli"), QStringLiteral("Contrari")}),
              QStringList{kConte + QStringLiteral("|6|2")});
}

// An absent teacher keeps the subjects as a list: a subject name with ", " in it comes back
// whole.
TEST_F(DemoMinutes, AnAbsentTeachersSubjectsStayAList) {
    make(mkclass::Session::Intermedia);
    TermMinutes& m = term();
    const QString science = QStringLiteral("Scienze naturali (biologia, chimica, scienze della Terra)");
    int row = -1;
    for (int r = 0; r < m.Teachers.recordCount() && row < 0; ++r)
        if (m.Teachers.stringAt(r, m.Teachers.requireField(u"Materia")) == science)
            row = r;
    ASSERT_GE(row, 0);
    const QString teacher = m.Teachers.stringAt(row, m.Teachers.requireField(u"Nome Docente"));
    const int before = m.Teachers.recordCount();
    EXPECT_EQ(m.MarkAbsent(row, QString()), QStringLiteral("Immettere il nome del sostituto"));
    EXPECT_EQ(m.Teachers.recordCount(), before);
    EXPECT_TRUE(m.MarkAbsent(row, QStringLiteral("rossi mario")).isEmpty());
    ASSERT_EQ(m.Absent.recordCount(), 1);
    EXPECT_EQ(m.Absent.stringAt(0, m.Absent.requireField(u"Nome Sostituto")), QStringLiteral("ROSSI MARIO"));
    m.Save();
    m.MarkPresent(0);
    QStringList back;
    for (int r = 0; r < m.Teachers.recordCount(); ++r)
        if (m.Teachers.stringAt(r, m.Teachers.requireField(u"Nome Docente")) == teacher)
            back << m.Teachers.stringAt(r, m.Teachers.requireField(u"Materia"));
    EXPECT_TRUE(back.contains(science)) << back.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(m.Teachers.recordCount(), before);
    // The list as stored is read back whole as well.
    TermMinutes& again = term();
    ASSERT_EQ(again.Absent.recordCount(), 1);
    again.MarkPresent(0);
    int found = 0;
    for (int r = 0; r < again.Teachers.recordCount(); ++r)
        found += again.Teachers.stringAt(r, again.Teachers.requireField(u"Materia")) == science;
    EXPECT_EQ(found, 1);
}

// Votes: a majority must be possible, a unanimous decision never prints its counts, and a
// majority without votes is named before saving.
TEST_F(DemoMinutes, MajorityVotesAndUnanimousCounts) {
    make(mkclass::Session::Finale);
    FinalMinutes& m = final();
    ASSERT_TRUE(locate(m.Summary, kCaruso));
    EXPECT_FALSE(m.SetDecision(QStringLiteral("E"), true, QStringLiteral("3"), QStringLiteral("7")).isEmpty());
    EXPECT_FALSE(m.SetDecision(QStringLiteral("E"), true, QStringLiteral("x"), QStringLiteral("1")).isEmpty());
    EXPECT_EQ(m.Summary.field(u"E_FC").asString(), QStringLiteral("U")); // refused: unchanged
    EXPECT_TRUE(m.SetDecision(QStringLiteral("E"), true, QStringLiteral("7"), QStringLiteral("3")).isEmpty());
    EXPECT_EQ(m.Summary.field(u"E_FC").asString(), QStringLiteral("M"));
    EXPECT_TRUE(m.SetDecision(QStringLiteral("E"), false, QString(), QString()).isEmpty());
    EXPECT_EQ(m.Summary.field(u"E_FC").asString(), QStringLiteral("U"));
    EXPECT_EQ(m.Summary.field(u"EF").asInt(), 7); // kept, never printed
    m.Save();
    for (const char* f : {"Alu.cds", "AluPro.cds", "AluNoIns.cds"})
        for (const QString& row : rowsOf(outfin(f), {QStringLiteral("Favorevoli"), QStringLiteral("Contrari")}))
            EXPECT_EQ(row, QStringLiteral("|")) << f;

    // A majority stored without votes (an older file) is named before saving.
    m.Summary.edit();
    m.Summary.field(u"EM").setBool(true);
    m.Summary.field(u"EU").setBool(false);
    m.Summary.field(u"EF").setNull();
    m.Summary.post();
    const QStringList warnings = m.SaveWarnings();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().startsWith(kCaruso + QStringLiteral(" (esito)")));

    TermMinutes& t = [&]() -> TermMinutes& {
        QTemporaryDir other;
        dir.swap(other);
        make(mkclass::Session::Intermedia);
        return term();
    }();
    ASSERT_TRUE(locate(t.Summary, kConte));
    t.ToggleMark(QStringLiteral("M"));
    EXPECT_FALSE(t.SetVotes(QStringLiteral("F"), QStringLiteral("-2")).isEmpty());
    EXPECT_TRUE(t.SetVotes(QStringLiteral("F"), QStringLiteral("5")).isEmpty());
    EXPECT_EQ(t.SaveWarnings().size(), 1); // no votes against
    EXPECT_TRUE(t.SetVotes(QStringLiteral("C"), QStringLiteral("5")).isEmpty());
    EXPECT_EQ(t.SaveWarnings().size(), 1); // 5 to 5 is no majority
    EXPECT_TRUE(t.SetVotes(QStringLiteral("C"), QStringLiteral("2")).isEmpty());
    EXPECT_TRUE(t.SaveWarnings().isEmpty());
}

// Each student in exactly one outcome list; with help only when admitted; a student without an
// outcome is named before saving.
TEST_F(DemoMinutes, OutcomeListsAreExclusive) {
    make(mkclass::Session::Finale, 4);
    // Register 2 has help rows but a suspended judgement in the fourth year.
    FinalMinutes& m = final();
    EXPECT_TRUE(m.SaveWarnings().isEmpty());
    m.Save();
    QStringList lists;
    for (const char* f : {"AluPro.cds", "AluNP.cds", "AluS.cds"})
        lists += rowsOf(outfin(f), {QStringLiteral("Nome Alunno")});
    EXPECT_EQ(lists.size(), 22);
    EXPECT_EQ(QSet<QString>(lists.begin(), lists.end()).size(), 22);
    const QStringList admitted = rowsOf(outfin("AluPro.cds"), {QStringLiteral("Nome Alunno")});
    for (const QString& helped : rowsOf(outfin("AluAiu.cds"), {QStringLiteral("Nome Alunno")}))
        EXPECT_TRUE(admitted.contains(helped)) << helped.toStdString();

    dpk::Table fin;
    fin.loadFromFile(classdata::workFilePath(folder, QStringLiteral("ClsFin.xml")));
    ASSERT_TRUE(fin.locate(QStringLiteral("iSitId"), mkclass::studentSitId(1)));
    fin.remove();
    fin.mergeChangeLog();
    fin.saveToFile(classdata::workFilePath(folder, QStringLiteral("ClsFin.xml")));
    FinalMinutes& again = final();
    EXPECT_EQ(again.SaveWarnings(),
              QStringList{kCaruso + QStringLiteral(": nessun esito registrato (conta come ammesso)")});
}

// The tables without religion drop a column only when religion alone uses its component, and
// the grades of the other subjects move with their titles.
TEST_F(DemoMinutes, NoReligionTablesDropOnlyAComponentOfReligionAlone) {
    make(mkclass::Session::Finale);
    // Without the alternative subject, "Giudizio sintetico" serves religion alone.
    dpk::Table mat;
    const QString file = classdata::workFilePath(folder, QStringLiteral("ClsMat.xml"));
    mat.loadFromFile(file);
    for (mat.first(); !mat.eof();)
        if (mat.field(u"sMatCodCorvex").asString() == QLatin1String("ALTERNATIVA"))
            mat.remove();
        else
            mat.next();
    mat.mergeChangeLog();
    mat.saveToFile(file);
    final().Save();
    const QStringList titles = rowsOf(outfin("MatCmp.cds"), {QStringLiteral("Cmp1Desc"), QStringLiteral("Cmp2Desc"),
                                                             QStringLiteral("Cmp3Desc"), QStringLiteral("Cmp4Desc"),
                                                             QStringLiteral("Cmp5Desc"), QStringLiteral("Cmp6Desc")});
    const QStringList noRel =
        rowsOf(outfin("MatCmpNoRel.cds"),
               {QStringLiteral("Cmp1Desc"), QStringLiteral("Cmp2Desc"), QStringLiteral("Cmp3Desc"),
                QStringLiteral("Cmp4Desc"), QStringLiteral("Cmp5Desc"), QStringLiteral("Cmp6Desc")});
    ASSERT_EQ(titles.size(), 1);
    const QStringList all = titles.first().split(QLatin1Char('|'));
    const qsizetype religion = all.indexOf(QStringLiteral("Giudizio sintetico"));
    ASSERT_GE(religion, 0) << titles.first().toStdString();
    QStringList expected = all;
    expected.removeAt(religion);
    expected << QString();
    EXPECT_EQ(noRel.first(), expected.join(QLatin1Char('|')));
    // A grade after the religion column moves left with its title; the rows keep their order.
    const QStringList cols = {QStringLiteral("iSitId"), QStringLiteral("Materia"), QStringLiteral("Cmp1"),
                              QStringLiteral("Cmp2"),   QStringLiteral("Cmp3"),    QStringLiteral("Cmp4"),
                              QStringLiteral("Cmp5"),   QStringLiteral("Cmp6")};
    QStringList expectedRows;
    for (const QString& full : rowsOf(outfin("AluVot.cds"), cols)) {
        QStringList f = full.split(QLatin1Char('|'));
        if (f[1].startsWith(QStringLiteral("Religione")))
            continue;
        f.removeAt(religion + 2);
        f << QString();
        expectedRows << f.join(QLatin1Char('|'));
    }
    EXPECT_EQ(rowsOf(outfin("AluVotNoRel.cds"), cols), expectedRows);
    EXPECT_LT(expectedRows.size(), rowsOf(outfin("AluVot.cds"), cols).size());
}

// A debt in a subject that is not taught this session keeps the name of the debt's row.
TEST_F(DemoMinutes, ADebtInASubjectNotTaughtKeepsItsOwnName) {
    make(mkclass::Session::Finale);
    changeRow(folder, QStringLiteral("ClsDeb.xml"), {{QStringLiteral("iDebId"), 1}},
              {{QStringLiteral("iMatId"), 999}, {QStringLiteral("sMatLDesc"), QStringLiteral("Materia dismessa")}});
    final().Save();
    EXPECT_TRUE(rowsOf(outfin("debiti.cds"),
                       {QStringLiteral("iSitId"), QStringLiteral("iClsSesMatId"), QStringLiteral("Materia")})
                    .contains(QStringLiteral("%1||Materia dismessa").arg(mkclass::studentSitId(1))));
}

// Work groups: 1–3 in a term meeting, 1–4 in the final one.
TEST_F(DemoMinutes, WorkGroupsAcceptedByMeeting) {
    make(mkclass::Session::Intermedia);
    TermMinutes& t = term();
    struct Case {
        const char* value;
        bool termFine, finalFine;
    } const cases[] = {{"", true, true},    {"1", true, true},   {"3", true, true},  {"4", false, true},
                       {"0", false, false}, {"5", false, false}, {"x", false, false}};
    QTemporaryDir other;
    const QString termFolder = folder;
    for (const Case& c : cases) {
        const QString problem = t.GroupProblem(QString::fromLatin1(c.value));
        EXPECT_EQ(problem.isEmpty(), c.termFine) << c.value;
        if (!c.termFine) {
            EXPECT_EQ(problem,
                      QStringLiteral("Valore del gruppo non corretto. Deve essere compreso nell'intervallo [1,3]"));
        }
    }
    dir.swap(other);
    make(mkclass::Session::Finale);
    FinalMinutes& f = final();
    for (const Case& c : cases) {
        const QString problem = f.GroupProblem(QString::fromLatin1(c.value));
        EXPECT_EQ(problem.isEmpty(), c.finalFine) << c.value;
        if (!c.finalFine) {
            EXPECT_EQ(problem,
                      QStringLiteral("Valore del gruppo non corretto. Deve essere compreso nell'intervallo [1,4]"));
        }
    }
}
