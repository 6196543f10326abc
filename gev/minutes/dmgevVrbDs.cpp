/*
 * Loads a class's work-folder files into the minutes data modules and serves the meeting's output
 * files to reports through the print modules. TdmgevVrbDs::Load reads the mandatory files
 * (failures become EMinutesLoadError), builds and reloads the remedial join, and turns unreadable
 * optional files into empty tables; TdmgevVrbFinDs::Load runs it and then adds the final meeting's
 * files. TdmgevVrbPrint keeps one Set per report dataset of the meeting's output contract:
 * BindMinutesFiles records the folder and print phase, Bind loads the declared tables into a
 * report binding, and RowMoved, FollowStudent and SetLetterType filter tables as the report walks.
 * The four module instances sit in QPointers, made by the two Make functions and returned by the
 * accessors.
 */
#include "gev/minutes/dmgevVrbDs.h"

#include "gev/classdata/workfolder.h"
#include "gev/minutes/minutesrules.h"
#include "platform/datapacket/error.h"
#include "platform/files/atomicfile.h"
#include "platform/report/error.h"

#include <QFileInfo>

#include <algorithm>

#include <QPointer>

namespace {

// Shared start of every load error; each failure appends two carriage returns and its own reason.
const QString kLoadFailed = QStringLiteral("Impossibile completare il caricamento, mancano dei file!");

// QPointer makes each accessor return nullptr before its Make function runs and after the owner
// deletes the module.
QPointer<TdmgevVrbDs> g_vrbDs;
QPointer<TdmgevVrbReport> g_vrbReport;
QPointer<TdmgevVrbFinReport> g_vrbFinReport;
QPointer<TdmgevVrbFinDs> g_vrbFinDs;

} // namespace

TdmgevVrbDs::TdmgevVrbDs(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("dmgevVrbDs")); }

// The path is Path plus the file name, so Load must set Path first. Only dpk::Error is turned into
// EMinutesLoadError; other exceptions pass through unchanged.
void TdmgevVrbDs::loadMandatory(dpk::Table& table, const char* name) {
    try {
        table.loadFromFile(classdata::workFilePath(Path, QString::fromLatin1(name)));
    } catch (const dpk::Error& e) {
        throw EMinutesLoadError(kLoadFailed + QStringLiteral("\r\r") + e.message());
    }
}

// Any dpk::Error leaves an empty table of the file's declared fields, so later code finds the
// fields and zero rows.
void TdmgevVrbDs::loadOptional(dpk::Table& table, const char* name) {
    try {
        table.loadFromFile(classdata::workFilePath(Path, QString::fromLatin1(name)));
    } catch (const dpk::Error&) {
        table = classdata::emptyWorkTable(QString::fromLatin1(name));
    }
}

