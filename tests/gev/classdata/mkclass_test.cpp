// The demo class written by mkclass: a usable work folder whose files agree with each other.
#include "gev/classdata/averages.h"
#include "gev/classdata/dmdunDataSets.h"
#include "gev/classdata/workfolder.h"
#include "runtool.h"
#include "tools/mkclass/democlass.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

using classdata::FolderState;
using mkclass::Session;

// Each call builds its own table, so filters and cursor moves on it affect no other table loaded
// from the same file.
dpk::Table load(const QString& dir, const QString& name) {
    dpk::Table t;
    t.loadFromFile(classdata::workFilePath(dir, name));
    return t;
}

// The values of `fields` (';'-separated) of the current row, joined; "" stands for null.
QString key(const dpk::Table& t, const QString& fields) {
    // Fields are split on ';' and their values joined with '|'. On a row where iSitId is 7 and
    // iMatId is 2, the fields "iSitId;iMatId" give "7|2", and with a null iMatId they give "7|".
    QStringList parts;
    for (const QString& f : fields.split(QLatin1Char(';')))
        parts << t.field(f).asString();
    return parts.join(QLatin1Char('|'));
}

// Shows only the rows matching `text` (all rows when it is empty).
void filter(dpk::Table& t, const QString& text) {
    t.setFilter(text);
    // Filtering is turned off for the empty text, so filter(t, QString()) brings every row back
    // before a table is reused.
    t.setFiltered(!text.isEmpty());
}

// Walks from first to eof and reads only the rows the current filter shows, so the cursor ends
// past the last row; equal keys collapse into one entry.
std::set<QString> keys(dpk::Table& t, const QString& fields) {
    std::set<QString> out;
    for (t.first(); !t.eof(); t.next())
        out.insert(key(t, fields));
    return out;
}

// Runs the mkclass program built at MKCLASS_PATH; the tests read its exit status, standard output
// and standard error from the result.
ToolResult run(const QStringList& args) { return runTool(QStringLiteral(MKCLASS_PATH), args); }

// The demo classes of the three course years, each in both sessions.
struct Demo {
    int courseYear;
    Session session;
};

// One demo class per course year and session, written once for the whole suite.
class DemoClass : public ::testing::TestWithParam<Demo> {
protected:
    // Before any test of the suite runs, writes one folder for each course year from
    // kMinCourseYear to kMaxCourseYear, in both sessions, so every parameter reads a folder
    // written once. A failing ASSERT_TRUE returns from this whole function and leaves the later
    // folders unwritten.
    static void SetUpTestSuite() {
        for (int year = mkclass::kMinCourseYear; year <= mkclass::kMaxCourseYear; ++year)
            for (Session s : {Session::Intermedia, Session::Finale}) {
                auto dir = std::make_unique<QTemporaryDir>();
                ASSERT_TRUE(dir->isValid());
                mkclass::Options o;
                o.courseYear = year;
                o.session = s;
                mkclass::writeDemoClass(dir->path(), o);
                // The map takes ownership, so each folder lives until TearDownTestSuite clears the
                // map, and clearing it deletes the folders.
                dirs()[{year, s}] = std::move(dir);
            }
    }
    static void TearDownTestSuite() { dirs().clear(); }
    // A function-local static map keyed by (course year, session), shared by the static setup, the
    // teardown and every test instance.
    static std::map<std::pair<int, Session>, std::unique_ptr<QTemporaryDir>>& dirs() {
        static std::map<std::pair<int, Session>, std::unique_ptr<QTemporaryDir>> d;
        return d;
    }
    // at() throws when no folder was written for this parameter, so a missing folder fails the
    // test rather than letting it read another class.
    QString dir() const { return dirs().at({GetParam().courseYear, GetParam().session})->path(); }
    dpk::Table table(const char* name) const { return load(dir(), QString::fromLatin1(name)); }
    bool final() const { return GetParam().session == Session::Finale; }
    int courseYear() const { return GetParam().courseYear; }
    // The class session id mkclass gives this session and year; the files' iClsSesId fields are
    // compared with it.
    int clsSesId() const { return mkclass::classSessionId(GetParam().session, courseYear()); }
    // Judgement is suspended only in the final meeting of a third or fourth year.
    bool suspensions() const { return final() && courseYear() < 5; }
};

