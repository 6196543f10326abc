#pragma once

// The minutes of one meeting without widgets: the teacher lists, the student summary, the
// subjects with their grades and work groups, the general data and free texts; how they are
// composed from the class data, reopened from the stored working files, changed by the user's
// operations, and saved with every report file of the meeting's folder in one step. The two
// kinds of meeting derive from it (TermMinutes, FinalMinutes). Nothing here shows a message:
// problems come back as texts or as exceptions with Italian messages.

#include "gev/minutes/dmgevVrbDs.h"
#include "gev/minutes/minutesfiles.h"
#include "gev/minutes/minutesrules.h"
#include "platform/datapacket/table.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

#include <list>
#include <map>
#include <memory>
#include <vector>

namespace minutes {

struct GeneralData {
    QDate date;
    QTime start;
    QTime end;
    QString coordinator;
    QString secretary;
    QString chair;
    QString number;
};

// The files of one save, in memory, in the order they are written.
class FileSet {
public:
    explicit FileSet(Meeting meeting) : m_meeting(meeting) {}
    // A new empty table of the contract's file `name` (replacing one added before).
    dpk::Table& Add(const QString& name);
    // A table of fields of its own (the remedial join).
    dpk::Table& Add(const QString& name, dpk::Table table);
    dpk::Table* Find(const QString& name);
    const std::list<std::pair<QString, dpk::Table>>& Files() const { return m_files; }
    std::list<std::pair<QString, dpk::Table>>& Files() { return m_files; }

private:
    Meeting m_meeting;
    std::list<std::pair<QString, dpk::Table>> m_files;
};

class MinutesDocument {
public:
    explicit MinutesDocument(TdmgevVrbDs& data);
    virtual ~MinutesDocument();
    MinutesDocument(const MinutesDocument&) = delete;
    MinutesDocument& operator=(const MinutesDocument&) = delete;

    Meeting MeetingKind() const { return m_data.MeetingKind(); }
    TdmgevVrbDs& Data() { return m_data; }
    const TdmgevVrbDs& Data() const { return m_data; }
    QString WorkFolder() const { return m_data.Path; }
    QString Folder() const; // "out" or "outfin" of the work folder

    // Loads the class data, then the stored minutes (their marks and lists kept, every figure
    // and list computed again from the class data) or, the first time, a new composition.
    // Throws EMinutesLoadError; the document then stays not loaded and cannot be saved.
    void Load(const QString& workFolder, const QDateTime& now = QDateTime::currentDateTime());
    bool IsLoaded() const { return m_loaded; }
    // Whether the minutes were saved before (their working files were found).
    bool WasStored() const { return m_stored; }
    // After reopening: the students whose figures differ from those of the last save.
    const QStringList& ChangedStudents() const { return m_changed; }

    // --- State ---------------------------------------------------------------------------
    dpk::Table Teachers;   // "DUNListaDoc.xml", ordered by N
    dpk::Table Absent;     // "DUNListaDocAss.xml"
    dpk::Table Summary;    // "DUNAluRiep.xml", ordered by Alunno
    dpk::Table Subjects;   // "riepmat.cds"
    dpk::Table Components; // "riepmatcmp.cds"
    GeneralData General;
    QString Andamento, Campo1, Campo2;

    // --- Teachers ------------------------------------------------------------------------
    // The present teacher of visible row `row` (and every other row of the same teacher)
    // becomes absent, replaced by `substitute`. An error text when it cannot, else "".
    QString MarkAbsent(int row, const QString& substitute);
    // The absent teacher of row `row` is present again: one row per subject, numbered after the
    // last.
    void MarkPresent(int row);
    // Appends a teacher; an error text when a field is empty, else "".
    QString AddTeacher(const QString& name, const QString& subject);
    void RemoveTeacher(int row);
    // Exchanges the teacher of row `row` with the one `delta` rows away; the new row, or `row`
    // at the ends of the list.
    int MoveTeacher(int row, int delta);
    void RenumberTeachers();
    // Appends the class notes of "Cno_ClassiNoteOre.xml" to the class progress text.
    void ImportClassNotes();

    // --- Students ------------------------------------------------------------------------
    // The subject rows of one student (a copy); none for an empty key.
    dpk::Table SubjectRowsOf(const QVariant& iSitId) const;
    // Takes the work groups of `rows` (rows of SubjectRowsOf) into the subjects.
    void SetGroups(const dpk::Table& rows);
    // The highest work group the meeting accepts (3 or 4).
    virtual int MaxGroup() const = 0;
    // Whether one of the student's subjects is in a work group 1 … MaxGroup().
    bool HasGroup(int iSitId) const;
    // The message for a group outside 1 … MaxGroup(); "" when the value is fine (empty is fine).
    QString GroupProblem(const QString& value) const;

