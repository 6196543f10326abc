/*
 * Computes and stores students' credits. Bands are read from Bnd_Bande.xml, and BandOf picks the
 * band for an average. ApplyBand, CreditByAverage and ApplyActivities then fill a TRecCre in that
 * order, which is the order Recompute uses. CreditSheet::Load builds one record per sheet cell
 * from ClsCre.xml, and write puts changed or new records back through ScopedSave, so Load must
 * come before Save or StoreIds. ActivityList shows one credit's school or training activities and
 * rewrites its links in ClsCreSco.xml or ClsCreFrm.xml once Show has set the credit id. The
 * single-student functions map board columns to a record's values and text.
 */
#include "gev/board/credits.h"

#include "gev/board/scopedsave.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/table.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace board::credits {

namespace {

// Leaves the table untouched and returns false when the file is missing, so callers treat a
// missing file as having no rows.
bool openIfExists(dpk::Table& t, const QString& folder, const QString& name) {
    const QString path = classdata::workFilePath(folder, name);
    if (!QFileInfo::exists(path))
        return false;
    t.open(path);
    return true;
}

} // namespace

// A missing file gives no bands. Bands keep the file's order, which matters because BandOf keeps
// the last band that matches.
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
    // Works in hundredths so that float noise does not move a boundary. For example, 7.996 becomes
    // 800, while anything below 1.00 gets no band.
    const qint64 n = std::llround(average * 100);
    if (n < 100)
        return nullptr;
    // When some band belongs to the record's course year, only those bands count; otherwise every
    // band counts.
    const bool ownYear = std::any_of(bands.begin(), bands.end(), [&](const Band& b) { return b.iAcsId == iAcsId; });
    auto counts = [&](const Band& b) { return !ownYear || b.iAcsId == iAcsId; };
    // A whole average first looks for a single-value band. For example, 6.00 (600) takes a band
    // with min and max both 6 before any range.
    if (n % 100 == 0)
        for (const Band& b : bands)
            if (counts(b) && b.iBndMedMin == b.iBndMedMax && qint64(b.iBndMedMin) * 100 == n)
                return &b;
    const Band* found = nullptr;
    // Otherwise the band must satisfy min < average ≤ max, and later matches override earlier
    // ones. For example, 7.50 fits 7–8 (700 < 750 ≤ 800), and 7.00 without a 7–7 band fits 6–7.
    for (const Band& b : bands)
        if (counts(b) && qint64(b.iBndMedMin) * 100 < n && n <= qint64(b.iBndMedMax) * 100)
            found = &b;
    return found;
}

Range ApplyBand(TRecCre& rec, double average, const std::vector<Band>& bands) {
    // The stored average is rounded to two decimals, the same rounding BandOf applies.
    rec.fCreMediaVoti = double(std::llround(average * 100)) / 100;
    const Band* b = BandOf(average, rec.iAcsId, bands);
    rec.iBndId = b ? b->iBndId : 0;
    rec.sBndDesc = b ? b->sBndDesc : QString();
    rec.sBndCre = b ? b->sBndCre : QString();
    rec.sBndMed = b ? b->sBndMed : QString();
    // Without a band, the band fields are cleared and an empty Range{} is returned.
    return b ? Range{b->iBndCreMin, b->iBndCreMax} : Range{};
}

// A credit of 0 is taken as unset and filled with the minimum without reporting a change. A value
// outside [min, max) falls back to the minimum, and the maximum itself counts as outside. For
// example, with range 7–8 a stored 8 becomes 7 and the function returns true.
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

// The total adds only the credit by average and the activity point; other amounts are not part of
// it.
void Award(TRecCre& rec) { rec.iCreCredito = rec.iCrePerMedia + rec.iCreFrmSco; }

// Activities give one point. It goes to iCreFrmSco and so into the credit, unless debtState is 1,
// where it is kept in iCreSosp instead.
void ApplyActivities(TRecCre& rec, bool activities, int debtState) {
    rec.iCreFrmSco = activities && debtState != 1 ? 1 : 0;
    rec.iCreSosp = activities && debtState == 1 ? 1 : 0;
    Award(rec);
}

// Clears amounts and activity counts only; the average, band, identifiers and notes stay as they
// were.
void Zero(TRecCre& rec) {
    rec.iCrePerMedia = rec.iCreOutBanda = rec.iCreFrmSco = 0;
    rec.trainingActivities = rec.schoolActivities = 0;
    rec.iCreSosp = rec.iCreRecup = rec.iCreCredito = 0;
}

