/*
 * Turns the rows of the general file into a board of student lines sorted by the chosen average,
 * gives each line its standardised score, and closes with a class-values line; the other functions
 * then read that board to give each cell's text, its colours and the print table.
 * buildGeneralBoard must run first, since boardCellLook, boardCellText and boardTable only read
 * the GeneralBoard it returns. Every number is clamped to ±kLimit before it is summed or scaled,
 * so the totals stay within qint64. Middle lines depend on the board's student count, so the class
 * line, appended last, is never one.
 */
#include "tav/core/generalboard.h"

#include "tav/core/tavnumbers.h"

#include "platform/datapacket/table.h"

#include <algorithm>
#include <cmath>

namespace tav {

namespace {

// Far beyond any grade: keeps the sums within range whatever a file holds.
constexpr qint64 kLimit = 10'000'000'000LL;

// A present value is clamped to [-kLimit, kLimit] (2e10 becomes 1e10); an absent one stays absent,
// so the cell stays empty rather than showing 0.
std::optional<qint64> clampedInt(const std::optional<qint64>& value) {
    return value ? std::optional<qint64>(std::clamp(*value, -kLimit, kLimit)) : std::nullopt;
}

// A 0 still prints "0"; boardCellLook is what blanks zeros in some columns.
QString integerText(const std::optional<qint64>& v) { return v ? QString::number(*v) : QString(); }
// Hundredths go through hundredthsText; an absent value gives an empty cell.
QString hundredthsTextOf(const std::optional<qint64>& v) { return v ? hundredthsText(*v) : QString(); }

} // namespace

// Any index outside the enum, BoardColumnCount included, gives an empty title.
QString boardColumnTitle(int column) {
    switch (column) {
    case colAlunni: return QStringLiteral("Alunni");
    case colMediaVtp: return QStringLiteral("Media Voti Proposti");
    case colMediaVot: return QStringLiteral("Media Voti");
    case colPuntiZ: return QStringLiteral("Punti Z");
    case colDebAnnoP: return QStringLiteral("Debiti Anno Precedente");
    case colInsufficienze: return QStringLiteral("Insufficienze");
    case colDebSanati: return QStringLiteral("Debiti Sanati");
    case colEsito: return QStringLiteral("Esito");
    case colCondotta: return QStringLiteral("Condotta");
    case colAssenze: return QStringLiteral("Assenze Periodo");
    case colCredito: return QStringLiteral("Credito");
    case colSesso: return QStringLiteral("Sesso");
    default: return QString();
    }
}

// With no rows the board has only the title: no lines, students 0, no mean and a sigma of 0. The
// title's class, session and year are taken from the first row alone.
GeneralBoard buildGeneralBoard(const std::vector<GeneralRow>& rows, ScoreBasis basis) {
    GeneralBoard board;
    if (rows.empty()) {
        board.title = QStringLiteral("Nessun file caricato.");
        return board;
    }
    const GeneralRow& head = rows.front();
    board.title = QStringLiteral("Quadro generale: %1, %2 %3").arg(head.sClasseIndirizzo, head.sSess, head.sAns);
    board.students = int(rows.size());

    // Picks the raw average of the basis; it is converted before it is compared, so the order
    // matches the values stored on the lines.
    auto chosen = [basis](const GeneralRow& r) { return basis == ScoreBasis::Assigned ? r.fMediaVot : r.fMediaVtp; };
    std::vector<const GeneralRow*> order;
    order.reserve(rows.size());
    for (const GeneralRow& r : rows)
        order.push_back(&r);
    // Highest first; equal values keep the file's order; no value goes last.
    std::stable_sort(order.begin(), order.end(), [&](const GeneralRow* a, const GeneralRow* b) {
        // The comparison uses the same clampedHundredths as the lines, so the order agrees with
        // the averages shown. For example, 8.00, none and 7.50 sort as 8.00, 7.50, none.
        const std::optional<qint64> x = clampedHundredths(chosen(*a)), y = clampedHundredths(chosen(*b));
        if (x && y)
            return *x > *y;
        // A value sorts before no value; two missing values compare equal, so stable_sort keeps
        // them in file order.
        return x.has_value() && !y.has_value();
    });

    HundredthsMean vtp, vot, conduct;
    qint64 debP = 0, debC = 0, hours = 0, credits = 0;
    for (const GeneralRow* r : order) {
        BoardLine line;
        // NC only wraps the name in "** … **": the student's averages, conduct and counts still
        // enter the class means and the scores.
        line.alunni = r->NC ? QStringLiteral("** %1 **").arg(r->sCognomeNome) : r->sCognomeNome;
        line.mediaVtp = clampedHundredths(r->fMediaVtp);
        line.mediaVot = clampedHundredths(r->fMediaVot);
        line.debAnnoP = clampedInt(r->iDebAnnoP);
        line.insufficienze = clampedInt(r->iInsufficienze);
        line.debSanati = clampedInt(r->iDebSanati);
        line.esito = r->sEsito;
        // Conduct is an integer grade, scaled by 100 so it shares the hundredths formatting and
        // mean. It is clamped before it is multiplied so the product fits in qint64.
        line.condotta =
            r->iCondotta ? std::optional<qint64>(std::clamp(*r->iCondotta, -kLimit, kLimit) * 100) : std::nullopt;
        line.assenze = clampedInt(r->iOreAss);
        line.credito = clampedInt(r->iCredito);
        line.sesso = r->sSexLDesc;
        vtp.add(line.mediaVtp);
        vot.add(line.mediaVot);
        conduct.add(line.condotta);
        debP += line.debAnnoP.value_or(0);
        // The current-year debts are not kept on the line; only their sum is, and it is shown in
        // the class line's Insufficienze column.
        debC += clampedInt(r->iDebAnnoC).value_or(0);
        hours += line.assenze.value_or(0);
        credits += line.credito.value_or(0);
        board.lines.push_back(std::move(line));
    }

    // The values are read from the lines after sorting and before the class line is appended, so
    // scores.texts[i] belongs to lines[i].
    auto value = [basis](const BoardLine& l) { return basis == ScoreBasis::Assigned ? l.mediaVot : l.mediaVtp; };
    std::vector<std::optional<qint64>> values;
    for (const BoardLine& l : board.lines)
        values.push_back(value(l));
    StandardScores scores = standardScores(values);
    board.mean = (basis == ScoreBasis::Assigned ? vot : vtp).mean();
    board.sigma = scores.sigma;
    for (std::size_t i = 0; i < board.lines.size(); ++i)
        board.lines[i].puntiZ = std::move(scores.texts[i]);

    BoardLine total;
    total.classLine = true;
    total.alunni = QStringLiteral("Valori della classe");
    total.mediaVtp = vtp.mean();
    total.mediaVot = vot.mean();
    // Sigma is held in hundredths; dividing by 100 gives grade units, so 85 becomes 0.85.
    total.puntiZ = QStringLiteral("Sigma: %1").arg(twoDecimals(board.sigma / 100.0));
    total.debAnnoP = debP;
    total.insufficienze = debC;
    // The class line carries a fixed 0 here, not a sum, and "***" as its outcome.
    total.debSanati = 0;
    total.esito = QStringLiteral("***");
    total.condotta = conduct.mean();
    total.assenze = hours;
    total.credito = credits;
    board.lines.push_back(std::move(total));
    return board;
}

bool isMiddleLine(int index, int students) {
    if (students <= 0 || index < 0 || index >= students)
        return false;
    const int line = index + 1;
    return line == students / 2 + 1 || (students % 2 == 0 && line == students / 2);
}

// The test ignores case: "non ammesso" matches, and so does "NON AMMESSO" followed by a space and
// more text, but "NON AMMESSOX" does not.
bool isFailedOutcome(const QString& outcome) {
    const QString upper = outcome.toUpper();
    return upper == QLatin1String("NON AMMESSO") || upper.startsWith(QLatin1String("NON AMMESSO "));
}

// Out-of-range indices and the class line get the default look. A middle line starts with a yellow
// background, which a column rule may then replace: the sex colours on the name, or white on a
// blanked zero.
CellLook boardCellLook(const GeneralBoard& board, int index, int column) {
    CellLook look;
    if (index < 0 || index >= int(board.lines.size()))
        return look;
    const BoardLine& line = board.lines[std::size_t(index)];
    if (line.classLine)
        return look;
    if (isMiddleLine(index, board.students))
        look.background = CellColour::Yellow;
    auto blankZero = [&](const std::optional<qint64>& v) {
        // An absent value counts as 0 here, so it too gives a blank white cell.
        if (v.value_or(0) == 0) {
            look.blank = true;
            look.background = CellColour::White;
            return true;
        }
        return false;
    };
    switch (column) {
    case colAlunni:
        if (line.sesso == QLatin1String("F"))
            look.background = CellColour::Fuchsia;
        else if (line.sesso == QLatin1String("M"))
            look.background = CellColour::SkyBlue;
        break;
    case colPuntiZ: look.background = CellColour::Yellow; break;
    case colDebAnnoP:
        if (!blankZero(line.debAnnoP))
            look.text = line.debAnnoP == line.debSanati ? CellColour::Green : CellColour::Red;
        break;
    case colInsufficienze: blankZero(line.insufficienze); break;
    case colCredito: blankZero(line.credito); break;
    case colEsito:
        if (isFailedOutcome(line.esito))
            look.text = CellColour::Red;
        break;
    default: break;
    }
    return look;
}

QString boardCellText(const BoardLine& line, int column) {
    switch (column) {
    case colAlunni: return line.alunni;
    case colMediaVtp: return hundredthsTextOf(line.mediaVtp);
    case colMediaVot: return hundredthsTextOf(line.mediaVot);
    case colPuntiZ: return line.puntiZ;
    case colDebAnnoP: return integerText(line.debAnnoP);
    case colInsufficienze: return integerText(line.insufficienze);
    case colDebSanati: return integerText(line.debSanati);
    case colEsito: return line.esito;
    case colCondotta: return hundredthsTextOf(line.condotta);
    case colAssenze: return integerText(line.assenze);
    case colCredito: return integerText(line.credito);
    case colSesso: return line.sesso;
    default: return QString();
    }
}

// Field c is filled from column c, so the names must stay in the order of BoardColumn. Every value
// is stored as text, the class line included.
dpk::Table boardTable(const GeneralBoard& board) {
    static const char* const names[BoardColumnCount] = {"Alunni",   "MediaVtp",      "MediaVot",  "PuntiZ",
                                                        "DebAnnoP", "Insufficienze", "DebSanati", "Esito",
                                                        "Condotta", "Assenze",       "Credito",   "Sesso"};
    std::vector<dpk::FieldDef> fields;
    for (const char* name : names)
        fields.push_back(dpk::stringField(QString::fromLatin1(name), 100));
    dpk::Table t(fields);
    for (const BoardLine& line : board.lines) {
        t.append();
        for (int c = 0; c < BoardColumnCount; ++c)
            t.field(c).setString(boardCellText(line, c));
        t.post();
    }
    t.mergeChangeLog();
    return t;
}

} // namespace tav
