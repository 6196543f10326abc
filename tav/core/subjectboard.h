#pragma once

// The subject board: for one subject, a line per student in descending order of the chosen
// average with the unclassified students after the others, the standardised scores, the
// previous-year debt and the hours of absence, and a last line of class values; the median
// the charts compare with, the middle lines, and the colour of every cell.
//
// Medians, middle lines, means and scores are taken over the classified students that have
// the chosen average (the scored lines, first on the board); with none, there is no median
// and no middle line.

#include "tav/core/generalboard.h"
#include "tav/core/tavfiles.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace dpk {
class Table;
}

namespace tav {

enum SubjectColumn {
    smAlunni,
    smMateria,
    smMediaVtp,
    smMedia,
    smPuntiZ,
    smDebAnnoP,
    smDebAttuale,
    smOreAss,
    SubjectColumnCount
};

// "Alunni", "Materia", "Media Voti Proposti", "Media", …
QString subjectColumnTitle(int column);

// Width of the students' names on the board, the "** " and " **" of the unclassified
// included.
constexpr int kSubjectNameWidth = 20;

struct SubjectLine {
    bool classLine = false;
    bool classified = true;
    QString name;   // as stored (the class line: empty)
    QString alunni; // as shown
    QString materia;
    std::optional<qint64> mediaVtp; // hundredths; none for the unclassified
    std::optional<qint64> mediaVot; // hundredths; none for the unclassified
    QString puntiZ;
    qint64 debitiP = -1;   // the class line: the debts not cleared
    qint64 debAttuale = 0; // 1 with a current-year debt; the class line: how many
    qint64 oreAss = 0;     // the class line: the sum
    qint64 cleared = 0;    // the class line only: the previous-year debts cleared
};

struct SubjectBoard {
    QString subject;
    // The student lines (scored, then classified without the chosen average, then
    // unclassified in file order), then the class-values line (none when the subject has no
    // rows).
    std::vector<SubjectLine> lines;
    int rows = 0;                           // R
    int classified = 0;                     // K
    int scored = 0;                         // classified lines with the chosen average: the first `scored` lines
    std::optional<qint64> meanVtp, meanVot; // hundredths
    double sigma = 0;                       // hundredths
    std::optional<double> median;           // of the chosen average, in grade units
};

// The distinct subjects of the rows in name order, "RELIGIONE" and "CONDOTTA" left out.
QStringList subjectNames(const std::vector<SubjectRow>& rows);

// The board of `subject` (rows compared by name as stored) on the chosen basis.
SubjectBoard buildSubjectBoard(const std::vector<SubjectRow>& rows, const QString& subject, ScoreBasis basis);

// Whether the line at `index` is a middle one of the scored lines.
bool isSubjectMiddleLine(const SubjectBoard& board, int index);

CellLook subjectCellLook(const SubjectBoard& board, int index, int column);
QString subjectCellText(const SubjectLine& line, int column);

// How the class-values line prints the previous-year debts: the board's print gives the
// number not cleared, the booklet "S: " cleared ", NS: " not cleared.
enum class DebtTotals { NotCleared, ClearedAndNot };

// The boards one after the other as a table for the prints: fields Materia (the subject),
// Alunni, MediaVtp, MediaVot, PuntiZ, DebAnnoP ("Sanato", "Non Sanato", empty; the class
// line's totals), OreAss, TotAlunni (R), Mediano ("1" on the middle lines) and Classe ("1"
// on the class line), as texts.
dpk::Table subjectPrintTable(const std::vector<SubjectBoard>& boards, DebtTotals totals);

} // namespace tav
