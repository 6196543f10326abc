// gevctl: the work folder from the command line.
#include "gev/board/credits.h"
#include "gev/board/pagesheets.h"
#include "gev/classdata/averages.h"
#include "gev/classdata/dmdunDataSets.h"
#include "gev/classdata/workfolder.h"
#include "gev/minutes/minutesdocument.h"
#include "gev/survey/survey.h"

#include <QFileInfo>

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QTextStream>

#include <algorithm>

namespace {

// The first line of --help (also the manual page's name line).
const char* const kSummary = "gevctl: controlla la cartella di lavoro di gev e ne calcola medie e crediti\n";

// Printed to standard error by usage() and to standard output after kSummary for --help.
const char* const kUsage =
    "Uso:\n"
    "  gevctl verifica CARTELLA\n"
    "      classe, sessione e anno scolastico della cartella di lavoro, o perché non è valida\n"
    "  gevctl medie CARTELLA [--proposte]\n"
    "      per ogni alunno: numero di registro, cognome e nome, media (dai voti, o dalle proposte;\n"
    "      vuota quando nessun voto conta)\n"
    "  gevctl copia-proposte CARTELLA [--alunno iSitId]\n"
    "      passa i voti proposti nei voti, per la classe o per un alunno\n"
    "  gevctl crediti CARTELLA [--salva]\n"
    "      calcola i crediti dell'anno come \"Calcola i crediti\": per ogni alunno numero di registro,\n"
    "      cognome e nome, media, crediti della banda, credito per media, \"+1\" o \"(1)\", credito\n"
    "      attribuito; poi gli alunni senza esito, lasciati come erano. Con --salva scrive ClsCre.xml\n"
    "  gevctl verbale CARTELLA [--ricarica]\n"
    "      scrive i file del verbale (out per lo scrutinio intermedio, outfin per il finale) come\n"
    "      \"Salva\", con le decisioni salvate l'ultima volta (la prima volta: quelle predefinite);\n"
    "      con --ricarica compone tutto da capo come \"Ricarica\"\n"
    "  gevctl ricognizione CARTELLA [--fase ID]\n"
    "      la ricognizione come la mostra la finestra, senza scrivere nulla: per ogni alunno numero di\n"
    "      registro, cognome e nome, stato di proposte, voti, esito, recuperi e credito, i valori e\n"
    "      \"OK\"; poi le altre segnalazioni. Senza --fase usa la fase della sessione\n";

// The message goes to standard output, while checkFolder sends the detailed reason to standard
// error.
const QString kInvalidFolder = QStringLiteral(
    "La cartella selezionata contiene dati non validi o esportati con una versione obsoleta del mirello.");

// Function-local statics shared by every command; main flushes both before exiting.
QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

// Returns 2 for a command-line mistake; the text is not flushed here, because main flushes both
// streams at the end.
int usage(const QString& problem = QString()) {
    if (!problem.isEmpty())
        err() << "gevctl: " << problem << "\n";
    err() << kUsage;
    return 2;
}

// Refuses a folder that is not a usable work folder; true when it is one.
bool checkFolder(const QString& folder) {
    QString reason;
    if (classdata::checkWorkFolder(folder, &reason) == classdata::FolderState::Valid)
        return true;
    out() << kInvalidFolder << "\n";
    if (!reason.isEmpty())
        err() << "gevctl: " << reason << "\n";
    return false;
}

// Takes the first record of ClsSes.xml and prints class, session and school year on one line.
int verify(const QString& folder) {
    if (!checkFolder(folder))
        return 1;
    dpk::Table s;
    s.open(classdata::workFilePath(folder, QStringLiteral("ClsSes.xml")));
    s.first();
    out() << "Classe: " << s.field(u"sClsDesc").asString() << "  Sessione: " << s.field(u"sSesDesc").asString()
          << "  A.S.: " << s.field(u"sAnnoScol").asString() << "\n";
    return 0;
}

// The class data as "Intera classe" loads it: the first session of the folder, as a whole,
// taxonomies included.
void loadClass(TdmdunDataSets& ds, const QString& folder) {
    ds.BindFiles(folder);
    ds.LoadClassSession(0, TdmdunDataSets::LoadTaxonomies);
}

// Prints one tab-separated line per student, skipping record 0 of ds.Students. The register number
// comes from ClsAlu.xml by iSitId, and the average has two decimals with the Italian comma, for
// example 7,25.
int averages(const QString& folder, bool proposals) {
    if (!checkFolder(folder))
        return 1;
    TdmdunDataSets ds;
    loadClass(ds, folder);
    dpk::Table students;
    students.open(classdata::workFilePath(folder, QStringLiteral("ClsAlu.xml")));
    dpk::Table grades;
    // --proposte makes the average read ClsVtp.xml in place of ClsVot.xml.
    grades.open(
        classdata::workFilePath(folder, proposals ? QStringLiteral("ClsVtp.xml") : QStringLiteral("ClsVot.xml")));
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    for (int i = 1; i < ds.Students.count(); ++i) {
        const TRecAna* a = ds.Students.record(i);
        const QVariant reg = students.lookup(QStringLiteral("iSitId"), {a->iSitId}, QStringLiteral("iSitPosReg"));
        const std::optional<double> average = classdata::StudentAverage(
            {.iSitId = a->iSitId, .iPstId = a->iPstId, .iClsSesId = ds.ClsSesId}, grades, folder);
        // A student with no grade that counts has no average: the field stays empty.
        out() << reg.toString() << '\t' << a->sAnaCognome << ' ' << a->sAnaNome << '\t'
              << (average ? italian.toString(*average, 'f', 2) : QString()) << "\n";
    }
    return 0;
}

// The report the board shows about the proposals not copied, with line breaks for a terminal.
void printNotFound(const QStringList& cells) {
    const QString message = TdmdunDataSets::ProposalsNotFoundMessage(cells);
    if (!message.isEmpty())
        out() << QString(message).replace(QLatin1Char('\r'), QLatin1Char('\n')) << "\n";
}

// Without --alunno the proposals of the whole session are copied; otherwise the value must be the
// integer iSitId of a student in the class.
int copyProposals(const QString& folder, const QString& student) {
    if (!checkFolder(folder))
        return 1;
    TdmdunDataSets ds;
    loadClass(ds, folder);
    if (student.isEmpty()) {
        const QStringList notFound = ds.CopyProposalsToGrades(TdmdunDataSets::WholeSession);
        out() << "Voti proposti passati nei voti. " << ds.ClassCaption << "\n";
        printNotFound(notFound);
        return 0;
    }
    bool ok = false;
    const int sitId = student.toInt(&ok);
    // A value that is not a number gives -1 without searching, so it is reported like a student
    // who is not found.
    const int at = ok ? ds.Students.find([&](const TRecAna& r) { return r.iSitId == sitId; }) : -1;
    if (at < 0) {
        err() << "gevctl: l'alunno " << student << " non è nella classe\n";
        return 1;
    }
    // The student's ids are set on ds before CopyProposalsToGrades(SelectedStudent), which works
    // on the selected student.
    const TRecAna* a = ds.Students.record(at);
    ds.SitId = a->iSitId;
    ds.AnaId = a->iAnaId;
    ds.PstId = a->iPstId;
    const QStringList notFound = ds.CopyProposalsToGrades(TdmdunDataSets::SelectedStudent);
    out() << "Voti proposti passati nei voti per l'alunno " << a->sAnaCognome << ' ' << a->sAnaNome << "\n";
    printNotFound(notFound);
    return 0;
}

int credits(const QString& folder, bool save) {
    if (!checkFolder(folder))
        return 1;
    TdmdunDataSets ds;
    loadClass(ds, folder);
    dpk::Table session;
    session.open(classdata::workFilePath(folder, QStringLiteral("ClsSes.xml")));
    session.first();
    // One cell per student, all in column 1 with row i, skipping record 0 as averages() does;
    // CreditSheet and OutcomeSheet both load from this list.
    std::vector<board::SheetCell> cells;
    for (int i = 1; i < ds.Students.count(); ++i)
        cells.push_back({.col = 1, .row = i, .student = ds.Students.record(i)});
    namespace cr = board::credits;
    cr::CreditSheet year(folder);
    // A single year, keyed 1 and marked current, built from the loaded session and the first
    // record of ClsSes.xml.
    year.Load(cells, {{1, cr::CreditSheet::Year{.iAcsId = ds.AcsId,
                                                .current = true,
                                                .iAnsId = ds.AnsId,
                                                .sAnnoScol = session.field(u"sAnnoScol").asString(),
                                                .sClsSDesc = session.field(u"sClsDesc").asString()}}});
    board::OutcomeSheet outcomes({.folder = folder, .clsId = ds.ClsId, .clsSesId = ds.ClsSesId});
    outcomes.Load(cells);
    const std::vector<cr::Band> bands = cr::LoadBands(folder);
    dpk::Table grades;
    grades.open(classdata::workFilePath(folder, QStringLiteral("ClsVot.xml")));
    dpk::Table registers;
    registers.open(classdata::workFilePath(folder, QStringLiteral("ClsAlu.xml")));
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    QStringList untouched;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const TRecAna& a = *cells[i].student;
        // The credit record is found by the position in cells, while the outcome is found by
        // column 1 and the cell's row.
        TRecCre& rec = year.RecordOf(i);
        const TRecFin* fin = outcomes.Record(1, cells[i].row);
        // The state stays empty when there is no outcome record or its iPosFinId is 0, and
        // ComputeYear receives it as it is.
        const QString state = fin && fin->iPosFinId != 0 ? QString::number(fin->iStaFinId) : QString();
        const std::optional<double> average = classdata::StudentAverage(
            {.iSitId = a.iSitId, .iPstId = a.iPstId, .iClsSesId = ds.ClsSesId}, grades, folder);
        const QString reg =
            registers.lookup(QStringLiteral("iSitId"), {a.iSitId}, QStringLiteral("iSitPosReg")).toString();
        const QString name = a.sAnaCognome + QLatin1Char(' ') + a.sAnaNome;
        // A student without an average is passed 0. Students that come back Untouched are kept
        // aside and listed after the table, without credits.
        if (cr::ComputeYear(rec, state, average.value_or(0), bands, cr::CreditSheet::HasActivities(rec),
                            rec.debtState) == cr::Outcome::Untouched) {
            untouched << reg + QLatin1Char('\t') + name;
            continue;
        }
        // "+1" takes precedence: it shows when iCreFrmSco is nonzero, "(1)" shows when only
        // iCreSosp is, and otherwise the mark is empty.
        const QString mark = rec.iCreFrmSco != 0 ? QStringLiteral("+1")
                             : rec.iCreSosp != 0 ? QStringLiteral("(1)")
                                                 : QString();
        out() << reg << '\t' << name << '\t' << (average ? italian.toString(*average, 'f', 2) : QString()) << '\t'
              << rec.sBndCre << '\t' << rec.iCrePerMedia << '\t' << mark << '\t' << rec.iCreCredito << "\n";
    }
    if (!untouched.isEmpty())
        out() << "Alunni senza esito, crediti non calcolati:\n" << untouched.join(QLatin1Char('\n')) << "\n";
    // Only --salva writes ClsCre.xml; the callback gives Save the start and end values of each
    // year it asks for by iAnsId.
    if (save) {
        year.Save([&](int iAnsId) {
            return std::pair{ds.YearValue(iAnsId, QStringLiteral("dAnsCorvexInizio"), folder),
                             ds.YearValue(iAnsId, QStringLiteral("dAnsCorvexFine"), folder)};
        });
        out() << "Crediti salvati in ClsCre.xml\n";
    }
    return 0;
}

