/*
 * Builds tav's printed reports from XML layout templates and the core's boards. Each template is
 * raw text with placeholders ({PAGE}, {FOOTER}, {HEADER:title}), and assembled() swaps in the
 * shared page, footer and header pieces before parsing. A print fills a DataBinding with the
 * heading variables (CLASSE, SESSIONE) and the datasets it needs, parses its template against the
 * binding's functions, then renders. The booklet puts every dataset and the DEBITO function into
 * one binding and renders all four parsed templates as a single composite document, so each part's
 * datasets carry their own distinct names.
 */
#include "tav/app/tavPrints.h"

#include "platform/datapacket/table.h"
#include "platform/report/dataset.h"
#include "platform/report/templatereader.h"

#include <memory>

namespace {

// Every page: the class, term and year at the top ({HEADER} with the title of the print); the
// program, date, time and page number at the bottom ({FOOTER}). A4 landscape throughout
// ({PAGE}).
const char* const kPage = R"(<page size="A4" orientation="landscape" left="15" right="15" top="12" bottom="12"/>
  <font family="DejaVu Sans" size="8"/>)";
// The three texts split the 267 mm usable width (A4 landscape 297 less 15 on each side) into 90,
// 87 and 90. The line above them spans the same 267.
const char* const kFooter = R"(<page-footer height="8">
    <line x1="0" y1="1" x2="267" y2="1" width="0.2"/>
    <text y="2" width="90" height="5" size="7">Statistiche Scrutinio - Scolvia</text>
    <text x="90" y="2" width="87" height="5" size="7" align="center">Data: [FORMATDATE(DATE, 'dd/MM/yyyy')] - Ora: [TIME]</text>
    <text x="177" y="2" width="90" height="5" size="7" align="right">Pagina [PAGE] di [TOTALPAGES]</text>
  </page-footer>)";
// assembled() fills {TITLE} from the text after "{HEADER:". [CLASSE] and [SESSIONE] are resolved
// at render time through the variable hook that bindHeading() installs.
const char* const kHeader = R"(<page-header height="24">
    <text width="267" height="8" size="14" bold="true" align="center">{TITLE}</text>
    <text y="9" width="267" height="6" size="10" align="center">[CLASSE]</text>
    <text y="15" width="267" height="6" size="10" align="center">[SESSIONE]</text>
  </page-header>)";

// The cover declares no dataset and no page header. Only the class and session variables and the
// shared footer fill it.
const char* const kCover = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" title="Riepilogo Scrutinio">
  {PAGE}
  {FOOTER}
  <title height="120">
    <text y="55" width="267" height="14" size="28" bold="true" align="center">Riepilogo Scrutinio</text>
    <text y="80" width="267" height="9" size="16" align="center">[CLASSE]</text>
    <text y="91" width="267" height="9" size="16" align="center">[SESSIONE]</text>
  </title>
</report>
)";

// The middle lines shaded silver in the final pass, counting the printed lines (the class
// line included): the same middle students as on screen.
const char* const kGeneralBoard = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" title="Quadro generale alunni" two-pass="true">
  {PAGE}
  <dataset name="Quadro"/>
  {HEADER:Quadro generale alunni}
  {FOOTER}
  <data name="quadro" dataset="Quadro">
    <header height="10" repeat="true">
      <text width="64" height="10" bold="true" border="true">Alunni</text>
      <text x="64" width="22" height="10" bold="true" border="true" align="center">Media Voti Proposti</text>
      <text x="86" width="20" height="10" bold="true" border="true" align="center">Media Voti</text>
      <text x="106" width="25" height="10" bold="true" border="true" align="center">Punti Z</text>
      <text x="131" width="22" height="10" bold="true" border="true" align="center">Debiti Anno Precedente</text>
      <text x="153" width="22" height="10" bold="true" border="true" align="center">Insufficienze</text>
      <text x="175" width="40" height="10" bold="true" border="true">Esito</text>
      <text x="215" width="18" height="10" bold="true" border="true" align="center">Condotta</text>
      <text x="233" width="18" height="10" bold="true" border="true" align="center">Assenze</text>
      <text x="251" width="16" height="10" bold="true" border="true" align="center">Credito</text>
    </header>
    <band height="5">
      <rect width="267" height="5" border="false"
            fill="[IF(FINALPASS and ((TOTALLINES('quadro') mod 2 = 0 and LINE = TOTALLINES('quadro') div 2) or (TOTALLINES('quadro') mod 2 = 1 and (LINE = TOTALLINES('quadro') div 2 or LINE = TOTALLINES('quadro') div 2 + 1))), 'silver', '')]"/>
      <text width="64" height="5" border="true">[Quadro.Alunni]</text>
      <text x="64" width="22" height="5" border="true" align="right">[Quadro.MediaVtp]</text>
      <text x="86" width="20" height="5" border="true" align="right">[Quadro.MediaVot]</text>
      <text x="106" width="25" height="5" border="true" align="right">[Quadro.PuntiZ]</text>
      <text x="131" width="22" height="5" border="true" align="right">[Quadro.DebAnnoP]</text>
      <text x="153" width="22" height="5" border="true" align="right">[Quadro.Insufficienze]</text>
      <text x="175" width="40" height="5" border="true">[Quadro.Esito]</text>
      <text x="215" width="18" height="5" border="true" align="right">[Quadro.Condotta]</text>
      <text x="233" width="18" height="5" border="true" align="right">[Quadro.Assenze]</text>
      <text x="251" width="16" height="5" border="true" align="right">[Quadro.Credito]</text>
    </band>
    <footer height="7">
      <text y="2" width="267" height="5" size="7" italic="true">Righe stampate: [COUNT()]</text>
    </footer>
  </data>
