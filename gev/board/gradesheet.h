#pragma once

// The data of a page of the five kinds with value cells (grades, proposals, taxonomies,
// absences, aids), without widgets. It owns one record per data cell and the levels of each
// grade component; it takes a typed text for a cell (or refuses it, saying why), clears a
// cell, gives an edit's value back when its text comes back, keeps the working copy of the
// class board in step with every change, records which grade cells were changed, and saves
// to the page's file in one atomic write. Cells are addressed by the (col, row) of the grid
// that shows them: heading rows and columns first, then one column per subject (and
// component) and one row per student.

#include "gev/board/datakinds.h"
#include "gev/classdata/dunUSGConst.h"
#include "platform/datapacket/table.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QVariant>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// One entry of the modification log: a grade cell whose level was changed.
struct TdunModifica {
    int dsRiga = 0;
    int dsColonna = 0;
    int dsModifica = 1; // 1 = changed
    int dsiValId = 0;   // the level the cell had when it was loaded
    int dsiCmpScaId = 0;
};

namespace board {

class GradeSheet : public QObject {
    Q_OBJECT
public:
    // A level of a component's scale.
    struct Level {
        int iValId = 0;
        QString sValSDesc;
        QString sValLDesc;
        double iValDato = 0;
        bool bValSuff = false;
        bool bValInMed = false;
    };
    // A data column: its subject and, for the kinds with levels, its component.
    struct Column {
        const TRecMat* subject = nullptr;
        const TRecCmp* component = nullptr;
    };
    // A value the working copy holds and the saved file does not (level 0: a cleared cell).
    struct UnsavedValue {
        int iSitId, iClsSesMatId, iCmpScaId;
        TRecVot valore;
    };
    // What became of a typed text.
    struct Outcome {
        bool accepted = true;
        QString reason; // why it was refused
    };

    explicit GradeSheet(QObject* parent = nullptr);
    ~GradeSheet() override;

    // --- Set-up --------------------------------------------------------------------------
    // The kind and layout of the page, the work folder of its files and the class session.
    void SetUp(TdunTipoDati kind, TdunTipoCar layout, const QString& folder, int clsId, int clsSesId);
    TdunTipoDati Kind() const { return m_kind; }
    TdunTipoCar Layout() const { return m_layout; }
    const QString& Folder() const { return m_folder; }
    // The page's file and its working copy (empty when the kind has none), in the folder.
    QString FilePath() const;
    QString CopyPath() const;
    // Reads the levels of the kind's scales (grades and taxonomies from "LivVot_Tas.xml",
    // proposals from "LivVtp.xml"); the kinds without levels have none.
    void LoadLevels();
    // The levels of a component, in the file's order.
    QList<Level> Levels(int iCmpScaId) const { return m_levels.value(iCmpScaId); }
    // The grid the cells are shown in: heading rows and columns, the data columns (indexed by
    // grid column; the heading columns' entries are ignored) and the student of each row
    // (indexed by grid row; nullptr on heading rows). A single student's page has a subject
    // per row instead (`rowSubjects`, indexed by grid row): a cell's subject is then its row's,
    // and its columns carry only the components.
    void SetLayout(int headingRows, int headingCols, std::vector<Column> columns, std::vector<const TRecAna*> students,
                   std::vector<const TRecMat*> rowSubjects = {});
    int RowCount() const { return int(m_students.size()); }
    int ColCount() const { return int(m_columns.size()); }
    int HeadingRows() const { return m_headingRows; }
    int HeadingCols() const { return m_headingCols; }

    // --- Loading -------------------------------------------------------------------------
    // Makes one record per data cell from the session's stored values in the page's file:
    // a subject the row's student takes (`subjects` of the student) gets its stored value or
    // an empty editable record, any other cell a read-only one. False when the file is
    // missing (every admissible cell is then empty).
    bool Load(const std::function<QSet<int>(const TRecAna&)>& subjects);
    // The same with a rule per cell: whether the student may have a value of the subject and
    // component (nullptr for the kinds without components).
    using Admits = std::function<bool(const TRecAna&, const TRecMat&, const TRecCmp*)>;
    bool Load(const Admits& admits);
    // The same with the values given by cell instead of read from the file (a single student's
    // page filled from the class board): an admissible cell takes `value` of its student,
    // subject and component, an editable copy; without one it is empty and editable.
    using Value = std::function<std::optional<TRecVot>(const TRecAna&, const TRecMat&, const TRecCmp*)>;
    void LoadFrom(const Admits& admits, const Value& value);
    // Puts a value into a cell as it is, stored key included, without counting it as an edit
    // (a value saved by another page of the same data). False outside the data cells.
    bool Put(int col, int row, const TRecVot& value);
    // The data cell of a student, subject and component; nullopt when the sheet has none.
    std::optional<QPair<int, int>> CellOf(int iSitId, int iClsSesMatId, int iCmpScaId) const;
    // The subject and component of a data cell (nullptr when it has none).
    const TRecMat* SubjectAt(int col, int row) const;
    const TRecCmp* ComponentAt(int col) const;
    // The record of a data cell (nullptr outside the data cells).
    TRecVot* Record(int col, int row);
    const TRecVot* Record(int col, int row) const;