// Returns 0 for no situation, a missing file or no debt rows. It returns 1 as soon as a debt of
// the situation has iDesSufficiente null or 0, and 2 when all its debts have it set.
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

// The trimmed final state decides the case: "2" or "11" zero the record, "1" recomputes it, and
// any other value leaves it unchanged. bandChanged is optional and is false except after a
// recompute that moved the credit by average.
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
    // The band applied in Recompute is what decides the credit range, so it must run before the
    // activities and the total.
    const bool changed = Recompute(rec, average, bands, activities, debtState);
    if (bandChanged)
        *bandChanged = changed;
    return Outcome::Computed;
}

bool Recompute(TRecCre& rec, double average, const std::vector<Band>& bands, bool activities, int debtState) {
    const bool changed = CreditByAverage(rec, ApplyBand(rec, average, bands));
    ApplyActivities(rec, activities, debtState);
    return changed;
}

// Takes the highest iCreId across the credit file and both link files, so a new id never collides
// with existing links. The result is 1 when all three are missing or empty.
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

// The note is stored as one string with CRLF between lines. An empty string gives an empty list
// rather than one empty line.
TRecCre FromRow(const dpk::Table& t) {
    TRecCre r;
    auto i = [&](const char16_t* f) { return int(t.field(QStringView(f)).asInt()); };
    auto str = [&](const char16_t* f) { return t.field(QStringView(f)).asString(); };
    r.iCreId = i(u"iCreId");
    r.iSitId = i(u"iSitId");
    r.iAnsId = i(u"iAnsId");
    r.sAnnoScol = str(u"sAnnoScol");
    r.sClsSDesc = str(u"sClsSDesc");
    r.iAcsId = i(u"iAcsId");
    r.iBndId = i(u"iBndId");
    r.sBndDesc = str(u"sBndDesc");
    r.sBndCre = str(u"sBndCre");
    r.sBndMed = str(u"sBndMed");
    r.fCreMediaVoti = t.field(u"fCreMediaVoti").asFloat();
    r.iCrePerMedia = i(u"iCrePerMedia");
    r.iCreOutBanda = i(u"iCreOutBanda");
    r.iCreFrmSco = i(u"iCreFrmSco");
    r.iCreSosp = i(u"iCreSosp");
    r.iCreRecup = i(u"iCreRecup");
    r.iCreCredito = i(u"iCreCredito");
    r.iEncId = i(u"iEncId");
    r.sEncSDesc = str(u"sEncSDesc");
    const QString note = str(u"bCreNota");
    if (!note.isEmpty())
        r.bCreNota = note.split(QStringLiteral("\r\n"));
    return r;
}

// A band id of 0 is written as null. dInsert and dStart both receive start, so a caller that keeps
// the insertion date must set it again afterwards.
void ToRow(const TRecCre& r, int iAnaId, const QVariant& start, const QVariant& end, dpk::Table& t) {
    auto setI = [&](const char16_t* f, int v) { t.field(QStringView(f)).setInt(v); };
    auto setS = [&](const char16_t* f, const QString& v) { t.field(QStringView(f)).setString(v); };
    setI(u"iCreId", r.iCreId);
    setI(u"iSitId", r.iSitId);
    setS(u"sClsSDesc", r.sClsSDesc);
    setS(u"sAnnoScol", r.sAnnoScol);
    t.field(u"fCreMediaVoti").setFloat(r.fCreMediaVoti);
    if (r.iBndId == 0)
        t.field(u"iBndId").setNull();
    else
        setI(u"iBndId", r.iBndId);
    setS(u"sBndMed", r.sBndMed);
    setS(u"sBndDesc", r.sBndDesc);
    setS(u"sBndCre", r.sBndCre);
    setI(u"iCrePerMedia", r.iCrePerMedia);
    setI(u"iCreOutBanda", r.iCreOutBanda);
    setI(u"iCreFrmSco", r.iCreFrmSco);
    setI(u"iCreSosp", r.iCreSosp);
    setI(u"iCreRecup", r.iCreRecup);
    setI(u"iCreCredito", r.iCreCredito);
    setI(u"iEncId", r.iEncId);
    setS(u"sEncSDesc", r.sEncSDesc);
    setS(u"bCreNota", r.bCreNota.join(QStringLiteral("\r\n")));
    setI(u"iAcsId", r.iAcsId);
    setI(u"iAnsId", r.iAnsId);
    setI(u"iAnaId", iAnaId);
    t.field(u"dInsert").setVariant(start);
    t.field(u"dStart").setVariant(start);
    t.field(u"dEnd").setVariant(end);
}

