#include "gev/board/credits.h"

#include "gev/classdata/workfolder.h"
#include "platform/datapacket/table.h"

#include <QFileInfo>

#include <cmath>

namespace board::credits {

namespace {

bool openIfExists(dpk::Table& t, const QString& folder, const QString& name) {
    const QString path = classdata::workFilePath(folder, name);
    if (!QFileInfo::exists(path))
        return false;
    t.open(path);
    return true;
}

} // namespace

std::vector<Band> LoadBands(const QString& folder) {
    std::vector<Band> bands;
    dpk::Table t;
    if (!openIfExists(t, folder, QStringLiteral("Bnd_Bande.xml")))
        return bands;
    for (t.first(); !t.eof(); t.next())
        bands.push_back({.iBndId = int(t.field(u"iBndId").asInt()),
                         .iAcsId = int(t.field(u"iAcsId").asInt()),
                         .sBndDesc = t.field(u"sBndDesc").asString(),
                         .sBndMed = t.field(u"sBndMed").asString(),
                         .sBndCre = t.field(u"sBndCre").asString(),
                         .iBndMedMin = int(t.field(u"iBndMedMin").asInt()),
                         .iBndMedMax = int(t.field(u"iBndMedMax").asInt()),
                         .iBndCreMin = int(t.field(u"iBndCreMin").asInt()),
                         .iBndCreMax = int(t.field(u"iBndCreMax").asInt())});
    return bands;
}

const Band* BandOf(double average, int iAcsId, const std::vector<Band>& bands) {
    const qint64 n = std::llround(average * 100);
    if (n < 100)
        return nullptr;
    const bool ownYear = std::any_of(bands.begin(), bands.end(), [&](const Band& b) { return b.iAcsId == iAcsId; });
    auto counts = [&](const Band& b) { return !ownYear || b.iAcsId == iAcsId; };
    if (n % 100 == 0)
        for (const Band& b : bands)
            if (counts(b) && b.iBndMedMin == b.iBndMedMax && qint64(b.iBndMedMin) * 100 == n)
                return &b;
    const Band* found = nullptr;
    for (const Band& b : bands)
        if (counts(b) && qint64(b.iBndMedMin) * 100 < n && n <= qint64(b.iBndMedMax) * 100)
            found = &b;
    return found;
}

Range ApplyBand(TRecCre& rec, double average, const std::vector<Band>& bands) {
    rec.fCreMediaVoti = double(std::llround(average * 100)) / 100;
    const Band* b = BandOf(average, rec.iAcsId, bands);
    rec.iBndId = b ? b->iBndId : 0;
    rec.sBndDesc = b ? b->sBndDesc : QString();
    rec.sBndCre = b ? b->sBndCre : QString();
    rec.sBndMed = b ? b->sBndMed : QString();
    return b ? Range{b->iBndCreMin, b->iBndCreMax} : Range{};
}

bool CreditByAverage(TRecCre& rec, Range range) {
    if (rec.iCrePerMedia == 0)
        rec.iCrePerMedia = range.min;
    if (rec.iCrePerMedia < range.min || rec.iCrePerMedia >= range.max) {
        const bool changed = rec.iCrePerMedia != range.min;
        rec.iCrePerMedia = range.min;
        return changed;
    }
    return false;
}

void Award(TRecCre& rec) { rec.iCreCredito = rec.iCrePerMedia + rec.iCreFrmSco; }

void ApplyActivities(TRecCre& rec, bool activities, int debtState) {
    rec.iCreFrmSco = activities && debtState != 1 ? 1 : 0;
    rec.iCreSosp = activities && debtState == 1 ? 1 : 0;
    Award(rec);
}

void Zero(TRecCre& rec) {
    rec.iCrePerMedia = rec.iCreOutBanda = rec.iCreFrmSco = 0;
    rec.trainingActivities = rec.schoolActivities = 0;
    rec.iCreSosp = rec.iCreRecup = rec.iCreCredito = 0;
}

int DebtState(const QString& folder, int iSitId) {
    dpk::Table t;
    if (iSitId == 0 || !openIfExists(t, folder, QStringLiteral("ClsDeb.xml")))
        return 0;
    int state = 0;
    for (t.first(); !t.eof(); t.next()) {
        if (t.field(u"iSitId").asInt() != iSitId)
            continue;
        const dpk::FieldView suff = t.field(u"iDesSufficiente");
        if (suff.isNull() || suff.asInt() == 0)
            return 1;
        state = 2;
    }
    return state;
}

Outcome ComputeYear(TRecCre& rec, const QString& finalState, double average, const std::vector<Band>& bands,
                    bool activities, int debtState, bool* bandChanged) {
    if (bandChanged)
        *bandChanged = false;
    const QString state = finalState.trimmed();
    if (state == QLatin1String("2") || state == QLatin1String("11")) {
        Zero(rec);
        return Outcome::Zeroed;
    }
    if (state != QLatin1String("1"))
        return Outcome::Untouched;
    const bool changed = CreditByAverage(rec, ApplyBand(rec, average, bands));
    if (bandChanged)
        *bandChanged = changed;
    ApplyActivities(rec, activities, debtState);
    return Outcome::Computed;
}

int NextCreditId(const QString& folder) {
    qint64 highest = 0;
    for (const QString& name :
         {QStringLiteral("ClsCre.xml"), QStringLiteral("ClsCreSco.xml"), QStringLiteral("ClsCreFrm.xml")}) {
        dpk::Table t;
        if (!openIfExists(t, folder, name))
            continue;
        for (t.first(); !t.eof(); t.next())
            highest = std::max(highest, t.field(u"iCreId").asInt());
    }
    return int(highest + 1);
}

} // namespace board::credits
