// The template editor on a template over a class folder, for trying it by hand and for the
// monkey test: each data set of the template reads the file of the same name in the folder.
//   template_editor_demo [--screenshot PNG] [--typo LINE] TEMPLATE [FOLDER]
// Without FOLDER a demo class is written to a temporary folder. --typo types an unknown
// element at the end of LINE before the screenshot.

#include "framework/forms/KrApplication.h"
#include "framework/report/KrEditorAsker.h"
#include "framework/report/KrPreviewChooser.h"
#include "platform/datapacket/table.h"
#include "platform/files/paths.h"
#include "platform/report/editor/templateeditor.h"
#include "platform/report/editor/templatetextedit.h"
#include "platform/report/engine.h"
#include "tools/mkclass/democlass.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Prova editor"));
    // As in the programs: Qt 6.4 crashes pasting an empty clipboard into a text box.
    KrInstallPasteGuard(app);
    QCommandLineParser parser;
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Salva la finestra e esce."),
                                        QStringLiteral("PNG"));
    const QCommandLineOption typo(QStringLiteral("typo"), QStringLiteral("Scrive un errore alla riga."),
                                  QStringLiteral("RIGA"));
    parser.addOptions({screenshot, typo});
    parser.addPositionalArgument(QStringLiteral("modello"), QStringLiteral("Il file del modello."));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        parser.showHelp(2);

    QTemporaryDir temp;
    QString folder = args.value(1);
    if (folder.isEmpty()) {
        folder = temp.path();
        mkclass::writeDemoClass(folder, mkclass::Options{});
    }

    rpt::EditorDictionary dictionary;
    for (const QString& file : QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        dpk::Table table;
        try {
            table.loadFromFile(QDir(folder).filePath(file));
        } catch (const std::exception&) {
            continue;
        }
        rpt::EditorDictionary::DataSetFields set{file.chopped(4), {}};
        for (const dpk::FieldDef& f : table.fields())
            set.fields << f.name;
        dictionary.dataSets.append(set);
    }

    rpt::TemplateEditor editor(KrEditorAsker());
    editor.setDictionary(dictionary);
    editor.setChooser(KrPreviewChooser());
    editor.setRenderer([folder](const rpt::Template& t) {
        rpt::DataBinding data;
        for (const QString& name : t.dataSets) {
            auto table = std::make_unique<dpk::Table>();
            table->loadFromFile(files::resolvePath(QDir(folder).filePath(name + QStringLiteral(".xml"))));
            data.addOwned(name, std::make_unique<rpt::TableDataSet>(std::move(table)));
        }
        return rpt::render(t, data);
    });
    QString why;
    if (!editor.openFile(args[0], &why)) {
        fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    if (parser.isSet(typo)) {
        rpt::TemplateTextEdit* edit = editor.textEdit();
        QTextCursor c(edit->document()->findBlockByNumber(parser.value(typo).toInt() - 1));
        c.movePosition(QTextCursor::EndOfBlock);
        edit->setTextCursor(c);
        edit->insertPlainText(QStringLiteral("<testo/>"));
        edit->goToLine(parser.value(typo).toInt());
        editor.checkNow();
    }
    if (parser.isSet(screenshot)) {
        editor.setWindowState(Qt::WindowNoState);
        editor.resize(1280, 800);
        editor.show();
        QTimer::singleShot(300, &editor, [&] {
            editor.grab().save(parser.value(screenshot));
            editor.done(0);
        });
        editor.exec();
        return 0;
    }
    editor.exec();
    return 0;
}
