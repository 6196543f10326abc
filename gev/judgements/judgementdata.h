#pragma once

// What the judgements window reads and writes, without widgets: the session, the students,
// the judgement of one student in this session and the choice list of texts, the summary of a
// student (subjects, average, outcome, last year's debts, credit items), the letter code in
// the minutes' letter file, and the two saves.

#include "platform/datapacket/table.h"

#include <QList>
#include <QString>

#include <optional>

namespace judgements {

// The first row of "ClsSes.xml".
struct Session {
    int iClsSesId = 0;
    int iClsId = 0;
    int iAnsSesDwgId = 0;
    int iAnsId = 0; // the school year
    int iSfiId = 0; // 1: a term meeting, otherwise the final one
};
// Throws dpk::Error when the file cannot be read or has no row.
Session ReadSession(const QString& workFolder);

struct Student {
    int iSitId = 0;
    int iAnaId = 0;
    int iPstId = 0;
    QString sAnaCognome;
    QString sAnaNome;
    // "surname name", as the list shows it and the letter file stores it.
    QString Name() const { return sAnaCognome + QLatin1Char(' ') + sAnaNome; }
};
// The students of "ClsAlu.xml" in file order.
QList<Student> ReadStudents(const QString& workFolder);

// --- Judgements --------------------------------------------------------------------------

// A stored judgement: its key and its text with "\n" line breaks (the file keeps "\r\n").
struct Judgement {
    qint64 iGdzId = 0; // 0: none stored
    QString text;
};
// The student's judgement of the session (iSitId and iClsSesId), or none.
Judgement ReadJudgement(const QString& workFolder, int iSitId, int iClsSesId);

// An entry of the choice list: a template or another judgement, with its text.
struct ChoiceEntry {
    QString caption;
    QString text;
};
// Every template of "Gdt_GdzTemplate.xml" by title, then every non-empty judgement of
// "ClsGdz.xml" by surname and first name (this session's before the others; a judgement of
// another session names it).
QList<ChoiceEntry> ReadChoices(const QString& workFolder, const Session& session);

// Saves the student's judgement of the session in "ClsGdz.xml" through the board's judgement
// sheet (one scoped save): the rows of the student in this session go, and the text comes back
// as one row that keeps the key of the session's stored judgement (or takes the next key after
// the highest). An empty text leaves no row of the student in this session. Returns the key of
// the row written (0 when none). Throws dpk::Error; the file is then as it was.
qint64 SaveJudgement(const QString& workFolder, const Session& session, const Student& student, const QString& text);

// --- Letter codes --------------------------------------------------------------------------

// The minutes' letter file: "out/AluLet.cds" for a term meeting (iSfiId 1), otherwise
// "outfin/AluLet.cds".
QString LetterFile(const QString& workFolder, int iSfiId);
// The letter file's fields: iSitId, Alunno (65), Tipo (1).
dpk::Table EmptyLetterTable();
// The student's code, "" when the file or the row is missing.
QString ReadLetterCode(const QString& file, int iSitId);
// Reads the file again, changes the student's row alone and writes it in one atomic step: an
// empty code removes the row, any other sets it (in upper case), adding the row when needed.
// The folder is made when missing. Throws dpk::Error; the file is then as it was.
void SaveLetterCode(const QString& file, const Student& student, const QString& code);

// --- Summary -------------------------------------------------------------------------------

struct SubjectRow {
    QString materia;
    QString proposta; // V.P.
    QString voto;     // Voti
    QString assenze;  // "" when there is no absence row
    QString debito;
};

struct PreviousDebt {
    QString materia;
    int iSanato = -1; // 1 made good, 0 not made good, -1 no outcome yet
};

struct Summary {
    QString average; // "0,00", "" when nothing counts
    QString outcome; // sStaFinDettSDesc, "" when none
    QList<SubjectRow> subjects;
    QList<PreviousDebt> debts;
    QList<QString> credits;         // training items, then school items
    std::optional<int> creditTotal; // none without any credit row
};

// The summary of one student in the session. Only the session's grade and proposal rows count.
Summary ReadSummary(const QString& workFolder, const Session& session, const Student& student);

// A subject average as the subject column shows it: the decimal text cut to five characters.
QString SubjectCellText(double average);

// --- Notes ---------------------------------------------------------------------------------

struct Note {
    QString materia;
    QString nota;
};
// The student's non-empty notes of "ClsNot.xml", in file order, named by the subject's
// sMatLDesc in "ClsMat.xml".
QList<Note> ReadNotes(const QString& workFolder, int iSitId);

// Line breaks: "\r\n" in the files, "\n" in the editors.
QString ToEditorText(const QString& stored);
QString ToStoredText(const QString& edited);

} // namespace judgements
