#pragma once

// The general board: a line per student in descending order of the chosen average, the
// standardised scores on that average, and a last line of class values; which lines are the
// middle ones, and the colour of every cell.

#include "tav/core/tavfiles.h"

#include <QString>

#include <optional>
#include <vector>

namespace dpk {
class Table;
}

namespace tav {

enum class ScoreBasis { Assigned, Proposed };

enum BoardColumn {
    colAlunni,
    colMediaVtp,
    colMediaVot,
    colPuntiZ,
    colDebAnnoP,
    colInsufficienze,
    colDebSanati,
    colEsito,
    colCondotta,
    colAssenze,
    colCredito,
    colSesso,
    BoardColumnCount
};

// "Alunni", "Media Voti Proposti", …
QString boardColumnTitle(int column);

struct BoardLine {
    bool classLine = false;
    QString alunni;
    std::optional<qint64> mediaVtp; // hundredths
    std::optional<qint64> mediaVot; // hundredths
    QString puntiZ;
    std::optional<qint64> debAnnoP;
    std::optional<qint64> insufficienze;
    std::optional<qint64> debSanati;
    QString esito;
    std::optional<qint64> condotta; // hundredths
    std::optional<qint64> assenze;
    std::optional<qint64> credito;
    QString sesso;
};

struct GeneralBoard {
    QString title; // "Quadro generale: …", or "Nessun file caricato."
    // The student lines, then the class-values line (none when the file has no rows).
    std::vector<BoardLine> lines;
    int students = 0; // N
    // Mean and standard deviation of the chosen average over the students that have one.
    std::optional<qint64> mean; // hundredths
    double sigma = 0;           // hundredths
};

// Builds the board from the rows of "generale.cds". Mean and standard deviation are
// computed exactly on the two-decimal values shown, so equal values give a sigma of 0 and
// every score "0". A student without the chosen average is listed after the others and has
// no score; every mean of the class line is taken over the students that have the value.
GeneralBoard buildGeneralBoard(const std::vector<GeneralRow>& rows, ScoreBasis basis);

// Whether the student line at `index` (0-based) is a middle one of `students` lines.
bool isMiddleLine(int index, int students);

// The colours of the board's cells, as the window paints them.
enum class CellColour { None, Yellow, Fuchsia, SkyBlue, White, Green, Red, Black };

struct CellLook {
    CellColour background = CellColour::None;
    CellColour text = CellColour::None;
    bool blank = false; // a 0 shown as an empty cell
};

// The look of one cell; `index` is the line's position, `students` the number of students.
CellLook boardCellLook(const GeneralBoard& board, int index, int column);

// The cell as text ("7,25", "12", "** Rossi Mario **").
QString boardCellText(const BoardLine& line, int column);

// Whether an outcome is shown in red: "NON AMMESSO", or it starts with "NON AMMESSO ".
bool isFailedOutcome(const QString& outcome);

// The board as a table for the print: fields Alunni, MediaVtp, MediaVot, PuntiZ, DebAnnoP,
// Insufficienze, DebSanati, Esito, Condotta, Assenze, Credito, Sesso as shown (texts).
dpk::Table boardTable(const GeneralBoard& board);

} // namespace tav