namespace {

// The stored values of a record, for telling whether a row needs writing.
bool sameStored(const TRecCre& a, const TRecCre& b) {
    // Averages are compared in hundredths, so float noise alone never rewrites a row. The activity
    // counts and debtState are not stored, so they are not compared.
    return a.iCreId == b.iCreId && a.iSitId == b.iSitId && a.sClsSDesc == b.sClsSDesc && a.sAnnoScol == b.sAnnoScol &&
           std::llround(a.fCreMediaVoti * 100) == std::llround(b.fCreMediaVoti * 100) && a.iBndId == b.iBndId &&
           a.sBndMed == b.sBndMed && a.sBndDesc == b.sBndDesc && a.sBndCre == b.sBndCre &&
           a.iCrePerMedia == b.iCrePerMedia && a.iCreOutBanda == b.iCreOutBanda && a.iCreFrmSco == b.iCreFrmSco &&
           a.iCreSosp == b.iCreSosp && a.iCreRecup == b.iCreRecup && a.iCreCredito == b.iCreCredito &&
           a.iEncId == b.iEncId && a.sEncSDesc == b.sEncSDesc && a.bCreNota == b.bCreNota && a.iAcsId == b.iAcsId &&
           a.iAnsId == b.iAnsId;
}

} // namespace

// Builds one record per cell in the cells' order. A cell without a student gets an empty record
// that is never written. Returns whether ClsCre.xml exists.
bool CreditSheet::Load(std::vector<SheetCell> cells, const QHash<int, Year>& years) {
    m_years = years;
    dpk::Table cre;
    const bool exists = openIfExists(cre, m_folder, QStringLiteral("ClsCre.xml"));
    // Counts the link rows of each credit id in one activity file, so that a record's activity
    // count needs no further reading.
    auto ticked = [&](const QString& name) {
        QHash<int, int> count; // credit id → activities ticked
        dpk::Table t;
        if (openIfExists(t, m_folder, name))
            for (t.first(); !t.eof(); t.next())
                count[int(t.field(u"iCreId").asInt())] += 1;
        return count;
    };
    const QHash<int, int> school = ticked(QStringLiteral("ClsCreSco.xml"));
    const QHash<int, int> training = ticked(QStringLiteral("ClsCreFrm.xml"));
    // New credit ids continue after the highest one found in any of the three files.
    int nextId = NextCreditId(m_folder);
    // A deque keeps the reference rec valid while later records are appended.
    std::deque<TRecCre> records;
    m_stored.assign(cells.size(), false);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const SheetCell& cell = cells[i];
        const Year year = m_years.value(cell.col);
        TRecCre& rec = records.emplace_back();
        if (!cell.student)
            continue;
        // The student's row of the course year; for the current year its situation's.
        if (exists)
            for (cre.first(); !cre.eof(); cre.next()) {
                // The current year matches by situation and school year. Earlier years match by
                // student and course year, and the first matching row wins.
                const bool match = year.current ? cre.field(u"iSitId").asInt() == cell.student->iSitId &&
                                                      cre.field(u"iAnsId").asInt() == year.iAnsId
                                                : cre.field(u"iAnaId").asInt() == cell.student->iAnaId &&
                                                      cre.field(u"iAcsId").asInt() == year.iAcsId;
                if (match) {
                    rec = FromRow(cre);
                    m_stored[i] = true;
                    break;
                }
            }
        // Only the current year gets a new record. Earlier years without a row keep iSitId 0 and
        // are skipped below.
        if (!m_stored[i] && year.current) {
            rec.iSitId = cell.student->iSitId;
            rec.iAnsId = year.iAnsId;
            rec.iAcsId = year.iAcsId;
            rec.sAnnoScol = year.sAnnoScol;
            rec.sClsSDesc = year.sClsSDesc;
        }
        if (rec.iSitId == 0)
            continue; // no situation that year: nothing to show or keep
        // Only records without a stored id take a new one, each the next number.
        if (rec.iCreId == 0)
            rec.iCreId = nextId++;
        rec.schoolActivities = school.value(rec.iCreId);
        rec.trainingActivities = training.value(rec.iCreId);
        // DebtState reads ClsDeb.xml again for each record.
        rec.debtState = DebtState(m_folder, rec.iSitId);
    }
    m_records.Reset(std::move(cells), std::move(records));
    return exists;
}

void CreditSheet::Save(const std::function<std::pair<QVariant, QVariant>(int)>& dates) { write(dates, false); }

void CreditSheet::StoreIds(const std::function<std::pair<QVariant, QVariant>(int)>& dates) { write(dates, true); }

