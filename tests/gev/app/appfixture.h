#pragma once

// A root folder for gev in a temporary directory (BIN, ETC, LIB with the image library,
// USR/GEV), the registry file that points at it, and small class folders.

#include "KrTestSupport.h"
#include "fixture.h" // tests/gev/classdata: fixture::writeTable

#include "gev/app/gevUGlobals.h"

#include "framework/params/KrRootFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace apptest {

inline void writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text);
}

class GevRoot {
public:
    explicit GevRoot(bool withImageLibrary = true) {
        EXPECT_TRUE(dir.isValid());
        root = dir.filePath(QStringLiteral("root")) + QLatin1Char('/');
        for (const char* sub : {"BIN", "ETC", "LIB", "USR/GEV"})
            QDir().mkpath(root + QString::fromLatin1(sub));
        if (withImageLibrary) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(KRL_TEST_LIBRARY), root + QStringLiteral("LIB/KrLCommon.rcc")));
        }
        const QString registry = dir.filePath(QStringLiteral("registry.ini"));
        writeText(registry, "[SOFTWARE\\CorvexLumbra]\r\nMainDir=" + root.toUtf8() + "\r\n");
        KrSetRegistryFile(registry);
        SetGevWorkFolder(QString());
        SetGevPrintPhase(kgevNoPrintPhase);
        SetGevOutcomePhase(std::nullopt);
    }
    ~GevRoot() { KrSetRegistryFile(dir.filePath(QStringLiteral("nessuno.ini"))); }
    GevRoot(const GevRoot&) = delete;
    GevRoot& operator=(const GevRoot&) = delete;

    // Writes "ETC/gevPerc.ini" with `folder` as the work folder.
    void setWorkFolder(const QString& folder) const {
        writeText(root + QStringLiteral("ETC/gevPerc.ini"), "[Percorso]\r\nPercorso=" + folder.toUtf8() + "\r\n");
    }

    // A class folder below the temporary directory: "ClsSes.xml" with one row (sClsDesc
    // `cls`, iSfiId `sfi`, iAnsFreDwgId `phase` unless `withPhaseField` is false) and
    // "FasiRec.xml" with two phases (241 "Primo periodo", 242 "Estate").
    QString classFolder(const QString& name, const QString& cls, int sfi, int phase, bool withPhaseField = true) const {
        const QString folder = dir.filePath(name) + QLatin1Char('/');
        QDir().mkpath(folder);
        fixture::Row session{{"iClsSesId", 51202},       {"sClsDesc", cls}, {"sSesDesc", "Scrutinio finale"},
                             {"sAnnoScol", "2024/2025"}, {"iSfiId", sfi},   {"sPstLDesc", "Liceo scientifico"}};
        if (withPhaseField) {
            session.insert("iAnsFreDwgId", phase);
            fixture::writeTable(folder, QStringLiteral("ClsSes.xml"), {session});
        } else {
            dpk::Table t = classdata::emptyWorkTable(QStringLiteral("ClsSes.xml"));
            std::vector<dpk::FieldDef> fields;
            for (const dpk::FieldDef& f : t.fields())
                if (f.name != QLatin1String("iAnsFreDwgId"))
                    fields.push_back(f);
            dpk::Table old(fields);
            old.append();
            for (auto it = session.begin(); it != session.end(); ++it)
                old.field(it.key()).setVariant(it.value());
            old.post();
            old.saveToFile(classdata::workFilePath(folder, QStringLiteral("ClsSes.xml")));
        }
        fixture::writeTable(folder, QStringLiteral("FasiRec.xml"),
                            {{{"iAnsFreDwgId", 241}, {"sFreSDesc", "Primo periodo"}},
                             {{"iAnsFreDwgId", 242}, {"sFreSDesc", "Estate"}}});
        return folder;
    }

    QTemporaryDir dir;
    QString root; // with a trailing '/'
};

} // namespace apptest
