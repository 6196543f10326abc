/*
 * Loads a class session from the work folder's XML tables into the heading lists the grade boards
 * draw from, answers small look-ups, and copies proposed grades into grades. BindFiles points the
 * tables at a folder. LoadClassSession then fills the session fields, flags, caption and class
 * lists, and closes "AluMat.xml" and "MatRmaPst.xml" so they are read again. SelectStudent needs
 * AnaId set beforehand and rebuilds the student lists from the in-memory "AluMat.xml".
 * SubjectInAverage and StudentStudyPlan keep their tables open between calls, and StudentStudyPlan
 * does nothing while its cache key repeats.
 */
#include "gev/classdata/dmdunDataSets.h"

#include "gev/board/dmdunParVis.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/error.h"
#include "platform/datapacket/tableguard.h"
#include "platform/files/paths.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Set by each LoadClassSession to the session's iAcsId and returned by CurrentCourseYear; 0 until
// a session is loaded.
int g_courseYear = 0;

// The index OpenOrdered adds: study-plan order, then subject, then component order within the
// subject.
const QString kOrderIndex = QStringLiteral("ORDINE_IDX");
const QString kStudyPlanOrder = QStringLiteral("iMatRmaPstOrdine;iMatId;iCmpScaOrdine");

// Both helpers read a field by name at the current row; asInt narrows the qint64 value to int.
int asInt(const dpk::Table& t, const char16_t* field) { return int(t.field(QStringView(field)).asInt()); }
QString asText(const dpk::Table& t, const char16_t* field) { return t.field(QStringView(field)).asString(); }

// The record's id is the session subject iClsSesMatId; callers that list subjects by iMatId
// overwrite it.
std::shared_ptr<TRecMat> subjectOf(const dpk::Table& t) {
    auto m = std::make_shared<TRecMat>();
    m->id = asInt(t, u"iClsSesMatId");
    m->sMatSDesc = asText(t, u"sMatSDesc");
    m->sMatLDesc = asText(t, u"sMatLDesc");
    m->sMatCodUser = asText(t, u"sMatCodUser");
    m->iMatRmaId = asInt(t, u"iMatRmaId");
    m->iMatId = asInt(t, u"iMatId");
    return m;
}

// inMedia is true only when iCmpScaInMedia is exactly 1; any other value, 2 included, gives false.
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
void addPair(THeadingList<TRecMat>& subjects, THeadingList<TRecCmp>& components, std::shared_ptr<TRecMat> m,
             std::shared_ptr<TRecCmp> c) {
    // Both lists grow together, so index i of one pairs with index i of the other. The duplicate
    // scan starts at index 1.
    for (int i = 1; i < subjects.count(); ++i)
        if (subjects.record(i)->id == m->id && components.record(i)->iCmpScaId == c->iCmpScaId)
            return;
    // Captions are read before std::move empties m and c.
    const QString subjectText = m->sMatCodUser;
    const QString componentText = c->sCmpSDesc;
    subjects.add(subjectText, std::move(m));
    components.add(componentText, std::move(c));
}

// An empty filter also turns filtering off, so every row shows.
void setFilter(dpk::Table& t, const QString& filter) {
    t.setFilter(filter);
    t.setFiltered(!filter.isEmpty());
}

} // namespace

int CurrentCourseYear() { return g_courseYear; }

// Until BindFiles is called with a folder, the tables are bound to bare file names.
TdmdunDataSets::TdmdunDataSets(QObject* parent) : QObject(parent), dmdunParVis(new TdmdunParVis(this)) {
    setObjectName(QStringLiteral("dmdunDataSets"));
    BindFiles(QString());
}

TdmdunDataSets::~TdmdunDataSets() = default;

QString TdmdunDataSets::FilePath(const QString& name) const { return m_workFolder + name; }

// The trailing separator lets FilePath join folder and name by plain concatenation. scdAns is not
// bound here: YearValue opens it with a path each time.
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
    // The index is added only when the order field exists and no index of that name is there
    // (names compared without case), so an open that already has it leaves it alone.
    table.open();
    if (table.hasField(u"iMatRmaPstOrdine") && !table.indexNames().contains(kOrderIndex, Qt::CaseInsensitive)) {
        dpk::IndexDef index;
        index.name = kOrderIndex;
        index.fields = kStudyPlanOrder;
        table.addIndex(index);
    }
}

