/*
 * Builds one subject's board from the subject file's rows, groups the students into scored,
 * classified without the chosen average and unclassified, scores them, takes the median of the
 * scored ones and adds a class-values line; then gives the look and text of each cell and a print
 * table that chains several boards. buildSubjectBoard fills the counts (rows, classified, scored)
 * that isSubjectMiddleLine and subjectPrintTable later read. subjectNames supplies the subjects to
 * build boards for.
 */
#include "tav/core/subjectboard.h"

#include "tav/core/chartdata.h"
#include "tav/core/tavnumbers.h"

#include "platform/datapacket/table.h"

#include <algorithm>

namespace tav {

namespace {

// A classified name keeps its first 20 characters. An unclassified one keeps 20 − 3 − 3 = 14
// before the marks, so a 22-character name still gives a 20-character cell.
QString shownName(const SubjectRow& r) {
    if (!r.NC)
        return r.sCognomeNome.left(kSubjectNameWidth);
    // The marks stay whole: the name is cut between them.
    const QString open = QStringLiteral("** "), close = QStringLiteral(" **");
    return open + r.sCognomeNome.left(kSubjectNameWidth - open.size() - close.size()) + close;
}

} // namespace

QString subjectColumnTitle(int column) {
    switch (column) {
    case smAlunni: return QStringLiteral("Alunni");
    case smMateria: return QStringLiteral("Materia");
    case smMediaVtp: return QStringLiteral("Media Voti Proposti");
    case smMedia: return QStringLiteral("Media");
    case smPuntiZ: return QStringLiteral("Punti Z");
    case smDebAnnoP: return QStringLiteral("Debito Anno Precedente");
    case smDebAttuale: return QStringLiteral("Debito Attuale");
    case smOreAss: return QStringLiteral("Ore Assenza");
    default: return QString();
    }
}

// Duplicates are found by exact text, and names that excludedSubjectName rejects are left out. The
// sort uses nameBefore, so case is ignored unless two names differ only in case.
QStringList subjectNames(const std::vector<SubjectRow>& rows) {
    QStringList names;
    for (const SubjectRow& r : rows)
        if (!excludedSubjectName(r.sMatLDesc) && !names.contains(r.sMatLDesc))
            names << r.sMatLDesc;
    std::sort(names.begin(), names.end(), nameBefore);
    return names;
}

// Rows are matched on the exact subject text. `rows` counts every matched row, the unclassified
// included. The NC test comes first, so an unclassified student goes to the last group even when
// an average is present.
SubjectBoard buildSubjectBoard(const std::vector<SubjectRow>& rows, const QString& subject, ScoreBasis basis) {
    SubjectBoard board;
    board.subject = subject;
    auto chosen = [basis](const SubjectRow& r) {
        return clampedHundredths(basis == ScoreBasis::Assigned ? r.fMediaVot : r.fMediaVtp);
    };
    std::vector<const SubjectRow*> scored, unscored, unclassified;
    for (const SubjectRow& r : rows) {
        if (r.sMatLDesc != subject)
            continue;
        ++board.rows;
        if (r.NC)
            unclassified.push_back(&r);
        else if (chosen(r))
            scored.push_back(&r);
        else
            unscored.push_back(&r);
    }
    // A subject with no rows gives a board with no lines at all, not even the class line.
    if (board.rows == 0)
        return board;
    // Highest first; equal values keep the file's order.
    std::stable_sort(scored.begin(), scored.end(),
                     [&](const SubjectRow* a, const SubjectRow* b) { return *chosen(*a) > *chosen(*b); });
    board.scored = int(scored.size());
    board.classified = int(scored.size() + unscored.size());

    HundredthsMean vtp, vot;
    qint64 notCleared = 0, cleared = 0, current = 0, hours = 0;
    std::vector<std::optional<qint64>> values;
    // The groups are walked in board order, so `values` and `lines` share the same indices and the
    // scored lines come first.
    for (const auto* group : {&scored, &unscored, &unclassified})
        for (const SubjectRow* r : *group) {
            SubjectLine line;
            line.classified = !r->NC;
            line.name = r->sCognomeNome;
            line.alunni = shownName(*r);
            line.materia = r->sMatLDesc;
            // The unclassified get no averages and add nothing to the class means.
            if (line.classified) {
                line.mediaVtp = clampedHundredths(r->fMediaVtp);
                line.mediaVot = clampedHundredths(r->fMediaVot);
                vtp.add(line.mediaVtp);
                vot.add(line.mediaVot);
            }
            line.debitiP = r->DebitiP;
            // Any non-empty description counts as one current-year debt.
            line.debAttuale = r->sDtdLDesc.isEmpty() ? 0 : 1;
            // A missing or negative figure becomes 0, and the hours are capped at one million so
            // the sum stays small.
            line.oreAss = std::clamp<qint64>(r->iOreAss.value_or(0), 0, 1'000'000);
            // Only 0 (not cleared) and 1 (cleared) are counted; -1 and any other value add to
            // neither total.
            notCleared += r->DebitiP == 0 ? 1 : 0;
            cleared += r->DebitiP == 1 ? 1 : 0;
            current += line.debAttuale;
            hours += line.oreAss;
            // The unclassified push no value, so standardScores leaves them out while the indices
            // stay aligned.
            values.push_back(line.classified ? (basis == ScoreBasis::Assigned ? line.mediaVot : line.mediaVtp)
                                             : std::nullopt);
            board.lines.push_back(std::move(line));
        }

    StandardScores scores = standardScores(values);
    board.sigma = scores.sigma;
    for (std::size_t i = 0; i < board.lines.size(); ++i)
        board.lines[i].puntiZ = scores.texts[i].isEmpty() ? QStringLiteral("0") : std::move(scores.texts[i]);
    board.meanVtp = vtp.mean();
    board.meanVot = vot.mean();

    if (const int k = board.scored; k > 0) {
        // `line` is 1-based over the first k values, the scored ones in descending order. With 8,
        // 7, 6, 5 the median is (7 + 6) / 2 = 6.5; with three values it is the second.
        auto value = [&](int line) { return double(*values[std::size_t(line - 1)]) / 100.0; };
        board.median = k % 2 ? value(k / 2 + 1) : (value(k / 2) + value(k / 2 + 1)) / 2.0;
    }

    SubjectLine total;
    total.classLine = true;
    total.alunni = QStringLiteral("Valori della classe");
    total.mediaVtp = board.meanVtp;
    total.mediaVot = board.meanVot;
    total.puntiZ = QStringLiteral("Sigma: %1").arg(twoDecimals(board.sigma / 100.0));
    // In the class line, debitiP holds the count of debts not cleared and `cleared` holds the
    // count cleared.
    total.debitiP = notCleared;
    total.debAttuale = current;
    total.oreAss = hours;
    total.cleared = cleared;
    board.lines.push_back(std::move(total));
    return board;
}

// Only the scored count matters: with none there is no middle line, and the lines after the scored
// ones never qualify.
bool isSubjectMiddleLine(const SubjectBoard& board, int index) { return isMiddleLine(index, board.scored); }

// The average columns blank any absent value, the class line's too. A student's previous-year debt
// cell is blanked and shown by colour alone: black for -1, red for 0, green for 1, otherwise the
// background it already had. The class line skips that rule, so its total stays visible.
CellLook subjectCellLook(const SubjectBoard& board, int index, int column) {
    CellLook look;
    if (index < 0 || index >= int(board.lines.size()))
        return look;
    const SubjectLine& line = board.lines[std::size_t(index)];
    if (isSubjectMiddleLine(board, index))
        look.background = CellColour::Yellow;
    switch (column) {
    case smMediaVtp:
    case smMedia:
        if (!(column == smMedia ? line.mediaVot : line.mediaVtp)) {
            look.blank = true;
            look.background = CellColour::White;
        }
        break;
    case smPuntiZ: look.background = CellColour::Yellow; break;
    case smDebAnnoP:
        if (line.classLine)
            break;
        look.blank = true;
        look.background = line.debitiP == -1  ? CellColour::Black
                          : line.debitiP == 0 ? CellColour::Red
                          : line.debitiP == 1 ? CellColour::Green
                                              : look.background;
        break;
    case smDebAttuale:
        if (!line.classLine)
            look.background = line.debAttuale ? CellColour::Red : CellColour::White;
        break;
    default: break;
    }
    return look;
}

QString subjectCellText(const SubjectLine& line, int column) {
    auto hundredths = [](const std::optional<qint64>& v) { return v ? hundredthsText(*v) : QString(); };
    switch (column) {
    case smAlunni: return line.alunni;
    case smMateria: return line.materia;
    case smMediaVtp: return hundredths(line.mediaVtp);
    case smMedia: return hundredths(line.mediaVot);
    case smPuntiZ: return line.puntiZ;
    case smDebAnnoP: return QString::number(line.debitiP);
    case smDebAttuale: return QString::number(line.debAttuale);
    case smOreAss: return QString::number(line.oreAss);
    default: return QString();
    }
}

// Each board's lines, the class line included, are appended in turn. A student's debt text is
// empty for any value other than 0 and 1. The class line gives either the count not cleared or,
// for example, "S: 3, NS: 2".
dpk::Table subjectPrintTable(const std::vector<SubjectBoard>& boards, DebtTotals totals) {
    static const char* const names[] = {"Materia",  "Alunni", "MediaVtp",  "MediaVot", "PuntiZ",
                                        "DebAnnoP", "OreAss", "TotAlunni", "Mediano",  "Classe"};
    std::vector<dpk::FieldDef> fields;
    for (const char* name : names)
        fields.push_back(dpk::stringField(QString::fromLatin1(name), 100));
    dpk::Table t(fields);
    for (const SubjectBoard& board : boards) {
        for (std::size_t i = 0; i < board.lines.size(); ++i) {
            const SubjectLine& line = board.lines[i];
            QString debt;
            if (line.classLine)
                debt = totals == DebtTotals::NotCleared
                           ? QString::number(line.debitiP)
                           : QStringLiteral("S: %1, NS: %2").arg(line.cleared).arg(line.debitiP);
            else if (line.debitiP == 1)
                debt = QStringLiteral("Sanato");
            else if (line.debitiP == 0)
                debt = QStringLiteral("Non Sanato");
            t.append();
            t.field(u"Materia").setString(board.subject);
            t.field(u"Alunni").setString(line.alunni);
            t.field(u"MediaVtp").setString(subjectCellText(line, smMediaVtp));
            t.field(u"MediaVot").setString(subjectCellText(line, smMedia));
            t.field(u"PuntiZ").setString(line.puntiZ);
            t.field(u"DebAnnoP").setString(debt);
            t.field(u"OreAss").setString(subjectCellText(line, smOreAss));
            // Every line of a board repeats the board's row count, the unclassified included.
            t.field(u"TotAlunni").setString(QString::number(board.rows));
            t.field(u"Mediano").setString(isSubjectMiddleLine(board, int(i)) ? QStringLiteral("1") : QString());
            t.field(u"Classe").setString(line.classLine ? QStringLiteral("1") : QString());
            t.post();
        }
    }
    t.mergeChangeLog();
    return t;
}

} // namespace tav
