/*
 * Runs the report prints of a class's scrutiny data. A Run loads the class files of the work
 * folder as tables, binds the data sets that the templates declare, and keeps them linked while
 * the report walks them. When the report moves on cdsClsAlu, cdsClsMatAss, cdsAluCmp or cdsClsDeb,
 * the dependent sets get a new value filter for the current student, subject or debt, and both
 * minutes modules hear of every move. The derived sets are rebuilt from the session's subjects
 * when binding ends and at each part start. Report variables switch filters and absence columns,
 * and report functions read the Run's own cached copies of class files. Render binds the minutes
 * modules to their files before making the Run, and closes both modules afterwards even when the
 * print fails.
 */
#include "gev/prints/dmgevReport.h"

#include "gev/app/gevUGlobals.h"
#include "gev/classdata/averages.h"
#include "gev/classdata/dunUSGConst.h"
#include "gev/classdata/workfolder.h"
#include "gev/minutes/dmgevVrbDs.h"
#include "gev/minutes/minutesfiles.h"
#include "platform/datapacket/error.h"
#include "platform/datapacket/table.h"
#include "platform/report/error.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

// The module that MakeReportModule creates. Being a QPointer, it reads null once its owner deletes
// the module, so dmgevReport() then returns nullptr instead of a dangling pointer.
QPointer<TdmgevReport> g_report;

// How a class data set comes to be.
enum class Source {
    File,    // the file as it is
    Built,   // built from another data set's file when bound
    StandIn, // the file, or an empty table of its declared fields when it is missing
};

// One entry of kClassSets: the data set name the templates use, the work-folder file behind it,
// and how its table is made. Every lookup of the name ignores case.
struct ClassSet {
    const char* name;
    const char* file;
    Source source;
};

// The class data sets of a print; a missing file of a set that is not a stand-in makes a print
// that declares the set fail.
constexpr ClassSet kClassSets[] = {
    {"cdsClsSes", "ClsSes.xml", Source::File},        {"cdsClsAlu", "ClsAlu.xml", Source::File},
    {"cdsClsMat", "ClsMat.xml", Source::File},        {"cdsClsMatAss", "ClsMat.xml", Source::Built},
    {"CdsListaMaterie", "ClsMat.xml", Source::Built}, {"cdsNrCmp", "ClsMat.xml", Source::File},
    {"cdsClsMatDeb", "ClsMat.xml", Source::File},     {"cdsInfoSed", "InfoSed.xml", Source::File},
    {"cdsClsVot", "ClsVot.xml", Source::StandIn},     {"cdsClsVtp", "ClsVtp.xml", Source::StandIn},
    {"cdsClsAss", "ClsAss.xml", Source::StandIn},     {"cdsClsDeb", "ClsDeb.xml", Source::StandIn},
    {"cdsClsCre", "ClsCre.xml", Source::StandIn},     {"cdsClsCre3", "ClsCre.xml", Source::StandIn},
    {"cdsClsCre4", "ClsCre.xml", Source::StandIn},    {"cdsClsCre5", "ClsCre.xml", Source::StandIn},
    {"cdsClsFin", "ClsFin.xml", Source::StandIn},     {"cdsEsi_Esito", "Esi_Esito.xml", Source::StandIn},
    {"cdsDocCls", "DocCls.xml", Source::StandIn},     {"cdsDocClsOrdinati", "DocClsOrdinati.xml", Source::StandIn},
    {"cdsAluMat", "AluMat.xml", Source::File},        {"cdsAluMaterie", "AluMat.xml", Source::Built},
    {"cdsAluCmp", "AluMat.xml", Source::Built},       {"cdsClsGdz", "ClsGdz.xml", Source::StandIn},
};

