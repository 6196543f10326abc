#pragma once

// The data of the board pages whose values are chosen, not typed — notes, final outcomes and
// judgements — without widgets. Each sheet owns one record per cell of its page, loads the
// class session's values from the page's file and saves them through one scoped save: only
// the rows of the cells it shows editable, in the loaded session, are replaced; loaded rows
// keep their ids and new rows take ids after the highest of the file; the file is written
// once, atomically, and the records learn their ids only afterwards. A failure throws
// dpk::Error saying why and leaves the file as it was.
//
// Cells are addressed by the (col, row) of the grid that shows them; the page says which
// student (and for notes which subject) each cell belongs to, so one sheet serves the class
// board (a row per student) and a single student's page (a row per subject).

#include "gev/board/pickervalue.h"
#include "gev/classdata/dunUSGConst.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace board {

// Where a sheet's file is and which class session it holds.
struct SheetPlace {
    QString folder;      // the work folder, with its trailing separator
    int clsId = 0;       // the class
    int clsSesId = 0;    // the loaded class session
    int ansSesDwgId = 0; // the session of the year
};

// The dates every stored row carries: the school year's first and last day.
struct SheetDates {
    QVariant start; // dAnsCorvexInizio
    QVariant end;   // dAnsCorvexFine
    QDate today;
};

// One cell of a sheet's page and whose it is.
struct SheetCell {
    int col = 0;
    int row = 0;
    const TRecAna* student = nullptr;
    const TRecMat* subject = nullptr; // notes only
};

// Cell records by grid position.
template <typename Rec> class SheetRecords {
public:
    Rec* At(int col, int row) {
        const auto it = m_index.constFind({col, row});
        return it == m_index.constEnd() ? nullptr : &m_records[std::size_t(*it)];
    }
    const Rec* At(int col, int row) const { return const_cast<SheetRecords*>(this)->At(col, row); }
    const std::vector<SheetCell>& Cells() const { return m_cells; }
    Rec& RecordOf(std::size_t i) { return m_records[i]; }
    const Rec& RecordOf(std::size_t i) const { return m_records[i]; }
    void Reset(std::vector<SheetCell> cells, std::deque<Rec> records) {
        m_cells = std::move(cells);
        m_records = std::move(records);
        m_index.clear();
        for (std::size_t i = 0; i < m_cells.size(); ++i)
            m_index.insert({m_cells[i].col, m_cells[i].row}, int(i));
    }

private:
    std::vector<SheetCell> m_cells;
    std::deque<Rec> m_records;
    QHash<QPair<int, int>, int> m_index;
};

// A record copied between a single-student page and the class board, field by field: only
// between two cells both pages admit (the student takes the subject on both), and the target
// keeps its own read-only flag. False, with nothing copied, otherwise.
template <typename Rec> bool CopyAdmitted(const Rec& from, Rec& to) {
    if (from.readOnly || to.readOnly)
        return false;
    to = from;
    return true;
}

// --- Notes ("ClsNot.xml") --------------------------------------------------------------------

class NoteSheet {
public:
    // What a note's cell shows.
    enum Campo { Data = 0, Docente = 1, Testo = 2 };

    explicit NoteSheet(SheetPlace place = {}) : m_place(std::move(place)) {}
    void SetPlace(SheetPlace place) { m_place = std::move(place); }
    QString FilePath() const;

    // One note per cell: a subject the cell's student takes (`subjects` of the student, by
    // iClsSesMatId) gets the session's stored note or an empty editable one, any other cell an
    // empty read-only note. Of two stored notes for one subject the first is loaded. False when
    // the file is missing.
    bool Load(std::vector<SheetCell> cells, const std::function<QSet<int>(const TRecAna&)>& subjects);
    TRecNot* Record(int col, int row) { return m_records.At(col, row); }
    const TRecNot* Record(int col, int row) const { return m_records.At(col, row); }

