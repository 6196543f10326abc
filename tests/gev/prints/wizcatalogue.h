#pragma once

// A small print catalogue written into a folder for the minutes' wizard tests: the two index
// files and one-page templates whose only text is their title and the page number.

#include "platform/datapacket/table.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <optional>
#include <vector>

namespace wiztest {

struct Row {
    const char* file;
    const char* title;
    int folder;
    std::optional<int> sfi = std::nullopt;
    int type = 1;
};

inline dpk::FieldDef def(const char* name, dpk::FieldType type, int width = 0) {
    dpk::FieldDef d;
    d.name = QString::fromUtf8(name);
    d.type = type;
    d.width = width;
    return d;
}

// A template of one page: a title band holding `text`, a footer with "Pagina N di M".
inline void writeTemplate(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" title="%1" two-pass="true">
  <page size="A4" orientation="portrait" left="15" right="15" top="12" bottom="12"/>
  <page-footer height="8">
    <text y="2" width="180" height="5" align="center">Pagina [PAGE] di [TOTALPAGES]</text>
  </page-footer>
  <title height="20">
    <text width="180" height="10">%1</text>
  </title>
</report>
)")
                .arg(text)
                .toUtf8());
}

// Writes "cartelle.cds" (root, attachments 9, main prints 10), "stampe.cds" with `rows` (with
// an `iSfiId` field only when `withKind`) and, for every row whose name is a plain ".frf"
// name, its template (titled as the row) unless `missing` names it.
inline void writeCatalogue(const QString& folder, const std::vector<Row>& rows, bool withKind = true,
                           const QStringList& missing = {}) {
    QDir().mkpath(folder);
    dpk::Table folders({def("iFolderId", dpk::FieldType::I4), def("sFolderDesc", dpk::FieldType::String, 50),
                        def("iParentId", dpk::FieldType::I4)});
    const auto addFolder = [&folders](int id, const char* desc, std::optional<int> parent) {
        folders.append();
        folders.field(u"iFolderId").setInt(id);
        folders.field(u"sFolderDesc").setString(QString::fromUtf8(desc));
        if (parent)
            folders.field(u"iParentId").setInt(*parent);
        folders.post();
    };
    addFolder(0, "Stampe", std::nullopt);
    addFolder(9, "Allegati", 0);
    addFolder(10, "Verbali", 0);
    folders.saveToFile(folder + QStringLiteral("/cartelle.cds"));

    std::vector<dpk::FieldDef> fields = {def("iStampaId", dpk::FieldType::I4),
                                         def("sNomeFile", dpk::FieldType::String, 50),
                                         def("sTitolo", dpk::FieldType::String, 200),
                                         def("iFolderId", dpk::FieldType::I4),
                                         def("sDescrizione", dpk::FieldType::String, 200),
                                         def("iTipo", dpk::FieldType::I4)};
    if (withKind)
        fields.push_back(def("iSfiId", dpk::FieldType::I4));
    dpk::Table prints(fields);
    int id = 0;
    for (const Row& r : rows) {
        prints.append();
        prints.field(u"iStampaId").setInt(++id);
        prints.field(u"sNomeFile").setString(QString::fromUtf8(r.file));
        prints.field(u"sTitolo").setString(QString::fromUtf8(r.title));
        prints.field(u"iFolderId").setInt(r.folder);
        prints.field(u"iTipo").setInt(r.type);
        if (withKind && r.sfi)
            prints.field(u"iSfiId").setInt(*r.sfi);
        prints.post();
        const QString name = QString::fromUtf8(r.file);
        if (name.endsWith(QStringLiteral(".frf")) && !name.contains(QLatin1Char('/')) && !missing.contains(name))
            writeTemplate(folder + QLatin1Char('/') + name, QString::fromUtf8(r.title));
    }
    prints.saveToFile(folder + QStringLiteral("/stampe.cds"));
}

} // namespace wiztest