    // "Ricarica": everything composed anew in memory from the class data; the general data
    // reset, the marks and lists dropped. Nothing is written until Save.
    virtual void Recompose(const QDateTime& now = QDateTime::currentDateTime());
    // "Ricarica solo i dati degli alunni": the summary and the subjects computed again, the
    // marks, decisions and work groups kept for the students still in the class.
    void RebuildStudents();

    // --- Save ----------------------------------------------------------------------------
    // What the user should know before saving: majority decisions without valid votes,
    // students without an outcome. One line each; empty when nothing.
    virtual QStringList SaveWarnings() const = 0;
    // Every file of the save, in memory: the working files, the report files and the ordered
    // teacher list of the work folder (named "../DocClsOrdinati.xml").
    FileSet ComposeFiles();
    // Writes every file of ComposeFiles() or none. Throws files::MessageError with "Il verbale
    // non è stato salvato" and the reason; the files are then as they were.
    void Save();

protected:
    // A new summary from the class data (decisions preset), ordered by Alunno.
    virtual dpk::Table buildSummary() = 0;
    // The summary fields the user decides (kept on reopening and on "Ricarica solo…").
    virtual QStringList markFields() const = 0;
    // The summary fields computed from the class data (compared on reopening).
    virtual QStringList figureFields() const = 0;
    // The grade components: the working map (grid titles) and the one the print uses.
    virtual std::vector<std::pair<int, QString>> workingComponents() const = 0;
    virtual void writeReportFiles(FileSet& files) = 0;
    // Free texts and general data kept by "Ricarica".
    virtual void resetForRecompose() = 0;
    // Hook after the marks were copied back (derived marks).
    virtual void afterMarksKept(const dpk::Table& stored) { (void)stored; }

    // --- Class data helpers ----------------------------------------------------------------
    struct Grade {
        int iClsSesMatId = 0;
        int iCmpScaId = 0;
        QVariant iValDato;
        QString sValSDesc;
        QString sValLDesc;
        bool sufficient = true;
    };
    struct Student {
        int iSitId = 0;
        int iAnaId = 0;
        int iPstId = 0;
        QString name; // surname, blank, first name
    };
    // The students of "ClsAlu.xml" by name.
    std::vector<Student> students() const;
    const QHash<int, ClassSubject>& subjects() const { return m_subjects; }
    // The student's grades of the session, in file order.
    QList<Grade> gradesOf(int iSitId) const;
    const Grade* gradeOf(int iSitId, int iClsSesMatId, int iCmpScaId) const;
    // The student's grade in the first subject of `kind` (by iMatRmaPstOrdine, iMatId).
    const Grade* firstGradeOfKind(int iSitId, SubjectKind kind) const;
    QString noteOf(int iSitId, int iClsSesMatId) const;
    QVariant absencesOf(int iSitId, int iClsSesMatId) const;
    bool hasConductSubject() const;
    // The overall average of the boards, two decimals; null when nothing counts.
    QVariant boardAverage(const Student& s);
    double minutesAverage(int iSitId);
    // The component map from the class subjects of the session with tass 0: rows that pass
    // `take`, in the given order ("" for file order), first seven distinct components.
    std::vector<std::pair<int, QString>> componentMap(const std::function<bool(const ClassSubject&)>& take,
                                                      const QString& order, bool requireOrder) const;
    // The rows of AluMat of the session with the given tass, ordered by the study-plan order.
    std::vector<int> aluMatRows(int iSitId, int tass) const;
    // Fills "AluVot.cds" (and "AluNote.cds") for one student; subjects for which `take` is false
    // are left out.
    void writeGradeRows(FileSet& files, const Student& s, const std::vector<std::pair<int, QString>>& map,
                        const std::function<bool(const ClassSubject&)>& take, bool codes);
    void writeCommonFiles(FileSet& files, const std::vector<std::pair<int, QString>>& printMap);
    void writeTaxonomies(FileSet& files, const Student& s);
    void writeJudgements(FileSet& files, const Student& s);
    void addVotes(dpk::Table& t, int iSitId, const QString& name, bool unanimous, const QVariant& favour,
                  const QVariant& against);

    TdmgevVrbDs& m_data;

private:
    void loadClassData(const QString& workFolder);
    void composeAll(const QDateTime& now);
    void composeTeachers();
    void composeSubjects();
    void keepMarks(const dpk::Table& stored, bool listChanges);
    void keepGroups(const dpk::Table& stored);
    void loadStored();

    bool m_loaded = false;
    bool m_stored = false;
    QStringList m_changed;
    QHash<int, ClassSubject> m_subjects;
    QHash<int, QList<Grade>> m_grades;
    dpk::Table m_weights; // CmpSca.xml
};

std::unique_ptr<MinutesDocument> MakeMinutes(TdmgevVrbDs& data);

} // namespace minutes
