#pragma once

#include <QList>
#include <QString>

namespace rpt {

// A piece of template the editor inserts at the cursor: the menu entry and the text, in
// which "%DATASET%" stands for the data set the user works on.
struct TemplateSnippet {
    QString name;
    QString title;
    QString text;
};

// The common bands: title, page header and footer, data band with header and footer, group,
// cross table, text box.
const QList<TemplateSnippet>& templateSnippets();

// The snippet's text for `dataSet`, every line after the first indented by `indent`.
QString snippetText(const TemplateSnippet& snippet, const QString& dataSet, const QString& indent);

// The first data set the template text declares; empty when none.
QString firstDeclaredDataSet(const QString& templateText);

} // namespace rpt