// An intermediate and a final meeting differ in iSfiId (1 against 2), in the phase and in the
// flags Esi, Cre and Aiu; the seven other flags are 1 in both.
TEST_P(DemoClass, IsAValidWorkFolderOfTheRightSession) {
    EXPECT_EQ(classdata::checkWorkFolder(dir()), FolderState::Valid);
    dpk::Table ses = table("ClsSes.xml");
    ASSERT_EQ(ses.recordCount(), 1);
    EXPECT_EQ(ses.field(u"iSfiId").asInt(), final() ? 2 : 1);
    EXPECT_EQ(ses.field(u"iClsSesId").asInt(), clsSesId());
    EXPECT_EQ(ses.field(u"iClsId").asInt(), mkclass::classId(courseYear()));
    EXPECT_EQ(ses.field(u"sClsDesc").asString(), QStringLiteral("%1B").arg(courseYear()));
    EXPECT_EQ(ses.field(u"iAnsFreDwgId").asInt(), final() ? mkclass::kPhaseSummer : mkclass::kPhaseFirstTerm);
    EXPECT_EQ(ses.field(u"sAnnoScol").asString(), QStringLiteral("2024/2025"));
    EXPECT_EQ(ses.field(u"iAcsAnnoCorso").asInt(), courseYear());
    EXPECT_EQ(ses.field(u"iAcsId").asInt(), courseYear());
    for (const char* flag :
         {"iClsSesVot", "iClsSesVtp", "iClsSesTas", "iClsSesAss", "iClsSesNot", "iClsSesDeb", "iClsSesGdz"})
        EXPECT_EQ(ses.field(QString::fromLatin1(flag)).asInt(), 1) << flag;
    for (const char* flag : {"iClsSesEsi", "iClsSesCre", "iClsSesAiu"})
        EXPECT_EQ(ses.field(QString::fromLatin1(flag)).asInt(), final() ? 1 : 0) << flag;
    // 22 is the student count writeDemoClass uses with default options, the same count the run
    // without --alunni reports further down.
    EXPECT_EQ(table("ClsAlu.xml").recordCount(), 22);
    // Outcomes are chosen only in the final meeting: one per student there.
    EXPECT_EQ(table("ClsFin.xml").recordCount(), final() ? 22 : 0);
    QFile ini(dir() + QStringLiteral("/Info.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The expected text has CRLF line ends, so a section written with bare LF line ends would not
    // match.
    EXPECT_TRUE(ini.readAll().contains("[DebDef]\r\niDtpDtdId=1\r\n"));
}

// The class data module loads the class as the board will: its session, course year,
// subjects in study-plan order and students.
TEST_P(DemoClass, LoadsInTheClassDataModule) {
    TdmdunDataSets ds;
    // The folder is bound, then session row 0 is asked about taxonomies before it is loaded with
    // LoadTaxonomies, which fills ClassTaxonomySubjects.
    ds.BindFiles(dir());
    EXPECT_TRUE(ds.SessionHasTaxonomies(0));
    ds.LoadClassSession(0, TdmdunDataSets::LoadTaxonomies);

    EXPECT_EQ(ds.ClsSesId, clsSesId());
    EXPECT_EQ(ds.ClsId, mkclass::classId(courseYear()));
    EXPECT_EQ(ds.AnsId, mkclass::kAnsId);
    EXPECT_EQ(ds.AcsId, courseYear());
    EXPECT_EQ(ds.AcsAnnoCorso, courseYear());
    EXPECT_EQ(CurrentCourseYear(), courseYear());
    EXPECT_EQ(ds.SfiId, final() ? 2 : 1);
    EXPECT_EQ(ds.Flags.Cre, final() ? 1 : 0);
    EXPECT_TRUE(ds.ClassCaption.endsWith(QStringLiteral("Classe: %1B").arg(courseYear())))
        << ds.ClassCaption.toStdString();

    // The laboratory of the third and fourth years, no subject outside the study plans.
    const QStringList lab = courseYear() == 3   ? QStringList{QStringLiteral("LCH")}
                            : courseYear() == 4 ? QStringList{QStringLiteral("LFI")}
                                                : QStringList{};
    // The subject list starts with an empty entry, and the laboratory, when there is one, sits
    // right after SCI; year 3 expects 16 entries and year 5 expects 15.
    QStringList subjects = {QString(),
                            QStringLiteral("ITA"),
                            QStringLiteral("LAT"),
                            QStringLiteral("ING"),
                            QStringLiteral("STO"),
                            QStringLiteral("FIL"),
                            QStringLiteral("MAT"),
                            QStringLiteral("FIS"),
                            QStringLiteral("SCI")};
    subjects << lab << QStringLiteral("DIS") << QStringLiteral("MOT") << QStringLiteral("CIV") << QStringLiteral("REL")
             << QStringLiteral("ALT") << QStringLiteral("CON");
    EXPECT_EQ(ds.ClassSubjects.texts(), subjects);
    // With one laboratory subject in year 3 this is 1 + 12 * 4 = 49 entries; year 5 gives 1 + 11 *
    // 4 = 45.
    EXPECT_EQ(ds.ClassTaxonomySubjects.texts().size(), 1 + (11 + lab.size()) * 4);

    const QStringList students = ds.Students.texts();
    // There are 23 entries for 22 students. Texts are indexed by register position
    // kRegNotClassified, and record(1) holds the student of position 1, whose iSitId is
    // studentSitId(1).
    ASSERT_EQ(students.size(), 23);
    EXPECT_EQ(students[mkclass::kRegNotClassified], QStringLiteral("05) D'Angelo Maria Vittoria"));
    EXPECT_EQ(ds.Students.record(1)->iSitId, mkclass::studentSitId(1));
    EXPECT_EQ(ds.Students.record(6)->iPstId, mkclass::kPstIdAlternative);
}

TEST_P(DemoClass, EveryCatalogueFileLoadsWithItsDeclaredFields) {
    // For each catalogue entry the file must exist, load without throwing and have exactly the
    // declared fields; a missing file stops the test at the first one.
    for (const classdata::WorkFile& f : classdata::workFolderCatalog()) {
        const QString path = classdata::workFilePath(dir(), f.name);
        ASSERT_TRUE(QFile::exists(path)) << f.name.toStdString();
        dpk::Table t;
        ASSERT_NO_THROW(t.loadFromFile(path)) << f.name.toStdString();
        EXPECT_EQ(t.fields(), f.fields) << f.name.toStdString();
    }
}

// Foreign keys: every row of `from` names a row of `to` with the same values.
struct Reference {
    const char* from;
    // Paired by position with toFields and compared as joined text, so the names may differ, as
    // iDtpId does from iDtpDtdId, but both lists need the same length.
    const char* fromFields;
    const char* to;
    const char* toFields;
    const char* filter; // on `from`; empty for every row
};

TEST_P(DemoClass, IdentifiersAgreeAcrossFiles) {
    // A null key field gives an empty part, so such a row matches only a target row that is null
    // in the same place. Filters such as "iTreId > 0" keep only the rows whose id is above zero.
    const Reference refs[] = {
        // Subjects, sessions and students of the grade-like files.
        {"ClsVot.xml", "iClsSesMatId;iCmpScaId;iClsSesId", "ClsMat.xml", "iClsSesMatId;iCmpScaId;iClsSesId", ""},
        {"ClsVtp.xml", "iClsSesMatId;iCmpScaId;iClsSesId", "ClsMat.xml", "iClsSesMatId;iCmpScaId;iClsSesId", ""},
        {"ClsTas.xml", "iClsSesMatId;iCmpScaId;iClsSesId", "ClsMat.xml", "iClsSesMatId;iCmpScaId;iClsSesId", ""},
        {"ClsAss.xml", "iClsSesMatId;iClsSesId", "ClsMat.xml", "iClsSesMatId;iClsSesId", ""},
        {"ClsAiu.xml", "iClsSesMatId;iClsSesId", "ClsMat.xml", "iClsSesMatId;iClsSesId", ""},
        {"ClsNot.xml", "iClsSesMatId;iClsSesId", "ClsMat.xml", "iClsSesMatId;iClsSesId", ""},
        {"Cno_ClassiNoteOre.xml", "iClsSesMatId", "ClsMat.xml", "iClsSesMatId", ""},
        {"ClsVot.xml", "iClsSesId;iClsId", "ClsSes.xml", "iClsSesId;iClsId", ""},
        {"ClsVtp.xml", "iClsSesId;iClsId", "ClsSes.xml", "iClsSesId;iClsId", ""},
        {"ClsNot.xml", "iClsSesId;iClsId", "ClsSes.xml", "iClsSesId;iClsId", ""},
        {"ClsAlu.xml", "iClsId", "ClsSes.xml", "iClsId", ""},
        {"ClsFin.xml", "iClsId", "ClsSes.xml", "iClsId", ""},
        {"ClsVot.xml", "iSitId", "ClsAlu.xml", "iSitId", ""},
        {"ClsVtp.xml", "iSitId", "ClsAlu.xml", "iSitId", ""},
        {"ClsTas.xml", "iSitId", "ClsAlu.xml", "iSitId", ""},
        {"ClsAss.xml", "iSitId", "ClsAlu.xml", "iSitId", ""},
        {"ClsFin.xml", "iSitId", "ClsAlu.xml", "iSitId", ""},
        {"ClsNot.xml", "iSitId", "ClsAlu.xml", "iSitId", ""},
        {"ClsGdz.xml", "iSitId", "ClsAlu.xml", "iSitId", ""},
        {"Rec.xml", "iSitId", "ClsAlu.xml", "iSitId", ""},
        // A student is graded, noted and given remedial work only in the subjects he takes.
        {"ClsVot.xml", "iSitId;iClsSesMatId;iCmpScaId", "AluMat.xml", "iSitId;iClsSesMatId;iCmpScaId", ""},
        {"ClsVtp.xml", "iSitId;iClsSesMatId;iCmpScaId", "AluMat.xml", "iSitId;iClsSesMatId;iCmpScaId", ""},
        {"ClsTas.xml", "iSitId;iClsSesMatId;iCmpScaId", "AluMat.xml", "iSitId;iClsSesMatId;iCmpScaId", ""},
        {"ClsNot.xml", "iSitId;iClsSesMatId", "AluMat.xml", "iSitId;iClsSesMatId", ""},
        {"Rec.xml", "iSitId;iMatId", "AluMat.xml", "iSitId;iMatId", ""},
        {"ClsGdz.xml", "iClsSesId;iAnsSesDwgId;iClsId", "ClsMat.xml", "iClsSesId;iAnsSesDwgId;iClsId", ""},
        // Levels.
        {"ClsVot.xml", "iCmpScaId;iValId;sValSDesc;iValDato;bValSuff;bValInMed", "LivVot_Tas.xml",
         "iCmpScaId;iValId;sValSDesc;iValDato;bValSuff;bValInMed", ""},
        {"ClsTas.xml", "iCmpScaId;iValId;sValSDesc;iValDato", "LivVot_Tas.xml", "iCmpScaId;iValId;sValSDesc;iValDato",
         ""},
        {"ClsVtp.xml", "iCmpScaId;iValId;sValSDesc;iValDato;bValSuff;bValInMed", "LivVtp.xml",
         "iCmpScaId;iValId;sValSDesc;iValDato;bValSuff;bValInMed", ""},
        {"LivVtp.xml", "iCmpScaId;iScaLivId;sLivSDesc;bValSuff", "LivVot_Tas.xml",
         "iCmpScaId;iValId;sValSDesc;bValSuff", ""},
        {"LivVtp.xml", "iTreId;sTreLDesc;iTrePeso", "TipoRec.xml", "iTreId;sTreLDesc;iTrePeso", "iTreId > 0"},
        {"LivVtp.xml", "iDtpId;sDtdLDesc", "DebTip.xml", "iDtpDtdId;sDtdLDesc", "iDtpId > 0"},
        {"ClsMat.xml", "iCmpScaId", "CmpSca.xml", "iCmpScaId", ""},
        {"LivVot_Tas.xml", "iCmpScaId", "CmpSca.xml", "iCmpScaId", ""},
        // Subjects, study plans, years.
        {"ClsMat.xml", "iMatRmaId;iMatRmaPstOrdine", "MatRmaPst.xml", "iMatRmaId;iMatRmaPstOrdine",
         "iMatRmaPstOrdine > 0"},
        {"MatRmaPst.xml", "iMatRmaId", "ClsMat.xml", "iMatRmaId", ""},
        {"ClsAlu.xml", "iPstId", "MatRmaPst.xml", "iPstId", ""},
        {"ClsSes.xml", "iAnsId", "Ans.xml", "iAnsId", ""},
        {"ClsSes.xml", "iAnsFreDwgId", "FasiRec.xml", "iAnsFreDwgId", ""},
        {"ClsSes.xml", "iAcsId", "Bnd_Bande.xml", "iAcsId", ""},
        {"FasiRec.xml", "iAnsId", "Ans.xml", "iAnsId", ""},
        {"AluMat.xml", "iAnsId", "Ans.xml", "iAnsId", ""},
        {"AluMat.xml", "iAnaId;iSitId", "ClsAlu.xml", "iAnaId;iSitId", "iAnsId = 24"},
        {"AluMat.xml", "iClsSesMatId;iCmpScaId;iClsId", "ClsMat.xml", "iClsSesMatId;iCmpScaId;iClsId", "iAnsId = 24"},
        {"ClsMat.xml", "iClsSesMatId", "MatCls.xml", "iClsSesMatId", ""},
        // Remedial work.
        {"Rec.xml", "iTreId", "TipoRec.xml", "iTreId", "iTreId > 0"},
        {"Rec.xml", "iEreId", "EsitoRec.xml", "iEreId", "iEreId > 0"},
        {"Rec.xml", "iPvrId", "ProvaRec.xml", "iPvrId", ""},
        {"Rec.xml", "iAnsFreDwgId", "FasiRec.xml", "iAnsFreDwgId", ""},
        {"Rec.xml", "iMatId", "ClsMat.xml", "iMatId", ""},
        // Outcomes and credits.
        {"ClsFin.xml", "iPosFinId;sStaFinDettSDesc", "Esi_Esito.xml", "iPosFinId;sStaFinDettSDesc", ""},
        {"ClsCre.xml", "iBndId;iAcsId;sBndCre;sBndMed;sBndDesc", "Bnd_Bande.xml",
         "iBndId;iAcsId;sBndCre;sBndMed;sBndDesc", "iBndId > 0"},
        {"ClsCre.xml", "iAnaId", "ClsAlu.xml", "iAnaId", ""},
        {"ClsCre.xml", "iAnsId;sAnnoScol", "Ans.xml", "iAnsId;sAnnoScol", ""},
        {"ClsCre.xml", "iSitId;iAnaId;iAnsId", "AluMat.xml", "iSitId;iAnaId;iAnsId", ""},
        {"ClsCreSco.xml", "iCreId;dStart", "ClsCre.xml", "iCreId;dStart", ""},
        {"ClsCreSco.xml", "iScoId", "Sco_Scol.xml", "iScoId", ""},
        {"ClsCreFrm.xml", "iCreId;dStart", "ClsCre.xml", "iCreId;dStart", ""},
        {"ClsCreFrm.xml", "iFrmId", "Frm_Form.xml", "iFrmId", ""},
        {"ClsCreFrm.xml", "iClsId", "AluMat.xml", "iClsId", ""},
        {"AluMed.xml", "iSitId", "ClsCre.xml", "iSitId", ""},
        // Debts.
        {"ClsDeb.xml", "iAnaId", "ClsAlu.xml", "iAnaId", ""},
        {"ClsDeb.xml", "iDtpDtdId;sDtdLDesc;sDtdSDesc", "DebTip.xml", "iDtpDtdId;sDtdLDesc;sDtdSDesc", ""},
        {"ClsDeb.xml", "iDesDedId;sDedLDesc;sDedSDesc", "DebEsi.xml", "iDesDedId;sDedLDesc;sDedSDesc", "iDesDedId > 0"},
        {"ClsDeb.xml", "iAnaId;iAnsId;iMatId;iSitId;iClsId;sMatLDesc;sMatCodUser", "AluMat.xml",
         "iAnaId;iAnsId;iMatId;iSitId;iClsId;sMatLDesc;sMatCodUser", ""},
        {"ClsDeb.xml", "iAnaId_Attr;sDocAttr", "DocIst.xml", "iAnaId;sDocNome", ""},
        {"ClsDeb.xml", "iAnaId_Ver;sDocVer", "DocIst.xml", "iAnaId;sDocNome", "iAnaId_Ver > 0"},
        {"MVotDeb.xml", "iAnaId;iAnsId;iMatId", "ClsDeb.xml", "iAnaId;iAnsId;iMatId", ""},
        {"MVtpDeb.xml", "iAnaId;iAnsId;iMatId", "ClsDeb.xml", "iAnaId;iAnsId;iMatId", ""},
        {"MVotDeb.xml", "iAnaId;iAnsId;iMatId;iCmpScaId", "AluMat.xml", "iAnaId;iAnsId;iMatId;iCmpScaId", ""},
        // Teachers.
        {"DocCls.xml", "iMatId;iClsId", "ClsMat.xml", "iMatId;iClsId", ""},
        {"DocCls.xml", "iAnaId;sDocNome", "DocIst.xml", "iAnaId;sDocNome", ""},
        {"ClsNot.xml", "iAnaId;sDocNome", "DocCls.xml", "iAnaId;sDocNome", ""},
    };
    // Both tables are loaded afresh for each entry, so a filter set for one reference never
    // carries over to the next.
    for (const Reference& r : refs) {
        dpk::Table from = table(r.from);
        dpk::Table to = table(r.to);
        if (*r.filter)
            filter(from, QString::fromLatin1(r.filter));
        // Only `from` is filtered; the targets come from every row of `to`.
        const std::set<QString> targets = keys(to, QString::fromLatin1(r.toFields));
        int missing = 0;
        for (from.first(); !from.eof(); from.next()) {
            const QString k = key(from, QString::fromLatin1(r.fromFields));
            // At most three missing keys per reference are printed, while missing counts all of
            // them for the check below.
            if (!targets.count(k) && ++missing <= 3)
                ADD_FAILURE() << r.from << " [" << k.toStdString() << "] not in " << r.to;
        }
        EXPECT_EQ(missing, 0) << r.from << " → " << r.to;
    }
}

// A student's subjects of this session in AluMat.xml are those of his study plan (plus the
// subject outside every plan for the student who takes it), as ClsMat.xml lists them.
TEST_P(DemoClass, StudentSubjectsFollowTheStudyPlans) {
    dpk::Table alu = table("ClsAlu.xml");
    dpk::Table aluMat = table("AluMat.xml");
    dpk::Table clsMat = table("ClsMat.xml");
    dpk::Table plans = table("MatRmaPst.xml");
    // The member function is called through this-> because this local constant has the same name.
    const int clsSesId = this->clsSesId();
    for (alu.first(); !alu.eof(); alu.next()) {
        const qint64 pst = alu.field(u"iPstId").asInt();
        const int reg = int(alu.field(u"iSitPosReg").asInt());
        // Selects this student's AluMat rows of the current session by iAnaId. Several component
        // rows add the same iMatRmaId, and the set collapses them.
        filter(aluMat,
               QStringLiteral("iClsSesId = %1 AND iAnaId = %2").arg(clsSesId).arg(alu.field(u"iAnaId").asInt()));
        std::set<qint64> got;
        for (aluMat.first(); !aluMat.eof(); aluMat.next()) {
            got.insert(aluMat.field(u"iMatRmaId").asInt());
            EXPECT_EQ(aluMat.field(u"iSitId").asInt(), alu.field(u"iSitId").asInt());
        }
        filter(plans, QStringLiteral("iPstId = %1").arg(pst));
        std::set<qint64> want = {};
        for (plans.first(); !plans.eof(); plans.next())
            want.insert(plans.field(u"iMatRmaId").asInt());
        // Only the student at kRegOutsidePlan also takes the session's subjects that have a null
        // plan order.
        if (reg == mkclass::kRegOutsidePlan) {
            filter(clsMat, QStringLiteral("iClsSesId = %1").arg(clsSesId));
            for (clsMat.first(); !clsMat.eof(); clsMat.next())
                if (clsMat.field(u"iMatRmaPstOrdine").isNull())
                    want.insert(clsMat.field(u"iMatRmaId").asInt());
        }
        // The two sets must be equal, so one subject missing or extra for any student fails and
        // names the register position.
        EXPECT_EQ(got, want) << "alunno " << reg;
    }
}

TEST_P(DemoClass, EdgeCaseStudentsArePresent) {
    dpk::Table alu = table("ClsAlu.xml");
    dpk::Table clsMat = table("ClsMat.xml");
    dpk::Table vot = table("ClsVot.xml");
    dpk::Table vtp = table("ClsVtp.xml");
    dpk::Table levels = table("LivVot_Tas.xml");
    dpk::Table proposals = table("LivVtp.xml");
    // Maps a subject row id to its sMatCodCorvex code by a lookup on clsMat.
    auto codeOf = [&](qint64 clsSesMatId) {
        return clsMat.lookup(QStringLiteral("iClsSesMatId"), {clsSesMatId}, QStringLiteral("sMatCodCorvex")).toString();
    };

    // Only RELIGIONE and CONDOTTA, both graded.
    filter(vot, QStringLiteral("iSitId = %1").arg(mkclass::studentSitId(mkclass::kRegOnlyReligionConduct)));
    std::set<QString> codes;
    for (vot.first(); !vot.eof(); vot.next())
        codes.insert(codeOf(vot.field(u"iClsSesMatId").asInt()));
    EXPECT_EQ(codes, (std::set<QString>{QStringLiteral("RELIGIONE"), QStringLiteral("CONDOTTA")}));

    // Another study plan: a student without RELIGIONE in the plan, and the class subject
    // that is outside every plan graded for one student.
    ASSERT_TRUE(alu.locate(QStringLiteral("iSitPosReg"), mkclass::kRegOtherStudyPlan));
    EXPECT_EQ(alu.field(u"iPstId").asInt(), mkclass::kPstIdAlternative);
    // The subjects of this session with a null plan order are the ones outside every plan; exactly
    // one is expected.
    filter(clsMat, QStringLiteral("iClsSesId = %1").arg(clsSesId()));
    std::set<qint64> outside;
    for (clsMat.first(); !clsMat.eof(); clsMat.next())
        if (clsMat.field(u"iMatRmaPstOrdine").isNull())
            outside.insert(clsMat.field(u"iClsSesMatId").asInt());
    ASSERT_EQ(outside.size(), 1u);
    // Clears the session filter before codeOf uses clsMat again below.
    filter(clsMat, QString());
    // That subject is graded in a single row, for the kRegOutsidePlan student.
    filter(vot, QStringLiteral("iClsSesMatId = %1").arg(*outside.begin()));
    ASSERT_EQ(vot.recordCount(), 1);
    EXPECT_EQ(vot.field(u"iSitId").asInt(), mkclass::studentSitId(mkclass::kRegOutsidePlan));

    // Insufficient mathematics for the same student in both sessions (and latin where his
    // judgement is suspended).
    filter(vot, QStringLiteral("iSitId = %1 AND bValSuff = 0").arg(mkclass::studentSitId(mkclass::kRegInsufficient)));
    ASSERT_GE(vot.recordCount(), 1);
    std::set<QString> failed;
    for (vot.first(); !vot.eof(); vot.next()) {
        failed.insert(codeOf(vot.field(u"iClsSesMatId").asInt()));
        EXPECT_LT(vot.field(u"iValDato").asFloat(), 6.0);
    }
    EXPECT_EQ(failed, (suspensions() ? std::set<QString>{QStringLiteral("MATEMATICA"), QStringLiteral("LATINO")}
                                     : std::set<QString>{QStringLiteral("MATEMATICA")}));

    // A fractional proposal ("6+") that stands for a grade of another value ("6").
    filter(
        vtp,
        QStringLiteral("iSitId = %1 AND sValSDesc = '6+'").arg(mkclass::studentSitId(mkclass::kRegFractionalProposal)));
    // The proposal row with text "6+" carries 6.25. Its LivVtp.xml level, found by component and
    // iValId, gives iScaLivId. That id is the iValId of a LivVot_Tas.xml level whose text is "6"
    // and whose value is 6.0.
    ASSERT_EQ(vtp.recordCount(), 1);
    EXPECT_DOUBLE_EQ(vtp.field(u"iValDato").asFloat(), 6.25);
    const qint64 comp = vtp.field(u"iCmpScaId").asInt();
    const QVariant gradeLevel = proposals.lookup(QStringLiteral("iCmpScaId;iValId"),
                                                 {comp, vtp.field(u"iValId").asInt()}, QStringLiteral("iScaLivId"));
    ASSERT_TRUE(gradeLevel.isValid());
    EXPECT_EQ(
        levels.lookup(QStringLiteral("iCmpScaId;iValId"), {comp, gradeLevel}, QStringLiteral("sValSDesc")).toString(),
        QStringLiteral("6"));
    EXPECT_DOUBLE_EQ(
        levels.lookup(QStringLiteral("iCmpScaId;iValId"), {comp, gradeLevel}, QStringLiteral("iValDato")).toDouble(),
        6.0);
}

TEST_P(DemoClass, CreditBandsFollowTheMinisterialTable) {
    dpk::Table bnd = table("Bnd_Bande.xml");
    ASSERT_GT(bnd.recordCount(), 0);
    bnd.first();
    // Integer division, so any id from 3000 to 3999 gives 3.
    EXPECT_EQ(bnd.field(u"iBndId").asInt() / 1000, 3); // three school years with a credit
    struct Case {
        int acsId;
        const char* med;
        const char* cre;
        const char* year;
    } cases[] = {{3, "6-6", "7-8", "Terzo anno"},    {3, "9-10", "11-12", "Terzo anno"},
                 {4, "6-7", "9-10", "Quarto anno"},  {4, "8-9", "11-12", "Quarto anno"},
                 {5, "0-6", "7-8", "Quinto anno"},   {5, "6-6", "9-10", "Quinto anno"},
                 {5, "8-9", "13-14", "Quinto anno"}, {5, "9-10", "14-15", "Quinto anno"}};
    // Each case locates a band by course year and average-range text, then checks its credit range
    // and its year description.
    for (const Case& c : cases) {
        ASSERT_TRUE(bnd.locate(QStringLiteral("iAcsId;sBndMed"), {c.acsId, QString::fromLatin1(c.med)}))
            << c.acsId << " " << c.med;
        EXPECT_EQ(bnd.field(u"sBndCre").asString(), QString::fromLatin1(c.cre));
        EXPECT_EQ(bnd.field(u"sAcsLDesc").asString(), QString::fromLatin1(c.year));
    }
    // No 0-6 band exists for the third year, while the fifth year has one.
    EXPECT_FALSE(bnd.locate(QStringLiteral("iAcsId;sBndMed"), {3, QStringLiteral("0-6")}));

    // Every credit of an earlier year lies in the band of its average, and the average is the
    // mean of the student's values in AluMed.xml for that year. Only the third and fourth
    // years have one.
    dpk::Table cre = table("ClsCre.xml");
    dpk::Table med = table("AluMed.xml");
    filter(cre, QStringLiteral("iAnsId <> %1").arg(mkclass::kAnsId));
    // There are 22 * (year - 3) earlier-year credit rows: none in the third year, 22 in the fourth
    // and 44 in the fifth.
    EXPECT_EQ(cre.recordCount(), 22 * (courseYear() - 3));
    for (cre.first(); !cre.eof(); cre.next()) {
        EXPECT_GE(cre.field(u"iAcsId").asInt(), 3);
        // AluMed rows are selected by iSitId alone, and the mean of their iScaLivValore must equal
        // fCreMediaVoti within 0.005.
        filter(med, QStringLiteral("iSitId = %1").arg(cre.field(u"iSitId").asInt()));
        double sum = 0;
        for (med.first(); !med.eof(); med.next())
            sum += med.field(u"iScaLivValore").asFloat();
        ASSERT_GT(med.recordCount(), 0);
        const double avg = cre.field(u"fCreMediaVoti").asFloat();
        EXPECT_NEAR(avg, sum / med.recordCount(), 0.005);
        ASSERT_TRUE(bnd.locate(QStringLiteral("iBndId"), cre.field(u"iBndId").asInt()));
        EXPECT_EQ(bnd.field(u"iAcsId").asInt(), cre.field(u"iAcsId").asInt());
        const qint64 lo = bnd.field(u"iBndMedMin").asInt(), hi = bnd.field(u"iBndMedMax").asInt();
        // A band with equal bounds takes only that exact average. Otherwise the lower bound is
        // excluded and the upper one included, so a 6-7 band takes 6.5 or 7 but not 6.
        EXPECT_TRUE(lo == hi ? avg == double(lo) : (lo < avg && avg <= hi)) << avg;
        const qint64 credit = cre.field(u"iCreCredito").asInt();
        EXPECT_GE(credit, bnd.field(u"iBndCreMin").asInt());
        EXPECT_LE(credit, bnd.field(u"iBndCreMax").asInt());
    }
}

TEST_P(DemoClass, OutcomeCatalogueHasTheThreeFinalStates) {
    dpk::Table esi = table("Esi_Esito.xml");
    std::set<qint64> states;
    for (esi.first(); !esi.eof(); esi.next())
        states.insert(esi.field(u"iStaFinId").asInt());
    // Exactly three distinct iStaFinId values; 11 is the one the suspension case below counts.
    EXPECT_EQ(states, (std::set<qint64>{1, 2, 11}));
    EXPECT_TRUE(esi.locate(QStringLiteral("sStaFinDettLDesc"), QStringLiteral("SOSPENSIONE DEL GIUDIZIO")));
}

// The values of one field over the rows of a table that `keep` accepts.
template <typename Keep> std::vector<QString> column(dpk::Table& t, const char16_t* field, Keep keep) {
    std::vector<QString> out;
    // Reads only the rows the current filter shows, and leaves the cursor at eof.
    for (t.first(); !t.eof(); t.next())
        if (keep(t))
            out.push_back(t.field(QStringView(field)).asString());
    return out;
}
// Accepts every row, for column calls that take the whole filtered table.
bool anyRow(const dpk::Table&) { return true; }
// Drops repeats and sorts, so results compare as sets.
std::set<QString> distinct(const std::vector<QString>& values) { return {values.begin(), values.end()}; }

// The cases the windows still to come need, each one stated on the files of every class.
TEST_P(DemoClass, CarriesTheCasesTheWindowsNeed) {
    // kAnsId as text, used both in filters and in comparisons with asString values.
    const QString thisYear = QString::number(mkclass::kAnsId);
    const auto sitOf = [](int reg) { return QString::number(mkclass::studentSitId(reg)); };
    // iMatId of every subject of this year's class, and the conduct subject of the session.
    dpk::Table clsMat = table("ClsMat.xml");
    // Taken before any filter, so it holds the subjects of every session listed in ClsMat.xml.
    const std::set<QString> taughtNow = distinct(column(clsMat, u"iMatId", anyRow));
    filter(clsMat, QStringLiteral("iClsSesId = %1 AND sMatCodCorvex = 'CONDOTTA'").arg(clsSesId()));
    ASSERT_GT(clsMat.recordCount(), 0);
    // The first CONDOTTA row of this session gives the subject id that the conduct-notes case
    // filters on.
    const QString conduct = clsMat.field(u"iClsSesMatId").asString();

    // Each case is a named lambda run in order under SCOPED_TRACE, so a failure names its case. An
    // ASSERT inside a lambda leaves only that lambda, and the next case still runs.
    const struct {
        const char* what;
        std::function<void()> check;
    } cases[] = {
        {"la condotta è la materia 2",
         [&] {
             dpk::Table t = table("ClsMat.xml");
             filter(t, QStringLiteral("sMatCodCorvex = 'CONDOTTA'"));
             EXPECT_EQ(distinct(column(t, u"iMatId", anyRow)),
                       std::set<QString>{QString::number(mkclass::kMatIdConduct)});
             EXPECT_EQ(distinct(column(t, u"sMatCodUser", anyRow)), std::set<QString>{QStringLiteral("CON")});
         }},
        {"sospensione del giudizio: un debito per ogni insufficienza, un recupero estivo per tutte meno una",
         [&] {
             dpk::Table fin = table("ClsFin.xml");
             dpk::Table esi = table("Esi_Esito.xml");
             dpk::Table vot = table("ClsVot.xml");
             dpk::Table deb = table("ClsDeb.xml");
             dpk::Table rec = table("Rec.xml");
             dpk::Table mat = table("ClsMat.xml");
             // These are the students whose ClsFin outcome, looked up in Esi_Esito.xml by
             // iPosFinId, has iStaFinId 11: three where judgement is suspended, none elsewhere.
             const auto suspended = column(fin, u"iSitId", [&](const dpk::Table& t) {
                 return esi.lookup(QStringLiteral("iPosFinId"), {t.field(u"iPosFinId").variant()},
                                   QStringLiteral("iStaFinId"))
                            .toInt() == 11;
             });
             EXPECT_EQ(suspended.size(), suspensions() ? 3u : 0u);
             if (!suspensions()) {
                 EXPECT_TRUE(column(rec, u"iRecId", [](const dpk::Table& t) {
                                 return t.field(u"iAnsFreDwgId").asInt() == mkclass::kPhaseSummer;
                             }).empty());
             }
             for (const QString& sit : suspended) {
                 // The subjects (iMatId) of the student's insufficient grades, religion and conduct apart.
                 std::set<QString> failed;
                 filter(vot, QStringLiteral("iSitId = %1 AND bValSuff = 0").arg(sit));
                 for (vot.first(); !vot.eof(); vot.next()) {
                     ASSERT_TRUE(mat.locate(QStringLiteral("iClsSesMatId"), vot.field(u"iClsSesMatId").asInt()));
                     // Insufficient grades in RELIGIONE are left out of the set.
                     if (mat.field(u"sMatCodCorvex").asString() != QLatin1String("RELIGIONE"))
                         failed.insert(mat.field(u"iMatId").asString());
                 }
                 // At least two subjects are needed, since the summer recoveries below number one
                 // fewer than the debts.
                 EXPECT_GE(failed.size(), 2u) << sit.toStdString();
                 // This year's debts of type 3 must cover exactly the failed subjects, and none of
                 // them may have an outcome yet.
                 filter(deb, QStringLiteral("iSitId = %1 AND iAnsId = %2 AND iDtpDtdId = 3").arg(sit, thisYear));
                 EXPECT_EQ(distinct(column(deb, u"iMatId", anyRow)), failed) << sit.toStdString();
                 EXPECT_TRUE(column(deb, u"iDesDedId", [](const dpk::Table& t) {
                                 return !t.field(u"iDesDedId").isNull();
                             }).empty());
                 filter(rec, QStringLiteral("iSitId = %1 AND iAnsFreDwgId = %2").arg(sit).arg(mkclass::kPhaseSummer));
                 const std::set<QString> summer = distinct(column(rec, u"iMatId", anyRow));
                 // For three failed subjects there are two summer recovery rows, each in a failed
                 // subject. std::includes works here because both sets are sorted.
                 EXPECT_EQ(std::size_t(rec.recordCount()), failed.size() - 1) << sit.toStdString();
                 EXPECT_TRUE(std::includes(failed.begin(), failed.end(), summer.begin(), summer.end()))
                     << sit.toStdString();
             }
         }},
        {"crediti dell'anno: una riga con la situazione per ogni alunno",
         [&] {
             dpk::Table cre = table("ClsCre.xml");
             dpk::Table alu = table("ClsAlu.xml");
             dpk::Table bnd = table("Bnd_Bande.xml");
             // This year's credit rows: one per student, with the same iAnaId, and iAcsId equal to
             // the course year.
             filter(cre, QStringLiteral("iAnsId = %1").arg(thisYear));
             EXPECT_EQ(distinct(column(cre, u"iSitId", anyRow)), distinct(column(alu, u"iSitId", anyRow)));
             EXPECT_EQ(cre.recordCount(), alu.recordCount());
             for (cre.first(); !cre.eof(); cre.next()) {
                 ASSERT_TRUE(alu.locate(QStringLiteral("iSitId"), cre.field(u"iSitId").asInt()));
                 EXPECT_EQ(cre.field(u"iAnaId").asInt(), alu.field(u"iAnaId").asInt());
                 EXPECT_EQ(cre.field(u"iAcsId").asInt(), courseYear());
             }
             // Rows not saved yet, and the activities some students have this year.
             const auto ids = column(cre, u"iCreId", [](const dpk::Table& t) { return !t.field(u"iCreId").isNull(); });
             EXPECT_GT(cre.recordCount() - int(ids.size()), 0);
             dpk::Table sco = table("ClsCreSco.xml");
             dpk::Table frm = table("ClsCreFrm.xml");
             const std::set<QString> own(ids.begin(), ids.end());
             // The distinct iCreId values of a link table that belong to this year's saved
             // credits.
             auto linked = [&](dpk::Table& links) {
                 return distinct(column(links, u"iCreId", [&](const dpk::Table& t) {
                     return own.count(t.field(u"iCreId").asString()) > 0;
                 }));
             };
             EXPECT_FALSE(linked(sco).empty());
             EXPECT_FALSE(linked(frm).empty());
             std::set<QString> both = linked(sco);
             // merge moves the elements of the second set into both. The union must equal the
             // saved ids, so every saved credit has at least one link.
             both.merge(linked(frm));
             EXPECT_EQ(both, own); // an id only where there is something to link
             // In June, the credits as the averages give them: one with a note, one above its
             // band (the survey's case), none where the judgement is suspended.
             const auto notes =
                 column(cre, u"iSitId", [](const dpk::Table& t) { return !t.field(u"bCreNota").asString().isEmpty(); });
             // The band is found by iBndId, and the credit is compared with its maximum.
             // bnd.locate moves bnd's cursor, and the && stops before the lookup when iBndId is
             // null.
             const auto above = column(cre, u"iSitId", [&](const dpk::Table& t) {
                 return !t.field(u"iBndId").isNull() &&
                        bnd.locate(QStringLiteral("iBndId"), t.field(u"iBndId").asInt()) &&
                        t.field(u"iCreCredito").asInt() > bnd.field(u"iBndCreMax").asInt();
             });
             const auto empty =
                 column(cre, u"iSitId", [](const dpk::Table& t) { return t.field(u"iCreCredito").isNull(); });
             EXPECT_EQ(notes.size(), final() ? 1u : 0u);
             EXPECT_EQ(above.size(), final() ? 1u : 0u);
             // Credits still empty: none in a final meeting without suspensions, three in one with
             // suspensions, and all 22 in an intermediate meeting.
             EXPECT_EQ(empty.size(), final() ? (suspensions() ? 3u : 0u) : 22u);
         }},
        {"un voto NC: senza valore e insufficiente",
         [&] {
             dpk::Table levels = table("LivVot_Tas.xml");
             // NC levels exist, and each has no value, is not sufficient and is outside the
             // average. Exactly one NC grade is given, to kRegNotClassified, with the same three
             // properties.
             filter(levels, QStringLiteral("sValSDesc = 'NC'"));
             EXPECT_EQ(distinct(column(levels, u"iCmpScaId", anyRow)).count(QStringLiteral("5")), 0u); // conduct
             EXPECT_GT(levels.recordCount(), 0);
             for (levels.first(); !levels.eof(); levels.next()) {
                 EXPECT_TRUE(levels.field(u"iValDato").isNull());
                 EXPECT_EQ(levels.field(u"bValSuff").asInt(), 0);
                 EXPECT_EQ(levels.field(u"bValInMed").asInt(), 0);
             }
             dpk::Table vot = table("ClsVot.xml");
             filter(vot, QStringLiteral("sValSDesc = 'NC'"));
             ASSERT_EQ(vot.recordCount(), 1);
             EXPECT_EQ(vot.field(u"iSitId").asString(), sitOf(mkclass::kRegNotClassified));
             EXPECT_TRUE(vot.field(u"iValDato").isNull());
             EXPECT_EQ(vot.field(u"bValSuff").asInt(), 0);
             EXPECT_EQ(vot.field(u"bValInMed").asInt(), 0);
         }},
        {"un alunno insufficiente soltanto in religione",
         [&] {
             dpk::Table vot = table("ClsVot.xml");
             dpk::Table mat = table("ClsMat.xml");
             // There is at least one insufficient grade for kRegOnlyReligion, and every one of
             // them is in RELIGIONE.
             filter(vot, QStringLiteral("iSitId = %1 AND bValSuff = 0").arg(sitOf(mkclass::kRegOnlyReligion)));
             const auto codes = column(vot, u"iClsSesMatId", anyRow);
             ASSERT_FALSE(codes.empty());
             for (const QString& id : codes)
                 EXPECT_EQ(mat.lookup(QStringLiteral("iClsSesMatId"), {id.toInt()}, QStringLiteral("sMatCodCorvex"))
                               .toString(),
                           QStringLiteral("RELIGIONE"));
         }},
        {"un nome lungo con l'apostrofo",
         [&] {
             dpk::Table alu = table("ClsAlu.xml");
             ASSERT_TRUE(alu.locate(QStringLiteral("sAnaCognome;sAnaNome"),
                                    {QStringLiteral("D'Angelo"), QStringLiteral("Maria Vittoria")}));
         }},
        {"indirizzi: tutti tranne uno",
         [&] {
             dpk::Table alu = table("ClsAlu.xml");
             const auto without =
                 column(alu, u"iSitPosReg", [](const dpk::Table& t) { return t.field(u"sAbtIndirizzo").isNull(); });
             EXPECT_EQ(without, std::vector<QString>{QString::number(mkclass::kRegOtherStudyPlan)});
             for (alu.first(); !alu.eof(); alu.next()) {
                 const bool none = alu.field(u"sAbtIndirizzo").isNull();
                 // Postcode, town and province are null exactly when the address is; where
                 // present, the postcode has 5 characters and the province 2.
                 for (const char16_t* f : {u"sCapValue", u"sComDesc", u"sProSigla"})
                     EXPECT_EQ(alu.field(QStringView(f)).isNull(), none) << alu.field(u"iSitPosReg").asInt();
                 if (!none) {
                     EXPECT_EQ(alu.field(u"sCapValue").asString().size(), 5);
                     EXPECT_EQ(alu.field(u"sProSigla").asString().size(), 2);
                 }
             }
         }},
        {"debiti dell'anno scorso: superati, non superati, da verificare, uno in una materia di quest'anno assente",
         [&] {
             dpk::Table deb = table("ClsDeb.xml");
             // Last year's debts (kAnsId - 1) show the outcomes none, 1 and 2, over at least three
             // students and three subjects. Exactly one of these rows is in a subject found in no
             // ClsMat row.
             filter(deb, QStringLiteral("iAnsId = %1").arg(mkclass::kAnsId - 1));
             EXPECT_EQ(distinct(column(deb, u"iDesDedId", anyRow)),
                       (std::set<QString>{QString(), QStringLiteral("1"), QStringLiteral("2")}));
             EXPECT_GE(distinct(column(deb, u"iSitId", anyRow)).size(), 3u);
             EXPECT_GE(distinct(column(deb, u"iMatId", anyRow)).size(), 3u);
             EXPECT_EQ(column(deb, u"iMatId",
                              [&](const dpk::Table& t) { return !taughtNow.count(t.field(u"iMatId").asString()); })
                           .size(),
                       1u);
         }},
        {"carenze del primo quadrimestre: esiti misti nello scrutinio finale",
         [&] {
             dpk::Table deb = table("ClsDeb.xml");
             // First-term debts of this year (type below 3) have no outcome in the intermediate
             // meeting; in the final one, the outcomes none, 1, 2 and 3 all occur.
             filter(deb, QStringLiteral("iAnsId = %1 AND iDtpDtdId < 3").arg(thisYear));
             ASSERT_GT(deb.recordCount(), 0);
             EXPECT_EQ(
                 distinct(column(deb, u"iDesDedId", anyRow)),
                 final() ? (std::set<QString>{QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")})
                         : std::set<QString>{QString()});
         }},
        {"recuperi del primo quadrimestre: due alunni senza esito, uno parziale, uno senza tipo",
         [&] {
             dpk::Table rec = table("Rec.xml");
             // First-term recoveries without an outcome belong to every student in the
             // intermediate meeting, but only to kRegWeak and kRegOutsidePlan in the final one.
             // The final one has exactly one row with outcome 3, and exactly one row, for
             // kRegNotClassified, has no type.
             filter(rec, QStringLiteral("iAnsFreDwgId = %1").arg(mkclass::kPhaseFirstTerm));
             const auto open =
                 distinct(column(rec, u"iSitId", [](const dpk::Table& t) { return t.field(u"iEreId").isNull(); }));
             const auto all = distinct(column(rec, u"iSitId", anyRow));
             EXPECT_EQ(open,
                       (final() ? std::set<QString>{sitOf(mkclass::kRegWeak), sitOf(mkclass::kRegOutsidePlan)} : all));
             EXPECT_EQ(
                 column(rec, u"iRecId", [](const dpk::Table& t) { return t.field(u"iEreId").asInt() == 3; }).size(),
                 final() ? 1u : 0u);
             EXPECT_EQ(column(rec, u"iSitId", [](const dpk::Table& t) { return t.field(u"iTreId").isNull(); }),
                       std::vector<QString>{sitOf(mkclass::kRegNotClassified)});
         }},
        {"note di condotta per due alunni",
         [&] {
             dpk::Table notes = table("ClsNot.xml");
             // Conduct notes on this session's conduct subject belong to exactly kRegWeak and
             // kRegOutsidePlan.
             filter(notes, QStringLiteral("iClsSesMatId = %1").arg(conduct));
             EXPECT_EQ(distinct(column(notes, u"iSitId", anyRow)),
                       (std::set<QString>{sitOf(mkclass::kRegWeak), sitOf(mkclass::kRegOutsidePlan)}));
         }},
        {"giudizi della sessione per più alunni, e quello del primo quadrimestre",
         [&] {
             dpk::Table gdz = table("ClsGdz.xml");
             filter(gdz, QStringLiteral("iClsSesId = %1").arg(clsSesId()));
             // At least four distinct students have a judgement in this session.
             EXPECT_GE(distinct(column(gdz, u"iSitId", anyRow)).size(), 4u);
             // The first-term session. In a final folder it holds exactly one judgement, for
             // kRegInsufficient; in an intermediate folder this filter repeats the one above and
             // nothing more is checked.
             filter(gdz,
                    QStringLiteral("iClsSesId = %1").arg(mkclass::classSessionId(Session::Intermedia, courseYear())));
             if (final()) {
                 EXPECT_EQ(column(gdz, u"iSitId", anyRow), std::vector<QString>{sitOf(mkclass::kRegInsufficient)});
             }
         }},
        {"lo storico di ogni alunno: una pagina ben formata con i voti e i crediti degli anni precedenti",
         [&] {
             dpk::Table alu = table("ClsAlu.xml");
             dpk::Table cre = table("ClsCre.xml");
             for (alu.first(); !alu.eof(); alu.next()) {
                 const QString sit = alu.field(u"iSitId").asString();
                 // Each student's history page is storico/<iSitId>/main.html, and it must parse as
                 // XML without error.
                 QFile page(classdata::workFilePath(dir(), QStringLiteral("storico/%1/main.html").arg(sit)));
                 ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << sit.toStdString();
                 QXmlStreamReader xml(&page);
                 QString text;
                 int grades = 0;
                 // Collects all character data of the page and counts the elements whose class
                 // attribute is "voto".
                 while (!xml.atEnd()) {
                     xml.readNext();
                     if (xml.isCharacters())
                         text += xml.text();
                     if (xml.isStartElement() &&
                         xml.attributes().value(QStringLiteral("class")) == QLatin1String("voto"))
                         ++grades;
                 }
                 ASSERT_FALSE(xml.hasError()) << sit.toStdString() << ": " << xml.errorString().toStdString();
                 const QString name =
                     alu.field(u"sAnaCognome").asString() + QLatin1Char(' ') + alu.field(u"sAnaNome").asString();
                 EXPECT_TRUE(text.contains(name)) << sit.toStdString();
                 // The page needs at least 20 such elements, the student's surname and name, and
                 // "Credito scolastico: N" for each of the student's credits from other years.
                 EXPECT_GE(grades, 2 * 10);
                 filter(cre,
                        QStringLiteral("iAnaId = %1 AND iAnsId <> %2").arg(alu.field(u"iAnaId").asInt()).arg(thisYear));
                 for (cre.first(); !cre.eof(); cre.next())
                     EXPECT_TRUE(
                         text.contains(QStringLiteral("Credito scolastico: %1").arg(cre.field(u"iCreCredito").asInt())))
                         << sit.toStdString();
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
}

// The student graded "NC" has the average of his other grades: a grade without a value never
// counts.
TEST(DemoClassAverages, TheGradeNotClassifiedDoesNotMoveTheAverage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Default options; the NC student is located in ClsAlu.xml, and the session comes from the
    // first ClsSes.xml row.
    mkclass::writeDemoClass(dir.path(), {});
    const int sit = mkclass::studentSitId(mkclass::kRegNotClassified);
    dpk::Table students = load(dir.path(), QStringLiteral("ClsAlu.xml"));
    ASSERT_TRUE(students.locate(QStringLiteral("iSitId"), QVariant(sit)));
    const dpk::Table session = load(dir.path(), QStringLiteral("ClsSes.xml"));
    const classdata::AverageScope scope{.iSitId = sit,
                                        .iPstId = int(students.field(u"iPstId").asInt()),
                                        .iClsSesId = int(session.field(u"iClsSesId").asInt())};
    for (const char* file : {"ClsVot.xml", "ClsVtp.xml"}) {
        dpk::Table marks = load(dir.path(), QString::fromLatin1(file));
        // The average is taken with the NC row present, then that row is removed, and the new
        // average must be exactly equal; this is done for both the grades and the proposals.
        const std::optional<double> with = classdata::StudentAverage(scope, marks, dir.path());
        ASSERT_TRUE(marks.locate(QStringLiteral("iSitId;sValSDesc"), {sit, QStringLiteral("NC")})) << file;
        // locate left the cursor on the NC row, so remove deletes exactly that row.
        marks.remove();
        ASSERT_TRUE(with.has_value()) << file;
        EXPECT_GT(*with, 0.0) << file;
        EXPECT_EQ(with, classdata::StudentAverage(scope, marks, dir.path())) << file;
    }
}

// Six parameters, named like Anno4Finale, which gtest appends to each test name of the suite.
INSTANTIATE_TEST_SUITE_P(Classes, DemoClass,
                         ::testing::Values(Demo{3, Session::Intermedia}, Demo{3, Session::Finale},
                                           Demo{4, Session::Intermedia}, Demo{4, Session::Finale},
                                           Demo{5, Session::Intermedia}, Demo{5, Session::Finale}),
                         [](const ::testing::TestParamInfo<Demo>& p) {
                             return "Anno" + std::to_string(p.param.courseYear) +
                                    (p.param.session == Session::Finale ? "Finale" : "Intermedia");
                         });

// Every file below `dir`, by its path relative to it.
QStringList filesBelow(const QString& dir) {
    // Relative paths of every file, hidden ones included, in all sub-folders. They are sorted so
    // two folders compare regardless of the order the iterator visits them.
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

// The same seed writes the same bytes; another seed another class.
TEST(MkclassProgram, SameSeedSameBytes) {
    QTemporaryDir a, b, c;
    const QStringList options = {QStringLiteral("--alunni"),   QStringLiteral("25"),     QStringLiteral("--sessione"),
                                 QStringLiteral("intermedia"), QStringLiteral("--anno"), QStringLiteral("4")};
    // Folders a and b get seed 77 and folder c gets seed 78, all with 25 students, the
    // intermediate session and the fourth year.
    for (QTemporaryDir* d : {&a, &b})
        ASSERT_EQ(run(QStringList{d->path(), QStringLiteral("--seme"), QStringLiteral("77")} + options).status, 0);
    ASSERT_EQ(run(QStringList{c.path(), QStringLiteral("--seme"), QStringLiteral("78")} + options).status, 0);
    const QStringList names = filesBelow(a.path());
    ASSERT_EQ(names, filesBelow(b.path()));
    // The catalogue, "Info.ini" and a history page per student.
    EXPECT_EQ(names.size(), int(classdata::workFolderCatalog().size()) + 1 + 25);
    EXPECT_EQ(names.filter(QRegularExpression(QStringLiteral("^storico/9\\d{4}/main\\.html$"))).size(), 25);
    // Each file is compared byte for byte between the two runs that used the same seed.
    for (const QString& n : names) {
        QFile fa(a.filePath(n)), fb(b.filePath(n));
        ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
        EXPECT_TRUE(fa.readAll() == fb.readAll()) << n.toStdString();
    }
    // Another seed must change the proposals file, while the student count and the class name
    // still follow the options.
    QFile fa(a.filePath(QStringLiteral("ClsVtp.xml"))), fc(c.filePath(QStringLiteral("ClsVtp.xml")));
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fc.open(QIODevice::ReadOnly));
    EXPECT_FALSE(fa.readAll() == fc.readAll());
    EXPECT_EQ(load(c.path(), QStringLiteral("ClsAlu.xml")).recordCount(), 25);
    dpk::Table ses = load(c.path(), QStringLiteral("ClsSes.xml"));
    EXPECT_EQ(ses.field(u"sClsDesc").asString(), QStringLiteral("4B"));
}

// Every refusal must exit with status 2 and print its message on standard error; the messages are
// matched as substrings.
TEST(MkclassProgram, BadArgumentsAreRefusedInItalian) {
    QTemporaryDir d;
    const struct {
        QStringList args;
        int status;
        const char* message;
    } cases[] = {
        {{}, 2, "manca la cartella"},
        {{d.filePath(QStringLiteral("x")), QStringLiteral("--sessione"), QStringLiteral("estiva")},
         2,
         "sessione \"estiva\" non valida"},
        {{d.filePath(QStringLiteral("x")), QStringLiteral("--sessione")}, 2, "manca il valore di --sessione"},
        {{d.filePath(QStringLiteral("x")), QStringLiteral("--alunni"), QStringLiteral("3")},
         2,
         "numero di alunni \"3\" non valido"},
        {{d.filePath(QStringLiteral("x")), QStringLiteral("--alunni"), QStringLiteral("venti")},
         2,
         "numero di alunni \"venti\" non valido"},
        {{d.filePath(QStringLiteral("x")), QStringLiteral("--seme"), QStringLiteral("-4")},
         2,
         "seme \"-4\" non valido"},
        {{d.filePath(QStringLiteral("x")), QStringLiteral("--colore")}, 2, "opzione sconosciuta \"--colore\""},
        {{d.filePath(QStringLiteral("x")), d.filePath(QStringLiteral("y"))}, 2, "una sola cartella"},
        {{d.filePath(QStringLiteral("x")), QStringLiteral("--anno"), QStringLiteral("2")},
         2,
         "anno di corso \"2\" non valido: usare 3, 4 o 5"},
        {{d.filePath(QStringLiteral("x")), QStringLiteral("--anno"), QStringLiteral("quinto")},
         2,
         "anno di corso \"quinto\" non valido"},
        {{d.filePath(QStringLiteral("x")), QStringLiteral("--anno")}, 2, "manca il valore di --anno"},
    };
    for (const auto& c : cases) {
        const ToolResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    // No case leaves folder x behind.
    EXPECT_FALSE(QFile::exists(d.filePath(QStringLiteral("x"))));
}

// Creates the parent folders first. Its ASSERTs return only from this helper, so a failure is
// reported but the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as an empty array, so a comparison with the expected
    // content fails.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(MkclassProgram, KeepsAnExistingFolderUnlessToldToOverwrite) {
    QTemporaryDir d;
    // What a folder used for another class holds: its files, the minutes' output (one folder
    // spelled as Windows left it) and the histories of its students.
    const QStringList leftovers = {QStringLiteral("Out/AluLet.cds"), QStringLiteral("outfin/vecchio/verbale.cds"),
                                   QStringLiteral("storico/123/main.html")};
    writeFile(d.filePath(QStringLiteral("ClsVot.xml")), "dati della scuola");
    writeFile(d.filePath(QStringLiteral("appunti.txt")), "del coordinatore");
    for (const QString& f : leftovers)
        writeFile(d.filePath(f), "vecchio");
    // Without --sovrascrivi a non-empty folder is refused with status 1, and its files stay as
    // they were.
    ToolResult r = run({d.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("non è vuota"))) << r.err.toStdString();
    EXPECT_EQ(readFile(d.filePath(QStringLiteral("ClsVot.xml"))), QByteArray("dati della scuola"));
    for (const QString& f : leftovers)
        EXPECT_TRUE(QFile::exists(d.filePath(f))) << f.toStdString();

    // With --sovrascrivi the default class (5B, 22 students) is written, and the folder checks as
    // valid.
    r = run({d.path(), QStringLiteral("--sovrascrivi")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Classe 5B")) && r.out.contains(QStringLiteral("22 alunni")))
        << r.out.toStdString();
    EXPECT_EQ(classdata::checkWorkFolder(d.path()), FolderState::Valid);
    // The sub-folders it owns are emptied (and kept); what is not its own stays.
    for (const QString& f : leftovers)
        EXPECT_FALSE(QFile::exists(d.filePath(f))) << f.toStdString();
    EXPECT_TRUE(QDir(d.filePath(QStringLiteral("Out"))).isEmpty());
    EXPECT_TRUE(QDir(d.filePath(QStringLiteral("outfin"))).isEmpty());
    // storico now holds one folder per student of the new class, and the leftover history folder
    // is gone.
    EXPECT_EQ(QDir(d.filePath(QStringLiteral("storico"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 22);
    // A file the program does not own keeps its content.
    EXPECT_EQ(readFile(d.filePath(QStringLiteral("appunti.txt"))), QByteArray("del coordinatore"));

    // A file where a sub-folder belongs is not removed: the class is not written.
    QTemporaryDir e;
    writeFile(e.filePath(QStringLiteral("storico")), "un file");
    r = run({e.path(), QStringLiteral("--sovrascrivi")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("non è una cartella"))) << r.err.toStdString();
    EXPECT_EQ(readFile(e.filePath(QStringLiteral("storico"))), QByteArray("un file"));
    // The refusal therefore comes before any catalogue file is written.
    EXPECT_FALSE(QFile::exists(e.filePath(QStringLiteral("ClsSes.xml"))));
}

} // namespace
