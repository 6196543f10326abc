#pragma once

// A root folder for tav (LIB with the image library) in a temporary directory, and data
// folders with "generale.cds" and "materie.cds" written row by row.

#include "KrTestSupport.h"

#include "tav/app/tavGlobals.h"
#include "tav/core/tavfiles.h"

#include "framework/params/KrRootFolder.h"

#include "platform/datapacket/table.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

namespace tavtest {

using Row = QMap<QString, QVariant>;

inline void writeRows(const QString& path, const std::vector<dpk::FieldDef>& fields, const QList<Row>& rows) {
    dpk::Table t(fields);
    for (const Row& row : rows) {
        t.append();
        for (auto it = row.begin(); it != row.end(); ++it)
            t.field(it.key()).setVariant(it.value());
        t.post();
    }
    t.saveToFile(path);
}

// Five students: Rossi (6,50 / 7,00, M, 2 previous debts both cleared), Bianchi (8 / 7, F, not
// admitted), Verdi (7 / 8, M, NC), Neri (5,5 / 6, F, 1 of 2 previous debts cleared), Gialli
// (9 / 9, M).
inline QList<Row> fiveStudents() {
    auto st = [](int id, const char* name, double vot, double vtp, const char* sex, const char* outcome) {
        return Row{{"iidAlunno", id},
                   {"sClasseIndirizzo", "3A - Liceo classico"},
                   {"sCognomeNome", name},
                   {"fMediaVot", vot},
                   {"fMediaVtp", vtp},
                   {"sSexLDesc", sex},
                   {"sEsito", outcome},
                   {"sSess", "Primo periodo"},
                   {"sAns", "2024/2025"},
                   {"iCondotta", 8},
                   {"NC", 0},
                   {"iDebAnnoP", 0},
                   {"iDebSanati", 0},
                   {"iCredito", 0},
                   {"iInsufficienze", 0},
                   {"iDebAnnoC", 0},
                   {"iOreAss", 4}};
    };
    QList<Row> rows{st(1, "Rossi Mario", 6.5, 7, "M", "AMMESSO"), st(2, "Bianchi Anna", 8, 7, "F", "NON AMMESSO"),
                    st(3, "Verdi Luca", 7, 8, "M", "AMMESSO"), st(4, "Neri Sara", 5.5, 6, "F", "AMMESSO"),
                    st(5, "Gialli Ugo", 9, 9, "M", "AMMESSO")};
    rows[0]["iDebAnnoP"] = 2;
    rows[0]["iDebSanati"] = 2;
    rows[2]["NC"] = 1;
    rows[3]["iDebAnnoP"] = 2;
    rows[3]["iDebSanati"] = 1;
    return rows;
}

inline QList<Row> subjectRows() {
    auto m = [](int id, const char* subject, double vot, int nc = 0) {
        return Row{{"iidAlunno", id}, {"sMatLDesc", subject}, {"fMediaVot", vot}, {"NC", nc}, {"DebitiP", -1}};
    };
    return {m(1, "Storia", 6),     m(2, "Storia", 8),    m(1, "Latino", 9),   m(2, "Latino", 8),
            m(1, "RELIGIONE", 10), m(2, "Condotta", 10), m(3, "Storia", 2, 1)};
}

// The image library and the registry file that points at a root folder holding it.
class TavRoot {
public:
    TavRoot() {
        root = dir.filePath(QStringLiteral("root")) + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("LIB"));
        QDir().mkpath(root + QStringLiteral("BIN"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(KRL_TEST_LIBRARY), root + QStringLiteral("LIB/KrLCommon.rcc")));
        const QString registry = dir.filePath(QStringLiteral("registry.ini"));
        QFile f(registry);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SOFTWARE\\CorvexLumbra]\r\nMainDir=" + root.toUtf8() + "\r\n");
        f.close();
        KrSetRegistryFile(registry);
        SetTavDataFolder(QString());
    }
    ~TavRoot() {
        KrSetRegistryFile(dir.filePath(QStringLiteral("nessuno.ini")));
        SetTavDataFolder(QString());
    }
    TavRoot(const TavRoot&) = delete;
    TavRoot& operator=(const TavRoot&) = delete;

    // A data folder below the temporary directory, with the files asked for.
    QString dataFolder(const QString& name, bool general, bool subjects) const {
        const QString folder = dir.filePath(name);
        QDir().mkpath(folder);
        if (general)
            writeRows(folder + QStringLiteral("/generale.cds"), tav::generalFields(), fiveStudents());
        if (subjects)
            writeRows(folder + QStringLiteral("/materie.cds"), tav::subjectFields(), subjectRows());
        return folder;
    }

    QTemporaryDir dir;
    QString root;
};

} // namespace tavtest
