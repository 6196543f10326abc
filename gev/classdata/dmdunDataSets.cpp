#include "gev/classdata/dmdunDataSets.h"

#include "framework/forms/KrMessages.h"
#include "framework/forms/KrWaitCursor.h"
#include "gev/board/dmdunParVis.h"
#include "platform/datapacket/error.h"
#include "platform/files/paths.h"


#include <algorithm>

namespace {

int g_courseYear = 0;

const QString kOrderIndex = QStringLiteral("ORDINE_IDX");
const QString kStudyPlanOrder = QStringLiteral("iMatRmaPstOrdine;iMatId;iCmpScaOrdine");

int asInt(const dpk::Table& t, const char16_t* field) { return int(t.field(QStringView(field)).asInt()); }
QString asText(const dpk::Table& t, const char16_t* field) { return t.field(QStringView(field)).asString(); }

std::shared_ptr<TRecMat> subjectOf(const dpk::Table& t) {
    auto m = std::make_shared<TRecMat>();
    m->id = asInt(t, u"iClsSesMatId");
    m->sMatSDesc = asText(t, u"sMatSDesc");
    m->sMatLDesc = asText(t, u"sMatLDesc");
    m->sMatCodUser = asText(t, u"sMatCodUser");
    m->iMatRmaId = asInt(t, u"iMatRmaId");
    return m;
}

std::shared_ptr<TRecCmp> componentOf(const dpk::Table& t) {
    auto c = std::make_shared<TRecCmp>();
    c->iCmpScaId = asInt(t, u"iCmpScaId");
    c->iScaId = asInt(t, u"iScaId");
    c->sCmpSDesc = asText(t, u"sCmpSDesc");
    c->sCmpLDesc = asText(t, u"sCmpLDesc");
    c->sScaDesc = asText(t, u"sScaDesc");
    c->inMedia = asInt(t, u"iCmpScaInMedia") == 1;
    return c;
}

// Adds the (subject, component) pair to two parallel lists unless the pair is there.
void addPair(THeadingList<TRecMat>& subjects, THeadingList<TRecCmp>& components,
             std::shared_ptr<TRecMat> m, std::shared_ptr<TRecCmp> c) {
    for (int i = 1; i < subjects.count(); ++i)
        if (subjects.record(i)->id == m->id && components.record(i)->iCmpScaId == c->iCmpScaId)
            return;
    const QString subjectText = m->sMatCodUser;
    const QString componentText = c->sCmpSDesc;
    subjects.add(subjectText, std::move(m));
    components.add(componentText, std::move(c));
}

void setFilter(dpk::Table& t, const QString& filter) {
    t.setFilter(filter);
    t.setFiltered(!filter.isEmpty());
}

} // namespace

int CurrentCourseYear() { return g_courseYear; }

TdmdunDataSets::TdmdunDataSets(QObject* parent) : QObject(parent), dmdunParVis(new TdmdunParVis(this)) {
    setObjectName(QStringLiteral("dmdunDataSets"));
    BindFiles(QString());
}

TdmdunDataSets::~TdmdunDataSets() = default;

QString TdmdunDataSets::FilePath(const QString& name) const { return m_workFolder + name; }

void TdmdunDataSets::BindFiles(const QString& workFolder) {
    m_workFolder = files::withTrailingSeparator(workFolder);
    scdClsMat_Car.setFileName(FilePath(QStringLiteral("ClsMat.xml")));
    scdClsAlu.setFileName(FilePath(QStringLiteral("ClsAlu.xml")));
    scdClsSes.setFileName(FilePath(QStringLiteral("ClsSes.xml")));
    scdAluMat.setFileName(FilePath(QStringLiteral("AluMat.xml")));
    scdMatRmaPst.setFileName(FilePath(QStringLiteral("MatRmaPst.xml")));
}

// Opens "ClsMat.xml" or "AluMat.xml" and gives it the study-plan order index once.
void TdmdunDataSets::OpenOrdered(dpk::Table& table) {
    table.open();
    if (table.hasField(u"iMatRmaPstOrdine") && !table.indexNames().contains(kOrderIndex, Qt::CaseInsensitive)) {
        dpk::IndexDef index;
        index.name = kOrderIndex;
        index.fields = kStudyPlanOrder;
        table.addIndex(index);
    }
}