// "AluMat.xml" is read once per class session (LoadClassSession closes it): each change of
// student only filters the rows in memory.
void TdmdunDataSets::OpenStudyPlans() {
    if (!scdAluMat.isActive())
        OpenOrdered(scdAluMat);
}

void TdmdunDataSets::OpenSession(int iClsSesId) {
    scdClsSes.open();
    scdClsSes.first();
    if (iClsSesId != 0)
        scdClsSes.locate(QStringLiteral("iClsSesId"), iClsSesId); // not found: the first row stays
}

// Opens and closes the session table itself, so it works before any load. It reads the flag as
// stored, not as a SkipTaxonomies load clears it.
bool TdmdunDataSets::SessionHasTaxonomies(int iClsSesId) {
    OpenSession(iClsSesId);
    const bool taxonomies = asInt(scdClsSes, u"iClsSesTas") == 1;
    scdClsSes.close();
    return taxonomies;
}

void TdmdunDataSets::LoadClassSession(int iClsSesId, TaxonomyChoice taxonomies) {
    setFilter(scdClsMat_Car, QString());
    // Clearing the key makes the next StudentStudyPlan call rebuild its list from the reloaded
    // file.
    m_studyPlanKey.clear();
    // Read again at each load: another export may have replaced them.
    scdAluMat.close();
    scdMatRmaPst.close();

    OpenSession(iClsSesId);
    const dpk::Table& s = scdClsSes;
    // Every session field is read from the row OpenSession left current, before the table closes.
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
    // Only the loaded copy of the flag is cleared; the file keeps its iClsSesTas.
    if (Flags.Tas == 1 && taxonomies == SkipTaxonomies)
        Flags.Tas = 0;
    ClassCaption = QStringLiteral("Anno: %1  Sessione: %2  Classe: %3").arg(year, session, className);
    g_courseYear = AcsId;

    // All class lists are emptied, so loading again does not add to the entries of the previous
    // load.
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
    // The field position found here is used again in the second pass, after the table is reopened,
    // so both opens must have the same field layout.
    const int fOrder = m.requireField(u"iMatRmaPstOrdine");
    // Without the index, the rows come in file order.
    if (m.indexNames().contains(kOrderIndex, Qt::CaseInsensitive))
        m.setIndexName(kOrderIndex);
    for (m.first(); !m.eof(); m.next()) {
        if (m.field(fOrder).isNull())
            continue;
        auto subject = subjectOf(m);
        auto component = componentOf(m);
        // An iCmpScaTass of 0 marks a grade component; any other value marks a taxonomy component.
        if (asInt(m, u"iCmpScaTass") == 0)
            addPair(ClassGradeSubjects, ClassGradeComponents, subject, component);
        else
            addPair(ClassTaxonomySubjects, ClassTaxonomyComponents, subject, component);
        // ClassSubjects holds each iClsSesMatId once, with the record of its first row, grade or
        // taxonomy alike.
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
        // Only grade components with an order count. Each iMatId enters once, from its first row
        // in index order, and the record's id becomes that iMatId.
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

    // Students in register order. A table somebody has open is read as it is and keeps its
    // position; a closed one is opened on the class and closed again.
    dpk::Table& a = scdClsAlu;
    // wasOpen decides both whether the class filter is set and whether the table is closed at the
    // end.
    const bool wasOpen = a.isActive();
    const dpk::TableGuard keepStudents(a);
    if (!wasOpen) {
        setFilter(a, QStringLiteral("iClsId = %1").arg(ClsId));
        a.open();
    }
    for (a.first(); !a.eof(); a.next()) {
        auto student = std::make_shared<TRecAna>();
        // registerPosition pads to two digits, so position 3 gives the caption "03) Cognome Nome".
        student->posReg = registerPosition(asInt(a, u"iSitPosReg"));
        student->sAnaNome = asText(a, u"sAnaNome");
        student->sAnaCognome = asText(a, u"sAnaCognome");
        student->iAnaId = asInt(a, u"iAnaId");
        student->iSitId = asInt(a, u"iSitId");
        student->iPstId = asInt(a, u"iPstId");
        const QString text =
            student->posReg + QStringLiteral(") ") + student->sAnaCognome + QLatin1Char(' ') + student->sAnaNome;
        Students.add(text, student);
    }
    if (!wasOpen)
        a.close();
}

void TdmdunDataSets::SelectStudent(int iSitId) {
    // ClsSesId and ClsId come from the last LoadClassSession. The student's rows below are
    // filtered on AnaId, not on iSitId, so AnaId must already be set.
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
    // Field-name ordering is cleared so that either the named index or the fallback order below is
    // the one in force.
    am.setIndexFieldNames(QString());
    OpenStudyPlans();
    // Without the order index, the rows fall back to scale order, then component order.
    if (am.indexNames().contains(kOrderIndex, Qt::CaseInsensitive))
        am.setIndexName(kOrderIndex);
    else
        am.setIndexFieldNames(QStringLiteral("iScaId;iCmpScaOrdine"));
    for (am.first(); !am.eof(); am.next()) {
        auto subject = subjectOf(am);
        // Here inMedia comes from iMatInMedia, and any non-zero value counts.
        subject->inMedia = asInt(am, u"iMatInMedia") != 0;
        auto component = componentOf(am);
        const bool taxonomy = asInt(am, u"iCmpScaTass") != 0;
        THeadingList<TRecMat>& subjects = taxonomy ? StudentTaxonomySubjects : StudentGradeSubjects;
        THeadingList<TRecCmp>& components = taxonomy ? StudentTaxonomyComponents : StudentGradeComponents;
        // Each iClsSesMatId and each iCmpScaId enters once, from its first row. Taxonomy
        // components are captioned with their short description, grade components with their long
        // one.
        if (subjects.find([&](const TRecMat& r) { return r.id == subject->id; }) < 0)
            subjects.add(subject->sMatLDesc, subject);
        if (components.find([&](const TRecCmp& r) { return r.iCmpScaId == component->iCmpScaId; }) < 0)
            components.add(taxonomy ? component->sCmpSDesc : component->sCmpLDesc, component);
    }
    am.setIndexFieldNames(QString());
    // After this call, scdAluMat is filtered on the student's whole year, not on the session.
    StudentYearSubjects(AnsId);
}

// Uses the in-memory student-subject table again: only the filter changes, and the table keeps it
// after the call.
void TdmdunDataSets::StudentYearSubjects(int iAnsId) {
    dpk::Table& am = scdAluMat;
    setFilter(am, QStringLiteral("iAnaId = %1 AND iAnsId = %2").arg(AnaId).arg(iAnsId));
    StudentYearSubjectList.reset();
    OpenStudyPlans();
    for (am.first(); !am.eof(); am.next()) {
        // Taxonomy rows are skipped. Each iMatId enters once, with its first row's descriptions,
        // captioned by its long name.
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
}

QVariant TdmdunDataSets::YearValue(int iAnsId, const QString& field, const QString& folder) {
    const QString name = QStringLiteral("Ans.xml");
    // An empty folder uses the bound work folder. The file is opened, looked up and closed on
    // every call.
    scdAns.open(folder.isEmpty() ? FilePath(name) : classdata::workFilePath(folder, name));
    const QVariant value = scdAns.lookup(QStringLiteral("iAnsId"), {iAnsId}, field);
    scdAns.close();
    return value;
}

bool TdmdunDataSets::SubjectInAverage(int iMatRmaId, int iPstId) {
    // Kept loaded: the boards ask for every cell of a row at each selection.
    if (!scdMatRmaPst.isActive())
        scdMatRmaPst.open();
    // Both iMatRmaId and iPstId must match. An invalid value or a zero flag gives false.
    const QVariant v = scdMatRmaPst.lookup(QStringLiteral("iMatRmaId;iPstId"), {iMatRmaId, iPstId},
                                           QStringLiteral("iMatRmaPstInMedia"));
    return v.isValid() && v.toLongLong() != 0;
}

void TdmdunDataSets::StudentStudyPlan(int iAnaId, int iAnsId, bool bySubject, StudyPlanList& target,
                                      const QString& cacheKey) {
    // An equal key returns at once and leaves target as the caller has it. After a reset, an empty
    // key also equals the stored key and returns at once.
    if (cacheKey == m_studyPlanKey)
        return;
    m_studyPlanKey = cacheKey;
    target.clear();
    dpk::Table& am = scdAluMat;
    // bySubject gives one entry per iMatId over every session of the class, with component 0.
    // Otherwise there is one entry per row, duplicates included: rows (12, 3) and (12, 4) give
    // ("12", 3) and ("12", 4).
    if (bySubject)
        setFilter(am, QStringLiteral("iClsId = %1 AND iAnaId = %2 AND iAnsId = %3").arg(ClsId).arg(iAnaId).arg(iAnsId));
    else
        setFilter(
            am, QStringLiteral("iClsSesId = %1 AND iAnaId = %2 AND iAnsId = %3").arg(ClsSesId).arg(iAnaId).arg(iAnsId));
    OpenStudyPlans();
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

QStringList TdmdunDataSets::CopyProposalsToGrades(int kind, const QString& folder) {
    auto path = [&](const char* name) {
        // With an empty folder, names resolve in the bound work folder; otherwise
        // classdata::workFilePath places them in `folder`.
        return folder.isEmpty() ? FilePath(QLatin1String(name)) : classdata::workFilePath(folder, QLatin1String(name));
    };
    // Everything happens on tables in memory; the grades file is written once, at the end,
    // through an atomic replace, so a failure on the way leaves it as it was.
    dpk::Table grades, proposals, proposalLevels, gradeLevels;
    if (QFileInfo::exists(path("ClsVot.xml"))) {
        grades.open(path("ClsVot.xml"));
    } else {
        // A missing grades file starts as an empty work table that carries the file name, so the
        // final write creates it.
        grades = classdata::emptyWorkTable(QStringLiteral("ClsVot.xml"));
        grades.setFileName(path("ClsVot.xml"));
    }
    proposals.open(path("ClsVtp.xml"));
    proposalLevels.open(path("LivVtp.xml"));
    gradeLevels.open(path("LivVot_Tas.xml"));

    struct Cell {
        int sit, mat, cmp;
        bool operator==(const Cell&) const = default;
    };
    struct Passage {
        Cell cell;
        dpk::Bookmark proposal, level, gradeLevel;
    };
    // The proposals of the session (or of the student) whose levels are found, in file
    // order; a later proposal of the same cell takes the place of an earlier one.
    std::vector<Passage> passages;
    QStringList notFound;
    for (proposals.first(); !proposals.eof(); proposals.next()) {
        const dpk::Table& p = proposals;
        // Only rows of the loaded session pass; for SelectedStudent, only rows of the selected
        // student (SitId) pass.
        if (asInt(p, u"iClsSesId") != ClsSesId || (kind == SelectedStudent && asInt(p, u"iSitId") != SitId))
            continue;
        const Cell cell{asInt(p, u"iSitId"), asInt(p, u"iClsSesMatId"), asInt(p, u"iCmpScaId")};
        // The proposal's iValId is looked up with its component in "LivVtp.xml", and that row's
        // iScaLivId with the same component in "LivVot_Tas.xml". Either miss records the cell in
        // notFound and skips the row.
        const bool haveLevel =
            proposalLevels.locate(QStringLiteral("iCmpScaId;iValId"), {cell.cmp, p.field(u"iValId").variant()});
        const bool haveGradeLevel =
            haveLevel && gradeLevels.locate(QStringLiteral("iCmpScaId;iValId"),
                                            {cell.cmp, proposalLevels.field(u"iScaLivId").variant()});
        if (!haveGradeLevel) {
            notFound << CellDescription(cell.sit, cell.mat, cell.cmp);
            continue;
        }
        // Two found proposals for cell (sit 5, mat 9, cmp 2) leave only the later one. A later
        // proposal whose level is missing was already skipped, so an earlier found one of that
        // cell stays.
        std::erase_if(passages, [&](const Passage& earlier) { return earlier.cell == cell; });
        passages.push_back({cell, proposals.bookmark(), proposalLevels.bookmark(), gradeLevels.bookmark()});
    }

    // New keys start past the highest iPkId: keys 1, 4 and 7 give 8, and an empty file starts at
    // 1.
    qint64 nextKey = 1;
    for (grades.first(); !grades.eof(); grades.next())
        nextKey = std::max(nextKey, grades.field(u"iPkId").asInt() + 1);
    // The grades of the cells that receive a proposal go; every other row stays as it is.
    grades.first();
    while (!grades.eof()) {
        const Cell cell{asInt(grades, u"iSitId"), asInt(grades, u"iClsSesMatId"), asInt(grades, u"iCmpScaId")};
        // A cell whose proposal was not found has no passage, so its grade stays.
        const bool replaced =
            asInt(grades, u"iClsSesId") == ClsSesId &&
            std::any_of(passages.begin(), passages.end(), [&](const Passage& passage) { return passage.cell == cell; });
        if (replaced)
            grades.remove(); // the next row becomes current
        else
            grades.next();
    }
    // Each passage puts the three tables back on its bookmarked rows before copying from them.
    for (const Passage& passage : passages) {
        proposals.gotoBookmark(passage.proposal);
        proposalLevels.gotoBookmark(passage.level);
        gradeLevels.gotoBookmark(passage.gradeLevel);
        const dpk::Table& p = proposals;
        grades.append();
        grades.field(u"iPkId").setInt(nextKey++);
        // These fields are copied from the proposal as they are. The level fields come from
        // "LivVtp.xml" and iValDato from "LivVot_Tas.xml".
        for (const char16_t* name :
             {u"iSitId", u"iClsSesMatId", u"iCmpScaId", u"iClsSesId", u"dInsert", u"dStart", u"dEnd"})
            grades.field(QStringView(name)).setVariant(p.field(QStringView(name)).variant());
        grades.field(u"iClsId").setInt(ClsId);
        grades.field(u"iValId").setVariant(proposalLevels.field(u"iScaLivId").variant());
        grades.field(u"sValSDesc").setVariant(proposalLevels.field(u"sLivSDesc").variant());
        grades.field(u"sValLDesc").setVariant(proposalLevels.field(u"sLivLDesc").variant());
        grades.field(u"bValSuff").setVariant(proposalLevels.field(u"bValSuff").variant());
        grades.field(u"bValInMed").setVariant(proposalLevels.field(u"bValInMed").variant());
        grades.field(u"iValDato").setVariant(gradeLevels.field(u"iValDato").variant());
        grades.post();
    }
    grades.mergeChangeLog();
    grades.close();
    return notFound;
}

// "Cognome Nome - Materia / Componente" of a cell of the loaded class; ids where the class
// lists do not know it.
QString TdmdunDataSets::CellDescription(int iSitId, int iClsSesMatId, int iCmpScaId) const {
    // The student is named by surname and first name. A student missing from Students is shown as
    // "alunno 12".
    const int s = Students.find([&](const TRecAna& a) { return a.iSitId == iSitId; });
    const QString student = s >= 0 ? Students.record(s)->sAnaCognome + QLatin1Char(' ') + Students.record(s)->sAnaNome
                                   : QStringLiteral("alunno %1").arg(iSitId);
    QString subject = QStringLiteral("materia %1").arg(iClsSesMatId);
    QString component = QStringLiteral("componente %1").arg(iCmpScaId);
    // The subject's long name is taken from any pair of that subject. The scan stops only at the
    // pair whose component matches too, so a missing component gives "Cognome Nome - Materia /
    // componente 4".
    for (int i = 1; i < ClassGradeSubjects.count(); ++i)
        if (ClassGradeSubjects.record(i)->id == iClsSesMatId) {
            subject = ClassGradeSubjects.record(i)->sMatLDesc;
            if (ClassGradeComponents.record(i)->iCmpScaId == iCmpScaId) {
                component = ClassGradeComponents.record(i)->sCmpLDesc;
                break;
            }
        }
    return student + QStringLiteral(" - ") + subject + QStringLiteral(" / ") + component;
}

QString TdmdunDataSets::ProposalsNotFoundMessage(const QStringList& cells) {
    if (cells.isEmpty())
        return QString();
    // Three cells give "Attenzione!", then "3 voti proposti non trovati nella scala:", one cell
    // per line, then the plural closing line; lines are separated by "\r".
    const bool one = cells.size() == 1;
    return QStringLiteral("Attenzione!\r\r%1 %2 nella scala:\r%3\r\r%4")
        .arg(cells.size())
        .arg(one ? QStringLiteral("voto proposto non trovato") : QStringLiteral("voti proposti non trovati"),
             cells.join(QLatin1Char('\r')),
             one ? QStringLiteral("Il voto di questa cella non è stato cambiato.")
                 : QStringLiteral("I voti di queste celle non sono stati cambiati."));
}
