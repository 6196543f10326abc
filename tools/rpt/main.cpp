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

void err(const QString& text) { std::fputs(qUtf8Printable(text + QLatin1Char('\n')), stderr); }

int usage() {
    err(QStringLiteral("uso: rpt MODELLO.frf [MODELLO2.frf ...] --dati CARTELLA [--pdf FILE] [--html FILE] "
                       "[--rtf FILE] [--csv FILE] [--txt FILE] [--dump]"));
    return 1;
}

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    KrStartReportFunctions(app);
    const QStringList args = app.arguments().mid(1);

    QStringList templates;
    QString dataDir;
    std::vector<std::pair<rpt::ExportFormat, QString>> outputs;
    bool dump = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString* out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        QString v;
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
            outputs.emplace_back(f, v);
        } else if (a.startsWith(QLatin1String("--"))) {
            err(QStringLiteral("opzione sconosciuta: %1").arg(a));
            return usage();
        } else {
            templates << a;
        }
    }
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
            data.addOwned(name, std::make_unique<rpt::TableDataSet>(std::move(table)));
        }
    }

    rpt::Document doc;
    try {
        std::vector<const rpt::Template*> list;
        for (const auto& t : parts)
            list.push_back(t.get());
        doc = rpt::renderComposite(list, data);
    } catch (const rpt::Error& e) {
        err(e.message());
        return 2;
    }
    if (dump)
        std::fputs(qUtf8Printable(rpt::dumpDocument(doc)), stdout);
    for (const auto& [format, file] : outputs) {
        try {
            rpt::exportDocument(doc, format, file);
        } catch (const rpt::Error& e) {
            err(e.message());
            return 4;
        }
    }
    err(QStringLiteral("%1 pagine").arg(doc.pages.size()));
    return 0;
}
