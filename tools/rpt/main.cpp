// rpt: lays out a report template over the data-packet files of a folder and writes it as
// PDF, HTML, RTF, CSV or text, or prints the laid-out boxes. Each data set of the template
// reads the file of the same name in the data folder (".xml" or ".cds", case ignored).
//
//   rpt FILE.frf [FILE2.frf ...] --dati DIR [--pdf OUT] [--html OUT] [--rtf OUT]
//       [--csv OUT] [--txt OUT] [--dump]
//
// Several templates make one composite document. The framework's report functions
// (KRNUMTOLETTERE, KRTRADUCI, …) are registered as in the programs.
#include "framework/report/KrReportStart.h"
#include "platform/datapacket/error.h"
#include "platform/datapacket/table.h"
#include "platform/files/paths.h"
#include "platform/report/engine.h"
#include "platform/report/error.h"
#include "platform/report/exporters.h"
#include "platform/report/templatereader.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Sends the text with a trailing newline to stderr as UTF-8; every diagnostic goes here, including
// the final page count, so stdout carries only help and dump output.
void err(const QString& text) { std::fputs(qUtf8Printable(text + QLatin1Char('\n')), stderr); }

// The first line of --help (also the manual page's name line).
const char* const kSummary = "rpt: stampa uno o più modelli di stampa (.frf) sui file dei dati di una cartella\n";

// Printed to stderr by usage() on bad arguments, and to stdout after kSummary for --help.
const char* const kUsage =
    "Uso:\n"
    "  rpt MODELLO.frf [MODELLO2.frf ...] --dati CARTELLA [--pdf FILE] [--html FILE] [--rtf FILE]\n"
    "      [--csv FILE] [--txt FILE] [--dump]\n"
    "      impagina i modelli (più modelli fanno un solo documento) sui pacchetti dati di CARTELLA:\n"
    "      ogni insieme di dati del modello legge il file con lo stesso nome (\".xml\" o \".cds\")\n"
    "      --dati   la cartella dei dati\n"
    "      --pdf, --html, --rtf, --csv, --txt\n"
    "               scrive il documento nel FILE, nella forma indicata\n"
    "      --dump   scrive sullo schermo i riquadri impaginati, pagina per pagina\n";

// Every argument error exits with 1, which keeps it apart from the later codes: 2 for templates
// and rendering, 3 for data files, 4 for exports.
int usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

// Tries ".xml" before ".cds", so when both exist the ".xml" file is used; an empty result means
// neither candidate is a regular file, and the caller reports it as missing.
QString dataFile(const QString& dir, const QString& name) {
    for (const char* ext : {".xml", ".cds"}) {
        const QString path = files::resolvePath(QDir(dir).filePath(name + QLatin1String(ext)));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    // A platform the caller has already set is kept; otherwise "offscreen" lets QGuiApplication
    // start without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Registered before any template is loaded or rendered, so templates can call the framework's
    // report functions.
    KrStartReportFunctions(app);
    const QStringList args = app.arguments().mid(1);
    // Help is recognised only as the sole argument; among other arguments "--help" hits the
    // unknown-option branch.
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        std::fputs(kSummary, stdout);
        std::fputs("\n", stdout);
        std::fputs(kUsage, stdout);
        return 0;
    }

    QStringList templates;
    QString dataDir;
    std::vector<std::pair<rpt::ExportFormat, QString>> outputs;
    bool dump = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Consumes the next argument by advancing i, so the loop does not see it again; it takes
        // whatever follows, so "--pdf --dump" writes a PDF named "--dump". It fails only when the
        // option is the last argument.
        auto value = [&](QString* out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        QString v;
        // Given twice, the last folder wins.
        if (a == QLatin1String("--dati")) {
            if (!value(&dataDir))
                return usage();
        } else if (a == QLatin1String("--dump")) {
            dump = true;
        } else if (a == QLatin1String("--pdf") || a == QLatin1String("--html") || a == QLatin1String("--rtf") ||
                   a == QLatin1String("--csv") || a == QLatin1String("--txt")) {
            if (!value(&v))
                return usage();
            const rpt::ExportFormat f = a == QLatin1String("--pdf")    ? rpt::ExportFormat::Pdf
                                        : a == QLatin1String("--html") ? rpt::ExportFormat::Html
                                        : a == QLatin1String("--rtf")  ? rpt::ExportFormat::Rtf
                                        : a == QLatin1String("--csv")  ? rpt::ExportFormat::Csv
                                                                       : rpt::ExportFormat::Text;
            // Outputs are kept in command-line order, and a format may repeat to write several
            // files.
            outputs.emplace_back(f, v);
        } else if (a.startsWith(QLatin1String("--"))) {
            err(QStringLiteral("opzione sconosciuta: %1").arg(a));
            return usage();
        } else {
            // Anything not starting with "--" is a template, including "-h" when other arguments
            // are present.
            templates << a;
        }
    }
    // A run needs at least one template, a data folder, and either an output or --dump.
    if (templates.isEmpty() || dataDir.isEmpty() || (outputs.empty() && !dump))
        return usage();

    std::vector<std::unique_ptr<rpt::Template>> parts;
    try {
        for (const QString& t : templates)
            parts.push_back(rpt::loadTemplate(t));
    } catch (const rpt::TemplateError& e) {
        err(e.message());
        return 2;
    }

    rpt::DataBinding data;
    for (const auto& t : parts) {
        for (const QString& name : t->dataSets) {
            // A data set named by several templates is loaded once and shared by all of them.
            if (data.find(name))
                continue;
            const QString file = dataFile(dataDir, name);
            if (file.isEmpty()) {
                err(QStringLiteral("%1: manca il file dei dati \"%2\" (.xml o .cds) nella cartella \"%3\"")
                        .arg(t->fileName, name, dataDir));
                return 3;
            }
            auto table = std::make_unique<dpk::Table>();
            try {
                table->loadFromFile(file);
            } catch (const dpk::Error& e) {
                err(e.message());
                return 3;
            }
            // The table's ownership passes to the data set, and the data set's to the binding.
            data.addOwned(name, std::make_unique<rpt::TableDataSet>(std::move(table)));
        }
    }

    rpt::Document doc;
    try {
        std::vector<const rpt::Template*> list;
        // The list holds borrowed pointers; parts keeps the templates alive through rendering.
        for (const auto& t : parts)
            list.push_back(t.get());
        doc = rpt::renderComposite(list, data);
    } catch (const rpt::Error& e) {
        err(e.message());
        return 2;
    }
    // The dump is written before any export, so it still appears if an export fails.
    if (dump)
        std::fputs(qUtf8Printable(rpt::dumpDocument(doc)), stdout);
    // Exporting stops at the first failure with code 4; files already written stay on disk.
    for (const auto& [format, file] : outputs) {
        try {
            rpt::exportDocument(doc, format, file);
        } catch (const rpt::Error& e) {
            err(e.message());
            return 4;
        }
    }
    // The page count goes to stderr so it never mixes with a dump on stdout.
    err(QStringLiteral("%1 pagine").arg(doc.pages.size()));
    return 0;
}