void TdmdunDataSets::LoadClassSession(int iClsSesId) {
    setFilter(scdClsMat_Car, QString());
    m_studyPlanKey.clear();
    // Read again at each load: another export may have replaced them.
    scdAluMat.close();
    scdMatRmaPst.close();

    scdClsSes.open();
    scdClsSes.first();
    if (iClsSesId != 0)
        scdClsSes.locate(QStringLiteral("iClsSesId"), iClsSesId); // not found: the first row stays
    const dpk::Table& s = scdClsSes;
    ClsSesId = asInt(s, u"iClsSesId");
    ClsId = asInt(s, u"iClsId");
    AnsSesDwgId = asInt(s, u"iAnsSesDwgId");
    AnsId = asInt(s, u"iAnsId");
    AcsId = asInt(s, u"iAcsId");
    AcsAnnoCorso = asInt(s, u"iAcsAnnoCorso");
    SfiId = asInt(s, u"iSfiId");
    Flags.Vot = asInt(s, u"iClsSesVot");
    Flags.Vtp = asInt(s, u"iClsSesVtp");
    Flags.Tas = asInt(s, u"iClsSesTas");
    Flags.Ass = asInt(s, u"iClsSesAss");
    Flags.Aiu = asInt(s, u"iClsSesAiu");
    Flags.Not = asInt(s, u"iClsSesNot");
    Flags.Deb = asInt(s, u"iClsSesDeb");
    Flags.Esi = asInt(s, u"iClsSesEsi");
    Flags.Cre = asInt(s, u"iClsSesCre");
    Flags.Gdz = asInt(s, u"iClsSesGdz");
    const QString year = asText(s, u"sAnnoScol");
    const QString session = asText(s, u"sSesDesc");
    const QString className = asText(s, u"sClsDesc");
    scdClsSes.close();
    if (Flags.Tas == 1 &&
        KrMsgDlg(QStringLiteral("Caricare la scheda delle tassonomie durante lo scrutinio?"),
                 kmInformazione, mbYes | mbNo) == mrNo)
        Flags.Tas = 0;
    ClassCaption = QStringLiteral("Anno: %1  Sessione: %2  Classe: %3").arg(year, session, className);
    g_courseYear = AcsId;

    ClassSubjects.reset();
    ClassGradeSubjects.reset();
    ClassGradeComponents.reset();
    ClassTaxonomySubjects.reset();
    ClassTaxonomyComponents.reset();
    ClassSubjectsBySubject.reset();
    Students.reset();

    // Subjects and components of this session, in study-plan order; rows of subjects outside
    // every study plan (no order) are left out.
    setFilter(scdClsMat_Car, QStringLiteral("iClsId = %1 AND iAnsSesDwgId = %2").arg(ClsId).arg(AnsSesDwgId));
    OpenOrdered(scdClsMat_Car);
    dpk::Table& m = scdClsMat_Car;
    const int fOrder = m.requireField(u"iMatRmaPstOrdine");
    if (m.indexNames().contains(kOrderIndex, Qt::CaseInsensitive))
        m.setIndexName(kOrderIndex);
    for (m.first(); !m.eof(); m.next()) {
        if (m.field(fOrder).isNull())
            continue;
        auto subject = subjectOf(m);
        auto component = componentOf(m);
        if (asInt(m, u"iCmpScaTass") == 0)
            addPair(ClassGradeSubjects, ClassGradeComponents, subject, component);
        else
            addPair(ClassTaxonomySubjects, ClassTaxonomyComponents, subject, component);
        if (ClassSubjects.find([&](const TRecMat& r) { return r.id == subject->id; }) < 0)
            ClassSubjects.add(subject->sMatCodUser, subject);
    }
    m.setIndexName(QString());
    m.close();

    // Subjects by subject id, over every session of the class.
    setFilter(m, QString());
    OpenOrdered(m);
    m.setIndexName(kOrderIndex);
    for (m.first(); !m.eof(); m.next()) {
        if (asInt(m, u"iCmpScaTass") != 0 || m.field(fOrder).isNull())
            continue;
        const int iMatId = asInt(m, u"iMatId");
        if (ClassSubjectsBySubject.find([&](const TRecMat& r) { return r.id == iMatId; }) >= 0)
            continue;
        auto subject = subjectOf(m);
        subject->id = iMatId;
        ClassSubjectsBySubject.add(subject->sMatCodUser, subject);
    }
    m.setIndexName(QString());
    m.close();

    // Students in register order.
    dpk::Table& a = scdClsAlu;
    const bool wasOpen = a.isActive();
    dpk::Bookmark here;
    if (wasOpen) {
        here = a.bookmark();
    } else {
        setFilter(a, QStringLiteral("iClsId = %1").arg(ClsId));
        a.open();
    }
    for (a.first(); !a.eof(); a.next()) {
        auto student = std::make_shared<TRecAna>();
        student->posReg = registerPosition(asInt(a, u"iSitPosReg"));
        student->sAnaNome = asText(a, u"sAnaNome");
        student->sAnaCognome = asText(a, u"sAnaCognome");
        student->iAnaId = asInt(a, u"iAnaId");
        student->iSitId = asInt(a, u"iSitId");
        student->iPstId = asInt(a, u"iPstId");
        const QString text = student->posReg + QStringLiteral(") ") + student->sAnaCognome + QLatin1Char(' ') + student->sAnaNome;
        Students.add(text, student);
    }
    if (wasOpen)
        a.gotoBookmark(here);
    else
        a.close();
}

