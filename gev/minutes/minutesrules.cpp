/*
 * Rules of the minutes that need no window: classifying subjects by name, reading the session's
 * class subjects, averaging a student's grades, joining the remedial files, checking vote counts
 * and picking one student's rows. Fields of dpk::Table are looked up by name throughout.
 * MinutesAverage loads "ClsMat.xml" and filters through ReadClassSubjects. WriteRemedialJoin
 * builds through BuildRemedialJoin before it touches the disk.
 */
#include "gev/minutes/minutesrules.h"

#include "gev/classdata/workfolder.h"
#include "platform/datapacket/error.h"
#include "platform/files/atomicfile.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace minutes {
namespace {

// Whole-value match after trimming, with case ignored: " condotta " matches, but "CONDOTTA 1" does
// not.
bool isName(const QString& value, QLatin1String name) {
    return value.trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

// Three separate passes fix the priority: conduct, then religion, then physical education. A code
// of "RELIGIONE" with a long name of "CONDOTTA" gives Conduct.
SubjectKind SubjectKindOf(const QString& code, const QString& longName, const QString& shortName) {
    for (const QString* v : {&code, &longName, &shortName})
        if (isName(*v, QLatin1String("CONDOTTA")))
            return SubjectKind::Conduct;
    for (const QString* v : {&code, &longName, &shortName})
        if (isName(*v, QLatin1String("RELIGIONE")))
            return SubjectKind::Religion;
    for (const QString* v : {&code, &longName, &shortName})
        if (isName(*v, QLatin1String("EDUCAZIONE FISICA")) || isName(*v, QLatin1String("SCIENZE MOTORIE")))
            return SubjectKind::PhysicalEducation;
    return SubjectKind::Other;
}

QHash<int, ClassSubject> ReadClassSubjects(const dpk::Table& clsMatIn, int iClsSesId) {
    QHash<int, ClassSubject> out;
    for (int row = 0; row < clsMatIn.recordCount(); ++row) {
        // A column the table lacks reads as an invalid QVariant, so toInt gives 0 and toString
        // gives "".
        auto value = [&](const char* field) {
            const int i = clsMatIn.fieldIndex(QString::fromLatin1(field));
            return i < 0 ? QVariant() : clsMatIn.variantAt(row, i);
        };
        // Rows with no iClsSesId column, or a null in it, are kept for any session.
        if (value("iClsSesId").isValid() && value("iClsSesId").toInt() != iClsSesId)
            continue;
        const int id = value("iClsSesMatId").toInt();
        // The first row of each iClsSesMatId wins, and later duplicates are ignored.
        if (out.contains(id))
            continue;
        ClassSubject s;
        s.iClsSesMatId = id;
        s.iMatId = value("iMatId").toInt();
        s.sMatLDesc = value("sMatLDesc").toString();
        s.sMatSDesc = value("sMatSDesc").toString();
        s.sMatCodCorvex = value("sMatCodCorvex").toString();
        s.iMatRmaPstOrdine = value("iMatRmaPstOrdine").toInt();
        // Counts when the column is absent or null, or when its value is exactly 1. A value of 0
        // or 2 leaves the subject out.
        s.inAverage = !value("iMatInMedia").isValid() || value("iMatInMedia").toInt() == 1;
        s.kind = SubjectKindOf(s.sMatCodCorvex, s.sMatLDesc, s.sMatSDesc);
        out.insert(id, s);
    }
    return out;
}

double MinutesAverage(dpk::Table& grades, int iSitId, int iClsSesId, const QString& workFolder) {
    if (grades.isEmpty())
        return 0;
    const QString clsMatFile = classdata::workFilePath(workFolder, QStringLiteral("ClsMat.xml"));
    if (!QFileInfo::exists(clsMatFile))
        return 0;
    dpk::Table clsMat;
    clsMat.loadFromFile(clsMatFile);
    const QHash<int, ClassSubject> subjects = ReadClassSubjects(clsMat, iClsSesId);
    const int sit = grades.requireField(u"iSitId");
    const int inAverage = grades.fieldIndex(u"bValInMed");
    const int subject = grades.requireField(u"iClsSesMatId");
    const int value = grades.requireField(u"iValDato");
    const int session = grades.fieldIndex(u"iClsSesId");
    // Keyed by subject, so each subject's mean is taken separately and summed in a fixed order.
    std::map<int, std::pair<double, int>> bySubject; // ordered by iClsSesMatId
    for (int row = 0; row < grades.recordCount(); ++row) {
        if (grades.variantAt(row, sit).toInt() != iSitId)
            continue;
        // When bValInMed is present, only rows with 1 count.
        if (inAverage >= 0 && grades.variantAt(row, inAverage).toInt() != 1)
            continue;
        // Filters by session only when the column exists and a positive session was asked for.
        if (session >= 0 && iClsSesId > 0 && grades.variantAt(row, session).toInt() != iClsSesId)
            continue;
        const QVariant v = grades.variantAt(row, value);
        // A null grade is skipped, not counted as 0.
        if (!v.isValid())
            continue;
        const auto it = subjects.constFind(grades.variantAt(row, subject).toInt());
        if (it == subjects.constEnd() || !it->inAverage)
            continue;
        auto& [sum, count] = bySubject[it->iClsSesMatId];
        sum += v.toDouble();
        ++count;
    }
    if (bySubject.empty())
        return 0;
    double total = 0;
    // The mean of the subject means, not of all grades. Grades 6 and 8 in one subject and 5 in
    // another give (7 + 5) / 2 = 6, not 19 / 3 ≈ 6.33.
    for (const auto& [id, sc] : bySubject)
        total += sc.first / sc.second;
    return total / static_cast<double>(bySubject.size());
}

dpk::Table BuildRemedialJoin(const QString& workFolder) {
    // Rec.xml comes first and drives the join, with one result row per Rec row. The others are
    // looked up against it.
    static const char* const kFiles[] = {"Rec.xml", "TipoRec.xml", "FasiRec.xml", "EsitoRec.xml", "ProvaRec.xml"};
    std::vector<dpk::Table> sources;
    for (const char* name : kFiles) {
        dpk::Table t;
        t.loadFromFile(classdata::workFilePath(workFolder, QString::fromLatin1(name)));
        sources.push_back(std::move(t));
    }
    std::vector<dpk::FieldDef> fields;
    auto taken = [&](const QString& name) {
        for (const dpk::FieldDef& f : fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // The union of all fields, compared without case. A name keeps the declaration from the
    // earliest file that has it.
    for (const dpk::Table& t : sources)
        for (const dpk::FieldDef& f : t.fields())
            if (!taken(f.name))
                fields.push_back(f);
    dpk::Table result(fields);
    static const char* const kKeys[] = {"iTreId", "iEreId", "iAnsFreDwgId", "iPvrId"};
    dpk::Table& rec = sources[0];
    // Writes every field of the source row into the current result row by name. A name shared by
    // several matched files ends with the value from the last one copied.
    auto copyRow = [&](const dpk::Table& from, int row) {
        for (int i = 0; i < from.fieldCount(); ++i) {
            const dpk::Value v = from.valueAt(row, i);
            result.field(from.fields()[static_cast<std::size_t>(i)].name).setValue(v);
        }
    };
    for (int row = 0; row < rec.recordCount(); ++row) {
        result.append();
        copyRow(rec, row);
        for (std::size_t s = 1; s < sources.size(); ++s) {
            const dpk::Table& other = sources[s];
            // For each key held by both Rec and the other file, the first row of the other file
            // with an equal value is copied. A null key in Rec skips the lookup, and a file
            // matching on two keys is copied twice.
            for (const char* key : kKeys) {
                const QString k = QString::fromLatin1(key);
                if (!other.hasField(k) || !rec.hasField(k))
                    continue;
                const QVariant want = rec.variantAt(row, rec.fieldIndex(k));
                if (!want.isValid())
                    continue;
                const int ki = other.fieldIndex(k);
                for (int o = 0; o < other.recordCount(); ++o)
                    if (other.variantAt(o, ki) == want) {
                        copyRow(other, o);
                        break;
                    }
            }
        }
        result.post();
    }
    result.mergeChangeLog();
    return result;
}

// The join and its bytes are made before the folder is created, so a failing build writes nothing.
// mkpath also succeeds when the folder already exists.
void WriteRemedialJoin(const QString& workFolder, Meeting meeting) {
    const dpk::Table join = BuildRemedialJoin(workFolder);
    const QByteArray bytes = join.saveToBytes(dpk::FileForm::Binary);
    const QString folder = OutputFolder(workFolder, meeting);
    if (!QDir().mkpath(folder))
        throw dpk::Error(QStringLiteral("Impossibile creare la cartella \"%1\"").arg(folder));
    files::writeFileAtomically(classdata::workFilePath(folder, QStringLiteral("Recuperi.cds")), bytes);
}

std::optional<int> ParseVoteCount(const QString& value) {
    const QString t = value.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Only ASCII '0'–'9' pass, so "-1", "+3", "1.0" and non-ASCII digits all give nothing. " 12 "
    // gives 12.
    for (const QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    bool ok = false;
    // toInt fails on overflow, so "99999999999" also gives nothing.
    const int n = t.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Checked in this order: missing, negative, then not a majority. 5 for and 5 against fails, 6 for
// and 5 against passes, and 0 for and 0 against fails.
QString MajorityVotesProblem(std::optional<int> favour, std::optional<int> against) {
    if (!favour || !against)
        return QStringLiteral("Indicare i voti favorevoli e contrari.");
    if (*favour < 0 || *against < 0)
        return QStringLiteral("I voti devono essere numeri interi non negativi.");
    if (*favour <= *against)
        return QStringLiteral("A maggioranza i voti favorevoli devono superare i contrari.");
    return QString();
}

// Compares as strings, so an integer key 5 matches a cell "5". A blank key or "0" gives an empty
// copy that keeps the table's fields.
dpk::Table RowsOf(const dpk::Table& table, const QString& keyField, const QVariant& key) {
    dpk::Table out = table.emptyCopy();
    if (!key.isValid() || key.toString().trimmed().isEmpty() || key.toString() == QLatin1String("0"))
        return out;
    const int k = table.requireField(keyField);
    for (int row = 0; row < table.recordCount(); ++row) {
        if (table.variantAt(row, k).toString() != key.toString())
            continue;
        out.append();
        for (int i = 0; i < table.fieldCount(); ++i)
            out.field(i).setValue(table.valueAt(row, i));
        out.post();
    }
    out.mergeChangeLog();
    return out;
}

} // namespace minutes