void TdmgevVrbDs::Load(const QString& workFolder) {
    // Both "C:/w" and "C:/w/" become "C:/w/", so workFilePath can append a bare file name.
    Path = workFolder.endsWith(QLatin1Char('/')) ? workFolder : workFolder + QLatin1Char('/');
    loadMandatory(CDSDoc, "DocCls.xml");
    loadMandatory(CDSClsMat, "ClsMat.xml");
    loadMandatory(CDSListaAlu, "ClsAlu.xml");
    loadMandatory(CDSClsSes, "ClsSes.xml");
    loadMandatory(CDSAluMat, "AluMat.xml");
    // Session is read from row 0, so an empty session file is refused here, after all five
    // mandatory files have loaded.
    if (CDSClsSes.isEmpty())
        throw EMinutesLoadError(kLoadFailed + QStringLiteral("\r\rClsSes.xml: nessuna sessione"));
    const dpk::Table& s = CDSClsSes;
    // Only the first session row counts; a missing field gives 0 in intOf and an empty string in
    // textOf instead of an error.
    auto intOf = [&](const char* f) {
        const int i = s.fieldIndex(QString::fromLatin1(f));
        return i < 0 ? 0 : s.variantAt(0, i).toInt();
    };
    auto textOf = [&](const char* f) {
        return s.hasField(QString::fromLatin1(f)) ? s.stringAt(0, s.fieldIndex(QString::fromLatin1(f))) : QString();
    };
    Session = {.iClsSesId = intOf("iClsSesId"),
               .iAnsId = intOf("iAnsId"),
               .iAcsId = intOf("iAcsId"),
               .iAcsAnnoCorso = intOf("iAcsAnnoCorso"),
               .iSfiId = intOf("iSfiId"),
               .sAnnoScol = textOf("sAnnoScol"),
               .sClsDesc = textOf("sClsDesc")};
    // MeetingKind is virtual, so when TdmgevVrbFinDs runs this base Load the join goes to the
    // final meeting's folder. Any std::exception from writing or reloading the join becomes
    // EMinutesLoadError with its what() text.
    try {
        minutes::WriteRemedialJoin(Path, MeetingKind());
        CdsRecuperi.loadFromFile(
            classdata::workFilePath(minutes::OutputFolder(Path, MeetingKind()), QStringLiteral("Recuperi.cds")));
    } catch (const std::exception& e) {
        throw EMinutesLoadError(kLoadFailed + QStringLiteral("\r\r") + QString::fromUtf8(e.what()));
    }
    // Grades may be missing for a term meeting but are required for the final one.
    if (MeetingKind() == minutes::Meeting::Term)
        loadOptional(CDSVoti, "ClsVot.xml");
    else
        loadMandatory(CDSVoti, "ClsVot.xml");
    loadOptional(CDSClsTas, "ClsTas.xml");
    loadOptional(CDSClsAss, "ClsAss.xml");
    loadOptional(CDSClsGdz, "ClsGdz.xml");
    loadOptional(CDSClsNot, "ClsNot.xml");
    // The three debt files load as a group: if any of them fails, all three become empty,
    // including those already read.
    try {
        CDSClsDeb.loadFromFile(classdata::workFilePath(Path, QStringLiteral("ClsDeb.xml")));
        CDSDebEsi.loadFromFile(classdata::workFilePath(Path, QStringLiteral("DebEsi.xml")));
        CDSDebTip.loadFromFile(classdata::workFilePath(Path, QStringLiteral("DebTip.xml")));
    } catch (const dpk::Error&) {
        CDSClsDeb = classdata::emptyWorkTable(QStringLiteral("ClsDeb.xml"));
        CDSDebEsi = classdata::emptyWorkTable(QStringLiteral("DebEsi.xml"));
        CDSDebTip = classdata::emptyWorkTable(QStringLiteral("DebTip.xml"));
    }
}

TdmgevVrbFinDs::TdmgevVrbFinDs(QObject* parent) : TdmgevVrbDs(parent) {
    setObjectName(QStringLiteral("dmgevVrbFinDs"));
}

void TdmgevVrbFinDs::Load(const QString& workFolder) {
    // The base runs first, so Path and Session are set and a mandatory failure throws before any
    // final-meeting file is read; Esi_Esito is the only mandatory file added here.
    TdmgevVrbDs::Load(workFolder);
    loadOptional(CDSClsFin, "ClsFin.xml");
    loadOptional(CDSClsCre, "ClsCre.xml");
    loadOptional(CDSClsCreFrm, "ClsCreFrm.xml");
    loadOptional(CDSClsCreSco, "ClsCreSco.xml");
    loadOptional(CDSCreFrm, "Frm_Form.xml");
    loadOptional(CDSCreSco, "Sco_Scol.xml");
    loadOptional(CDSClsVtp, "ClsVtp.xml");
    loadOptional(CDSClsAiu, "ClsAiu.xml");
    loadMandatory(CDSEsi_Esito, "Esi_Esito.xml");
}

// --- The print half of the minutes modules ------------------------------------------------

