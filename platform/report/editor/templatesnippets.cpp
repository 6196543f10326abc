/*
 * Holds a fixed list of template snippets and the two helpers that adapt one for insertion. The
 * list is built once, on the first call, and handed out by reference. snippetText swaps the
 * "%DATASET%" placeholder for a real data set name and indents every line after the first, so a
 * multi-line snippet lines up with the column where it is inserted. firstDeclaredDataSet finds a
 * data set name in existing template text by regular expression, which is the kind of value
 * snippetText's `dataSet` parameter takes.
 */
#include "platform/report/editor/templatesnippets.h"

#include <QRegularExpression>
#include <QStringList>

namespace rpt {

const QList<TemplateSnippet>& templateSnippets() {
    // A function-local static is built once, with thread-safe initialisation, so the returned
    // reference stays valid for the rest of the program; entries keep this order.
    static const QList<TemplateSnippet> snippets = {
        {QStringLiteral("title"), QStringLiteral("Titolo (una volta all'inizio)"),
         QStringLiteral("<title height=\"20\">\n"
                        "  <text y=\"5\" width=\"180\" height=\"10\" size=\"16\" bold=\"true\" "
                        "align=\"center\">Titolo della stampa</text>\n"
                        "</title>\n")},
        {QStringLiteral("page-header"), QStringLiteral("Intestazione di pagina"),
         QStringLiteral("<page-header height=\"10\">\n"
                        "  <text width=\"120\" height=\"5\" size=\"8\">Intestazione</text>\n"
                        "  <text x=\"120\" width=\"60\" height=\"5\" size=\"8\" align=\"right\">[DATE]</text>\n"
                        "  <line x1=\"0\" y1=\"6\" x2=\"180\" y2=\"6\"/>\n"
                        "</page-header>\n")},
        {QStringLiteral("page-footer"), QStringLiteral("Piè di pagina"),
         QStringLiteral("<page-footer height=\"8\">\n"
                        "  <line x1=\"0\" y1=\"1\" x2=\"180\" y2=\"1\"/>\n"
                        "  <text y=\"2\" width=\"180\" height=\"5\" size=\"8\" align=\"center\">"
                        "Pagina [PAGE] di [TOTALPAGES]</text>\n"
                        "</page-footer>\n")},
        {QStringLiteral("data"), QStringLiteral("Dati con intestazione e piè"),
         QStringLiteral("<data name=\"righe\" dataset=\"%DATASET%\">\n"
                        "  <header height=\"7\" repeat=\"true\">\n"
                        "    <text width=\"180\" height=\"6\" bold=\"true\" border=\"true\">Intestazione delle "
                        "colonne</text>\n"
                        "  </header>\n"
                        "  <band height=\"6\">\n"
                        "    <text width=\"15\" height=\"6\" border=\"true\">[LINE]</text>\n"
                        "    <text x=\"15\" width=\"165\" height=\"6\" border=\"true\">Testo della riga</text>\n"
                        "  </band>\n"
                        "  <footer height=\"7\">\n"
                        "    <text y=\"1\" width=\"180\" height=\"5\" italic=\"true\">Righe: [COUNT()]</text>\n"
                        "  </footer>\n"
                        "</data>\n")},
        {QStringLiteral("group"), QStringLiteral("Dati raggruppati"),
         QStringLiteral("<data name=\"gruppi\" dataset=\"%DATASET%\">\n"
                        "  <group key=\"%DATASET%.CAMPO\">\n"
                        "    <header height=\"7\">\n"
                        "      <text width=\"180\" height=\"6\" bold=\"true\">[%DATASET%.CAMPO]</text>\n"
                        "    </header>\n"
                        "    <footer height=\"6\">\n"
                        "      <text width=\"180\" height=\"5\" italic=\"true\">Righe del gruppo: [COUNT()]</text>\n"
                        "    </footer>\n"
                        "  </group>\n"
                        "  <band height=\"6\">\n"
                        "    <text x=\"10\" width=\"170\" height=\"6\">Testo della riga</text>\n"
                        "  </band>\n"
                        "</data>\n")},
        {QStringLiteral("crosstab"), QStringLiteral("Tabella incrociata"),
         QStringLiteral("<crosstab name=\"tabella\" dataset=\"%DATASET%\"\n"
                        "          row=\"%DATASET%.RIGA\" column=\"%DATASET%.COLONNA\" value=\"%DATASET%.VALORE\"\n"
                        "          corner=\"\" row-header-width=\"40\" column-width=\"14\"/>\n")},
        {QStringLiteral("text"), QStringLiteral("Casella di testo"),
         QStringLiteral("<text x=\"0\" y=\"0\" width=\"50\" height=\"5\">Testo</text>\n")},
    };
    return snippets;
}

QString snippetText(const TemplateSnippet& snippet, const QString& dataSet, const QString& indent) {
    QString text = snippet.text;
    // Every occurrence is replaced. An empty `dataSet` falls back to a fixed name, so the text
    // never gets an empty dataset attribute or a key like ".CAMPO".
    text.replace(QStringLiteral("%DATASET%"), dataSet.isEmpty() ? QStringLiteral("Archivio") : dataSet);
    // The first line is left as is because it continues at the insertion point. Example: with
    // indent "  ", the text "<a>\n  <b/>\n</a>\n" splits into "<a>", "  <b/>", "</a>", "" and
    // joins back as "<a>\n    <b/>\n  </a>\n". The empty last piece is skipped, so the final
    // newline gets no trailing spaces.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            lines[i].prepend(indent);
    return lines.join(QLatin1Char('\n'));
}

QString firstDeclaredDataSet(const QString& templateText) {
    // Matches "<dataset", some whitespace, then any characters short of '>' before a double-quoted
    // name attribute, so the name may follow other attributes of the same tag. Only the first
    // match in text order counts.
    static const QRegularExpression re(QStringLiteral("<dataset\\s+[^>]*name\\s*=\\s*\"([^\"]+)\""));
    const QRegularExpressionMatch m = re.match(templateText);
    // A captured name such as " Clienti " comes back as "Clienti". No match gives an empty string.
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

} // namespace rpt
