/*
 * Works out the figures behind tav's charts from the general and subject rows: means by sex,
 * outcome counts, subject means, sufficiency and previous-year debt counts, plus a file name for
 * exporting a chart. Each function is a single pass over the rows it is given and keeps no state.
 * Missing or non-finite values are skipped rather than counted as zero. Rows marked NC are left
 * out of the subject means, the per-subject sex means and sufficiency. Paired percentages go
 * through percentShares, so they add to 100 unless both are 0.
 */
#include "tav/core/chartdata.h"

#include "tav/core/tavnumbers.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace tav {

// Rows whose sex is anything other than exactly "M" or "F" count in neither group.
SexMeans sexMeans(const std::vector<GeneralRow>& rows) {
    struct Sum {
        double total = 0;
        int count = 0;
        void add(const std::optional<double>& v) {
            if (v && std::isfinite(*v)) {
                total += *v;
                ++count;
            }
        }
        // A group with no finite value gives 0 instead of dividing by zero.
        double mean() const { return count ? total / count : 0.0; }
    };
    Sum bVot, bVtp, gVot, gVtp;
    for (const GeneralRow& r : rows) {
        if (r.sSexLDesc == QLatin1String("M")) {
            bVot.add(r.fMediaVot);
            bVtp.add(r.fMediaVtp);
        } else if (r.sSexLDesc == QLatin1String("F")) {
            gVot.add(r.fMediaVot);
            gVtp.add(r.fMediaVtp);
        }
    }
    return {bVot.mean(), bVtp.mean(), gVot.mean(), gVtp.mean()};
}

// QMap keeps the outcomes in ascending key order, and the empty outcome sorts first. For example,
// outcomes "", "A", "A" give ("Non presente", 1) then ("A", 2).
QList<QPair<QString, int>> outcomeSlices(const std::vector<GeneralRow>& rows) {
    QMap<QString, int> counts;
    bool any = false;
    for (const GeneralRow& r : rows) {
        any = any || !r.sEsito.isEmpty();
        ++counts[r.sEsito];
    }
    QList<QPair<QString, int>> slices;
    if (!any)
        return slices;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        slices.append({it.key().isEmpty() ? QStringLiteral("Non presente") : it.key(), it.value()});
    return slices;
}

bool excludedSubjectName(const QString& name) {
    const QString upper = name.toUpper();
    return upper == QLatin1String("RELIGIONE") || upper == QLatin1String("CONDOTTA");
}

// Each mean is rounded through toHundredths before sorting, e.g. 7.333 becomes 733 and then 7.33.
// Subjects equal to the hundredth therefore tie and fall back to descending name order.
QList<QPair<QString, double>> subjectMeans(const std::vector<SubjectRow>& rows) {
    QMap<QString, QPair<double, int>> sums;
    for (const SubjectRow& r : rows) {
        if (excludedSubjectName(r.sMatLDesc) || r.NC || !r.fMediaVot || !std::isfinite(*r.fMediaVot))
            continue;
        auto& s = sums[r.sMatLDesc];
        s.first += *r.fMediaVot;
        ++s.second;
    }
    QList<QPair<QString, double>> means;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        means.append({it.key(), double(toHundredths(it.value().first / it.value().second)) / 100.0});
    std::stable_sort(means.begin(), means.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first > b.first;
    });
    return means;
}

// Negative counts are treated as 0. Worked: 1 and 2 give 1*100/3 = 33 by integer division and 100
// - 33 = 67.
PercentShares percentShares(qint64 first, qint64 second) {
    first = std::max<qint64>(first, 0);
    second = std::max<qint64>(second, 0);
    if (first + second == 0)
        return {};
    const int share = int(first * 100 / (first + second));
    return {share, 100 - share};
}