namespace {

// The master–detail links of the print modules, by dataset name: when the report moves in the
// master, each detail keeps the rows of the master's student.
struct Link {
    const char* master;
    std::vector<const char*> details;
    const char* key = "iSitId"; // the student field of both
};

// Both lists are built once. The key defaults to iSitId; debts link on iAnaId, and the last final
// link uses two fields, which valuesOf and the value filter split on ';'.
const std::vector<Link>& linksOf(minutes::Meeting meeting) {
    static const std::vector<Link> term = {
        {"CDSAluIns", {"CDSAluNote", "CDSGiudizio", "CDSAluVotIns"}},
        {"CDSAluDeb", {"CDSDebiti"}, "iAnaId"},
        {"CDSAluLet", {"CDSGiudizio", "CDSAluVot"}},
        {"CDSAlunni", {"CDSAluNote", "CDSGiudizio", "CDSAluVot", "cdsAluMat"}},
    };
    static const std::vector<Link> final = {
        {"CDSAlunni",
         {"CDSAluNote", "CDSGiudizio", "CDSAluVot", "CDSAluVotNoRel", "CDSDebitiAnnoPrec", "CDSRiepilogoCrediti",
          "CDSDebiti", "CDSAiuti", "cdsCondotta", "CDSCrediti", "CDSCreFrm", "CDSCreSco", "cdsEsito"}},
        {"CDSAluLet",
         {"CDSDebitiLettere", "CDSDebitiAnnoPrec", "CDSGiudizio", "CDSAluVot", "CDSRiepilogoCrediti", "CDSAiuti",
          "cdsCondotta", "CDSCrediti", "CDSCreFrm", "CDSCreSco", "cdsEsito"}},
        {"CDSAluNP", {"CDSAluNote", "CDSGiudizio", "CDSAluVot"}},
        {"cdsAluS", {"CDSAluNote", "CDSGiudizio", "CDSAluVot"}},
        {"CDSAluIns", {"CDSAluNote", "CDSGiudizio", "CDSAluVot"}},
        {"CDSAluNoIns", {"CDSAluNote", "CDSGiudizio", "CDSAluVot"}},
        {"CDSAluAiuti", {"CDSAluNote", "CDSGiudizio", "CDSDebiti", "CDSAiuti"}},
        {"CDSAluDebiti", {"CDSAluNote", "CDSGiudizio", "CDSDebiti", "CDSAiuti"}},
        {"CDSAluPro", {"CDSGiudizio"}},
        {"CDSAluCre", {"CDSCrediti", "CDSCreFrm", "CDSCreSco"}},
        {"CDSDebitiLettere", {"CDSAluNote"}, "iSitId;iClsSesMatId"},
    };
    return meeting == minutes::Meeting::Term ? term : final;
}

// One value per ';'-separated field, in order: "iSitId;iClsSesMatId" gives two values. An unknown
// field, or a table past its last row, gives an invalid QVariant for that position.
QVariantList valuesOf(const dpk::Table& t, const QString& fields) {
    QVariantList values;
    for (const QString& f : fields.split(QLatin1Char(';'))) {
        const int i = t.fieldIndex(f);
        values << (i < 0 || t.eof() ? QVariant() : t.field(i).variant());
    }
    return values;
}

} // namespace

// One per report dataset; several Sets may share one file. The table stays null until Bind loads
// it and is dropped by CloseAll.
struct TdmgevVrbPrint::Set {
    QString name;    // "Vrb_frdDatiGen"
    QString dataset; // "CDSDatiGen"
    const minutes::OutputFile* file = nullptr;
    std::unique_ptr<dpk::Table> table; // while a print uses it
};

// Names are prefix plus report dataset, or plus the dataset when the report name is empty: report
// "frdDatiGen" in a term module gives "Vrb_frdDatiGen", and dataset "cdsCondotta" alone in a final
// module gives "VrbFin_cdsCondotta".
TdmgevVrbPrint::TdmgevVrbPrint(minutes::Meeting meeting, QObject* parent) : QObject(parent), m_meeting(meeting) {
    for (const minutes::OutputFile& f : minutes::OutputContract(meeting)) {
        for (const auto& [report, dataset] : f.datasets) {
            auto set = std::make_unique<Set>();
            set->name = Prefix() + (report.isEmpty() ? dataset : report);
            set->dataset = dataset;
            set->file = &f;
            m_sets.push_back(std::move(set));
        }
    }
}

TdmgevVrbPrint::~TdmgevVrbPrint() = default;

QString TdmgevVrbPrint::Prefix() const {
    return m_meeting == minutes::Meeting::Term ? QStringLiteral("Vrb_") : QStringLiteral("VrbFin_");
}

QList<QPair<QString, QString>> TdmgevVrbPrint::DataSetFiles() const {
    QList<QPair<QString, QString>> list;
    for (const auto& s : m_sets)
        list.append({s->name, s->file->name});
    return list;
}