// A linear, case-insensitive search. nullptr means the name is not a class set: bind leaves such a
// name to the minutes modules, and FieldsOf asks the modules for its fields.
const ClassSet* findClassSet(const QString& name) {
    for (const ClassSet& s : kClassSets)
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QString latin(const char* s) { return QString::fromLatin1(s); }

// The comparison ignores case, so a template name such as "CDSCLSALU" matches "cdsClsAlu".
bool same(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The component the boards show last (the conduct grade of a student's subjects).
constexpr int kLastComponent = 6;

// A subject is conduct by its code, whatever its names say.
bool isConduct(const dpk::Table& t, int row) {
    // A table without sMatCodCorvex has no conduct rows, so buildSubjectColumns gives every
    // subject of such a table an absence column.
    const int f = t.fieldIndex(u"sMatCodCorvex");
    return f >= 0 && t.stringAt(row, f).trimmed().compare(QLatin1String("CONDOTTA"), Qt::CaseInsensitive) == 0;
}

// An unknown field yields an invalid QVariant. Callers read that as 0 through toInt() or as an
// empty text through toString(), so they never check the field first.
QVariant at(const dpk::Table& t, int row, const char* field) {
    const int f = t.fieldIndex(latin(field));
    return f < 0 ? QVariant() : t.variantAt(row, f);
}

QVariant current(const dpk::Table& t, const char* field) {
    // Reads the table's current row, not a numbered one. An unknown field, or a table past its
    // end, gives an invalid QVariant, and the linking code passes that value on instead of
    // failing.
    const int f = t.fieldIndex(latin(field));
    return f < 0 || t.eof() ? QVariant() : t.field(f).variant();
}

// Appends the visible row `row` of `source` to `target` (same fields), then lets `change` alter
// the new row before it is posted.
void copyRow(const dpk::Table& source, int row, dpk::Table& target,
             const std::function<void(dpk::Table&)>& change = {}) {
    // Fields are matched by name. A target field that the source lacks (cdsAluCmp's iCmpOrder)
    // stays unset unless `change` fills it, and a source field that the target lacks is dropped.
    target.append();
    for (int f = 0; f < source.fieldCount(); ++f) {
        const int t = target.fieldIndex(source.fields()[size_t(f)].name);
        if (t >= 0)
            target.field(t).setValue(source.valueAt(row, f));
    }
    if (change)
        change(target);
    target.post();
}

// An integer argument of a report function: a number, or a text spelling one; nothing for a
// null argument or anything else (the function then gives an empty result).
std::optional<int> intArg(const rpt::Value& v) {
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    // A text such as "3" converts to 3. A fraction such as 2.5 fails the whole-number test, and so
    // does a text that is not a number; both give nothing.
    const double d = v.toNumber(&ok);
    if (!ok || d != double(qint64(d)))
        return std::nullopt;
    return int(d);
}

// An invalid QVariant, for instance from a field that does not exist, becomes an empty text, so
// the function results print as blanks instead of nulls.
rpt::Value text(const QVariant& v) { return v.isValid() ? rpt::Value(v.toString()) : rpt::Value(QString()); }

// One report function: its name, the dictionary text, and its smallest and largest argument count.
// add(), Functions() and TemplateFunctions() all read kFunctions, so the three lists always agree
// on names and arity.
struct FunctionSpec {
    const char* name;
    const char* description;
    int minArgs;
    int maxArgs;
};

// gev's report functions with the descriptions the dictionary shows.
constexpr FunctionSpec kFunctions[] = {
    {"GETTPRECUPERO",
     "GETTPRECUPERO(<Alunno>, <Materia>)/Il tipo di recupero (descrizione lunga) assegnato "
     "all'alunno (iSitId) nella materia (iMatId) nella fase di recupero delle stampe.",
     2, 2},
    {"GETAMMISSIONE",
     "GETAMMISSIONE(<Alunno>)/Il voto (descrizione breve) dell'alunno (iSitId) alla voce "
     "AMMISSIONE della sessione.",
     1, 1},
    {"GETQUALIFICA",
     "GETQUALIFICA(<Alunno>)/Il voto (descrizione breve) dell'alunno (iSitId) alla voce "
     "QUALIFICA della sessione.",
     1, 1},
    {"GETNOTE",
     "GETNOTE(<Alunno>, <Materia della sessione>)/La nota del docente per l'alunno (iSitId) nella "
     "materia della sessione (iClsSesMatId).",
     2, 2},
    {"GETGIUDIZIO", "GETGIUDIZIO(<Alunno>)/Il giudizio dell'alunno (iSitId) nella sessione; vuoto se manca.", 1, 1},
    {"GETINDIRIZZO",
     "GETINDIRIZZO(<Alunno>)/L'indirizzo dell'alunno (iSitId): via, a capo, CAP e comune, "
     "provincia tra parentesi; vuoto se l'alunno non c'è.",
     1, 1},
    {"GETELENCODEBITI",
     "GETELENCODEBITI(<Alunno>)/Le materie (nome lungo) dei debiti dell'alunno (iSitId), "
     "separate da virgole.",
     1, 1},
    {"GETELENCOREC",
     "GETELENCOREC(<Alunno>)/Le materie (nome breve) dei recuperi dell'alunno (iSitId) nella "
     "fase di recupero delle stampe, separate da virgole.",
     1, 1},
    {"TIPOLETTERA",
     "TIPOLETTERA(<Tipo>)/Limita le lettere del verbale finale a quelle del tipo dato; "
     "restituisce un testo vuoto.",
     1, 1},
    {"TIPOLETTERANF",
     "TIPOLETTERANF(<Tipo>)/Limita le lettere del verbale intermedio a quelle del tipo dato; "
     "restituisce un testo vuoto.",
     1, 1},
    {"GETMEDIA",
     "GETMEDIA(<Alunno>, <'VOT' o 'VTP'>, <Materia della sessione o 0>)/La media dell'alunno "
     "(iSitId) sui voti assegnati (VOT) o proposti (VTP), di tutte le materie (0) o di una materia "
     "della sessione (iClsSesMatId), con due decimali; 0 per un tipo diverso da VOT e VTP.",
     3, 3},
};

constexpr const char* kCategory = "Mirello Scrutinio";

// One report variable as the dictionary lists it. variable() recognises the same names, ignoring
// case, and is where each one takes effect.
struct VariableSpec {
    const char* name;
    const char* description;
};

constexpr VariableSpec kVariables[] = {
    {"FILTRATABVERBALE", "Limita gli alunni (cdsClsAlu) a quelli elencati in AluIns.cds del verbale (quello "
                         "finale se c'è); valore vuoto."},
    {"RESETTABVERBALE", "Toglie il limite di FILTRATABVERBALE e torna al primo alunno; valore vuoto."},
    {"RESETLETTERE", "Toglie il limite per tipo delle lettere di entrambi i verbali; valore vuoto."},
    {"YesColAssenze", "Accende le colonne delle assenze in cdsClsMatAss; valore vuoto."},
    {"NoColAssenze", "Spegne le colonne delle assenze in cdsClsMatAss; valore vuoto."},
    {"Nr. Componenti", "Il numero di colonne stampate per la materia corrente di cdsClsMatAss (componenti più "
                       "la colonna delle assenze); si scrive tra virgolette: \"Nr. Componenti\"."},
};

// The first row of "ClsSes.xml".
struct Session {
    // Every field stays 0 when ClsSes.xml has no rows.
    int iClsSesId = 0;
    int iAnsSesDwgId = 0;
    int iClsId = 0;
    int iAnsId = 0;
    int iAcsId = 0;
    int iAcsAnnoCorso = 0;
    int iSfiId = 0;
};

} // namespace

// --- One print -------------------------------------------------------------------------------

class TdmgevReport::Run {
public:
    // The report calls back through m_data. Each row move relinks the dependent sets, variable
    // names go to variable(), and every part start runs reset(), so one part's filters never carry
    // into the next. The functions are registered here, before bind, so every part has them.
    Run(const QString& workFolder, int phase, TdmgevVrbPrint& term, TdmgevVrbPrint& final)
        : m_folder(workFolder), m_phase(phase), m_term(term), m_final(final) {
        m_data.onRowMoved = [this](const QString& name, rpt::DataSet&) { rowMoved(name); };
        m_data.onVariable = [this](const QString& name) { return variable(name); };
        m_data.onPartStart = [this](int, const QString&, int) { reset(); };
        addFunctions();
    }

    rpt::DataBinding& data() { return m_data; }

    // The class sets are bound first, then both minutes modules get the same declared list. The
    // closing reset() sets the session restrictions and builds the derived sets only after both
    // modules have bound.
    void bind(const QStringList& declared) {
        for (const QString& name : declared) {
            if (const ClassSet* s = findClassSet(name))
                bindClassSet(*s);
        }
        m_term.Bind(m_data, declared);
        m_final.Bind(m_data, declared);
        reset();
    }

private:
    // A data set over one of the print's tables; the cdsClsMatAss one is built anew whenever
    // the report opens it, after the absence columns may have been switched.
    class Set : public rpt::TableDataSet {
    public:
        // onOpen is empty for every set except cdsClsMatAss. Its open() rebuilds the rows, so a
        // YesColAssenze or NoColAssenze given before the report opens the set changes its columns.
        Set(dpk::Table* table, std::function<void()> onOpen) : TableDataSet(table), m_onOpen(std::move(onOpen)) {}
        void open() override {
            if (m_onOpen)
                m_onOpen();
        }

    private:
        std::function<void()> m_onOpen;
    };

    // --- Files --------------------------------------------------------------------------------

    // A class file loaded without a file binding: the print never writes it back. A missing
    // stand-in file gives an empty table of the fields the work folder declares for it.
    std::unique_ptr<dpk::Table> load(const QString& file, bool standIn) {
        const QString path = classdata::workFilePath(m_folder, file);
        auto t = std::make_unique<dpk::Table>();
        if (!QFileInfo(path).isFile()) {
            if (!standIn)
                throw rpt::Error(
                    QStringLiteral("Manca il file \"%1\" nella cartella di lavoro: la stampa non si può eseguire.")
                        .arg(file));
            *t = classdata::emptyWorkTable(file);
            return t;
        }
        try {
            t->loadFromFile(path);
        } catch (const dpk::Error& e) {
            throw rpt::Error(
                QStringLiteral("Il file \"%1\" della cartella di lavoro non si legge: %2").arg(file, e.message()));
        }
        return t;
    }

    // The function's own copy of a class file, read once per print and never walked by the
    // report; a missing file reads as empty.
    dpk::Table& file(const char* name) {
        const QString key = latin(name).toLower();
        auto it = m_files.find(key);
        if (it == m_files.end())
            it = m_files.emplace(key, load(latin(name), true)).first;
        return *it->second;
    }

    const Session& session() {
        // Read once per Run. ClsSes.xml is required, so a missing file stops the print, while an
        // empty file leaves every id at 0.
        if (!m_session) {
            const auto t = load(QStringLiteral("ClsSes.xml"), false);
            Session s;
            if (!t->isEmpty()) {
                // Reads the field from the first row. A field missing from the file reads as 0.
                auto i = [&](const char* f) { return at(*t, 0, f).toInt(); };
                s = {i("iClsSesId"), i("iAnsSesDwgId"),  i("iClsId"), i("iAnsId"),
                     i("iAcsId"),    i("iAcsAnnoCorso"), i("iSfiId")};
            }
            m_session = s;
        }
        return *m_session;
    }

    // --- Binding ------------------------------------------------------------------------------

    dpk::Table* table(const char* name) {
        // Only sets bound through bindClassSet are here. The minutes modules' sets are not, so
        // table() returns nullptr for them.
        auto it = m_tables.find(latin(name).toLower());
        return it == m_tables.end() ? nullptr : it->second.get();
    }

    // The current row of a bound set the report stands on; nullptr when unbound or past its end.
    dpk::Table* on(const char* name) {
        dpk::Table* t = table(name);
        return t && !t->eof() ? t : nullptr;
    }

    void bindClassSet(const ClassSet& s) {
        const QString key = latin(s.name).toLower();
        // A set that is already bound keeps its table and its data set.
        if (m_tables.count(key))
            return;
        std::unique_ptr<dpk::Table> t;
        std::function<void()> onOpen;
        if (same(latin(s.name), "cdsClsMatAss")) {
            // A derived set starts as an empty copy of its source. Its rows come from reset() and,
            // for cdsClsMatAss, also from each open().
            t = std::make_unique<dpk::Table>(sessionSubjects().emptyCopy());
            onOpen = [this] { buildSubjectColumns(); };
        } else if (same(latin(s.name), "CdsListaMaterie")) {
            t = std::make_unique<dpk::Table>(sessionSubjects().emptyCopy());
        } else if (same(latin(s.name), "cdsAluMaterie")) {
            t = std::make_unique<dpk::Table>(studentSubjects().emptyCopy());
        } else if (same(latin(s.name), "cdsAluCmp")) {
            // cdsAluCmp carries one extra field, iCmpOrder, which buildStudentSets fills. FieldsOf
            // adds the same name so the dictionary matches the bound table.
            std::vector<dpk::FieldDef> fields = studentSubjects().fields();
            fields.push_back(dpk::intField(QStringLiteral("iCmpOrder")));
            t = std::make_unique<dpk::Table>(fields);
        } else {
            t = load(latin(s.file), s.source == Source::StandIn);
        }
        // m_tables owns the table; the Set keeps only a pointer to it.
        dpk::Table* raw = t.get();
        m_tables.emplace(key, std::move(t));
        m_data.addOwned(latin(s.name), std::make_unique<Set>(raw, std::move(onOpen)));
    }

    // The subjects and components of the session, in the file's order (cdsClsMat's rows).
    dpk::Table& sessionSubjects() {
        // Loaded once, required, and restricted to the session. The bound cdsClsMat is a separate
        // copy of the same file, so filters the report puts on cdsClsMat never change the source
        // of the derived sets.
        if (!m_subjects) {
            m_subjects = load(QStringLiteral("ClsMat.xml"), false);
            restrictSessionSubjects(*m_subjects);
        }
        return *m_subjects;
    }

    void restrictSessionSubjects(dpk::Table& t) {
        const Session& s = session();
        // Keeps the rows whose iClsSesId and iAnsSesDwgId are the session's and whose iCmpScaTass
        // is 0. The values pair with the field names in order.
        t.setValueFilter(QStringLiteral("iClsSesId;iAnsSesDwgId;iCmpScaTass"),
                         QVariantList{s.iClsSesId, s.iAnsSesDwgId, 0});
    }

    // The subjects and components of each student in the session, in study-plan order.
    dpk::Table& studentSubjects() {
        if (!m_studentSubjects) {
            m_studentSubjects = load(QStringLiteral("AluMat.xml"), false);
            restrictStudentSubjects(*m_studentSubjects);
        }
        return *m_studentSubjects;
    }

    void restrictStudentSubjects(dpk::Table& t) {
        t.setValueFilter(QStringLiteral("iClsSesId;iCmpScaTass"), QVariantList{session().iClsSesId, 0});
        // The index sorts by iMatRMaPstOrdine, then iScaId, then iCmpScaOrdine. That order is the
        // study-plan order the derived student sets inherit.
        t.setIndexFieldNames(QStringLiteral("iMatRMaPstOrdine;iScaId;iCmpScaOrdine"));
    }

    // cdsClsMatAss: one row per subject component, and after the components of each subject
    // other than conduct, while the absence columns are on, the subject's absence column.
    void buildSubjectColumns() {
        // Runs at every reset and every open of cdsClsMatAss. When the set is unbound there is
        // nothing to build.
        dpk::Table* t = table("cdsClsMatAss");
        if (!t)
            return;
        const dpk::Table& m = sessionSubjects();
        t->emptyTable();
        t->mergeChangeLog();
        // Subjects in the order they first appear, each with its distinct components.
        QList<int> subjects;
        QHash<int, QList<int>> rowsOf;
        QSet<QPair<int, int>> seen;
        // Example: rows with (subject, component) (10,1), (10,2), (20,1), (10,1) give subjects
        // [10, 20], rows 0 and 1 for 10, and row 2 for 20; the repeat of (10,1) is skipped. With
        // absence columns on and neither subject conduct, the table becomes 10/1, 10/2,
        // 10/absence, 20/1, 20/absence.
        for (int r = 0; r < m.recordCount(); ++r) {
            const int subject = at(m, r, "iClsSesMatId").toInt();
            const QPair<int, int> key{subject, at(m, r, "iCmpScaId").toInt()};
            if (seen.contains(key))
                continue;
            seen.insert(key);
            if (!rowsOf.contains(subject))
                subjects << subject;
            rowsOf[subject] << r;
        }
        for (int subject : subjects) {
            const QList<int>& rows = rowsOf[subject];
            for (int r : rows)
                copyRow(m, r, *t);
            // The absence column copies the subject's last component row, so it keeps that row's
            // subject ids. It then gets component 0 and the labels "Assenze" and "A". With
            // m_absenceColumns off, or for a conduct subject, no such row is added.
            if (m_absenceColumns && !isConduct(m, rows.last()))
                copyRow(m, rows.last(), *t, [](dpk::Table& a) {
                    a.field(u"iCmpScaId").setInt(0);
                    a.field(u"sCmpLDesc").setString(QStringLiteral("Assenze"));
                    a.field(u"sCmpSDesc").setString(QStringLiteral("A"));
                });
        }
        // Leaves the set on its first row, so the report starts its walk at the top.
        t->first();
    }

    // CdsListaMaterie: the first row of each subject with a place in the study plan.
    void buildSubjectList() {
        dpk::Table* t = table("CdsListaMaterie");
        if (!t)
            return;
        const dpk::Table& m = sessionSubjects();
        t->emptyTable();
        QSet<int> seen;
        // Only the first row of each subject is tested. A subject whose first row has
        // iMatRmaPstOrdine 0 or less is left out, even if a later row of it has a place.
        for (int r = 0; r < m.recordCount(); ++r) {
            const int subject = at(m, r, "iClsSesMatId").toInt();
            if (seen.contains(subject))
                continue;
            seen.insert(subject);
            if (at(m, r, "iMatRmaPstOrdine").toInt() > 0)
                copyRow(m, r, *t);
        }
        t->first();
    }

    // cdsAluMaterie: one row per student subject; cdsAluCmp: one row per component, the
    // component 6 last.
    void buildStudentSets() {
        // Both derived student sets come from the same restricted copy of AluMat.xml. If neither
        // set is bound, the file is not loaded.
        if (!table("cdsAluMaterie") && !table("cdsAluCmp"))
            return;
        const dpk::Table& a = studentSubjects();
        if (dpk::Table* t = table("cdsAluMaterie")) {
            // Clears the student filter that studentMoved may have set, so the rebuilt rows are
            // all visible.
            t->clearValueFilter();
            t->emptyTable();
            QSet<QPair<int, int>> seen;
            for (int r = 0; r < a.recordCount(); ++r) {
                // Keyed by subject and student, so each student subject gets one row even though
                // AluMat.xml has one row per component.
                const QPair<int, int> k{at(a, r, "iClsSesMatId").toInt(), at(a, r, "iSitId").toInt()};
                if (!seen.contains(k)) {
                    seen.insert(k);
                    copyRow(a, r, *t);
                }
            }
            t->first();
        }
        if (dpk::Table* t = table("cdsAluCmp")) {
            t->emptyTable();
            QSet<int> seen;
            // Keyed by component only. Each distinct component id appears once across all
            // students, taken from the first row that carries it.
            for (int r = 0; r < a.recordCount(); ++r) {
                const int c = at(a, r, "iCmpScaId").toInt();
                if (seen.contains(c))
                    continue;
                seen.insert(c);
                // Example: components 2, 6 and 3, in that order, get iCmpOrder 1, 999 and 1. The
                // iCmpOrder index then puts 6 after 2 and 3.
                copyRow(a, r, *t, [c](dpk::Table& x) { x.field(u"iCmpOrder").setInt(c == kLastComponent ? 999 : 1); });
            }
            t->setIndexFieldNames(QStringLiteral("iCmpOrder"));
            t->first();
        }
    }

    // Every set as at the start of a print: the restrictions of the session only, the derived
    // sets built again, the absence columns on, the minutes' sets whole.
    void reset() {
        // The order matters. Every filter is cleared first, then only the session restrictions
        // come back. The derived sets are then rebuilt from restricted sources with absence
        // columns on, and only at the end is every table put back on its first row.
        m_absenceColumns = true;
        for (auto& [key, t] : m_tables) {
            t->clearValueFilter();
            t->setFiltered(false);
        }
        if (dpk::Table* t = table("cdsClsMat"))
            restrictSessionSubjects(*t);
        if (dpk::Table* t = table("cdsAluMat"))
            restrictStudentSubjects(*t);
        if (dpk::Table* t = table("cdsClsGdz"))
            t->setValueFilter(QStringLiteral("iClsSesId"), QVariantList{session().iClsSesId});
        // The per-year credit sets keep only rows with iCreCredito above 0 through an expression
        // filter. The value filter that studentMoved sets works on top of it.
        for (const char* name : {"cdsClsCre3", "cdsClsCre4", "cdsClsCre5"})
            if (dpk::Table* t = table(name)) {
                t->setFilter(QStringLiteral("iCreCredito > 0"));
                t->setFiltered(true);
            }
        buildSubjectColumns();
        buildSubjectList();
        buildStudentSets();
        m_term.ResetFilters();
        m_final.ResetFilters();
        for (auto& [key, t] : m_tables)
            t->first();
    }

    // --- Linkage ------------------------------------------------------------------------------

    void restrict(const char* name, const QString& fields, const QVariantList& values) {
        // Unbound sets are skipped, so the linking code can name sets that a print does not
        // declare. After filtering, the set goes back to its first row, so the report sees the new
        // subset from its start.
        if (dpk::Table* t = table(name)) {
            t->setValueFilter(fields, values);
            t->first();
        }
    }

    // The course-year id of the credits of the third, fourth and fifth year as the session's
    // course year sees them; a year still to come reads an id no credit has.
    int creditYear(int year) {
        // Example: with iAcsId 40 and course year 4, year 3 reads 39, year 4 reads 40 and year 5
        // reads 50 (iAcsId + 10). A session in course year 1, 2, or above 5 reads 50 for every
        // year.
        const Session& s = session();
        const int future = s.iAcsId + 10;
        if (year > s.iAcsAnnoCorso || s.iAcsAnnoCorso < 3 || s.iAcsAnnoCorso > 5)
            return future;
        return s.iAcsId - (s.iAcsAnnoCorso - year);
    }

    void rowMoved(const QString& name) {
        // Dispatches by case-insensitive name. The minutes modules hear every move, including
        // moves of the sets handled here, after the class sets have been relinked.
        if (same(name, "cdsClsAlu"))
            studentMoved();
        else if (same(name, "cdsClsMatAss"))
            subjectColumnMoved();
        else if (same(name, "cdsAluCmp"))
            studentComponentMoved();
        else if (same(name, "cdsClsDeb"))
            debtMoved();
        m_term.RowMoved(name);
        m_final.RowMoved(name);
    }

    void studentMoved() {
        // Nothing is linked when cdsClsAlu is unbound or the report is past the last student.
        const dpk::Table* a = on("cdsClsAlu");
        if (!a)
            return;
        const QVariant sit = current(*a, "iSitId");
        const QVariant ana = current(*a, "iAnaId");
        const char* credits[] = {"cdsClsCre3", "cdsClsCre4", "cdsClsCre5"};
        // credits[year - 3] maps years 3, 4 and 5 to cdsClsCre3, cdsClsCre4 and cdsClsCre5. Each
        // is filtered by the student's iAnaId and the course-year id from creditYear.
        for (int year = 3; year <= 5; ++year)
            restrict(credits[year - 3], QStringLiteral("iAnaId;iAcsId"), {ana, creditYear(year)});
        for (const char* name : {"cdsClsCre", "cdsClsFin", "cdsAluMaterie", "cdsClsDeb"})
            restrict(name, QStringLiteral("iSitId"), {sit});
        restrict("cdsClsGdz", QStringLiteral("iSitId;iClsSesId"), {sit, session().iClsSesId});
        // The outcome set is linked through the student's iPosFinId, read from the function copy
        // of ClsFin.xml rather than from the bound cdsClsFin. A student without a row there passes
        // an invalid value as the filter.
        if (table("cdsEsi_Esito")) {
            const QVariant position =
                file("ClsFin.xml").lookup(QStringLiteral("iSitId"), {sit}, QStringLiteral("iPosFinId"));
            restrict("cdsEsi_Esito", QStringLiteral("iPosFinId"), {position});
        }
        m_final.FollowStudent(sit);
    }

    void subjectColumnMoved() {
        const dpk::Table* a = on("cdsClsAlu");
        const dpk::Table* m = on("cdsClsMatAss");
        // Without a current subject column nothing is linked. cdsDocCls depends on the subject
        // alone, so it is relinked even when no student is current; the grade, absence and debt
        // sets need both.
        if (!m)
            return;
        if (a) {
            const QVariant sit = current(*a, "iSitId");
            const QVariant subject = current(*m, "iClsSesMatId");
            // On an absence column iCmpScaId is 0, so there the grade sets are restricted to
            // component 0.
            for (const char* name : {"cdsClsVot", "cdsClsVtp"})
                restrict(name, QStringLiteral("iSitId;iClsSesMatId;iCmpScaId"),
                         {sit, subject, current(*m, "iCmpScaId")});
            restrict("cdsClsAss", QStringLiteral("iSitId;iClsSesMatId"), {sit, subject});
            // Debts are matched by iAnaId, the session's iAnsId and the subject's iMatId, not by
            // iSitId.
            restrict("cdsClsDeb", QStringLiteral("iAnaId;iAnsId;iMatId"),
                     {current(*a, "iAnaId"), session().iAnsId, current(*m, "iMatId")});
        }
        restrict("cdsDocCls", QStringLiteral("iClsId;iMatId"), {current(*m, "iClsId"), current(*m, "iMatId")});
    }

    void studentComponentMoved() {
        const dpk::Table* a = on("cdsClsAlu");
        const dpk::Table* s = on("cdsAluMaterie");
        const dpk::Table* c = on("cdsAluCmp");
        // All three sets must stand on a row. Otherwise the grade and absence sets keep their
        // previous restriction.
        if (!a || !s || !c)
            return;
        const QVariant sit = current(*a, "iSitId");
        const QVariant subject = current(*s, "iClsSesMatId");
        for (const char* name : {"cdsClsVot", "cdsClsVtp"})
            restrict(name, QStringLiteral("iSitId;iClsSesMatId;iCmpScaId"), {sit, subject, current(*c, "iCmpScaId")});
        restrict("cdsClsAss", QStringLiteral("iSitId;iClsSesMatId"), {sit, subject});
    }

    void debtMoved() {
        // Links the subject rows of the current debt's iMatId within this session.
        if (const dpk::Table* d = on("cdsClsDeb"))
            restrict("cdsClsMatDeb", QStringLiteral("iMatId;iClsSesId"), {current(*d, "iMatId"), session().iClsSesId});
    }

    // --- Variables ----------------------------------------------------------------------------

    void refuseWhileWalking(const char* name, const QString& what) {
        // Refuses a variable that changes the filter of a set the report is walking. The error
        // names both the variable and the set.
        if (m_data.isWalking(latin(name)))
            throw rpt::Error(
                QStringLiteral("%1 non si può usare mentre la stampa scorre '%2'.").arg(what, latin(name)));
    }

    // Every handled variable works through its side effect and reads as an empty text, except Nr.
    // Componenti. Any other name gives nothing, so this Run does not resolve it.
    std::optional<rpt::Value> variable(const QString& name) {
        if (same(name, "FILTRATABVERBALE") || same(name, "RESETTABVERBALE")) {
            dpk::Table* t = table("cdsClsAlu");
            if (!t)
                return rpt::Value(QString());
            refuseWhileWalking("cdsClsAlu", name.toUpper());
            if (same(name, "RESETTABVERBALE")) {
                t->clearValueFilter();
            } else {
                // The final minutes' list when there is one, else the term minutes'; without a
                // list no student is listed.
                std::optional<QList<int>> ids = m_final.ListedStudents(m_folder);
                if (!ids)
                    ids = m_term.ListedStudents(m_folder);
                QList<QVariantList> keys;
                for (int id : ids.value_or(QList<int>()))
                    keys.append(QVariantList{id});
                t->setValueFilter(QStringLiteral("iSitId"), keys);
            }
            t->first();
            return rpt::Value(QString());
        }
        if (same(name, "RESETLETTERE")) {
            m_term.SetLetterType(m_data, QString());
            m_final.SetLetterType(m_data, QString());
            return rpt::Value(QString());
        }
        if (same(name, "YesColAssenze") || same(name, "NoColAssenze")) {
            // This only sets the flag. cdsClsMatAss picks it up on its next open, and the next
            // part's reset turns it back on.
            m_absenceColumns = same(name, "YesColAssenze");
            return rpt::Value(QString());
        }
        if (same(name, "Nr. Componenti"))
            return rpt::Value(printedColumns());
        return std::nullopt;
    }

    // The columns cdsClsMatAss prints for its current subject: its components and, when the
    // subject has one, the absence column.
    int printedColumns() {
        // Example: a subject with components 1 and 2 and an absence column gives 3. With no
        // current row the result is 0.
        const dpk::Table* m = on("cdsClsMatAss");
        if (!m)
            return 0;
        const QVariant subject = current(*m, "iClsSesMatId");
        const int f = m->fieldIndex(u"iClsSesMatId");
        int n = 0;
        for (int r = 0; r < m->recordCount(); ++r)
            if (m->variantAt(r, f) == subject)
                ++n;
        return n;
    }

    // --- Functions ----------------------------------------------------------------------------

    void add(const char* name, std::function<rpt::Value(const QList<rpt::Value>&)> call) {
        // Only names listed in kFunctions are registered, with that entry's description and
        // argument limits. Any other name is dropped without an error.
        for (const FunctionSpec& s : kFunctions) {
            if (qstrcmp(s.name, name) == 0) {
                m_data.functions.add({latin(s.name), latin(kCategory), QString::fromUtf8(s.description), s.minArgs,
                                      s.maxArgs, std::move(call)});
                return;
            }
        }
    }

    // The grade text of the student in the session's pseudo-subject with code `code`.
    rpt::Value pseudoSubjectGrade(const rpt::Value& student, const char* code) {
        // The pseudo-subject is found by its code within the session in the function copy of
        // ClsMat.xml. The student's grade is then read from ClsVot.xml by that iClsSesMatId. If no
        // such subject exists, the result is an empty text.
        const std::optional<int> sit = intArg(student);
        if (!sit)
            return rpt::Value(QString());
        const QVariant subject = file("ClsMat.xml")
                                     .lookup(QStringLiteral("sMatCodCorvex;iClsSesId"),
                                             {latin(code), session().iClsSesId}, QStringLiteral("iClsSesMatId"));
        if (!subject.isValid())
            return rpt::Value(QString());
        return text(file("ClsVot.xml")
                        .lookup(QStringLiteral("iClsSesMatId;iSitId"), {subject, *sit}, QStringLiteral("sValSDesc")));
    }

    // The names (`nameField` of "ClsMat.xml") of the subjects of the rows of `rows` that the
    // value filter keeps, each once, joined with ", ".
    QString subjectNames(dpk::Table& rows, const char* nameField) {
        // Looks up each iMatId in ClsMat.xml and skips empty names and repeats, so the names keep
        // the order in which they first appear.
        dpk::Table& m = file("ClsMat.xml");
        QStringList names;
        const int f = rows.fieldIndex(u"iMatId");
        for (int r = 0; f >= 0 && r < rows.recordCount(); ++r) {
            const QString n = m.lookup(QStringLiteral("iMatId"), {rows.variantAt(r, f)}, latin(nameField)).toString();
            if (!n.isEmpty() && !names.contains(n))
                names << n;
        }
        return names.join(QStringLiteral(", "));
    }

    void addFunctions() {
        // Looks up the remedial records by student, subject and the print's phase. A non-integer
        // argument gives an empty text.
        add("GETTPRECUPERO", [this](const QList<rpt::Value>& a) {
            const std::optional<int> sit = intArg(a[0]), subject = intArg(a[1]);
            if (!sit || !subject)
                return rpt::Value(QString());
            return text(remedial().lookup(QStringLiteral("iSitId;iMatId;iAnsFreDwgId"), {*sit, *subject, m_phase},
                                          QStringLiteral("sTreLDesc")));
        });
        add("GETAMMISSIONE", [this](const QList<rpt::Value>& a) { return pseudoSubjectGrade(a[0], "AMMISSIONE"); });
        add("GETQUALIFICA", [this](const QList<rpt::Value>& a) { return pseudoSubjectGrade(a[0], "QUALIFICA"); });
        // Reads the teacher's note by student and session subject from the function copy of
        // ClsNot.xml.
        add("GETNOTE", [this](const QList<rpt::Value>& a) {
            const std::optional<int> sit = intArg(a[0]), subject = intArg(a[1]);
            if (!sit || !subject)
                return rpt::Value(QString());
            return text(
                file("ClsNot.xml")
                    .lookup(QStringLiteral("iSitId;iClsSesMatId"), {*sit, *subject}, QStringLiteral("bNotNota")));
        });
        add("GETGIUDIZIO", [this](const QList<rpt::Value>& a) {
            const std::optional<int> sit = intArg(a[0]);
            if (!sit)
                return rpt::Value(QString());
            // Looks up the judgement by student within the current session only.
            return text(file("ClsGdz.xml")
                            .lookup(QStringLiteral("iSitId;iClsSesId"), {*sit, session().iClsSesId},
                                    QStringLiteral("bGdzGiudizio")));
        });
        add("GETINDIRIZZO", [this](const QList<rpt::Value>& a) {
            const std::optional<int> sit = intArg(a[0]);
            dpk::Table& s = file("ClsAlu.xml");
            // On success, locate leaves the function copy of ClsAlu.xml on the student's row, and
            // current() reads that row. A student who is not found gives an empty text.
            if (!sit || !s.locate(QStringLiteral("iSitId"), *sit))
                return rpt::Value(QString());
            auto f = [&](const char* name) { return current(s, name).toString(); };
            return rpt::Value(f("sAbtIndirizzo") + QStringLiteral("\r\n") + f("sCapValue") + f("sComDesc") +
                              QStringLiteral(" (") + f("sProSigla") + QStringLiteral(")"));
        });
        add("GETELENCODEBITI", [this](const QList<rpt::Value>& a) {
            const std::optional<int> sit = intArg(a[0]);
            if (!sit)
                return rpt::Value(QString());
            dpk::Table& d = file("ClsDeb.xml");
            // The filter stays on the cached copy of ClsDeb.xml until the next call replaces it.
            d.setValueFilter(QStringLiteral("iSitId"), QVariantList{*sit});
            return rpt::Value(subjectNames(d, "sMatLDesc"));
        });
        add("GETELENCOREC", [this](const QList<rpt::Value>& a) {
            const std::optional<int> sit = intArg(a[0]);
            if (!sit)
                return rpt::Value(QString());
            dpk::Table& r = file("Rec.xml");
            // Takes the records of Rec.xml for this student in the print's phase only.
            r.setValueFilter(QStringLiteral("iSitId;iAnsFreDwgId"), QVariantList{*sit, m_phase});
            return rpt::Value(subjectNames(r, "sMatSDesc"));
        });
        add("TIPOLETTERA", [this](const QList<rpt::Value>& a) {
            // A null argument passes an empty text, the same value that RESETLETTERE passes.
            m_final.SetLetterType(m_data, a[0].isNull() ? QString() : a[0].toText());
            return rpt::Value(QString());
        });
        add("TIPOLETTERANF", [this](const QList<rpt::Value>& a) {
            m_term.SetLetterType(m_data, a[0].isNull() ? QString() : a[0].toText());
            return rpt::Value(QString());
        });
        add("GETMEDIA", [this](const QList<rpt::Value>& a) {
            // The kind is checked first, so an unknown kind gives the number 0 even when the other
            // arguments are not integers. A valid kind with a bad student or subject gives an
            // empty text.
            const std::optional<int> sit = intArg(a[0]), subject = intArg(a[2]);
            const QString kind = a[1].isNull() ? QString() : a[1].toText().trimmed().toUpper();
            if (kind != QLatin1String("VOT") && kind != QLatin1String("VTP"))
                return rpt::Value(0);
            if (!sit || !subject)
                return rpt::Value(QString());
            dpk::Table& grades = file(kind == QLatin1String("VOT") ? "ClsVot.xml" : "ClsVtp.xml");
            // iPstId comes from the function copy of ClsAlu.xml; a student missing there gives 0.
            const classdata::AverageScope scope{
                .iSitId = *sit,
                .iPstId = file("ClsAlu.xml").lookup(QStringLiteral("iSitId"), {*sit}, QStringLiteral("iPstId")).toInt(),
                .iClsSesId = session().iClsSesId};
            try {
                std::optional<double> average;
                // Subject 0 returns StudentAverage's result as it is. A subject id goes through
                // the average input table, and its result is rounded to two decimals here. No
                // average gives an empty text, and data errors end the print as an rpt::Error.
                if (*subject == 0) {
                    average = classdata::StudentAverage(scope, grades, m_folder);
                } else {
                    dpk::Table input = classdata::BuildAverageInput(scope, grades, m_folder);
                    average = classdata::SubjectAverage(input, *subject);
                    if (average)
                        average = roundTwoDecimals(*average);
                }
                return average ? rpt::Value(*average) : rpt::Value(QString());
            } catch (const dpk::Error& e) {
                throw rpt::Error(e.message());
            }
        });
    }

    // The joined remedial records of the meeting the session belongs to.
    dpk::Table& remedial() {
        if (!m_remedial) {
            // Recuperi.cds sits in the output folder of the meeting that the session's iSfiId maps
            // to. Without the file the table has its four fields and no rows, so every
            // GETTPRECUPERO lookup comes back empty.
            const minutes::Meeting meeting = minutes::MeetingOf(session().iSfiId);
            const QString path =
                classdata::workFilePath(minutes::OutputFolder(m_folder, meeting), QStringLiteral("Recuperi.cds"));
            m_remedial = std::make_unique<dpk::Table>(std::vector<dpk::FieldDef>{
                dpk::intField(QStringLiteral("iSitId")), dpk::intField(QStringLiteral("iMatId")),
                dpk::intField(QStringLiteral("iAnsFreDwgId")), dpk::stringField(QStringLiteral("sTreLDesc"), 100)});
            if (QFileInfo(path).isFile()) {
                try {
                    m_remedial->loadFromFile(path);
                } catch (const dpk::Error& e) {
                    throw rpt::Error(e.message());
                }
            }
        }
        return *m_remedial;
    }

    QString m_folder;
    // The remedial phase that Render chose. GETTPRECUPERO and GETELENCOREC filter by it.
    int m_phase;
    TdmgevVrbPrint& m_term;
    TdmgevVrbPrint& m_final;
    rpt::DataBinding m_data;
    // Read by buildSubjectColumns. reset() turns it on, and YesColAssenze and NoColAssenze switch
    // it.
    bool m_absenceColumns = true;
    std::optional<Session> m_session;
    std::map<QString, std::unique_ptr<dpk::Table>> m_tables; // bound sets, by lower-case name
    std::map<QString, std::unique_ptr<dpk::Table>> m_files;  // the functions' copies
    // The session-restricted sources of the derived sets, loaded on first use and kept for the
    // whole Run.
    std::unique_ptr<dpk::Table> m_subjects;
    std::unique_ptr<dpk::Table> m_studentSubjects;
    // Loaded on the first GETTPRECUPERO call.
    std::unique_ptr<dpk::Table> m_remedial;
};

// --- The module ------------------------------------------------------------------------------

TdmgevReport::TdmgevReport(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("dmgevReport")); }

TdmgevReport::~TdmgevReport() = default;

// Modules set here take precedence over the global and own ones. Passing nullptr falls back to
// those.
void TdmgevReport::SetMinutesModules(TdmgevVrbPrint* term, TdmgevVrbPrint* final) {
    m_term = term;
    m_final = final;
}

// Prefers the module that SetMinutesModules set, then the global term module. Failing both, it
// makes its own module on first need, as a child of this object, and reuses it afterwards.
TdmgevVrbPrint* TdmgevReport::termModule() {
    if (m_term)
        return m_term;
    if (TdmgevVrbReport* m = dmgevVrbReport())
        return m;
    if (!m_ownTerm)
        m_ownTerm = new TdmgevVrbReport(this);
    return m_ownTerm;
}

// The same order of preference as termModule, for the final minutes.
TdmgevVrbPrint* TdmgevReport::finalModule() {
    if (m_final)
        return m_final;
    if (TdmgevVrbFinReport* m = dmgevVrbFinReport())
        return m;
    if (!m_ownFinal)
        m_ownFinal = new TdmgevVrbFinReport(this);
    return m_ownFinal;
}

namespace {

// The remedial phase of a print: the one chosen for prints, else the first of "FasiRec.xml".
int printPhase(const QString& workFolder) {
    // A chosen phase counts only when it is set and above 0. Otherwise the first row of
    // FasiRec.xml decides. A missing, unreadable or empty file, or one without iAnsFreDwgId,
    // leaves kgevNoPrintPhase.
    const int chosen = GevPrintPhase();
    if (chosen != kgevNoPrintPhase && chosen > 0)
        return chosen;
    const QString path = classdata::workFilePath(workFolder, QStringLiteral("FasiRec.xml"));
    if (QFileInfo(path).isFile()) {
        try {
            dpk::Table t;
            t.loadFromFile(path);
            if (!t.isEmpty() && t.hasField(u"iAnsFreDwgId"))
                return t.variantAt(0, t.fieldIndex(u"iAnsFreDwgId")).toInt();
        } catch (const dpk::Error&) {
        }
    }
    return kgevNoPrintPhase;
}

} // namespace

rpt::Document TdmgevReport::Render(const std::vector<const rpt::Template*>& parts, const QString& workFolder,
                                   const rpt::RenderOptions& options) {
    // Collects the source of every data set of every part once, ignoring case, so a set that
    // several parts use is bound once.
    QStringList declared;
    for (const rpt::Template* t : parts)
        for (const QString& name : t->dataSets)
            if (!declared.contains(t->sourceOf(name), Qt::CaseInsensitive))
                declared << t->sourceOf(name);
    // The phase is kept in m_lastPhase, and the same value goes to both modules and to the Run.
    m_lastPhase = printPhase(workFolder);
    TdmgevVrbPrint* term = termModule();
    TdmgevVrbPrint* final = finalModule();
    // Both minutes modules start from their files as they are now, and end closed.
    struct CloseAtEnd {
        TdmgevVrbPrint* a;
        TdmgevVrbPrint* b;
        // Runs on a normal return and on an exception, so both modules are closed even when
        // binding or rendering fails. Being declared before run, it is destroyed after it, so the
        // Run's references to the modules stay valid while the Run is destroyed.
        ~CloseAtEnd() {
            a->CloseAll();
            b->CloseAll();
        }
    } closeAtEnd{term, final};
    // The modules bind their files here, before run.bind passes them the declared sets.
    term->BindMinutesFiles(workFolder, m_lastPhase);
    final->BindMinutesFiles(workFolder, m_lastPhase);
    Run run(workFolder, m_lastPhase, *term, *final);
    run.bind(declared);
    // The Run lives only for this call, and every part renders through its one data binding.
    return rpt::renderComposite(parts, run.data(), options);
}

// A temporary module for each meeting is made only to list its sets. The class sets come first.
QStringList TdmgevReport::DataSetNames() const {
    QStringList names;
    for (const ClassSet& s : kClassSets)
        names << latin(s.name);
    for (const minutes::Meeting m : {minutes::Meeting::Term, minutes::Meeting::Final}) {
        const TdmgevVrbPrint module(m);
        for (const auto& [name, file] : module.DataSetFiles())
            names << name;
    }
    return names;
}

// For a class set, the field names come from its file in the work folder. A file that yields no
// names gives no fields at all, even for cdsAluCmp, which otherwise gets iCmpOrder added just as
// bindClassSet adds it.
QStringList TdmgevReport::FieldsOf(const QString& dataSet, const QString& workFolder) const {
    if (const ClassSet* s = findClassSet(dataSet)) {
        QStringList names = classdata::fileFieldNames(classdata::workFilePath(workFolder, latin(s->file)));
        if (names.isEmpty())
            return {};
        if (same(dataSet, "cdsAluCmp"))
            names << QStringLiteral("iCmpOrder");
        return names;
    }
    // Any other name goes to the term module, then to the final one. The first module that has the
    // set answers.
    for (const minutes::Meeting m : {minutes::Meeting::Term, minutes::Meeting::Final}) {
        const TdmgevVrbPrint module(m);
        if (module.HasDataSet(dataSet))
            return module.FieldsOf(dataSet, workFolder);
    }
    return {};
}

QList<QPair<QString, QString>> TdmgevReport::Variables() const {
    QList<QPair<QString, QString>> list;
    for (const VariableSpec& v : kVariables)
        list.append({latin(v.name), QString::fromUtf8(v.description)});
    return list;
}

// The gev functions are listed without a callable, for the dictionary only, followed by the global
// registry's functions.
QList<rpt::UserFunction> TdmgevReport::Functions() const {
    QList<rpt::UserFunction> list;
    for (const FunctionSpec& s : kFunctions)
        list.append({latin(s.name), latin(kCategory), QString::fromUtf8(s.description), s.minArgs, s.maxArgs, {}});
    for (const rpt::UserFunction* f : rpt::FunctionRegistry::global().functions())
        list.append(*f);
    return list;
}

const rpt::FunctionRegistry& TdmgevReport::TemplateFunctions() {
    // Built once, on the first call. Each function keeps its real name, description and argument
    // limits, but throws if called, because the working versions exist only inside a Run.
    static const rpt::FunctionRegistry registry = [] {
        rpt::FunctionRegistry r;
        for (const FunctionSpec& s : kFunctions)
            r.add({latin(s.name), latin(kCategory), QString::fromUtf8(s.description), s.minArgs, s.maxArgs,
                   [](const QList<rpt::Value>&) -> rpt::Value {
                       throw rpt::Error(QStringLiteral("funzione disponibile solo durante la stampa"));
                   }});
        return r;
    }();
    return registry;
}

TdmgevReport* dmgevReport() { return g_report; }

// Replaces any earlier module pointer; the owner decides the module's lifetime.
void MakeReportModule(QObject* owner) { g_report = new TdmgevReport(owner); }