void TdmdunDataSets::SelectStudent(int iSitId) {
    SitId = iSitId;
    m_studyPlanKey.clear();

    scdClsSes.open();
    scdClsSes.locate(QStringLiteral("iClsSesId"), ClsSesId);
    setFilter(scdClsAlu, QStringLiteral("iClsId = %1").arg(ClsId));
    scdClsAlu.open();
    scdClsAlu.locate(QStringLiteral("iSitId"), iSitId);
    StudentName = asText(scdClsAlu, u"sAnaCognome") + QLatin1Char(' ') + asText(scdClsAlu, u"sAnaNome");
    StudentCaption = QStringLiteral("Anno: %1  Sessione: %2  Classe: %3 Alunno: %4")
                         .arg(asText(scdClsSes, u"sAnnoScol"), asText(scdClsSes, u"sSesDesc"),
                              asText(scdClsSes, u"sClsDesc"), StudentName);
    scdClsSes.close();
    scdClsAlu.close();

    StudentGradeSubjects.reset();
    StudentGradeComponents.reset();
    StudentTaxonomySubjects.reset();
    StudentTaxonomyComponents.reset();

    // The student's subjects and components of this session, in the order of the class's
    // study plan (every time, so the columns never change order between two students).
    dpk::Table& am = scdAluMat;
    setFilter(am, QStringLiteral("iClsSesId = %1 AND iAnaId = %2 AND iAnsId = %3").arg(ClsSesId).arg(AnaId).arg(AnsId));
    am.setIndexFieldNames(QString());
    OpenOrdered(am);
    if (am.indexNames().contains(kOrderIndex, Qt::CaseInsensitive))
        am.setIndexName(kOrderIndex);
    else
        am.setIndexFieldNames(QStringLiteral("iScaId;iCmpScaOrdine"));
    for (am.first(); !am.eof(); am.next()) {
        auto subject = subjectOf(am);
        subject->inMedia = asInt(am, u"iMatInMedia") != 0;
        auto component = componentOf(am);
        const bool taxonomy = asInt(am, u"iCmpScaTass") != 0;
        THeadingList<TRecMat>& subjects = taxonomy ? StudentTaxonomySubjects : StudentGradeSubjects;
        THeadingList<TRecCmp>& components = taxonomy ? StudentTaxonomyComponents : StudentGradeComponents;
        if (subjects.find([&](const TRecMat& r) { return r.id == subject->id; }) < 0)
            subjects.add(subject->sMatLDesc, subject);
        if (components.find([&](const TRecCmp& r) { return r.iCmpScaId == component->iCmpScaId; }) < 0)
            components.add(taxonomy ? component->sCmpSDesc : component->sCmpLDesc, component);
    }
    am.setIndexFieldNames(QString());
    am.close();
    StudentYearSubjects(AnsId);
}

void TdmdunDataSets::StudentYearSubjects(int iAnsId) {
    dpk::Table& am = scdAluMat;
    setFilter(am, QStringLiteral("iAnaId = %1 AND iAnsId = %2").arg(AnaId).arg(iAnsId));
    StudentYearSubjectList.reset();
    OpenOrdered(am);
    for (am.first(); !am.eof(); am.next()) {
        if (asInt(am, u"iCmpScaTass") != 0)
            continue;
        const int iMatId = asInt(am, u"iMatId");
        if (StudentYearSubjectList.find([&](const TRecMat& r) { return r.id == iMatId; }) >= 0)
            continue;
        auto subject = std::make_shared<TRecMat>();
        subject->id = iMatId;
        subject->sMatSDesc = asText(am, u"sMatSDesc");
        subject->sMatLDesc = asText(am, u"sMatLDesc");
        subject->sMatCodUser = asText(am, u"sMatCodUser");
        StudentYearSubjectList.add(subject->sMatLDesc, subject);
    }
    am.close();
}

QVariant TdmdunDataSets::YearValue(int iAnsId, const QString& field) {
    setFilter(scdAns, QStringLiteral("iAnsId = %1").arg(iAnsId));
    scdAns.open(FilePath(QStringLiteral("Ans.xml")));
    scdAns.first();
    const QVariant value = scdAns.field(field).variant();
    scdAns.close();
    return value;
}

bool TdmdunDataSets::SubjectInAverage(int iMatRmaId, int iPstId) {
    // Kept loaded: the boards ask for every cell of a row at each selection.
    if (!scdMatRmaPst.isActive())
        scdMatRmaPst.open();
    const QVariant v = scdMatRmaPst.lookup(QStringLiteral("iMatRmaId;iPstId"), {iMatRmaId, iPstId},
                                           QStringLiteral("iMatRmaPstInMedia"));
    return v.isValid() && v.toLongLong() != 0;
}

