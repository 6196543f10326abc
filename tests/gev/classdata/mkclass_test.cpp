// The demo class written by mkclass: a usable work folder whose files agree with each other.
#include "runtool.h"
#include "gev/classdata/workfolder.h"
#include "tools/mkclass/democlass.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

using classdata::FolderState;
using mkclass::Session;

dpk::Table load(const QString& dir, const QString& name) {
    dpk::Table t;
    t.loadFromFile(classdata::workFilePath(dir, name));
    return t;
}

// The values of `fields` (';'-separated) of the current row, joined; "" stands for null.
QString key(const dpk::Table& t, const QString& fields) {
    QStringList parts;
    for (const QString& f : fields.split(QLatin1Char(';')))
        parts << t.field(f).asString();
    return parts.join(QLatin1Char('|'));
}

// Shows only the rows matching `text` (all rows when it is empty).
void filter(dpk::Table& t, const QString& text) {
    t.setFilter(text);
    t.setFiltered(!text.isEmpty());
}

std::set<QString> keys(dpk::Table& t, const QString& fields) {
    std::set<QString> out;
    for (t.first(); !t.eof(); t.next())
        out.insert(key(t, fields));
    return out;
}

ToolResult run(const QStringList& args) { return runTool(QStringLiteral(MKCLASS_PATH), args); }

// One demo class per session, written once for the whole suite.
class DemoClass : public ::testing::TestWithParam<Session> {
protected:
    static void SetUpTestSuite() {
        for (Session s : {Session::Intermedia, Session::Finale}) {
            auto dir = std::make_unique<QTemporaryDir>();
            ASSERT_TRUE(dir->isValid());
            mkclass::Options o;
            o.session = s;
            mkclass::writeDemoClass(dir->path(), o);
            dirs()[s] = std::move(dir);
        }
    }
    static void TearDownTestSuite() { dirs().clear(); }
    static std::map<Session, std::unique_ptr<QTemporaryDir>>& dirs() {
        static std::map<Session, std::unique_ptr<QTemporaryDir>> d;
        return d;
    }
    QString dir() const { return dirs().at(GetParam())->path(); }
    dpk::Table table(const char* name) const { return load(dir(), QString::fromLatin1(name)); }
    bool final() const { return GetParam() == Session::Finale; }
};