// Only the first general row of each student sets that student's sex. A subject row whose student
// has no general row gets an empty sex and counts in neither group.
SubjectSexMeans subjectSexMeans(const std::vector<SubjectRow>& subjects, const std::vector<GeneralRow>& general,
                                const QString& subject, ScoreBasis basis) {
    QHash<qint64, QString> sexes;
    for (const GeneralRow& g : general)
        if (!sexes.contains(g.iidAlunno))
            sexes.insert(g.iidAlunno, g.sSexLDesc);
    double boys = 0, girls = 0;
    int nBoys = 0, nGirls = 0;
    for (const SubjectRow& r : subjects) {
        const std::optional<double> v = basis == ScoreBasis::Assigned ? r.fMediaVot : r.fMediaVtp;
        if (r.sMatLDesc != subject || r.NC || !v || !std::isfinite(*v))
            continue;
        const QString sex = sexes.value(r.iidAlunno);
        if (sex == QLatin1String("M")) {
            boys += *v;
            ++nBoys;
        } else if (sex == QLatin1String("F")) {
            girls += *v;
            ++nGirls;
        }
    }
    return {nBoys ? boys / nBoys : 0.0, nGirls ? girls / nGirls : 0.0};
}

// The average is compared in hundredths against 600, i.e. 6.00. A row whose value
// clampedHundredths cannot give is skipped.
Sufficiency sufficiency(const std::vector<SubjectRow>& rows, const QString& subject, ScoreBasis basis) {
    Sufficiency s;
    for (const SubjectRow& r : rows) {
        const std::optional<qint64> v = clampedHundredths(basis == ScoreBasis::Assigned ? r.fMediaVot : r.fMediaVtp);
        if (r.sMatLDesc != subject || r.NC || !v)
            continue;
        // The conditional chooses which counter is incremented.
        ++(*v < 600 ? s.insufficient : s.sufficient);
    }
    s.percent = percentShares(s.insufficient, s.sufficient);
    return s;
}

// DebitiP of -1 means no debt; 1 and 0 are read by countDebt as cleared and not cleared.
bool hasPreviousDebts(const std::vector<SubjectRow>& rows) {
    return std::any_of(rows.begin(), rows.end(), [](const SubjectRow& r) { return r.DebitiP != -1; });
}

namespace {
// Any DebitiP other than 1 or 0, -1 included, adds to neither count.
void countDebt(DebtCount& c, const SubjectRow& r) {
    c.cleared += r.DebitiP == 1 ? 1 : 0;
    c.notCleared += r.DebitiP == 0 ? 1 : 0;
}
} // namespace

DebtCount previousDebts(const std::vector<SubjectRow>& rows) {
    DebtCount c;
    for (const SubjectRow& r : rows)
        countDebt(c, r);
    return c;
}

// QHash has no order, so the subject names are sorted with nameBefore before the list is built.
QList<QPair<QString, DebtCount>> previousDebtsBySubject(const std::vector<SubjectRow>& rows) {
    QHash<QString, DebtCount> counts;
    for (const SubjectRow& r : rows)
        if (r.DebitiP != -1 && !excludedSubjectName(r.sMatLDesc))
            countDebt(counts[r.sMatLDesc], r);
    QStringList names = counts.keys();
    std::sort(names.begin(), names.end(), nameBefore);
    QList<QPair<QString, DebtCount>> out;
    for (const QString& name : names)
        out.append({name, counts.value(name)});
    return out;
}

// Returns empty whenever the second line is empty, whatever the first holds.
QString chartExportName(const QString& line1, const QString& line2) {
    if (line2.isEmpty())
        return QString();
    QString name;
    for (const QChar c : line1 + QStringLiteral("--") + line2) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            name += QLatin1Char('-');
        else if (!c.isNonCharacter() && c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            name += c;
    }
    name = name.trimmed();
    if (name.size() > 120)
        name.truncate(name.at(119).isHighSurrogate() ? 119 : 120);
    // A name of dots alone would name the folder itself or its parent.
    if (name.isEmpty() || name.count(QLatin1Char('.')) == name.size())
        name = QStringLiteral("grafico");
    return name;
}

} // namespace tav