void TdmdunDataSets::StudentStudyPlan(int iAnaId, int iAnsId, bool bySubject, StudyPlanList& target,
                                      const QString& cacheKey) {
    if (cacheKey == m_studyPlanKey)
        return;
    m_studyPlanKey = cacheKey;
    target.clear();
    dpk::Table& am = scdAluMat;
    if (bySubject)
        setFilter(am, QStringLiteral("iClsId = %1 AND iAnaId = %2 AND iAnsId = %3").arg(ClsId).arg(iAnaId).arg(iAnsId));
    else
        setFilter(am, QStringLiteral("iClsSesId = %1 AND iAnaId = %2 AND iAnsId = %3").arg(ClsSesId).arg(iAnaId).arg(iAnsId));
    if (!am.isActive())
        OpenOrdered(am);
    for (am.first(); !am.eof(); am.next()) {
        if (bySubject) {
            const QString id = QString::number(asInt(am, u"iMatId"));
            if (std::none_of(target.begin(), target.end(), [&](const auto& e) { return e.first == id; }))
                target.append({id, 0});
        } else {
            target.append({QString::number(asInt(am, u"iClsSesMatId")), asInt(am, u"iCmpScaId")});
        }
    }
}

void TdmdunDataSets::CopyProposalsToGrades(int kind) {
    const KrWaitCursor wait;
    // Everything happens on tables in memory; the grades file is written once, at the end,
    // through an atomic replace, so a failure on the way leaves it as it was.
    dpk::Table grades, proposals, proposalLevels, gradeLevels;
    grades.open(FilePath(QStringLiteral("ClsVot.xml")));
    proposals.open(FilePath(QStringLiteral("ClsVtp.xml")));
    proposalLevels.open(FilePath(QStringLiteral("LivVtp.xml")));
    gradeLevels.open(FilePath(QStringLiteral("LivVot_Tas.xml")));

    QString selection = QStringLiteral("iClsSesId = %1").arg(ClsSesId);
    if (kind == SelectedStudent)
        selection += QStringLiteral(" AND iSitId = %1").arg(SitId);
    setFilter(proposals, selection);

    qint64 nextKey = 1;
    grades.setIndexFieldNames(QStringLiteral("iPkId"));
    if (!grades.isEmpty()) {
        grades.last();
        nextKey = grades.field(u"iPkId").asInt() + 1;
    }
    grades.setIndexFieldNames(QString());

    for (proposals.first(); !proposals.eof(); proposals.next()) {
        const dpk::Table& p = proposals;
        setFilter(grades, QStringLiteral(" iClsSesId = %1 and iClsSesMatId = %2 and iCmpScaId = %3 and iSitId = %4")
                              .arg(ClsSesId)
                              .arg(p.field(u"iClsSesMatId").asInt())
                              .arg(p.field(u"iCmpScaId").asInt())
                              .arg(p.field(u"iSitId").asInt()));
        while (!grades.isEmpty()) {
            grades.first();
            grades.remove();
        }
        setFilter(grades, QString());

        // The proposal level, and the grade level it stands for; either may be missing.
        const bool haveLevel = proposalLevels.locate(QStringLiteral("iValId"), p.field(u"iValId").variant());
        const bool haveGradeLevel =
            haveLevel && gradeLevels.locate(QStringLiteral("iCmpScaId;iValId"),
                                            {proposalLevels.field(u"iCmpScaId").variant(),
                                             proposalLevels.field(u"iScaLivId").variant()});
        grades.append();
        grades.field(u"iPkId").setInt(nextKey);
        for (const char16_t* name : {u"iSitId", u"iClsSesMatId", u"iCmpScaId", u"iClsSesId", u"dInsert", u"dStart", u"dEnd"})
            grades.field(QStringView(name)).setVariant(p.field(QStringView(name)).variant());
        grades.field(u"iClsId").setInt(ClsId);
        if (haveLevel) {
            grades.field(u"iValId").setVariant(proposalLevels.field(u"iScaLivId").variant());
            grades.field(u"sValSDesc").setVariant(proposalLevels.field(u"sLivSDesc").variant());
            grades.field(u"sValLDesc").setVariant(proposalLevels.field(u"sLivLDesc").variant());
            grades.field(u"bValSuff").setVariant(proposalLevels.field(u"bValSuff").variant());
            grades.field(u"bValInMed").setVariant(proposalLevels.field(u"bValInMed").variant());
        }
        if (haveGradeLevel)
            grades.field(u"iValDato").setVariant(gradeLevels.field(u"iValDato").variant());
        grades.post();
        ++nextKey;
    }
    grades.mergeChangeLog();
    grades.close();
}