TEST_P(DemoClass, IsAValidWorkFolderOfTheRightSession) {
    EXPECT_EQ(classdata::checkWorkFolder(dir()), FolderState::Valid);
    dpk::Table ses = table("ClsSes.xml");
    ASSERT_EQ(ses.recordCount(), 1);
    EXPECT_EQ(ses.field(u"iSfiId").asInt(), final() ? 2 : 1);
    EXPECT_EQ(ses.field(u"iClsSesId").asInt(), mkclass::classSessionId(GetParam()));
    EXPECT_EQ(ses.field(u"iAnsFreDwgId").asInt(), final() ? mkclass::kPhaseSummer : mkclass::kPhaseFirstTerm);
    EXPECT_EQ(ses.field(u"sAnnoScol").asString(), QStringLiteral("2024/2025"));
    EXPECT_EQ(ses.field(u"iAcsAnnoCorso").asInt(), 5);
    for (const char* flag : {"iClsSesVot", "iClsSesVtp", "iClsSesTas", "iClsSesAss", "iClsSesNot", "iClsSesDeb", "iClsSesGdz"})
        EXPECT_EQ(ses.field(QString::fromLatin1(flag)).asInt(), 1) << flag;
    for (const char* flag : {"iClsSesEsi", "iClsSesCre", "iClsSesAiu"})
        EXPECT_EQ(ses.field(QString::fromLatin1(flag)).asInt(), final() ? 1 : 0) << flag;
    EXPECT_EQ(table("ClsAlu.xml").recordCount(), 22);
    // Outcomes are chosen only in the final meeting: one per student there.
    EXPECT_EQ(table("ClsFin.xml").recordCount(), final() ? 22 : 0);
    QFile ini(dir() + QStringLiteral("/Info.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("[DebDef]\r\niDtpDtdId=1\r\n"));
}

TEST_P(DemoClass, EveryCatalogueFileLoadsWithItsDeclaredFields) {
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
    const char* fromFields;
    const char* to;
    const char* toFields;
    const char* filter; // on `from`; empty for every row
};

TEST_P(DemoClass, IdentifiersAgreeAcrossFiles) {
    const Reference refs[] = {
        {"ClsVot.xml", "iClsSesMatId;iCmpScaId;iClsSesId", "ClsMat.xml", "iClsSesMatId;iCmpScaId;iClsSesId", ""},
        {"ClsVtp.xml", "iClsSesMatId;iCmpScaId;iClsSesId", "ClsMat.xml", "iClsSesMatId;iCmpScaId;iClsSesId", ""},
        {"ClsTas.xml", "iClsSesMatId;iCmpScaId;iClsSesId", "ClsMat.xml", "iClsSesMatId;iCmpScaId;iClsSesId", ""},
        {"ClsAss.xml", "iClsSesMatId;iClsSesId", "ClsMat.xml", "iClsSesMatId;iClsSesId", ""},
        {"ClsAiu.xml", "iClsSesMatId;iClsSesId", "ClsMat.xml", "iClsSesMatId;iClsSesId", ""},
        {"ClsNot.xml", "iClsSesMatId;iClsSesId", "ClsMat.xml", "iClsSesMatId;iClsSesId", ""},
        {"Cno_ClassiNoteOre.xml", "iClsSesMatId", "ClsMat.xml", "iClsSesMatId", ""},
        {"ClsVot.xml", "iClsSesId;iClsId", "ClsSes.xml", "iClsSesId;iClsId", ""},
        {"ClsVtp.xml", "iClsSesId;iClsId", "ClsSes.xml", "iClsSesId;iClsId", ""},
        {"ClsVot.xml", "iSitId", "ClsAlu.xml", "iSitId", ""},
        {"ClsVtp.xml", "iSitId", "ClsAlu.xml", "iSitId", ""},
        {"ClsTas.xml", "iSitId", "ClsAlu.xml", "iSitId", ""},
        {"ClsAss.xml", "iSitId", "ClsAlu.xml", "iSitId", ""},
        {"ClsFin.xml", "iSitId", "ClsAlu.xml", "iSitId", ""},
        {"ClsNot.xml", "iSitId", "ClsAlu.xml", "iSitId", ""},
        {"Rec.xml", "iSitId", "ClsAlu.xml", "iSitId", ""},
        {"ClsVot.xml", "iCmpScaId;iValId;sValSDesc;iValDato;bValSuff", "LivVot_Tas.xml", "iCmpScaId;iValId;sValSDesc;iValDato;bValSuff", ""},
        {"ClsTas.xml", "iCmpScaId;iValId;sValSDesc;iValDato", "LivVot_Tas.xml", "iCmpScaId;iValId;sValSDesc;iValDato", ""},
        {"ClsVtp.xml", "iCmpScaId;iValId;sValSDesc;iValDato;bValSuff", "LivVtp.xml", "iCmpScaId;iValId;sValSDesc;iValDato;bValSuff", ""},
        {"LivVtp.xml", "iCmpScaId;iScaLivId;sLivSDesc;bValSuff", "LivVot_Tas.xml", "iCmpScaId;iValId;sValSDesc;bValSuff", ""},
        {"LivVtp.xml", "iTreId;sTreLDesc;iTrePeso", "TipoRec.xml", "iTreId;sTreLDesc;iTrePeso", "iTreId > 0"},
        {"LivVtp.xml", "iDtpId;sDtdLDesc", "DebTip.xml", "iDtpDtdId;sDtdLDesc", "iDtpId > 0"},
        {"ClsMat.xml", "iCmpScaId", "CmpSca.xml", "iCmpScaId", ""},
        {"LivVot_Tas.xml", "iCmpScaId", "CmpSca.xml", "iCmpScaId", ""},
        {"ClsMat.xml", "iMatRmaId;iMatRmaPstOrdine", "MatRmaPst.xml", "iMatRmaId;iMatRmaPstOrdine", "iMatRmaPstOrdine > 0"},
        {"ClsAlu.xml", "iPstId", "MatRmaPst.xml", "iPstId", ""},
        {"ClsSes.xml", "iAnsId", "Ans.xml", "iAnsId", ""},
        {"ClsSes.xml", "iAnsFreDwgId", "FasiRec.xml", "iAnsFreDwgId", ""},
        {"AluMat.xml", "iAnsId", "Ans.xml", "iAnsId", ""},
        {"AluMat.xml", "iClsSesMatId;iCmpScaId", "ClsMat.xml", "iClsSesMatId;iCmpScaId", "iAnsId = 24"},
        {"ClsMat.xml", "iClsSesMatId", "MatCls.xml", "iClsSesMatId", ""},
        {"Rec.xml", "iTreId", "TipoRec.xml", "iTreId", ""},
        {"Rec.xml", "iEreId", "EsitoRec.xml", "iEreId", "iEreId > 0"},
        {"Rec.xml", "iPvrId", "ProvaRec.xml", "iPvrId", ""},
        {"Rec.xml", "iAnsFreDwgId", "FasiRec.xml", "iAnsFreDwgId", ""},
        {"Rec.xml", "iMatId", "ClsMat.xml", "iMatId", ""},
        {"ClsFin.xml", "iPosFinId;sStaFinDettSDesc", "Esi_Esito.xml", "iPosFinId;sStaFinDettSDesc", ""},
        {"ClsCre.xml", "iBndId;iAcsId;sBndCre", "Bnd_Bande.xml", "iBndId;iAcsId;sBndCre", ""},
        {"ClsCre.xml", "iAnaId", "ClsAlu.xml", "iAnaId", ""},
        {"ClsCre.xml", "iAnsId", "Ans.xml", "iAnsId", ""},
        {"ClsCreSco.xml", "iCreId", "ClsCre.xml", "iCreId", ""},
        {"ClsCreSco.xml", "iScoId", "Sco_Scol.xml", "iScoId", ""},
        {"ClsCreFrm.xml", "iCreId", "ClsCre.xml", "iCreId", ""},
        {"ClsCreFrm.xml", "iFrmId", "Frm_Form.xml", "iFrmId", ""},
        {"AluMed.xml", "iSitId", "ClsCre.xml", "iSitId", ""},
        {"ClsDeb.xml", "iAnaId", "ClsAlu.xml", "iAnaId", ""},
        {"ClsDeb.xml", "iDtpDtdId;sDtdLDesc", "DebTip.xml", "iDtpDtdId;sDtdLDesc", ""},
        {"ClsDeb.xml", "iDesDedId;sDedLDesc", "DebEsi.xml", "iDesDedId;sDedLDesc", "iDesDedId > 0"},
        {"ClsDeb.xml", "iAnaId;iAnsId;iMatId;iSitId", "AluMat.xml", "iAnaId;iAnsId;iMatId;iSitId", ""},
        {"ClsDeb.xml", "iAnaId_Attr;sDocAttr", "DocIst.xml", "iAnaId;sDocNome", ""},
        {"MVotDeb.xml", "iAnaId;iAnsId;iMatId", "ClsDeb.xml", "iAnaId;iAnsId;iMatId", ""},
        {"MVtpDeb.xml", "iAnaId;iAnsId;iMatId", "ClsDeb.xml", "iAnaId;iAnsId;iMatId", ""},
        {"DocCls.xml", "iMatId;iClsId", "ClsMat.xml", "iMatId;iClsId", ""},
        {"DocCls.xml", "iAnaId;sDocNome", "DocIst.xml", "iAnaId;sDocNome", ""},
        {"ClsNot.xml", "iAnaId;sDocNome", "DocCls.xml", "iAnaId;sDocNome", ""},
    };
    for (const Reference& r : refs) {
        dpk::Table from = table(r.from);
        dpk::Table to = table(r.to);
        if (*r.filter)
            filter(from, QString::fromLatin1(r.filter));
        const std::set<QString> targets = keys(to, QString::fromLatin1(r.toFields));
        int missing = 0;
        for (from.first(); !from.eof(); from.next()) {
            const QString k = key(from, QString::fromLatin1(r.fromFields));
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
    const int clsSesId = mkclass::classSessionId(GetParam());
    for (alu.first(); !alu.eof(); alu.next()) {
        const qint64 pst = alu.field(u"iPstId").asInt();
        const int reg = int(alu.field(u"iSitPosReg").asInt());
        filter(aluMat, QStringLiteral("iClsSesId = %1 AND iAnaId = %2").arg(clsSesId).arg(alu.field(u"iAnaId").asInt()));
        std::set<qint64> got;
        for (aluMat.first(); !aluMat.eof(); aluMat.next()) {
            got.insert(aluMat.field(u"iMatRmaId").asInt());
            EXPECT_EQ(aluMat.field(u"iSitId").asInt(), alu.field(u"iSitId").asInt());
        }
        filter(plans, QStringLiteral("iPstId = %1").arg(pst));
        std::set<qint64> want = {};
        for (plans.first(); !plans.eof(); plans.next())
            want.insert(plans.field(u"iMatRmaId").asInt());
        if (reg == mkclass::kRegOutsidePlan) {
            filter(clsMat, QStringLiteral("iClsSesId = %1").arg(clsSesId));
            for (clsMat.first(); !clsMat.eof(); clsMat.next())
                if (clsMat.field(u"iMatRmaPstOrdine").isNull())
                    want.insert(clsMat.field(u"iMatRmaId").asInt());
        }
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
    filter(clsMat, QStringLiteral("iClsSesId = %1").arg(mkclass::classSessionId(GetParam())));
    std::set<qint64> outside;
    for (clsMat.first(); !clsMat.eof(); clsMat.next())
        if (clsMat.field(u"iMatRmaPstOrdine").isNull())
            outside.insert(clsMat.field(u"iClsSesMatId").asInt());
    ASSERT_EQ(outside.size(), 1u);
    filter(clsMat, QString());
    filter(vot, QStringLiteral("iClsSesMatId = %1").arg(*outside.begin()));
    ASSERT_EQ(vot.recordCount(), 1);
    EXPECT_EQ(vot.field(u"iSitId").asInt(), mkclass::studentSitId(mkclass::kRegOutsidePlan));

    // Insufficient mathematics for the same student in both sessions.
    filter(vot, QStringLiteral("iSitId = %1 AND bValSuff = 0").arg(mkclass::studentSitId(mkclass::kRegInsufficient)));
    ASSERT_GE(vot.recordCount(), 1);
    for (vot.first(); !vot.eof(); vot.next()) {
        EXPECT_EQ(codeOf(vot.field(u"iClsSesMatId").asInt()), QStringLiteral("MATEMATICA"));
        EXPECT_LT(vot.field(u"iValDato").asFloat(), 6.0);
    }

    // A fractional proposal ("6+") that stands for a grade of another value ("6").
    filter(vtp, QStringLiteral("iSitId = %1 AND sValSDesc = '6+'").arg(mkclass::studentSitId(mkclass::kRegFractionalProposal)));
    ASSERT_EQ(vtp.recordCount(), 1);
    EXPECT_DOUBLE_EQ(vtp.field(u"iValDato").asFloat(), 6.25);
    const qint64 comp = vtp.field(u"iCmpScaId").asInt();
    const QVariant gradeLevel = proposals.lookup(QStringLiteral("iCmpScaId;iValId"), {comp, vtp.field(u"iValId").asInt()},
                                                 QStringLiteral("iScaLivId"));
    ASSERT_TRUE(gradeLevel.isValid());
    EXPECT_EQ(levels.lookup(QStringLiteral("iCmpScaId;iValId"), {comp, gradeLevel}, QStringLiteral("sValSDesc")).toString(),
              QStringLiteral("6"));
    EXPECT_DOUBLE_EQ(levels.lookup(QStringLiteral("iCmpScaId;iValId"), {comp, gradeLevel}, QStringLiteral("iValDato")).toDouble(), 6.0);
}

TEST_P(DemoClass, CreditBandsFollowTheMinisterialTable) {
    dpk::Table bnd = table("Bnd_Bande.xml");
    ASSERT_GT(bnd.recordCount(), 0);
    bnd.first();
    EXPECT_EQ(bnd.field(u"iBndId").asInt() / 1000, 3); // three school years with a credit
    struct Case {
        int acsId;
        const char* med;
        const char* cre;
    } cases[] = {{13, "6-6", "7-8"}, {13, "9-10", "11-12"}, {14, "6-7", "9-10"}, {14, "8-9", "11-12"},
                 {15, "0-6", "7-8"}, {15, "6-6", "9-10"}, {15, "8-9", "13-14"}, {15, "9-10", "14-15"}};
    for (const Case& c : cases)
        EXPECT_EQ(bnd.lookup(QStringLiteral("iAcsId;sBndMed"), {c.acsId, QString::fromLatin1(c.med)}, QStringLiteral("sBndCre")).toString(),
                  QString::fromLatin1(c.cre))
            << c.acsId << " " << c.med;
    EXPECT_FALSE(bnd.locate(QStringLiteral("iAcsId;sBndMed"), {13, QStringLiteral("0-6")}));

    // Every stored credit lies in the band of its average, and the average is the mean of
    // the student's values in AluMed.xml for that year.
    dpk::Table cre = table("ClsCre.xml");
    dpk::Table med = table("AluMed.xml");
    ASSERT_EQ(cre.recordCount(), 2 * 22);
    for (cre.first(); !cre.eof(); cre.next()) {
        filter(med, QStringLiteral("iSitId = %1").arg(cre.field(u"iSitId").asInt()));
        double sum = 0;
        for (med.first(); !med.eof(); med.next())
            sum += med.field(u"iScaLivValore").asFloat();
        ASSERT_GT(med.recordCount(), 0);
        const double avg = cre.field(u"fCreMediaVoti").asFloat();
        EXPECT_NEAR(avg, sum / med.recordCount(), 0.005);
        ASSERT_TRUE(bnd.locate(QStringLiteral("iBndId"), cre.field(u"iBndId").asInt()));
        const qint64 lo = bnd.field(u"iBndMedMin").asInt(), hi = bnd.field(u"iBndMedMax").asInt();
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
    EXPECT_EQ(states, (std::set<qint64>{1, 2, 11}));
    EXPECT_TRUE(esi.locate(QStringLiteral("sStaFinDettLDesc"), QStringLiteral("SOSPENSIONE DEL GIUDIZIO")));
}

INSTANTIATE_TEST_SUITE_P(Sessions, DemoClass, ::testing::Values(Session::Intermedia, Session::Finale),
                         [](const ::testing::TestParamInfo<Session>& p) {
                             return p.param == Session::Finale ? std::string("Finale") : std::string("Intermedia");
                         });

// The same seed writes the same bytes; another seed another class.
TEST(MkclassProgram, SameSeedSameBytes) {
    QTemporaryDir a, b, c;
    for (QTemporaryDir* d : {&a, &b})
        ASSERT_EQ(run({d->path(), QStringLiteral("--seme"), QStringLiteral("77"), QStringLiteral("--alunni"),
                       QStringLiteral("25"), QStringLiteral("--sessione"), QStringLiteral("intermedia")})
                      .status,
                  0);
    ASSERT_EQ(run({c.path(), QStringLiteral("--seme"), QStringLiteral("78"), QStringLiteral("--alunni"),
                   QStringLiteral("25"), QStringLiteral("--sessione"), QStringLiteral("intermedia")})
                  .status,
              0);
    const QStringList names = QDir(a.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names, QDir(b.path()).entryList(QDir::Files, QDir::Name));
    EXPECT_EQ(names.size(), int(classdata::workFolderCatalog().size()) + 1); // + Info.ini
    for (const QString& n : names) {
        QFile fa(a.filePath(n)), fb(b.filePath(n));
        ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
        EXPECT_TRUE(fa.readAll() == fb.readAll()) << n.toStdString();
    }
    QFile fa(a.filePath(QStringLiteral("ClsVtp.xml"))), fc(c.filePath(QStringLiteral("ClsVtp.xml")));
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fc.open(QIODevice::ReadOnly));
    EXPECT_FALSE(fa.readAll() == fc.readAll());
    EXPECT_EQ(load(c.path(), QStringLiteral("ClsAlu.xml")).recordCount(), 25);
}

TEST(MkclassProgram, BadArgumentsAreRefusedInItalian) {
    QTemporaryDir d;
    const struct {
        QStringList args;
        int status;
        const char* message;
    } cases[] = {
        {{}, 2, "manca la cartella"},
        {{d.filePath(QStringLiteral("x")), QStringLiteral("--sessione"), QStringLiteral("estiva")}, 2, "sessione \"estiva\" non valida"},
        {{d.filePath(QStringLiteral("x")), QStringLiteral("--sessione")}, 2, "manca il valore di --sessione"},
        {{d.filePath(QStringLiteral("x")), QStringLiteral("--alunni"), QStringLiteral("3")}, 2, "numero di alunni \"3\" non valido"},
        {{d.filePath(QStringLiteral("x")), QStringLiteral("--alunni"), QStringLiteral("venti")}, 2, "numero di alunni \"venti\" non valido"},
        {{d.filePath(QStringLiteral("x")), QStringLiteral("--seme"), QStringLiteral("-4")}, 2, "seme \"-4\" non valido"},
        {{d.filePath(QStringLiteral("x")), QStringLiteral("--colore")}, 2, "opzione sconosciuta \"--colore\""},
        {{d.filePath(QStringLiteral("x")), d.filePath(QStringLiteral("y"))}, 2, "una sola cartella"},
    };
    for (const auto& c : cases) {
        const ToolResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(d.filePath(QStringLiteral("x"))));
}

TEST(MkclassProgram, KeepsAnExistingFolderUnlessToldToOverwrite) {
    QTemporaryDir d;
    QFile own(d.filePath(QStringLiteral("ClsVot.xml")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("dati della scuola");
    own.close();
    ToolResult r = run({d.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("non è vuota"))) << r.err.toStdString();
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("dati della scuola"));
    own.close();

    r = run({d.path(), QStringLiteral("--sovrascrivi")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("22 alunni"))) << r.out.toStdString();
    EXPECT_EQ(classdata::checkWorkFolder(d.path()), FolderState::Valid);
}

} // namespace
