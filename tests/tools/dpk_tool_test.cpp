// dpk as its users run it: output, exit status and files written.
#include "runtool.h"
#include "platform/datapacket/table.h"
#include "qtprinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

ToolResult dpk(const QStringList& args) { return runTool(QStringLiteral(DPK_PATH), args); }

class DpkTool : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace dpk;
        Table t({intField(QStringLiteral("iSitId")), stringField(QStringLiteral("sAnaCognome"), 50),
                 memoField(QStringLiteral("bNotNota")), dateField(QStringLiteral("dNascita"))});
        const struct {
            int id;
            const char* name;
            const char* note;
        } rows[] = {{12, "Rossi", "prima;\"seconda\"\r\nterza"}, {3, "Nicolò", nullptr}, {7, "Bianchi", ""}};
        for (const auto& r : rows) {
            t.append();
            t.field(0).setInt(r.id);
            t.field(1).setString(QString::fromUtf8(r.name));
            if (r.note)
                t.field(2).setString(QString::fromUtf8(r.note));
            t.field(3).setDate(QDate(2007, 1, r.id));
            t.post();
        }
        xml = dir.filePath(QStringLiteral("ClsAlu.xml"));
        t.saveToFile(xml);
    }
    QTemporaryDir dir;
    QString xml;
};

TEST_F(DpkTool, ShowsFieldsAndRowsAsAnAlignedTable) {
    const ToolResult r = dpk({QStringLiteral("mostra"), xml, QStringLiteral("--filtro"), QStringLiteral("iSitId > 5"),
                       QStringLiteral("--ordine"), QStringLiteral("sAnaCognome")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    EXPECT_EQ(lines[0], QStringLiteral("ClsAlu.xml — 2 righe col filtro, 4 campi"));
    EXPECT_EQ(lines[2], QStringLiteral("  iSitId       i4"));
    EXPECT_EQ(lines[3], QStringLiteral("  sAnaCognome  string(50)"));
    EXPECT_EQ(lines[4], QStringLiteral("  bNotNota     bin.hex Text"));
    EXPECT_EQ(lines[7], QStringLiteral("iSitId │ sAnaCognome │ bNotNota              │ dNascita"));
    EXPECT_EQ(lines[9], QStringLiteral("     7 │ Bianchi     │                       │ 2007-01-07"));
    EXPECT_EQ(lines[10], QStringLiteral("    12 │ Rossi       │ prima;\"seconda\"⏎terza │ 2007-01-12"));
}

TEST_F(DpkTool, CsvIsSemicolonSeparatedAndQuotedWhereNeeded) {
    const ToolResult r = dpk({QStringLiteral("mostra"), xml, QStringLiteral("--csv")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("iSitId;sAnaCognome;bNotNota;dNascita\r\n"
                                    "12;Rossi;\"prima;\"\"seconda\"\"\r\nterza\";2007-01-12\r\n"
                                    "3;Nicolò;;2007-01-03\r\n"
                                    "7;Bianchi;;2007-01-07\r\n"));
}

TEST_F(DpkTool, ConvertWritesTheFormTheExtensionAsksForAndBack) {
    const QString cds = dir.filePath(QStringLiteral("alunni.cds"));
    const QString back = dir.filePath(QStringLiteral("di nuovo.xml"));
    EXPECT_EQ(dpk({QStringLiteral("converti"), xml, cds}).out, cds + QStringLiteral(": 3 righe scritte in forma binaria\n"));
    EXPECT_EQ(dpk({QStringLiteral("converti"), cds, back}).status, 0);
    QFile a(xml), b(back);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST_F(DpkTool, VerifyReportsEachFileAndFailsWhenAnyFails) {
    const QString broken = dir.filePath(QStringLiteral("rotto.xml"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"i\" fieldtype=\"i4\"/></FIELDS></METADATA>"
            "<ROWDATA><ROW i=\"x\"/></ROWDATA></DATAPACKET>");
    f.close();
    const QString missing = dir.filePath(QStringLiteral("manca.xml"));
    const ToolResult r = dpk({QStringLiteral("verifica"), xml, broken, missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, xml + QStringLiteral(": 3 righe, 4 campi\n") + broken +
                         QStringLiteral(": riga 1: il valore \"x\" non è valido per il campo i (atteso un intero valido)\n") +
                         QStringLiteral("Impossibile aprire il file \"%1\": il file non esiste\n").arg(missing));
    EXPECT_EQ(dpk({QStringLiteral("verifica"), xml}).status, 0);
}

TEST(DpkUsage, BadCommandLinesGiveUsageAndStatus2AndErrorsStatus1) {
    const struct {
        QStringList args;
        int status;
        const char* err;
    } cases[] = {
        {{}, 2, "Uso:"},
        {{QStringLiteral("stampa")}, 2, "dpk: comando sconosciuto \"stampa\""},
        {{QStringLiteral("mostra")}, 2, "dpk: manca il file"},
        {{QStringLiteral("mostra"), QStringLiteral("a.xml"), QStringLiteral("--filtro")}, 2, "dpk: manca il valore di --filtro"},
        {{QStringLiteral("mostra"), QStringLiteral("a.xml"), QStringLiteral("--colonne")}, 2, "dpk: opzione sconosciuta --colonne"},
        {{QStringLiteral("converti"), QStringLiteral("a.xml")}, 2, "dpk: servono il file di entrata e quello di uscita"},
        {{QStringLiteral("mostra"), QStringLiteral("/non/esiste.xml")}, 1, "dpk: Impossibile aprire il file \"/non/esiste.xml\": il file non esiste"},
    };
    for (const auto& c : cases) {
        const ToolResult r = dpk(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.err))) << r.err.toStdString();
    }
}

TEST(DpkUsage, BadFilterIsReportedNotCrashed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xml"));
    dpk::Table t({dpk::intField(QStringLiteral("iSitId"))});
    t.saveToFile(path);
    const ToolResult r = dpk({QStringLiteral("mostra"), path, QStringLiteral("--filtro"), QStringLiteral("iFoo = 1")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QStringLiteral("dpk: Filtro \"iFoo = 1\": campo inesistente \"iFoo\" alla posizione 1\n"));
}

} // namespace