    // A note with no text, no date and no teacher is empty; it is not stored.
    static bool IsEmpty(const TRecNot& note);
    // The text a cell shows for a field: the date (dd/MM/yyyy), the teacher's name, or "Si" when
    // the note has a text.
    static QString Text(const TRecNot& note, Campo field);
    // Clears one field; false when it was clear already.
    static bool ClearField(TRecNot& note, Campo field);
    // The notes present among the cells of a grid row (every row: -1).
    int Count(int row) const;
    // The field a column of the single-student layout shows: 1 the date, 2 the teacher, 3 the
    // text; nothing for other columns.
    static std::optional<Campo> FieldOfColumn(int col);
    // The field a kind of the value picker writes; nothing for the kinds of other pages.
    static std::optional<Campo> FieldOfKind(TipoSelettore kind);

    // Writes the editable notes (see the header of this file).
    void Save(const SheetDates& dates);

private:
    SheetPlace m_place;
    SheetRecords<TRecNot> m_records;
};

// --- Final outcomes ("ClsFin.xml", one row per student; choices in "Esi_Esito.xml") ----------

class OutcomeSheet {
public:
    // An outcome that can be chosen.
    struct Choice {
        int iPosFinId = 0;
        QString sStaFinDettSDesc;
        QString sStaFinDettLDesc;
        int iStaFinId = -1; // -1 when the file does not say
    };

    explicit OutcomeSheet(SheetPlace place = {}) : m_place(std::move(place)) {}
    void SetPlace(SheetPlace place) { m_place = std::move(place); }
    QString FilePath() const;

    // The outcomes of "Esi_Esito.xml" in file order (none when the file is missing).
    const std::vector<Choice>& Choices() const { return m_choices; }
    // The final state of an outcome id; -1 when unknown.
    int FinalState(int iPosFinId) const;

    // One record per cell from the student's row, with the final state of its outcome (read
    // once here, kept in step by Set and Clear). False when the file is missing.
    bool Load(std::vector<SheetCell> cells);
    TRecFin* Record(int col, int row) { return m_records.At(col, row); }
    const TRecFin* Record(int col, int row) const { return m_records.At(col, row); }
    const std::vector<SheetCell>& Cells() const { return m_records.Cells(); }

    // Gives a cell an outcome: its id, short text and final state (from the choices when
    // `iStaFinId` is not given). False outside the cells.
    bool Set(int col, int row, int iPosFinId, const QString& text, std::optional<int> iStaFinId = {});
    // Takes a cell's outcome away; false when it had none.
    bool Clear(int col, int row);

    // Replaces the rows of the cells' students: a row only for a chosen outcome.
    void Save();

private:
    SheetPlace m_place;
    std::vector<Choice> m_choices;
    SheetRecords<TRecFin> m_records;
};

// --- Judgements ("ClsGdz.xml") ---------------------------------------------------------------

class JudgementSheet {
public:
    explicit JudgementSheet(SheetPlace place = {}) : m_place(std::move(place)) {}
    void SetPlace(SheetPlace place) { m_place = std::move(place); }
    QString FilePath() const;

    // One record per cell: the student's first judgement of the loaded session, or an empty
    // record. False when the file is missing.
    bool Load(std::vector<SheetCell> cells);
    TRecGdz* Record(int col, int row) { return m_records.At(col, row); }
    const TRecGdz* Record(int col, int row) const { return m_records.At(col, row); }

    // Replaces the loaded session's rows of the cells' students (the cell's student decides,
    // never the record's iSitId, which Backspace clears). A blank judgement leaves the student
    // without a row unless `keepBlank`.
    void Save(const SheetDates& dates, bool keepBlank = false);

private:
    SheetPlace m_place;
    SheetRecords<TRecGdz> m_records;
};

// --- Debts ("ClsDeb.xml", every school year; choices in "DebTip.xml", "DebEsi.xml") --------

class DebtSheet {
public:
    // What a debt's cell shows.
    enum Campo { Nota = 0, DataAttr = 1, DataVer = 2, Esito = 3, DocAttr = 4, Tipo = 5, DocVer = 6 };
    // Where a debt of a student and year is stored: the student's situation and class that year.
    struct Situation {
        int iSitId = 0;
        int iClsId = 0;
    };