// Case-insensitive linear search; with duplicates the earliest Set in contract order wins, and
// byDataset below follows the same rule.
TdmgevVrbPrint::Set* TdmgevVrbPrint::find(const QString& name) const {
    for (const auto& s : m_sets)
        if (s->name.compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

TdmgevVrbPrint::Set* TdmgevVrbPrint::byDataset(const QString& dataset) const {
    for (const auto& s : m_sets)
        if (s->dataset.compare(dataset, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

bool TdmgevVrbPrint::HasDataSet(const QString& name) const { return find(name) != nullptr; }

// Reads the file in the given folder, not in the bound one; an unknown name gives an empty list.
QStringList TdmgevVrbPrint::FieldsOf(const QString& name, const QString& workFolder) const {
    const Set* s = find(name);
    if (!s)
        return {};
    return classdata::fileFieldNames(
        classdata::workFilePath(minutes::OutputFolder(workFolder, m_meeting), s->file->name));
}

// With every table gone, Table returns nullptr and restrict, RowMoved and SetLetterType do nothing
// until the next Bind.
void TdmgevVrbPrint::CloseAll() {
    for (auto& s : m_sets)
        s->table.reset();
    m_workFolder.clear();
    m_printPhase = 0;
}

void TdmgevVrbPrint::BindMinutesFiles(const QString& workFolder, int printPhase) {
    // Tables of the previous print are dropped before the new folder is recorded.
    CloseAll();
    m_workFolder = workFolder;
    m_printPhase = printPhase;
}

// Uses m_workFolder, so BindMinutesFiles must come first. Names outside the module are skipped
// without error; the file's existence is checked before reading so the two failures get different
// messages.
void TdmgevVrbPrint::Bind(rpt::DataBinding& binding, const QStringList& declared) {
    for (const QString& name : declared) {
        Set* s = find(name);
        if (!s)
            continue;
        const QString folder = minutes::OutputFolderName(m_meeting);
        const QString path = classdata::workFilePath(minutes::OutputFolder(m_workFolder, m_meeting), s->file->name);
        if (!QFileInfo(path).isFile())
            throw rpt::Error(QStringLiteral("Il file \"%1/%2\" del verbale non esiste: salvare il verbale prima di "
                                            "stamparlo (archivio dati '%3').")
                                 .arg(folder, s->file->name, s->name));
        auto table = std::make_unique<dpk::Table>();
        try {
            table->loadFromFile(path);
            if (!s->file->index.isEmpty())
                table->setIndexFieldNames(s->file->index);
        } catch (const dpk::Error& e) {
            throw rpt::Error(QStringLiteral("Il file \"%1/%2\" del verbale non si legge: %3")
                                 .arg(folder, s->file->name, e.message()));
        }
        // The Set keeps the table, replacing any earlier one; the binding owns only the dataset
        // wrapper that points at it.
        s->table = std::move(table);
        binding.addOwned(s->name, std::make_unique<rpt::TableDataSet>(s->table.get()));
    }
}

dpk::Table* TdmgevVrbPrint::Table(const QString& name) {
    Set* s = find(name);
    return s ? s->table.get() : nullptr;
}

dpk::Table* TdmgevVrbPrint::tableOf(const QString& dataset) const {
    Set* s = byDataset(dataset);
    return s ? s->table.get() : nullptr;
}

// A dataset not loaded by this print is ignored; after filtering, the cursor goes to the first
// matching row.
void TdmgevVrbPrint::restrict(const QString& dataset, const QString& fields, const QVariantList& values) {
    dpk::Table* t = tableOf(dataset);
    if (!t)
        return;
    t->setValueFilter(fields, values);
    t->first();
}

void TdmgevVrbPrint::ResetFilters() {
    for (auto& s : m_sets) {
        if (s->table) {
            s->table->clearValueFilter();
            s->table->first();
        }
    }
}

// Only the final module follows the student here; a term module ignores the call.
void TdmgevVrbPrint::FollowStudent(const QVariant& iSitId) {
    if (m_meeting == minutes::Meeting::Final)
        restrict(QStringLiteral("CDSDebitiAnnoPrec"), QStringLiteral("iSitId"), {iSitId});
}

// Does nothing when the master is unknown, not loaded or past its last row. Example: final module,
// CDSAlunni on student 42 restricts CDSAluNote, CDSGiudizio and the other listed details to iSitId
// 42.
void TdmgevVrbPrint::RowMoved(const QString& name) {
    const Set* master = find(name);
    if (!master || !master->table || master->table->eof())
        return;
    const dpk::Table& m = *master->table;
    for (const Link& link : linksOf(m_meeting)) {
        if (master->dataset.compare(QLatin1String(link.master), Qt::CaseInsensitive) != 0)
            continue;
        const QString key = QString::fromLatin1(link.key);
        const QVariantList values = valuesOf(m, key);
        for (const char* detail : link.details)
            restrict(QString::fromLatin1(detail), key, values);
    }
    const QString remedial =
        m_meeting == minutes::Meeting::Term ? QStringLiteral("CdsRecuperi") : QStringLiteral("cdsRecuperi");
    // A grade row: the remedial rows of its student and subject in the print phase.
    const bool gradeRow = master->dataset.compare(QLatin1String("CDSAluVot"), Qt::CaseInsensitive) == 0 ||
                          (m_meeting == minutes::Meeting::Final &&
                           master->dataset.compare(QLatin1String("CDSAluVotNoRel"), Qt::CaseInsensitive) == 0);
    // Example: grade row with iSitId 42 and iMatId 7, print phase 1, keeps the remedial rows
    // matching (42, 7, 1).
    if (gradeRow) {
        QVariantList values = valuesOf(m, QStringLiteral("iSitId;iMatId"));
        values << m_printPhase;
        restrict(remedial, QStringLiteral("iSitId;iMatId;iAnsFreDwgId"), values);
    }
    // A taxonomy component: its values for the student and subject of the current subject row
    // (or grade row).
    if (master->dataset.compare(QLatin1String("cdsCmpTass"), Qt::CaseInsensitive) == 0) {
        // The subject row comes from cdsAluMat when loaded, otherwise from the meeting's grade
        // table; its two values plus the component's iCmpScaId fill the three filter fields.
        const dpk::Table* row = tableOf(QStringLiteral("cdsAluMat"));
        if (!row)
            row = tableOf(m_meeting == minutes::Meeting::Term ? QStringLiteral("CDSAluVot")
                                                              : QStringLiteral("CDSAluVotNoRel"));
        if (row) {
            QVariantList values = valuesOf(*row, QStringLiteral("iSitId;iClsSesMatId"));
            values << valuesOf(m, QStringLiteral("iCmpScaId"));
            restrict(QStringLiteral("cdsTass"), QStringLiteral("iSitId;iClsSesMatId;iCmpScaId"), values);
        }
    }
}

// Nothing when the letters dataset is not loaded. Filtering moves the cursor to the first row,
// which would disturb a report already walking the letters, hence the refusal. Example: type "p"
// keeps rows with Tipo "P".
void TdmgevVrbPrint::SetLetterType(const rpt::DataBinding& binding, const QString& type) {
    Set* s = byDataset(QStringLiteral("CDSAluLet"));
    if (!s || !s->table)
        return;
    if (binding.isWalking(s->name))
        throw rpt::Error(
            QStringLiteral("Le lettere ('%1') non si possono filtrare mentre la stampa le scorre.").arg(s->name));
    if (type.isEmpty())
        s->table->clearValueFilter();
    else
        s->table->setValueFilter(QStringLiteral("Tipo"), QVariantList{type.toUpper()});
    s->table->first();
}

// A missing file gives nullopt, unlike a present file with no rows or no iSitId field, which gives
// an empty list; invalid ids are skipped, and an unreadable file throws rpt::Error.
std::optional<QList<int>> TdmgevVrbPrint::ListedStudents(const QString& workFolder) const {
    const QString path =
        classdata::workFilePath(minutes::OutputFolder(workFolder, m_meeting), QStringLiteral("AluIns.cds"));
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    dpk::Table t;
    try {
        t.loadFromFile(path);
    } catch (const dpk::Error& e) {
        throw rpt::Error(QStringLiteral("Il file \"%1/AluIns.cds\" del verbale non si legge: %2")
                             .arg(minutes::OutputFolderName(m_meeting), e.message()));
    }
    QList<int> ids;
    const int f = t.fieldIndex(u"iSitId");
    for (int r = 0; f >= 0 && r < t.recordCount(); ++r)
        if (const QVariant v = t.variantAt(r, f); v.isValid())
            ids << v.toInt();
    return ids;
}

TdmgevVrbReport::TdmgevVrbReport(QObject* parent) : TdmgevVrbPrint(minutes::Meeting::Term, parent) {
    setObjectName(QStringLiteral("dmgevVrbReport"));
}

double TdmgevVrbReport::MinutesAverage(dpk::Table& CDSVoti, int iSitId, int iClsSesId, const QString& workFolder) {
    return minutes::MinutesAverage(CDSVoti, iSitId, iClsSesId, workFolder);
}

TdmgevVrbFinReport::TdmgevVrbFinReport(QObject* parent) : TdmgevVrbPrint(minutes::Meeting::Final, parent) {
    setObjectName(QStringLiteral("dmgevVrbFinReport"));
}

TdmgevVrbDs* dmgevVrbDs() { return g_vrbDs; }
TdmgevVrbReport* dmgevVrbReport() { return g_vrbReport; }
TdmgevVrbFinReport* dmgevVrbFinReport() { return g_vrbFinReport; }
TdmgevVrbFinDs* dmgevVrbFinDs() { return g_vrbFinDs; }

// Both modules are Qt children of owner, which deletes them; the other two are made by
// MakeMinutesModulesAfterMain.
void MakeMinutesModulesBeforeMain(QObject* owner) {
    g_vrbDs = new TdmgevVrbDs(owner);
    g_vrbReport = new TdmgevVrbReport(owner);
}

void MakeMinutesModulesAfterMain(QObject* owner) {
    g_vrbFinReport = new TdmgevVrbFinReport(owner);
    g_vrbFinDs = new TdmgevVrbFinDs(owner);
}