int minutesFiles(const QString& folder, bool recompose) {
    if (!checkFolder(folder))
        return 1;
    // The iSfiId of the session's record, or nothing when ClsSes.xml has no rows; in that case 1
    // is used to choose the meeting.
    const std::optional<int> sfi = [&]() -> std::optional<int> {
        dpk::Table s;
        s.open(classdata::workFilePath(folder, QStringLiteral("ClsSes.xml")));
        return s.isEmpty() ? std::nullopt : std::optional<int>(int(s.field(u"iSfiId").asInt()));
    }();
    // A Term meeting uses TdmgevVrbDs and any other uses TdmgevVrbFinDs. data is declared before
    // doc, so doc is destroyed first, while the data it was built from still exists.
    std::unique_ptr<TdmgevVrbDs> data;
    if (minutes::MeetingOf(sfi.value_or(1)) == minutes::Meeting::Term)
        data = std::make_unique<TdmgevVrbDs>();
    else
        data = std::make_unique<TdmgevVrbFinDs>();
    std::unique_ptr<minutes::MinutesDocument> doc = minutes::MakeMinutes(*data);
    // The absolute folder path is passed with a trailing slash.
    doc->Load(QFileInfo(folder).absoluteFilePath() + QLatin1Char('/'));
    // Recompose runs after Load; the changed students and warnings are printed before Save writes
    // the files.
    if (recompose)
        doc->Recompose();
    for (const QString& name : doc->ChangedStudents())
        out() << "Dati cambiati dall'ultimo salvataggio: " << name << "\n";
    for (const QString& line : doc->SaveWarnings())
        out() << "Attenzione: " << line << "\n";
    doc->Save();
    out() << "Verbale salvato in " << minutes::OutputFolderName(doc->MeetingKind()) << "\n";
    return 0;
}