// Each record with a situation and a student is matched to a row. StoreIds only fills missing
// credit ids, Save rewrites rows whose stored values differ, and records without a row are added
// with the dates the caller gives for their school year.
void CreditSheet::write(const std::function<std::pair<QVariant, QVariant>(int)>& dates, bool idsOnly) {
    ScopedSave save(classdata::workFilePath(m_folder, QStringLiteral("ClsCre.xml")),
                    classdata::emptyWorkTable(QStringLiteral("ClsCre.xml")), QString());
    dpk::Table& t = save.Rows();
    const std::vector<SheetCell>& cells = m_records.Cells();
    // Works on a copy, so m_stored changes only after Write has returned; if Write throws, it
    // stays as it was.
    std::vector<bool> stored = m_stored;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const TRecCre& rec = m_records.RecordOf(i);
        if (rec.iSitId == 0 || !cells[i].student)
            continue;
        // The row of the record: by situation and year, by credit id only for a row without
        // situation.
        auto seek = [&t](const auto& matches) {
            for (t.first(); !t.eof(); t.next())
                if (matches())
                    return true;
            return false;
        };
        // The second search runs only when the first finds nothing. It matches rows without a
        // situation by credit id.
        const bool found =
            seek(
                [&] { return t.field(u"iSitId").asInt() == rec.iSitId && t.field(u"iAnsId").asInt() == rec.iAnsId; }) ||
            seek([&] { return t.field(u"iSitId").isNull() && t.field(u"iCreId").asInt() == rec.iCreId; });
        if (found) {
            if (idsOnly) {
                // With idsOnly, only an empty or zero iCreId is filled, and every other field is
                // left alone.
                if (t.field(u"iCreId").isNull() || t.field(u"iCreId").asInt() == 0) {
                    t.edit();
                    t.field(u"iCreId").setInt(rec.iCreId);
                    t.post();
                }
            } else if (!sameStored(FromRow(t), rec)) {
                // The row keeps its own dates.
                const QVariant inserted = t.field(u"dInsert").variant();
                const QVariant start = t.field(u"dStart").variant();
                const QVariant end = t.field(u"dEnd").variant();
                t.edit();
                ToRow(rec, cells[i].student->iAnaId, start, end, t);
                t.field(u"dInsert").setVariant(inserted);
                t.post();
            }
        } else {
            const auto [start, end] = dates(rec.iAnsId);
            save.Add([&](dpk::Table& row) { ToRow(rec, cells[i].student->iAnaId, start, end, row); });
        }
        stored[i] = true;
    }
    save.Write();
    m_stored = stored;
}

// --- Activities ------------------------------------------------------------------------------

QString ActivityList::linkFile() const {
    // School activities link through ClsCreSco.xml, and any other kind through ClsCreFrm.xml.
    return m_kind == School ? QStringLiteral("ClsCreSco.xml") : QStringLiteral("ClsCreFrm.xml");
}

void ActivityList::Show(int iCreId) {
    m_creId = iCreId;
    Reload();
}

// Lists the whole catalogue in file order, ticking the activities linked to m_creId. A credit id
// of 0 ticks none, and a missing catalogue leaves the list empty. Any unsaved ticks are dropped.
void ActivityList::Reload() {
    m_items.clear();
    m_modified = false;
    const bool school = m_kind == School;
    const QStringView idField = school ? u"iScoId" : u"iFrmId";
    QSet<int> linked;
    dpk::Table links;
    if (m_creId != 0 && openIfExists(links, m_folder, linkFile()))
        for (links.first(); !links.eof(); links.next())
            if (links.field(u"iCreId").asInt() == m_creId)
                linked.insert(int(links.field(idField).asInt()));
    dpk::Table catalogue;
    if (!openIfExists(catalogue, m_folder, school ? QStringLiteral("Sco_Scol.xml") : QStringLiteral("Frm_Form.xml")))
        return;
    for (catalogue.first(); !catalogue.eof(); catalogue.next()) {
        const int id = int(catalogue.field(idField).asInt());
        m_items.push_back({id, catalogue.field(school ? u"sScoLDesc" : u"sFrmLDesc").asString(), linked.contains(id)});
    }
}

// Returns false, changing nothing, for credit id 0, an index out of range or a tick that is
// already in that state.
bool ActivityList::SetTicked(std::size_t index, bool ticked) {
    if (m_creId == 0 || index >= m_items.size() || m_items[index].ticked == ticked)
        return false;
    m_items[index].ticked = ticked;
    m_modified = true;
    return true;
}