</report>
)";

// A block per subject, kept on one page when it fits; the middle lines come shaded from the
// data.
const char* const kSubjectBoards = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" title="Quadro delle materie">
  {PAGE}
  <dataset name="Materie"/>
  {HEADER:Quadro delle materie}
  {FOOTER}
  <data name="materie" dataset="Materie">
    <group key="Materie.Materia" keep-together="true">
      <header height="20" repeat="true">
        <text y="2" width="267" height="7" size="11" bold="true">[Materie.Materia]</text>
        <text y="10" width="64" height="10" bold="true" border="true">Alunni</text>
        <text x="64" y="10" width="26" height="10" bold="true" border="true" align="center">Media Voti Proposti</text>
        <text x="90" y="10" width="26" height="10" bold="true" border="true" align="center">Media Voti</text>
        <text x="116" y="10" width="30" height="10" bold="true" border="true" align="center">Punti Z</text>
        <text x="146" y="10" width="34" height="10" bold="true" border="true" align="center">Debito Anno Precedente</text>
        <text x="180" y="10" width="22" height="10" bold="true" border="true" align="center">Ore Assenza</text>
      </header>
      <footer height="9">
        <text y="2" width="202" height="5" size="7" italic="true">Alunni della materia: [Materie.TotAlunni]</text>
      </footer>
    </group>
    <band height="5">
      <rect width="202" height="5" border="false" fill="[IF(Materie.Mediano = '1', 'silver', '')]"/>
      <text width="64" height="5" border="true" bold="Materie.Classe = '1'">[Materie.Alunni]</text>
      <text x="64" width="26" height="5" border="true" align="right">[Materie.MediaVtp]</text>
      <text x="90" width="26" height="5" border="true" align="right">[Materie.MediaVot]</text>
      <text x="116" width="30" height="5" border="true" align="right">[Materie.PuntiZ]</text>
      <text x="146" width="34" height="5" border="true" align="center">[Materie.DebAnnoP]</text>
      <text x="180" width="22" height="5" border="true" align="right">[Materie.OreAss]</text>
    </band>
  </data>
</report>
)";

// Students by subjects: the lead column repeats on every slice of subjects that fits across
// the page.
const char* const kDebtTable = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" title="Quadro dei debiti">
  {PAGE}
  <dataset name="DebAlunni"/>
  <dataset name="DebMaterie"/>
  {HEADER:Quadro dei debiti}
  {FOOTER}
  <grid name="debiti" rows="DebAlunni" columns="DebMaterie" row-height="5" header-height="10">
    <lead width="64" title="Alunni">[DebAlunni.sCognomeNome]</lead>
    <column width="20" title="[DebMaterie.sIntestazione]" align="center" bold="true">[DEBITO(DebAlunni.iidalunno, DebMaterie.sMatLDesc)]</column>
  </grid>
  <summary height="22">
    <text y="4" width="120" height="5" bold="true">Legenda</text>
    <text y="9" width="120" height="5">N = Debito non saldato anno precedente</text>
    <text y="14" width="120" height="5">S = Debito saldato anno precedente</text>
  </summary>
</report>
)";

// The template with the shared pieces put in.
QByteArray assembled(const char* text) {
    // Works on a copy, so the static template text is the same on every call.
    QByteArray t(text);
    t.replace("{PAGE}", kPage);
    t.replace("{FOOTER}", kFooter);
    // Only the first {HEADER:...} is replaced. The title runs from just after the 8-character
    // marker to the next '}'. For "{HEADER:Quadro dei debiti}" starting at p, mid(p+8, end-p-8)
    // gives "Quadro dei debiti", and the whole marker, end-p+1 bytes including its brace, makes
    // way for the header.
    const int at = t.indexOf("{HEADER:");
    if (at >= 0) {
        const int end = t.indexOf('}', at);
        const QByteArray title = t.mid(at + 8, end - at - 8);
        // QByteArray(kHeader) is a fresh copy, so replacing {TITLE} in it leaves kHeader intact
        // for the next template.
        t.replace(at, end - at + 1, QByteArray(kHeader).replace("{TITLE}", title));
    }
    return t;
}