    explicit DebtSheet(SheetPlace place = {}) : m_place(std::move(place)) {}
    void SetPlace(SheetPlace place) { m_place = std::move(place); }
    QString FilePath() const;

    // The situation of a person in a school year, from the study plans of "AluMat.xml"; nothing
    // when the year has none for the person (no debt can then be assigned for it).
    static std::optional<Situation> SituationOf(const QString& folder, int iAnaId, int iAnsId);
    // The default debt type of "Info.ini" ("DebDef", "iDtpDtdId"): a positive whole number,
    // otherwise 1.
    static int DefaultType(const QString& setting);
    // A school year of "Ans.xml" with its text.
    struct SchoolYear {
        int iAnsId = 0;
        QString sAnnoScol;
    };
    // The school years a single student's debts can be shown for: the year before `iAnsId`
    // (the latest that starts earlier), when "Ans.xml" has one, then `iAnsId` itself.
    static std::vector<SchoolYear> Years(const QString& folder, int iAnsId);
    // The mean of the values of a person's subjects in a school year, by iMatId, from a file of
    // values beside the debts ("MVotDeb.xml" with `field` "iScaLivValore", "MVtpDeb.xml" with
    // "fPrpScaLivValore"); a subject without values is not listed.
    static QHash<int, double> Averages(const QString& folder, const QString& file, const QString& field, int iAnaId,
                                       int iAnsId);

    // One debt per cell for the school year `iAnsId`: a subject (by iMatId) the cell's student
    // takes gets the student's stored debt of that year or an empty editable record, any other
    // cell an empty read-only one. False when the file is missing.
    bool Load(std::vector<SheetCell> cells, const std::function<QSet<int>(const TRecAna&)>& subjects, int iAnsId);
    int Year() const { return m_year; }
    TRecDeb* Record(int col, int row) { return m_records.At(col, row); }
    const TRecDeb* Record(int col, int row) const { return m_records.At(col, row); }

    static bool IsEmpty(const TRecDeb& debt);
    static QString Text(const TRecDeb& debt, Campo field);
    // Clears one field; false when it was clear already.
    static bool ClearField(TRecDeb& debt, Campo field);
    // "Cancella": an empty editable record that keeps its id.
    static void Reset(TRecDeb& debt);
    // The debts present among the cells of a grid row (every row: -1).
    int Count(int row) const;
    // The field a column of the single-student layout shows: 3 the date of assignment, 4 the
    // type, 5 the date of verification, 6 the outcome, 7 and 8 the teachers who assigned and
    // verified, 9 the note; nothing for the heading columns.
    static std::optional<Campo> FieldOfColumn(int col);
    // The field a kind of the value picker writes; nothing for the kinds of other pages.
    static std::optional<Campo> FieldOfKind(TipoSelettore kind);

    // "Assegna debito" on a cell: assigned today, the type `iDtpDtdId` (its description from
    // "DebTip.xml"), the outcome's description from "DebEsi.xml", the cell's subject, and as
    // both teachers the first teacher of the subject in the class ("DocCls.xml"; none when the
    // subject has none). False outside the cells and on read-only ones.
    bool AssignDefault(int col, int row, int iDtpDtdId, const QDate& today);
    // An outcome chosen for a debt: its id and description, and the sufficiency flag other
    // stored debts carry for that outcome (1 for outcome 1 when none says).
    void SetOutcome(TRecDeb& debt, int iDesDedId, const QString& text) const;

    // Replaces the stored debts of the year loaded for the (student, subject) pairs shown
    // editable; debts of other years, of subjects outside the columns and of students not on
    // the page stay. Loaded debts keep their ids; new ones take ids after the highest of the
    // whole file. A new debt is stored with the situation `situation` gives for its student.
    void Save(const SheetDates& dates, const std::function<Situation(const TRecAna&)>& situation);

private:
    SheetPlace m_place;
    int m_year = 0;
    SheetRecords<TRecDeb> m_records;
};

} // namespace board
