#pragma once

#include "gev/classdata/dunUSGConst.h"
#include "platform/datapacket/table.h"

#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class TdmdunParVis;

// Entries of a study-plan list: the id as text, with a component id where the list has one.
using StudyPlanList = QList<QPair<QString, int>>;

// The class as the grade boards see it: the class session with its flags and captions, the
// heading lists of subjects, components and students, small look-ups, and the passage of
// proposed grades into grades. Bound to the files of one work folder.
class TdmdunDataSets : public QObject {
    Q_OBJECT
public:
    explicit TdmdunDataSets(QObject* parent = nullptr);
    ~TdmdunDataSets() override;

    // The visualisation settings of the board pages, owned here and created first.
    TdmdunParVis* dmdunParVis;

    // --- Files ---------------------------------------------------------------------------
    // Points every table at `workFolder` + its file. An empty folder leaves the bare names.
    void BindFiles(const QString& workFolder);
    const QString& WorkFolder() const { return m_workFolder; }

    // --- Loading -------------------------------------------------------------------------
    // Whether the taxonomies of a session that has them are loaded: the window that opens the
    // class asks the user (see SessionHasTaxonomies).
    enum TaxonomyChoice { LoadTaxonomies, SkipTaxonomies };
    // Loads the class session (0: the first of "ClsSes.xml") and rebuilds the class lists.
    // SkipTaxonomies loads a session with taxonomies as one without (its taxonomy flag is 0
    // for this load only).
    void LoadClassSession(int iClsSesId = 0, TaxonomyChoice taxonomies = LoadTaxonomies);
    // Whether the session LoadClassSession(iClsSesId) would load handles taxonomies.
    bool SessionHasTaxonomies(int iClsSesId = 0);
    // Loads the captions and lists of one student; set AnaId and PstId first.
    void SelectStudent(int iSitId);
    void StudentYearSubjects(int iAnsId);

    // --- Look-ups ------------------------------------------------------------------------
    // A field of the school year's row of "Ans.xml" in the module's work folder, or in
    // `folder` when one is given.
    QVariant YearValue(int iAnsId, const QString& field, const QString& folder = QString());
    // Whether the subject counts in the average of the study plan. The study-plan file stays
    // loaded between calls until the class session is loaded again.
    bool SubjectInAverage(int iMatRmaId, int iPstId);
    // The student's subjects (bySubject: iMatId of every session of the class) or subjects
    // and components of the session (iClsSesMatId, iCmpScaId). `target` is left as it is
    // while `cacheKey` equals the key of the previous call. The student-subject file stays
    // loaded between calls, so a board can ask for every student quickly; loading the class
    // session reads it again.
    void StudentStudyPlan(int iAnaId, int iAnsId, bool bySubject, StudyPlanList& target, const QString& cacheKey);
    // Forgets the key of the last StudentStudyPlan call.
    void ResetStudyPlanCache() { m_studyPlanKey.clear(); }

    // --- Proposals into grades -----------------------------------------------------------
    enum CopyKind { WholeSession = 0, SelectedStudent = 1 };
    // Replaces the grades of the session (or of the selected student) with the proposed
    // grades. A proposal's level is looked up among the levels of its own component's
    // proposal scale, and the grade level it stands for in that component's grade scale;
    // when either is missing the cell's grade is left as it is and the cell is returned,
    // described as "Cognome Nome - Materia / Componente". "ClsVot.xml" is either fully
    // rewritten or, when anything fails, left as it was; a missing one is made. The files
    // are those of the module's work folder, or of `folder` when one is given.
    QStringList CopyProposalsToGrades(int kind, const QString& folder = QString());
    // What to tell the user about the cells CopyProposalsToGrades did not copy; empty when
    // there are none.
    static QString ProposalsNotFoundMessage(const QStringList& cells);

    // --- Selection state -----------------------------------------------------------------
    int ClsSesId = 0;
    int ClsId = 0;
    int AnsSesDwgId = 0;
    int AnsId = 0;
    int AcsId = 0;
    int AcsAnnoCorso = 0;
    int SfiId = 0; // 1 intermediate meeting, 2 final meeting
    int SitId = 0;
    int AnaId = 0;
    int PstId = 0;
    int DebAnsId = 0; // the school year of the debts board's subject list

    struct SessionFlags {
        int Vot = 0, Vtp = 0, Tas = 0, Ass = 0, Aiu = 0, Not = 0, Deb = 0, Esi = 0, Cre = 0, Gdz = 0;
    } Flags;

    // Shown and changed in the visualisation settings, read by the credits: the class is in
    // its final year (set from iAcsId 5 when a board window opens), and credits of earlier
    // years may be changed (off at start).
    bool FinalYear = false;
    bool PreviousYearsCredits = false;

    QString ClassCaption;
    QString StudentCaption;
    QString StudentName;

    // --- Heading lists -------------------------------------------------------------------
    THeadingList<TRecMat> ClassSubjects;
    THeadingList<TRecMat> ClassGradeSubjects;
    THeadingList<TRecCmp> ClassGradeComponents;
    THeadingList<TRecMat> ClassTaxonomySubjects;
    THeadingList<TRecCmp> ClassTaxonomyComponents;
    THeadingList<TRecMat> ClassSubjectsBySubject;
    THeadingList<TRecAna> Students;
    THeadingList<TRecMat> StudentGradeSubjects;
    THeadingList<TRecCmp> StudentGradeComponents;
    THeadingList<TRecMat> StudentTaxonomySubjects;
    THeadingList<TRecCmp> StudentTaxonomyComponents;
    THeadingList<TRecMat> StudentYearSubjectList;

    // --- Tables bound to the work folder -------------------------------------------------
    dpk::Table scdClsSes;
    dpk::Table scdClsMat_Car;
    dpk::Table scdClsAlu;
    dpk::Table scdAluMat;
    dpk::Table scdMatRmaPst;
    dpk::Table scdAns;

private:
    void OpenOrdered(dpk::Table& table);
    void OpenStudyPlans();
    // Opens "ClsSes.xml" on the session's row (0 or an unknown id: the first row).
    void OpenSession(int iClsSesId);
    QString FilePath(const QString& name) const;
    QString CellDescription(int iSitId, int iClsSesMatId, int iCmpScaId) const;

    QString m_workFolder;
    QString m_studyPlanKey;
};

// The course year of the loaded class session, for every part of the program.
int CurrentCourseYear();