// The lambda captures the heading by value, so the binding keeps working after the caller's
// heading is gone. Names are compared without regard to case. Every other name, such as the
// footer's DATE or PAGE, gets nullopt from this hook.
void bindHeading(rpt::DataBinding& binding, const TavPrintHeading& heading) {
    binding.onVariable = [heading](const QString& name) -> std::optional<rpt::Value> {
        if (name.compare(QLatin1String("CLASSE"), Qt::CaseInsensitive) == 0)
            return rpt::Value(heading.classText);
        if (name.compare(QLatin1String("SESSIONE"), Qt::CaseInsensitive) == 0)
            return rpt::Value(heading.sessionText);
        return std::nullopt;
    };
}

// Copies the board into an owned table, so shortening outcomes never touches the board itself.
// With shortOutcome each Esito is cut to its first three characters: "Ammesso" would print as
// "Amm".
void bindGeneral(rpt::DataBinding& binding, const tav::GeneralBoard& board, bool shortOutcome) {
    auto table = std::make_unique<dpk::Table>(tav::boardTable(board));
    if (shortOutcome) {
        for (table->first(); !table->eof(); table->next()) {
            table->edit();
            table->field(u"Esito").setString(table->field(u"Esito").asString().left(3));
            table->post();
        }
        // Folds the edits made in the loop into the table's rows before the table is handed to the
        // dataset.
        table->mergeChangeLog();
    }
    // The binding takes ownership of the table through the dataset, under the name "Quadro" that
    // the layout's dataset and its [Quadro.*] fields refer to.
    binding.addOwned(QStringLiteral("Quadro"), std::make_unique<rpt::TableDataSet>(std::move(table)));
}

void bindSubjects(rpt::DataBinding& binding, const std::vector<tav::SubjectBoard>& boards, tav::DebtTotals totals) {
    binding.addOwned(QStringLiteral("Materie"), std::make_unique<rpt::TableDataSet>(std::make_unique<dpk::Table>(
                                                    tav::subjectPrintTable(boards, totals))));
}

// Binds the two axes of the debt grid, students as rows and subjects as columns. Names are cut to
// widths.name and headings to widths.heading. It also adds the DEBITO function that every grid
// cell calls.
void bindDebts(rpt::DataBinding& binding, const tav::DebtTable& table, const TavDebtWidths& widths) {
    binding.addOwned(QStringLiteral("DebAlunni"), std::make_unique<rpt::TableDataSet>(std::make_unique<dpk::Table>(
                                                      tav::debtStudentsTable(table, widths.name))));
    binding.addOwned(QStringLiteral("DebMaterie"), std::make_unique<rpt::TableDataSet>(std::make_unique<dpk::Table>(
                                                       tav::debtSubjectsTable(table, widths.heading))));
    // The cell of a student and a subject, looked up by the id and the subject's full name.
    auto shared = std::make_shared<const tav::DebtTable>(table);
    // The help text after the slash describes the call. The body reads a[0] as the student's id,
    // turned from the engine's number into qint64, and a[1] as the subject's full name, as the
    // grid cell passes them. It yields mark()'s "S", "N" or empty.
    binding.functions.add({QStringLiteral("DEBITO"), QStringLiteral("Statistiche"),
                           QStringLiteral("DEBITO(<Alunno>, <Materia>)/Il debito dell'anno precedente: S, N o vuoto."),
                           2, 2, [shared](const QList<rpt::Value>& a) -> rpt::Value {
                               return rpt::Value(shared->mark(qint64(a[0].toNumber()), a[1].toText()));
                           }});
}

// Each print binds its data before calling this, so functions such as DEBITO are already in
// binding.functions when the template is read.
std::unique_ptr<rpt::Template> parsed(TavPrintPart part, const rpt::DataBinding& binding) {
    return rpt::parseTemplate(TavPrintTemplate(part), TavPrintTemplateName(part), &binding.functions);
}

} // namespace

// An empty list gives two empty texts, which leave the heading lines blank. Otherwise only the
// first row counts, with its session and year joined by one space.
TavPrintHeading TavHeadingOf(const std::vector<tav::GeneralRow>& rows) {
    if (rows.empty())
        return {};
    return {rows.front().sClasseIndirizzo, rows.front().sSess + QLatin1Char(' ') + rows.front().sAns};
}