// A given --fase must be an integer that is the iAnsFreDwgId of a phase read from the folder.
// Without it, the session's phase is preselected; when there are no phases at all, Build gets no
// phase.
int surveyOf(const QString& folder, const QString& phaseArg) {
    if (!checkFolder(folder))
        return 1;
    const survey::Session session = survey::ReadSession(folder);
    const std::vector<survey::Phase> phases = survey::ReadPhases(folder);
    std::optional<int> phase;
    if (!phaseArg.isEmpty()) {
        bool ok = false;
        const int id = phaseArg.toInt(&ok);
        if (!ok ||
            std::none_of(phases.begin(), phases.end(), [id](const survey::Phase& p) { return p.iAnsFreDwgId == id; })) {
            err() << "gevctl: la fase " << phaseArg << " non è tra le fasi di recupero di FasiRec.xml\n";
            return 1;
        }
        phase = id;
    } else if (!phases.empty()) {
        const int at = survey::PreselectedPhase(phases, session.iAnsFreDwgId);
        if (at < 0) {
            err() << "gevctl: la fase della sessione non è tra le fasi di recupero: indicare --fase\n";
            return 1;
        }
        phase = phases[std::size_t(at)].iAnsFreDwgId;
    }
    const survey::Result r = survey::Build(folder, phase);
    const dpk::Table& t = r.survey;
    QHash<int, QString> names;
    // One line per survey row: register number, surname and name, the status words, then the seven
    // value fields. The iSitId to name map lets the findings below show names.
    for (int row = 0; row < t.recordCount(); ++row) {
        QStringList cells{survey::CellText(t, row, QStringLiteral("iSitPosReg")),
                          survey::CellText(t, row, QStringLiteral("sAnaCognomeNome"))};
        cells << survey::StatusWords(t, row, session);
        for (const char* field :
             {"iNrInsuf", "iNrDeb", "iCreCredito", "iNrTotAss", "sVotoCond", "fMediaVoti", "sDiagnosi"})
            cells << survey::CellText(t, row, QString::fromLatin1(field));
        names.insert(int(t.variantAt(row, t.requireField(u"iSitId")).toInt()), cells[1]);
        out() << cells.join(QLatin1Char('\t')) << "\n";
    }
    const dpk::Table& f = r.findings;
    if (f.recordCount() > 0)
        out() << "Altre segnalazioni:\n";
    // names.value gives an empty name for an iSitId that has no survey row.
    for (int row = 0; row < f.recordCount(); ++row)
        out() << survey::CellText(f, row, QStringLiteral("iSitPosReg")) << '\t'
              << names.value(int(f.variantAt(row, f.requireField(u"iSitId")).toInt())) << '\t'
              << survey::GravityWord(int(f.variantAt(row, f.requireField(u"iGravita")).toInt())) << '\t'
              << survey::CellText(f, row, QStringLiteral("sDescrizione")) << "\n";
    return 0;
}

