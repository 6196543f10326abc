/*
 * Keeps one summary row per student and emits Changed only when a stored text really differs, so
 * listeners repaint one row, or every row after Reset (-1).
 */
#include "gev/board/studentsummary.h"

#include "gev/classdata/averages.h"

namespace board {

void StudentSummary::Reset(const QList<int>& students) {
    m_rows.clear();
    for (int iSitId : students)
        m_rows.append(Row{iSitId, {}, {}, {}, {}});
    emit Changed(-1);
}

void StudentSummary::SetEsito(int row, const QString& esito, const QString& stato) {
    Row* r = at(row);
    if (!r || (r->esito == esito && r->stato == stato))
        return;
    r->esito = esito;
    r->stato = stato;
    emit Changed(row);
}

void StudentSummary::SetMedia(int row, std::optional<double> media) {
    Row* r = at(row);
    // The average is turned into its shown text before the comparison, so a new average that gives
    // the same text emits nothing.
    const QString text = classdata::AverageText(media);
    if (!r || r->media == text)
        return;
    r->media = text;
    emit Changed(row);
}

void StudentSummary::SetCredito(int row, const QString& credito) {
    Row* r = at(row);
    if (!r || r->credito == credito)
        return;
    r->credito = credito;
    emit Changed(row);
}

// The extra point wins over suspension: credit 7 with both gives "7 +1", suspended alone gives "7
// (1)", neither gives "7".
QString StudentSummary::CreditText(std::optional<int> credit, bool suspended, bool extraPoint) {
    if (!credit)
        return {};
    if (extraPoint)
        return QStringLiteral("%1 +1").arg(*credit);
    if (suspended)
        return QStringLiteral("%1 (1)").arg(*credit);
    return QString::number(*credit);
}

} // namespace board
