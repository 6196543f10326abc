/*
 * Helpers shared by the report tests: one GUI application for text measuring, tables built from
 * "name:type" declarations and rows, inline XML templates parsed under one fixed file name, and
 * render options with a fixed clock so printed dates repeat between runs.
 */
#pragma once

#include "platform/datapacket/table.h"
#include "platform/report/dataset.h"
#include "platform/report/document.h"
#include "platform/report/engine.h"
#include "platform/report/templatereader.h"

#include <QGuiApplication>
#include <QString>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>

namespace rpt::test {

// Text measuring needs a GUI application (offscreen in tests).
inline void ensureApp() {
    // A process may hold only one application object, so one is created only when none exists;
    // argc and argv are static because Qt keeps references to them.
    if (!QGuiApplication::instance()) {
        static int argc = 1;
        static char name[] = "report_test";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
}

// A table from field declarations ("iSitId:i4", "sNome:string") and rows of values.
inline std::unique_ptr<dpk::Table> makeTable(const QStringList& fields, const QList<QVariantList>& rows) {
    std::vector<dpk::FieldDef> defs;
    for (const QString& f : fields) {
        dpk::FieldDef d;
        d.name = f.section(QLatin1Char(':'), 0, 0);
        const QString type = f.section(QLatin1Char(':'), 1, 1);
        // Any type other than i4 or r8, or none at all, gives a String of width 100, so "sNome"
        // and "sNome:string" both give a String field.
        d.type = type == QLatin1String("i4")   ? dpk::FieldType::I4
                 : type == QLatin1String("r8") ? dpk::FieldType::R8
                                               : dpk::FieldType::String;
        if (d.type == dpk::FieldType::String)
            d.width = 100;
        defs.push_back(d);
    }
    auto t = std::make_unique<dpk::Table>(defs);
    for (const QVariantList& row : rows) {
        t->append();
        for (int i = 0; i < row.size(); ++i)
            if (row[i].isValid())
                t->field(i).setVariant(row[i]);
        t->post();
    }
    t->first();
    return t;
}

inline std::unique_ptr<Template> parse(const QString& xml) {
    return parseTemplate(xml.toUtf8(), QStringLiteral("prova.frf"));
}

inline RenderOptions fixedTime() {
    RenderOptions o;
    o.now = QDateTime(QDate(2024, 6, 12), QTime(9, 30));
    return o;
}

} // namespace rpt::test