    // --- Editing -------------------------------------------------------------------------
    // Checks the typed text of a cell and, when it is valid, gives the cell its value (a
    // blank text and a read-only cell are always accepted as they are).
    Outcome Accept(int col, int row, const QString& text);
    // Empties a cell's value; false when there was nothing to clear.
    bool Clear(int col, int row);
    // The editor's text of a cell changed: a blank text clears the value at once, the text
    // the cell had before the edit brings its value back. True when the value changed.
    bool TextEdited(int col, int row, const QString& text);
    // The value of the cell is settled (the selection left it).
    void Settle(int col, int row);
    // The grade cells changed since the sheet was made, by (row, column).
    QMap<QPair<int, int>, TdunModifica> Modifiche;

    // --- Working copy --------------------------------------------------------------------
    // The working copy of the grades or proposals file, indexed on iPKId; not active for the
    // other kinds and on the single-student board.
    dpk::Table Copia;
    // Makes the working copy again from the saved file, written beside the old one and put in
    // its place in one step; a damaged saved file is reported by its name.
    void RenewWorkingCopy();
    // Takes the copy on disk as it is (its values come back afterwards with Recover).
    void KeepWorkingCopy();
    // What the copy on disk holds for the session's cells that the saved file does not.
    std::vector<UnsavedValue> UnsavedValues() const;
    // Puts values kept by the working copy back into their cells; the copy is then written
    // once. The number of cells that took a value.
    int Recover(const std::vector<UnsavedValue>& values);
    // The working-copy key of a cell that has no stored row yet: negative, so it never meets
    // a stored key, and different for every cell.
    static qint64 ProvisionalKey(int col, int row) { return -(qint64(row) * 65536 + col) - 1; }

    // --- Saving --------------------------------------------------------------------------
    // Writes the page's editable cells to its file in one step (the rows of other sessions
    // and cells stay as they are, an unchanged cell keeps its row); only then do the new rows'
    // keys reach the records. A cell is blank by `blank`, or by its record's text. The
    // stored rows may have new keys: the working copy is to be made again from them.
    void Save(const QVariant& start, const QVariant& end, const QDate& today,
              const std::function<bool(int col, int row)>& blank = {});

signals:
    // A cell's value changed; `copyChanged` when its working-copy row changed with it.
    void CellChanged(int col, int row, bool copyChanged);

private:
    struct BeforeEdit {
        int col = -1;
        int row = -1;
        TRecVot rec;
    };
    bool isDataCell(int col, int row) const;
    void fill(const Admits& admits, const Value& value);
    const Level* level(int iCmpScaId, const QString& text) const;
    void changed(int col, int row);
    bool syncCopy(int col, int row);
    dpk::Table copyFromFile(QByteArray& bytes) const;

    TdunTipoDati m_kind = tdVoti;
    TdunTipoCar m_layout = tcClasse;
    QString m_folder;
    int m_clsId = 0;
    int m_clsSesId = 0;
    int m_headingRows = 0;
    int m_headingCols = 0;
    std::vector<Column> m_columns;
    std::vector<const TRecAna*> m_students;
    std::vector<const TRecMat*> m_rowSubjects;
    QHash<int, QList<Level>> m_levels;            // each component's levels, in the file's order
    std::deque<TRecVot> m_records;                // by row, then column, of the data cells
    QHash<QPair<int, int>, int> m_originalLevels; // level of each cell when loaded
    std::optional<BeforeEdit> m_before;
    int m_width = 0;           // characters of a value the page's file keeps; 0 when it does not say
    bool m_deferWrite = false; // the working copy is written once, by whoever set this
    // Working-copy rows taken out while their cell was blank, by key: they come back as they
    // were (dates included) when the cell has a value again.
    QHash<qint64, std::vector<dpk::Value>> m_removedRows;
};

} // namespace board
