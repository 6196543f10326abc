#pragma once

// The report data of gev's prints: the class files of the work folder as the report's data
// sets, linked master to detail while a print runs, gev's report variables and functions, and
// the minutes' data sets of the two minutes print modules.
//
// Names a template uses:
// - data sets, declared with <dataset name="..."/>: the class sets of DataSetNames() (for
//   instance cdsClsAlu, cdsClsMatAss) and the minutes' sets "Vrb_…" (files of "out") and
//   "VrbFin_…" (files of "outfin"). Only the declared sets are loaded and bound.
// - variables: FILTRATABVERBALE, RESETTABVERBALE, RESETLETTERE, YesColAssenze, NoColAssenze,
//   and "Nr. Componenti", whose name has a blank and is therefore written between double
//   quotes in an expression: [ "Nr. Componenti" ].
// - functions: GETTPRECUPERO, GETAMMISSIONE, GETQUALIFICA, GETNOTE, GETGIUDIZIO, GETINDIRIZZO,
//   GETELENCODEBITI, GETELENCOREC, TIPOLETTERA, TIPOLETTERANF, GETMEDIA, besides the global
//   ones of the framework.

#include "platform/report/dataset.h"
#include "platform/report/document.h"
#include "platform/report/engine.h"
#include "platform/report/model.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class TdmgevVrbPrint;

class TdmgevReport : public QObject {
    Q_OBJECT
public:
    explicit TdmgevReport(QObject* parent = nullptr);
    ~TdmgevReport() override;

    // One document from one or several templates (pages numbered throughout) over the class
    // files of `workFolder` and the minutes files of its out/ and outfin/. Throws rpt::Error /
    // rpt::TemplateError (file and line) on failure. Never writes the work folder.
    rpt::Document Render(const std::vector<const rpt::Template*>& parts, const QString& workFolder,
                         const rpt::RenderOptions& options = {});
    // What the editor's dictionary lists: the data sets a template may declare, with their
    // fields as found in `workFolder` (empty list when the file is missing), the variables
    // with a description, and the functions (global and gev's) with their descriptions.
    QStringList DataSetNames() const;
    QStringList FieldsOf(const QString& dataSet, const QString& workFolder) const;
    QList<QPair<QString, QString>> Variables() const; // name, description
    QList<rpt::UserFunction> Functions() const;       // gev's and the global ones
    // gev's functions for reading a template (rpt::loadTemplate(file, &TemplateFunctions())):
    // the reader checks every function a template calls. They run only inside Render.
    static const rpt::FunctionRegistry& TemplateFunctions();

    // The minutes print modules a print binds; by default the program's (dmgevVrbReport(),
    // dmgevVrbFinReport()), or modules of its own when the program has made none.
    void SetMinutesModules(TdmgevVrbPrint* term, TdmgevVrbPrint* final);

    // The remedial phase of the last print: the print phase, or, when none is chosen, the
    // first phase of "FasiRec.xml".
    int LastPrintPhase() const { return m_lastPhase; }

private:
    class Run;
    TdmgevVrbPrint* termModule();
    TdmgevVrbPrint* finalModule();

    QPointer<TdmgevVrbPrint> m_term;
    QPointer<TdmgevVrbPrint> m_final;
    TdmgevVrbPrint* m_ownTerm = nullptr;
    TdmgevVrbPrint* m_ownFinal = nullptr;
    int m_lastPhase = 0;
};

// The program's module, made at start-up by MakeReportModule; nullptr before.
TdmgevReport* dmgevReport();
void MakeReportModule(QObject* owner);
