/*
 * Names the two data files and their field layouts, builds paths inside a data folder, loads each
 * file into row structs, orders names for the boards, and decides whether the data files must be
 * extracted again from the input files. readGeneral and readSubjects load a file and hand the
 * table to generalRows or subjectRows, which also accept a table already loaded. extractionNeeded
 * relies on hasDataFile and dataFilePath to compare file times.
 */
#include "tav/core/tavfiles.h"

#include "platform/datapacket/table.h"
#include "platform/files/paths.h"

#include <QFileInfo>

namespace tav {

QString generalFileName() { return QStringLiteral("generale.cds"); }
QString subjectsFileName() { return QStringLiteral("materie.cds"); }

// The general file's fields with their types and string widths; the names are the ones generalRows
// requires.
std::vector<dpk::FieldDef> generalFields() {
    using namespace dpk;
    return {intField(QStringLiteral("iidAlunno")),
            stringField(QStringLiteral("sClasseIndirizzo"), 100),
            stringField(QStringLiteral("sCognomeNome"), 50),
            floatField(QStringLiteral("fMediaVtp")),
            floatField(QStringLiteral("fMediaVot")),
            intField(QStringLiteral("iInsufficienze")),
            intField(QStringLiteral("iDebAnnoP")),
            intField(QStringLiteral("iDebSanati")),
            intField(QStringLiteral("iDebAnnoC")),
            stringField(QStringLiteral("sEsito"), 50),
            intField(QStringLiteral("iCondotta")),
            intField(QStringLiteral("iOreAss")),
            intField(QStringLiteral("iCredito")),
            stringField(QStringLiteral("sAns"), 20),
            stringField(QStringLiteral("sSess"), 50),
            stringField(QStringLiteral("sSexLDesc"), 20),
            intField(QStringLiteral("NC"))};
}

// The subject file's fields with their types and string widths; the names are the ones subjectRows
// requires.
std::vector<dpk::FieldDef> subjectFields() {
    using namespace dpk;
    return {intField(QStringLiteral("iidAlunno")),         stringField(QStringLiteral("sCognomeNome"), 50),
            stringField(QStringLiteral("sMatLDesc"), 100), floatField(QStringLiteral("fMediaVtp")),
            floatField(QStringLiteral("fMediaVot")),       stringField(QStringLiteral("sDtdLDesc"), 100),
            intField(QStringLiteral("iOreAss")),           stringField(QStringLiteral("sDocNome"), 50),
            intField(QStringLiteral("DebitiP")),           intField(QStringLiteral("NC"))};
}

// A blank or all-space folder gives an empty path, which hasDataFile treats as no file. The
// separator is added before the name is joined, so the folder may end with one or not.
QString dataFilePath(const QString& folder, const QString& name) {
    if (folder.trimmed().isEmpty())
        return QString();
    return files::resolvePath(files::withTrailingSeparator(folder) + name);
}

bool hasDataFile(const QString& folder, const QString& name) {
    const QString path = dataFilePath(folder, name);
    // Only an existing regular file counts; a folder with the file's name does not.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

namespace {

// A null field gives no value, so a missing average stays apart from 0.
std::optional<double> optFloat(const dpk::Table& t, int f) {
    return t.field(f).isNull() ? std::nullopt : std::optional<double>(t.field(f).asFloat());
}

std::optional<qint64> optInt(const dpk::Table& t, int f) {
    return t.field(f).isNull() ? std::nullopt : std::optional<qint64>(t.field(f).asInt());
}

} // namespace

std::vector<GeneralRow> readGeneral(const QString& path) {
    dpk::Table t;
    t.loadFromFile(path);
    return generalRows(t);
}

// Fields are looked up by name once, before the loop, so the column order in the file does not
// matter. The table is taken by non-const reference because walking it moves its cursor.
std::vector<GeneralRow> generalRows(dpk::Table& t) {
    const int fId = t.requireField(u"iidAlunno"), fCls = t.requireField(u"sClasseIndirizzo"),
              fName = t.requireField(u"sCognomeNome"), fVtp = t.requireField(u"fMediaVtp"),
              fVot = t.requireField(u"fMediaVot"), fIns = t.requireField(u"iInsufficienze"),
              fDebP = t.requireField(u"iDebAnnoP"), fSan = t.requireField(u"iDebSanati"),
              fDebC = t.requireField(u"iDebAnnoC"), fEsito = t.requireField(u"sEsito"),
              fCond = t.requireField(u"iCondotta"), fAss = t.requireField(u"iOreAss"),
              fCre = t.requireField(u"iCredito"), fAns = t.requireField(u"sAns"), fSess = t.requireField(u"sSess"),
              fSex = t.requireField(u"sSexLDesc"), fNC = t.requireField(u"NC");
    std::vector<GeneralRow> rows;
    rows.reserve(std::size_t(t.recordCount()));
    for (t.first(); !t.eof(); t.next()) {
        GeneralRow r;
        r.iidAlunno = t.field(fId).asInt();
        r.sClasseIndirizzo = t.field(fCls).asString();
        r.sCognomeNome = t.field(fName).asString();
        r.fMediaVtp = optFloat(t, fVtp);
        r.fMediaVot = optFloat(t, fVot);
        r.iInsufficienze = optInt(t, fIns);
        r.iDebAnnoP = optInt(t, fDebP);
        r.iDebSanati = optInt(t, fSan);
        r.iDebAnnoC = optInt(t, fDebC);
        r.sEsito = t.field(fEsito).asString();
        r.iCondotta = optInt(t, fCond);
        r.iOreAss = optInt(t, fAss);
        r.iCredito = optInt(t, fCre);
        r.sAns = t.field(fAns).asString();
        r.sSess = t.field(fSess).asString();
        r.sSexLDesc = t.field(fSex).asString();
        // Only a stored 1 marks the student as unclassified.
        r.NC = t.field(fNC).asInt() == 1;
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<SubjectRow> readSubjects(const QString& path) {
    dpk::Table t;
    t.loadFromFile(path);
    return subjectRows(t);
}

std::vector<SubjectRow> subjectRows(dpk::Table& t) {
    const int fId = t.requireField(u"iidAlunno"), fName = t.requireField(u"sCognomeNome"),
              fMat = t.requireField(u"sMatLDesc"), fVtp = t.requireField(u"fMediaVtp"),
              fVot = t.requireField(u"fMediaVot"), fDtd = t.requireField(u"sDtdLDesc"),
              fAss = t.requireField(u"iOreAss"), fDoc = t.requireField(u"sDocNome"), fDebP = t.requireField(u"DebitiP"),
              fNC = t.requireField(u"NC");
    std::vector<SubjectRow> rows;
    rows.reserve(std::size_t(t.recordCount()));
    for (t.first(); !t.eof(); t.next()) {
        SubjectRow r;
        r.iidAlunno = t.field(fId).asInt();
        r.sCognomeNome = t.field(fName).asString();
        r.sMatLDesc = t.field(fMat).asString();
        r.fMediaVtp = optFloat(t, fVtp);
        r.fMediaVot = optFloat(t, fVot);
        r.sDtdLDesc = t.field(fDtd).asString();
        r.iOreAss = optInt(t, fAss);
        r.sDocNome = t.field(fDoc).asString();
        // A null DebitiP becomes -1, the value the boards read as no previous-year debt row.
        r.DebitiP = t.field(fDebP).isNull() ? -1 : t.field(fDebP).asInt();
        r.NC = t.field(fNC).asInt() == 1;
        rows.push_back(std::move(r));
    }
    return rows;
}

// Names are compared ignoring case first; only names equal apart from case fall back to the
// case-sensitive comparison, so no two distinct names tie and the sort is repeatable ("Rossi"
// before "rossi").
bool nameBefore(const QString& a, const QString& b) {
    if (const int c = QString::compare(a, b, Qt::CaseInsensitive); c != 0)
        return c < 0;
    return a < b;
}

// The input files whose modification times extractionNeeded compares with the data files.
QStringList lupInputFiles() {
    return {QStringLiteral("ClsSes.xml"), QStringLiteral("ClsAlu.xml"),    QStringLiteral("ClsMat.xml"),
            QStringLiteral("AluMat.xml"), QStringLiteral("MatRmaPst.xml"), QStringLiteral("CmpSca.xml"),
            QStringLiteral("ClsVot.xml"), QStringLiteral("ClsVtp.xml"),    QStringLiteral("ClsAss.xml"),
            QStringLiteral("ClsDeb.xml"), QStringLiteral("ClsFin.xml"),    QStringLiteral("Esi_Esito.xml"),
            QStringLiteral("ClsCre.xml"), QStringLiteral("DocCls.xml"),    QStringLiteral("Ans.xml")};
}

// Extraction is needed when either data file is missing, or when any input file present is newer
// than the older of the two data files. With the data files written at 10:00 and 10:05, an input
// changed at 10:02 triggers it. Input files that are absent are ignored.
bool extractionNeeded(const QString& folder) {
    if (!hasDataFile(folder, generalFileName()) || !hasDataFile(folder, subjectsFileName()))
        return true;
    const QDateTime written = std::min(QFileInfo(dataFilePath(folder, generalFileName())).lastModified(),
                                       QFileInfo(dataFilePath(folder, subjectsFileName())).lastModified());
    for (const QString& name : lupInputFiles()) {
        const QFileInfo input(dataFilePath(folder, name));
        if (input.isFile() && input.lastModified() > written)
            return true;
    }
    return false;
}

} // namespace tav
