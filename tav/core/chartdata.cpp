#include "tav/core/chartdata.h"

#include "tav/core/tavnumbers.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace tav {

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