int ActivityList::Ticked() const {
    return int(std::count_if(m_items.begin(), m_items.end(), [](const Item& i) { return i.ticked; }));
}

// Credit id 0 writes nothing. The file's own id field is iCreScoId or iCreFrmId.
void ActivityList::Save(const QVariant& start, const QVariant& end, int iClsId) {
    if (m_creId == 0)
        return;
    const bool school = m_kind == School;
    const QStringView idField = school ? u"iScoId" : u"iFrmId";
    ScopedSave save(classdata::workFilePath(m_folder, linkFile()), classdata::emptyWorkTable(linkFile()),
                    school ? QStringLiteral("iCreScoId") : QStringLiteral("iCreFrmId"));
    // linked is filled by the RemoveOwned predicate, so the adding loop below relies on
    // RemoveOwned having run first.
    QSet<int> linked;
    QSet<int> ticked;
    for (const Item& i : m_items)
        if (i.ticked)
            ticked.insert(i.id);
    // Among this credit's rows, the first link to each ticked activity is kept. Unticked
    // activities and repeated links are removed.
    save.RemoveOwned([&](const dpk::Table& row) {
        if (row.field(u"iCreId").asInt() != m_creId)
            return false;
        const int activity = int(row.field(idField).asInt());
        if (ticked.contains(activity) && !linked.contains(activity)) {
            linked.insert(activity);
            return false;
        }
        return true; // unticked, or a second link to the same activity
    });
    // Adds a link for each ticked activity that had no kept row. Training links also carry iClsId.
    for (const Item& i : m_items) {
        if (!i.ticked || linked.contains(i.id))
            continue;
        save.Add([&](dpk::Table& row) {
            row.field(u"iCreId").setInt(m_creId);
            row.field(idField).setInt(i.id);
            row.field(u"dInsert").setVariant(start);
            row.field(u"dStart").setVariant(start);
            row.field(u"dEnd").setVariant(end);
            if (!school)
                row.field(u"iClsId").setInt(iClsId);
        });
    }
    save.Write();
    m_modified = false;
}

// --- Single-student layout ----------------------------------------------------------------------

const QStringList& SingleStudentHeadings() {
    static const QStringList headings{QStringLiteral("Anno"),      QStringLiteral("Classe"),
                                      QStringLiteral("Media"),     QStringLiteral("Banda"),
                                      QStringLiteral("Min-Max"),   QStringLiteral("Cr. media"),
                                      QStringLiteral("Debiti"),    QStringLiteral("Scol + Form"),
                                      QStringLiteral("Cr. Sosp."), QStringLiteral("Rec/Integrazione"),
                                      QStringLiteral("Credito"),   QStringLiteral("Encomio"),
                                      QStringLiteral("Nota")};
    return headings;
}

// Points into the record for the integer columns the board edits, and returns nullptr for every
// other column.
int* SingleStudentAmount(TRecCre& rec, int col) {
    switch (col) {
    case colCrPerMedia: return &rec.iCrePerMedia;
    case colFrmSco: return &rec.iCreFrmSco;
    case colSosp: return &rec.iCreSosp;
    case colRecup: return &rec.iCreRecup;
    case colCredito: return &rec.iCreCredito;
    default: return nullptr;
    }
}

QString SingleStudentText(const TRecCre& rec, int col) {
    // The const_cast only reuses the column lookup, and the amount is only read. An amount of 0
    // shows as blank.
    if (int* amount = SingleStudentAmount(const_cast<TRecCre&>(rec), col))
        return *amount == 0 ? QString() : QString::number(*amount);
    switch (col) {
    case colAnno: return rec.sAnnoScol;
    case colClasse: return rec.sClsSDesc;
    // Two decimals with a comma, as every average of the boards.
    case colMedia:
        // An average of 0 shows as blank. For example, 7.5 shows as "7,50".
        return rec.fCreMediaVoti == 0
                   ? QString()
                   : QString::number(rec.fCreMediaVoti, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    case colBanda: return rec.sBndMed;
    case colMinMax: return rec.sBndCre;
    case colEncomio: return rec.sEncSDesc;
    // Shows "Si" when the note's lines joined together hold any non-blank text.
    case colNota: return rec.bCreNota.join(QString()).trimmed().isEmpty() ? QString() : QStringLiteral("Si");
    default: return {};
    }
}

// Only the commendation and note columns are edited through a selector; every other column returns
// none.
std::optional<TipoSelettore> SingleStudentKind(int col) {
    switch (col) {
    case colEncomio: return selEncomio;
    case colNota: return selNotaCredito;
    default: return std::nullopt;
    }
}

} // namespace board::credits
