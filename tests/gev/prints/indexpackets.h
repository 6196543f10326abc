/*
 * Builds the two catalogue index tables for tests from rows of optional ints and C strings:
 * folders with iFolderId, sFolderDesc and iParentId, and prints with iStampaId, sNomeFile,
 * sTitolo, iFolderId, sDescrizione and iTipo. An empty optional becomes a null field, so tests can
 * write rows with no id, parent, folder or type. The tables can also be turned into binary
 * data-packet bytes, and a sound pair of indexes and a small template are ready-made as bytes.
 */
#pragma once

// Index packets of the print catalogue for tests, in the binary data-packet form.

#include "platform/datapacket/table.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace indextest {

using Id = std::optional<int>;

struct FolderRow {
    Id id;
    const char* desc;
    Id parent;
};

struct PrintRow {
    Id id;
    const char* file;
    Id folder;
    Id type;
};

// The width matters only for string fields; the I4 fields keep the default 0.
inline dpk::FieldDef def(const char* name, dpk::FieldType type, int width = 0) {
    dpk::FieldDef d;
    d.name = QString::fromLatin1(name);
    d.type = type;
    d.width = width;
    return d;
}

// An empty Id writes a null, which is what the checkers report as an empty id.
inline void setId(dpk::Field f, Id v) {
    if (v)
        f.setInt(*v);
    else
        f.setNull();
}

inline dpk::Table folderTable(const std::vector<FolderRow>& rows) {
    dpk::Table t({def("iFolderId", dpk::FieldType::I4), def("sFolderDesc", dpk::FieldType::String, 50),
                  def("iParentId", dpk::FieldType::I4)});
    for (const FolderRow& r : rows) {
        t.append();
        setId(t.field(u"iFolderId"), r.id);
        t.field(u"sFolderDesc").setString(QString::fromUtf8(r.desc));
        setId(t.field(u"iParentId"), r.parent);
        t.post();
    }
    return t;
}

// sTitolo is "Titolo " followed by the file name, and sDescrizione is fixed, so only the id, name,
// folder and type vary between rows.
inline dpk::Table printTable(const std::vector<PrintRow>& rows) {
    dpk::Table t({def("iStampaId", dpk::FieldType::I4), def("sNomeFile", dpk::FieldType::String, 50),
                  def("sTitolo", dpk::FieldType::String, 200), def("iFolderId", dpk::FieldType::I4),
                  def("sDescrizione", dpk::FieldType::String, 200), def("iTipo", dpk::FieldType::I4)});
    for (const PrintRow& r : rows) {
        t.append();
        setId(t.field(u"iStampaId"), r.id);
        t.field(u"sNomeFile").setString(QString::fromUtf8(r.file));
        t.field(u"sTitolo").setString(QStringLiteral("Titolo ") + QString::fromUtf8(r.file));
        setId(t.field(u"iFolderId"), r.folder);
        t.field(u"sDescrizione").setString(QStringLiteral("Descrizione"));
        setId(t.field(u"iTipo"), r.type);
        t.post();
    }
    return t;
}

inline QByteArray folders(const std::vector<FolderRow>& rows) {
    // The binary form is the one index files are stored in for these tests.
    return folderTable(rows).saveToBytes(dpk::FileForm::Binary);
}
inline QByteArray printIndex(const std::vector<PrintRow>& rows) {
    return printTable(rows).saveToBytes(dpk::FileForm::Binary);
}

// A small sound catalogue: the root, two folders, the custom prints; two prints.
inline QByteArray goodFolders() {
    // The custom folder 9999 has no parent, the form the checkers accept, as in the folder "sound"
    // case.
    return folders({{0, "Indice", {}}, {1, "Pagelle", 0}, {2, "Verbali", 0}, {9999, "Personalizzate", {}}});
}
inline QByteArray goodPrints() { return printIndex({{1, "Pagella.frf", 1, 1}, {2, "Verbale.frf", 2, 1}}); }

// A template the report engine loads.
inline QByteArray goodTemplate(const char* title = "Prova") {
    // The title goes into the XML attribute as it is, so callers must pass text without quotes or
    // ampersands.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report version=\"1\" title=\"") + title +
           "\">\n  <page size=\"A4\"/>\n  <title height=\"10\">\n    <text width=\"100\" height=\"6\">Prova</text>\n  "
           "</title>\n</report>\n";
}

} // namespace indextest
