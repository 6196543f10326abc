#pragma once

// The rules of the school credits, without widgets: the band of an average for a course year,
// the credit by average inside the band, the extra point or the suspended point, the awarded
// credit, the state of a student's debts, the yearly computation for one student, and the
// next free credit id of the work folder. The credits page, the whole-class computation of the
// grades page and "gevctl crediti" all work through these.

#include "gev/board/pagesheets.h"
#include "gev/classdata/dunUSGConst.h"

#include <QHash>
#include <QStringList>

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace dpk {
class Table;
}

namespace board::credits {

// A row of "Bnd_Bande.xml": an average range of a course year and the credits it gives.
struct Band {
    int iBndId = 0;
    int iAcsId = 0;
    QString sBndDesc, sBndMed, sBndCre;
    int iBndMedMin = 0, iBndMedMax = 0; // average bounds
    int iBndCreMin = 0, iBndCreMax = 0; // credit bounds
};

// The bands of the work folder in file order (none when the file is missing).
std::vector<Band> LoadBands(const QString& folder);

// The credits a band allows; 0-0 without a band.
struct Range {
    int min = 0;
    int max = 0;
};

// The band of an average for a course year. Only the bands of that course year count (all of
// them when none is the course year's). The average is taken in hundredths: below 1 there is
// no band; a whole average takes first the band whose bounds both equal it; otherwise the band
// with min < average ≤ max, the last of them when several match.
const Band* BandOf(double average, int iAcsId, const std::vector<Band>& bands);

// Stores the average (two decimals) in the record and gives it the band of its course year:
// its id and texts, or none of them when no band matches. The band's credit range.
Range ApplyBand(TRecCre& rec, double average, const std::vector<Band>& bands);

// The credit by average inside the range: 0 becomes the minimum; below the minimum or not below
// the maximum it becomes the minimum and the band counts as changed. True when it changed so.
bool CreditByAverage(TRecCre& rec, Range range);

// The awarded credit: the credit by average plus the extra point.
void Award(TRecCre& rec);

// The extra point and the suspended point: without activities neither; with an unremedied debt
// the point is suspended; otherwise it is given. The awarded credit follows.
void ApplyActivities(TRecCre& rec, bool activities, int debtState);

// Every credit amount of the record to 0 (a student who is not admitted).
void Zero(TRecCre& rec);

// The state of a student's debts ("ClsDeb.xml" of the folder, by iSitId): 0 none, 1 at least
// one whose outcome is not sufficient (0 or empty), 2 all remedied.
int DebtState(const QString& folder, int iSitId);

// The credit of an admitted student from the average: band, credit by average inside it, the
// points, the awarded credit. True when the credit by average had to move into the band.
bool Recompute(TRecCre& rec, double average, const std::vector<Band>& bands, bool activities, int debtState);

// What the yearly computation did with a student.
enum class Outcome { Computed, Zeroed, Untouched };

// The current year's credit of one student by the final state of the outcome ("1" admitted;
// "2" not admitted and "11" suspended judgement give 0; any other, no outcome included, leaves
// the record as it is): band, credit by average, points, awarded credit. `bandChanged` tells
// whether the credit by average had to move into the band.
Outcome ComputeYear(TRecCre& rec, const QString& finalState, double average, const std::vector<Band>& bands,
                    bool activities, int debtState, bool* bandChanged = nullptr);

// The next credit id of the folder: after every iCreId of "ClsCre.xml", "ClsCreSco.xml" and
// "ClsCreFrm.xml", so a new credit never meets another student's activities.
int NextCreditId(const QString& folder);

// The stored credit row as a record (without the activity counts and the debt state).
TRecCre FromRow(const dpk::Table& row);
// Writes a record's fields (and the school year's dates) on a credit row.
void ToRow(const TRecCre& rec, int iAnaId, const QVariant& start, const QVariant& end, dpk::Table& row);

// --- The single-student layout: a row per school year, the year's record at column 1 ------------

// The columns of the single-student layout; the first five are headings.
enum SingleStudentColumn {
    colAnno = 0,
    colClasse,
    colMedia,
    colBanda,
    colMinMax,
    colCrPerMedia,
    colDebiti,
    colFrmSco,
    colSosp,
    colRecup,
    colCredito,
    colEncomio,
    colNota,
    kSingleStudentColumns
};
// The headings of those columns.
const QStringList& SingleStudentHeadings();
// The text a column shows for a year's record (amounts of 0 and an average of 0 show nothing;
// the debt state shows as a colour, without text).
QString SingleStudentText(const TRecCre& rec, int col);
// The amount a column takes typed (credit by average, extra point, suspended, recovered,
// awarded); nullptr for the other columns.
int* SingleStudentAmount(TRecCre& rec, int col);
// What the value picker offers in a column: the commendation (11) and the note (12); nothing
// elsewhere.
std::optional<TipoSelettore> SingleStudentKind(int col);

// The credits of a class, a record per cell: a cell is a student and a school year (a column of
// the class board, a row of a single student's page). A year's record is the student's stored
// row of that course year; the current year without a row gets a record built from the class
// list, so it can be computed and saved; an earlier year without a row has no situation and
// can be neither changed nor saved. Records without a credit id take one after every id of the
// folder. Saved in one atomic write of "ClsCre.xml" touching only the rows of the records.
class CreditSheet {
public:
    // A school year of the cells.
    struct Year {
        int iAcsId = 0; // the course year
        bool current = false;
        int iAnsId = 0;    // the current year's; earlier years take theirs from the stored rows
        QString sAnnoScol; // the current year's
        QString sClsSDesc; // the current year's
    };