// Every enum value returns its assembled template. The trailing empty array is reached only for a
// value outside the enum.
QByteArray TavPrintTemplate(TavPrintPart part) {
    switch (part) {
    case TavPrintPart::Cover: return assembled(kCover);
    case TavPrintPart::GeneralBoard: return assembled(kGeneralBoard);
    case TavPrintPart::SubjectBoards: return assembled(kSubjectBoards);
    case TavPrintPart::DebtTable: return assembled(kDebtTable);
    }
    return {};
}

// These names match each layout's report title and are passed to the parser as the template's
// name.
QString TavPrintTemplateName(TavPrintPart part) {
    switch (part) {
    case TavPrintPart::Cover: return QStringLiteral("Riepilogo Scrutinio");
    case TavPrintPart::GeneralBoard: return QStringLiteral("Quadro generale alunni");
    case TavPrintPart::SubjectBoards: return QStringLiteral("Quadro delle materie");
    case TavPrintPart::DebtTable: return QStringLiteral("Quadro dei debiti");
    }
    return {};
}

// The parsed template is a temporary that lives until the end of the full expression, so it lasts
// through render().
rpt::Document TavGeneralBoardPrint(const tav::GeneralBoard& board, const TavPrintHeading& heading, bool shortOutcome,
                                   const rpt::RenderOptions& options) {
    rpt::DataBinding binding;
    bindHeading(binding, heading);
    bindGeneral(binding, board, shortOutcome);
    return rpt::render(*parsed(TavPrintPart::GeneralBoard, binding), binding, options);
}

// The single board is wrapped in a one-element vector so it goes through the same table builder as
// the booklet. Debts are totalled as NotCleared here, whereas the booklet uses ClearedAndNot.
rpt::Document TavSubjectBoardPrint(const tav::SubjectBoard& board, const TavPrintHeading& heading,
                                   const rpt::RenderOptions& options) {
    rpt::DataBinding binding;
    bindHeading(binding, heading);
    bindSubjects(binding, {board}, tav::DebtTotals::NotCleared);
    rpt::Document doc = rpt::render(*parsed(TavPrintPart::SubjectBoards, binding), binding, options);
    // The title is set after rendering and names the subject, e.g. "Quadro della materia
    // Matematica". The layout's own title stays generic.
    doc.title = QStringLiteral("Quadro della materia %1").arg(board.subject);
    return doc;
}

rpt::Document TavDebtPrint(const tav::DebtTable& table, const TavPrintHeading& heading, const TavDebtWidths& widths,
                           const rpt::RenderOptions& options) {
    rpt::DataBinding binding;
    bindHeading(binding, heading);
    bindDebts(binding, table, widths);
    return rpt::render(*parsed(TavPrintPart::DebtTable, binding), binding, options);
}

// Everything is derived here from the raw rows: the general board on assigned grades with short
// outcomes, one subject board per name from subjectNames(), and the debt table with both widths
// fixed at 20.
rpt::Document TavBookletPrint(const std::vector<tav::GeneralRow>& general, const std::vector<tav::SubjectRow>& subjects,
                              const rpt::RenderOptions& options) {
    rpt::DataBinding binding;
    bindHeading(binding, TavHeadingOf(general));
    bindGeneral(binding, tav::buildGeneralBoard(general, tav::ScoreBasis::Assigned), true);
    std::vector<tav::SubjectBoard> boards;
    for (const QString& subject : tav::subjectNames(subjects))
        boards.push_back(tav::buildSubjectBoard(subjects, subject, tav::ScoreBasis::Assigned));
    bindSubjects(binding, boards, tav::DebtTotals::ClearedAndNot);
    bindDebts(binding, tav::buildDebtTable(subjects), TavDebtWidths{20, 20});
    // parts owns the parsed templates and order holds plain pointers to them in print order. The
    // pointers stay valid because parts lives until this function returns, after renderComposite.
    std::vector<std::unique_ptr<rpt::Template>> parts;
    std::vector<const rpt::Template*> order;
    for (TavPrintPart part :
         {TavPrintPart::Cover, TavPrintPart::GeneralBoard, TavPrintPart::SubjectBoards, TavPrintPart::DebtTable}) {
        parts.push_back(parsed(part, binding));
        order.push_back(parts.back().get());
    }
    // All four parts resolve their fields against the one binding, so the same CLASSE and SESSIONE
    // head each page and every dataset is available to every part.
    rpt::Document doc = rpt::renderComposite(order, binding, options);
    doc.title = QStringLiteral("Riepilogo Scrutinio");
    return doc;
}
