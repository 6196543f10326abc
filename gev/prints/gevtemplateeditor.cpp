/*
 * Builds the template editor's dictionary from the report data module: data set fields read from
 * the work folder, plus variables and function descriptions. It then wires in the asker, preview
 * chooser, renderer and help, opens the file and runs the editor. A file that will not open shows
 * the reason and returns false.
 */
#include "gev/prints/gevtemplateeditor.h"

#include "framework/forms/KrMessages.h"
#include "framework/forms/KrShell.h"
#include "framework/forms/fmKrMDIMain.h"
#include "framework/report/KrEditorAsker.h"
#include "framework/report/KrPreviewChooser.h"
#include "gev/app/gevUGlobals.h"
#include "gev/prints/dmgevReport.h"
#include "platform/report/dataset.h"
#include "platform/report/editor/templateeditor.h"

bool GevEditTemplate(QWidget* parent, const QString& templatePath) {
    TdmgevReport* report = dmgevReport();
    const QString folder = GevWorkFolder();

    rpt::EditorDictionary dictionary;
    for (const QString& name : report->DataSetNames())
        dictionary.dataSets.append({name, report->FieldsOf(name, folder)});
    for (const auto& [name, description] : report->Variables())
        dictionary.variables.append({name, description});
    for (const rpt::UserFunction& f : report->Functions())
        dictionary.functions.append({f.name, f.description});

    rpt::TemplateEditor editor(KrEditorAsker(), parent);
    editor.setDictionary(dictionary);
    editor.setFunctions(&TdmgevReport::TemplateFunctions());
    editor.setChooser(KrPreviewChooser());
    // The renderer captures the module and the folder, so every preview renders the edited
    // template over the same work folder.
    editor.setRenderer([report, folder](const rpt::Template& t) { return report->Render({&t}, folder); });
    editor.setHelp([] { KrShowDocument(TfmKrMDIMain::ReportManualPath()); });
    QString why;
    if (!editor.openFile(templatePath, &why)) {
        KrMsgDlg(why, kmErrore, mbOK);
        return false;
    }
    editor.exec();
    return editor.wasSaved();
}