    explicit CreditSheet(QString folder = {}) : m_folder(std::move(folder)) {}
    void SetFolder(QString folder) { m_folder = std::move(folder); }
    const QString& Folder() const { return m_folder; }

    // `years` by the cells' col (single-student layouts pass rows as cols). False when
    // "ClsCre.xml" is missing.
    bool Load(std::vector<SheetCell> cells, const QHash<int, Year>& years);
    TRecCre* Record(int col, int row) { return m_records.At(col, row); }
    const TRecCre* Record(int col, int row) const { return m_records.At(col, row); }
    const std::vector<SheetCell>& Cells() const { return m_records.Cells(); }
    TRecCre& RecordOf(std::size_t i) { return m_records.RecordOf(i); }
    Year YearOf(int col) const { return m_years.value(col); }
    // Whether a credit has activities of either kind ticked.
    static bool HasActivities(const TRecCre& rec) { return rec.schoolActivities + rec.trainingActivities > 0; }

    // Writes the records that have a situation: a stored row (found by situation and year, by
    // credit id only when the row has no situation) is edited only when a value changed and
    // keeps its dates; a missing row is added with the dates of its year (`dates` of iAnsId).
    // Rows of other students stay as they are. Throws dpk::Error; the file is then unchanged.
    void Save(const std::function<std::pair<QVariant, QVariant>(int iAnsId)>& dates);
    // Writes only what the activity lists need: rows for records not stored yet and the credit
    // id of stored rows that have none; no other value. Nothing is written when nothing lacks.
    void StoreIds(const std::function<std::pair<QVariant, QVariant>(int iAnsId)>& dates);

private:
    void write(const std::function<std::pair<QVariant, QVariant>(int)>& dates, bool idsOnly);

    QString m_folder;
    QHash<int, Year> m_years;
    SheetRecords<TRecCre> m_records;
    std::vector<bool> m_stored; // by record: the file has its row
};

// The school or training activities of one credit, as a check list: every activity of the
// catalogue, ticked when the credit has a link to it. A save adds a link (with an id of its
// own after the highest) for every activity newly ticked and removes the links of those
// unticked, in one atomic write of the link file; the number ticked goes into the record.
class ActivityList {
public:
    enum Kind { School, Training };
    struct Item {
        int id = 0;
        QString text;
        bool ticked = false;
    };

    ActivityList(Kind kind, QString folder = {}) : m_kind(kind), m_folder(std::move(folder)) {}
    void SetFolder(QString folder) { m_folder = std::move(folder); }
    Kind Which() const { return m_kind; }

    // Shows the activities of a credit (0: none, an empty list that cannot change).
    void Show(int iCreId);
    // Reads the catalogue and the links again; the changes are given up.
    void Reload();
    int CreditId() const { return m_creId; }
    const std::vector<Item>& Items() const { return m_items; }
    // Ticks or unticks an item; false when nothing changed (or there is no credit).
    bool SetTicked(std::size_t index, bool ticked);
    bool Modified() const { return m_modified; }
    int Ticked() const;
    // Writes the links; the dates are those of the current school year, the class for the
    // training links. Throws dpk::Error and leaves the file as it was on failure.
    void Save(const QVariant& start, const QVariant& end, int iClsId);

private:
    QString linkFile() const;

    Kind m_kind;
    QString m_folder;
    int m_creId = 0;
    std::vector<Item> m_items;
    bool m_modified = false;
};

} // namespace board::credits