// An option counts only with its own command: "gevctl medie X --salva" stops with "opzione
// sconosciuta --salva". The command is checked only after the options are parsed.
int run(QStringList args) {
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        out() << kSummary << "\n" << kUsage;
        return 0;
    }
    QString folder, student, phase;
    bool proposals = false;
    bool save = false;
    bool recompose = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--proposte") && command == QLatin1String("medie")) {
            proposals = true;
        } else if (a == QLatin1String("--ricarica") && command == QLatin1String("verbale")) {
            recompose = true;
        } else if (a == QLatin1String("--salva") && command == QLatin1String("crediti")) {
            save = true;
        } else if (a == QLatin1String("--alunno") && command == QLatin1String("copia-proposte")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("manca il valore di --alunno"));
            student = args[++i];
        } else if (a == QLatin1String("--fase") && command == QLatin1String("ricognizione")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("manca il valore di --fase"));
            phase = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("opzione sconosciuta %1").arg(a));
        } else if (folder.isEmpty()) {
            folder = a;
        } else {
            return usage(QStringLiteral("una sola cartella per volta"));
        }
    }
    if (command != QLatin1String("verifica") && command != QLatin1String("medie") &&
        command != QLatin1String("copia-proposte") && command != QLatin1String("crediti") &&
        command != QLatin1String("verbale") && command != QLatin1String("ricognizione"))
        return usage(QStringLiteral("comando sconosciuto \"%1\"").arg(command));
    if (folder.isEmpty())
        return usage(QStringLiteral("manca la cartella di lavoro"));
    if (command == QLatin1String("verifica"))
        return verify(folder);
    if (command == QLatin1String("medie"))
        return averages(folder, proposals);
    if (command == QLatin1String("crediti"))
        return credits(folder, save);
    if (command == QLatin1String("verbale"))
        return minutesFiles(folder, recompose);
    if (command == QLatin1String("ricognizione"))
        return surveyOf(folder, phase);
    // The checks above leave copia-proposte as the only remaining command.
    return copyProposals(folder, student);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Starting at 1 makes an exception that reaches main end the run with status 1.
    int status = 1;
    try {
        status = run(app.arguments().mid(1));
    } catch (const std::exception& e) { // dpk::Error, EKrException: Italian messages
        err() << "gevctl: " << e.what() << "\n";
    }
    out().flush();
    err().flush();
    return status;
}
