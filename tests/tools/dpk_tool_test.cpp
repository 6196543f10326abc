// dpk as its users run it: output, exit status and files written.
#include "platform/datapacket/table.h"
#include "qtprinters.h"
#include "runtool.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the built tool at DPK_PATH. The tests read status as the exit code, out as standard output
// and err as standard error.
ToolResult dpk(const QStringList& args) { return runTool(QStringLiteral(DPK_PATH), args); }

// Each test gets its own temporary folder holding ClsAlu.xml. The file has four fields (int,
// string of width 50, memo, date) and three rows.
class DpkTool : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace dpk;
        Table t({intField(QStringLiteral("iSitId")), stringField(QStringLiteral("sAnaCognome"), 50),
                 memoField(QStringLiteral("bNotNota")), dateField(QStringLiteral("dNascita"))});
        // Rossi's note holds a semicolon, double quotes and CR LF, which exercise CSV quoting and
        // the ⏎ shown in tables. Nicolò's note is null because its field is never set, while
        // Bianchi's is an empty string; both show as an empty cell.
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
            // The day is the id, so 12 gives 2007-01-12, 3 gives 2007-01-03 and 7 gives
            // 2007-01-07. Any id outside 1–31 would make an invalid date.
            t.field(3).setDate(QDate(2007, 1, r.id));
            t.post();
        }
        xml = dir.filePath(QStringLiteral("ClsAlu.xml"));
        t.saveToFile(xml);
    }
    // A member, so the folder and the file in it last until the fixture is destroyed after each
    // test.
    QTemporaryDir dir;
    QString xml;
};

TEST_F(DpkTool, ShowsFieldsAndRowsAsAnAlignedTable) {
    // The filter iSitId > 5 drops id 3 and keeps 12 and 7. Ordering by sAnaCognome then puts
    // Bianchi before Rossi, hence "2 righe col filtro" with all 4 fields.
    const ToolResult r = dpk({QStringLiteral("mostra"), xml, QStringLiteral("--filtro"), QStringLiteral("iSitId > 5"),
                              QStringLiteral("--ordine"), QStringLiteral("sAnaCognome")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    EXPECT_EQ(lines[0], QStringLiteral("ClsAlu.xml — 2 righe col filtro, 4 campi"));
    // Field names are padded to the longest name plus two: "sAnaCognome" is 11 characters, so each
    // type starts at column 13.
    EXPECT_EQ(lines[2], QStringLiteral("  iSitId       i4"));
    EXPECT_EQ(lines[3], QStringLiteral("  sAnaCognome  string(50)"));
    EXPECT_EQ(lines[4], QStringLiteral("  bNotNota     bin.hex Text"));
    // Each column is as wide as its header or its widest value. Rossi's note, with CR LF shown as
    // the single character ⏎, is 21 characters, so bNotNota is padded to 21 and numbers are
    // aligned right.
    EXPECT_EQ(lines[7], QStringLiteral("iSitId │ sAnaCognome │ bNotNota              │ dNascita"));
    EXPECT_EQ(lines[9], QStringLiteral("     7 │ Bianchi     │                       │ 2007-01-07"));
    EXPECT_EQ(lines[10], QStringLiteral("    12 │ Rossi       │ prima;\"seconda\"⏎terza │ 2007-01-12"));
}

TEST_F(DpkTool, CsvIsSemicolonSeparatedAndQuotedWhereNeeded) {
    // Without a filter or an order the rows keep file order: 12, 3, 7. Cells are separated by ';'
    // and lines end in CR LF. The note holding ';', '"' and CR LF is quoted, with its inner quotes
    // doubled.
    const ToolResult r = dpk({QStringLiteral("mostra"), xml, QStringLiteral("--csv")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("iSitId;sAnaCognome;bNotNota;dNascita\r\n"
                                    "12;Rossi;\"prima;\"\"seconda\"\"\r\nterza\";2007-01-12\r\n"
                                    "3;Nicolò;;2007-01-03\r\n"
                                    "7;Bianchi;;2007-01-07\r\n"));
}

// The extension of the output picks the form: .cds writes binary and .xml writes XML. Going XML →
// CDS → XML must give back the very bytes saveToFile wrote, and a path with a space passes as one
// argument.
TEST_F(DpkTool, ConvertWritesTheFormTheExtensionAsksForAndBack) {
    const QString cds = dir.filePath(QStringLiteral("alunni.cds"));
    const QString back = dir.filePath(QStringLiteral("di nuovo.xml"));
    EXPECT_EQ(dpk({QStringLiteral("converti"), xml, cds}).out,
              cds + QStringLiteral(": 3 righe scritte in forma binaria\n"));
    EXPECT_EQ(dpk({QStringLiteral("converti"), cds, back}).status, 0);
    QFile a(xml), b(back);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

// Each file gets its own line on standard output, failures included. The exit status is 1 as soon
// as any file fails, and 0 when every file passes.
TEST_F(DpkTool, VerifyReportsEachFileAndFailsWhenAnyFails) {
    const QString broken = dir.filePath(QStringLiteral("rotto.xml"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One i4 field whose only row holds "x", so the error names row 1, the value and the field.
    f.write("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"i\" fieldtype=\"i4\"/></FIELDS></METADATA>"
            "<ROWDATA><ROW i=\"x\"/></ROWDATA></DATAPACKET>");
    f.close();
    const QString missing = dir.filePath(QStringLiteral("manca.xml"));
    const ToolResult r = dpk({QStringLiteral("verifica"), xml, broken, missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              xml + QStringLiteral(": 3 righe, 4 campi\n") + broken +
                  QStringLiteral(": riga 1: il valore \"x\" non è valido per il campo i (atteso un intero valido)\n") +
                  QStringLiteral("Impossibile aprire il file \"%1\": il file non esiste\n").arg(missing));
    EXPECT_EQ(dpk({QStringLiteral("verifica"), xml}).status, 0);
}

// Packets in the forms other programs write, each with what `mostra --csv` must show.
struct RealForm {
    // The name of the file to write. Its .xml becomes .cds for the binary copy, and "di nuovo " is
    // put before it for the copy read back.
    const char* file;
    // Written to disk exactly as given, with no re-encoding.
    QByteArray bytes;
    // The exact output that `mostra --csv` must give, CR LF line ends included.
    const char* csv;
};

// Wraps fields and rows in a DATAPACKET Version 2.0 envelope after an XML declaration. By default
// an empty PARAMS element is added. Passing "" leaves PARAMS out, and a PARAMS with CHANGE_LOG
// adds a change log.
QByteArray packetOf(const QByteArray& fields, const QByteArray& rows, const QByteArray& params = "<PARAMS/>") {
    return "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields +
           "</FIELDS>" + params + "</METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>\n";
}

// Catena.xml links six rows through RowState and CHANGE_LOG, yet only 1;Rossi and 2;Bianchi must
// show. In InseritoCancellato.xml, Gialli must not show. In SoloRegistro.xml only 1;Rossi remains,
// and the plain Verdi row is gone too.
std::vector<RealForm> realForms() {
    const QByteArray idName =
        "<FIELD attrname=\"iSitId\" fieldtype=\"i4\"/><FIELD attrname=\"sNome\" fieldtype=\"string\" WIDTH=\"20\"/>";
    // Blob cells show their size. The base64 text of bFoto has 16 characters, so 16·3/4 = 12
    // bytes, and "AA==" is 1 byte. A nested field shows how many rows it holds per row. A
    // fieldname is used as the header, and the unknown attribute iFantasma is ignored. Empty i4
    // and r8 values read as null, and dates gain a time. Both &#13;&#10; and &#013;&#010; become
    // CR LF. The forms also cover wide or non-ASCII names, a trailing comment, and tabs inside
    // tags, where "8e+05" shows as 800000.
    return {
        {"Foto.xml",
         packetOf("<FIELD attrname=\"iId\" fieldtype=\"i4\"/><FIELD attrname=\"bFoto\" fieldtype=\"bin.hex\" "
                  "SUBTYPE=\"Graphics\"/>"
                  "<FIELD attrname=\"bDoc\" fieldtype=\"bin.hex\" SUBTYPE=\"TypedBinary\"/><FIELD attrname=\"bDati\" "
                  "fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>",
                  "<ROW iId=\"1\" bFoto=\"AQAAAd6XAAD/2P/g\" bDoc=\"\" bDati=\"AA==\"/>"),
         "iId;bFoto;bDoc;bDati\r\n1;(blob, 12 byte);(blob, 0 byte);(blob, 1 byte)\r\n"},
        {"Catena.xml",
         packetOf(idName,
                  "<ROW RowState=\"1\" iSitId=\"1\" sNome=\"Rosi\"/><ROW RowState=\"9\" sNome=\"Rossa\"/><ROW "
                  "RowState=\"8\" sNome=\"Rossi\"/>"
                  "<ROW iSitId=\"2\" sNome=\"Bianchi\"/><ROW RowState=\"5\" iSitId=\"7\" sNome=\"Neri\"/><ROW "
                  "RowState=\"14\" sNome=\"Nerini\"/>",
                  "<PARAMS CHANGE_LOG=\"2 1 8 3 2 8 5 0 4 6 5 8 6 0 2\"/>"),
         "iSitId;sNome\r\n1;Rossi\r\n2;Bianchi\r\n"},
        {"InseritoCancellato.xml",
         packetOf(idName, "<ROW iSitId=\"1\" sNome=\"Verdi\"/><ROW RowState=\"6\" iSitId=\"20\" sNome=\"Gialli\"/>",
                  "<PARAMS CHANGE_LOG=\"2 0 4 2 0 2\"/>"),
         "iSitId;sNome\r\n1;Verdi\r\n"},
        {"SoloRegistro.xml",
         packetOf(idName, "<ROW iSitId=\"1\" sNome=\"Rosi\"/><ROW sNome=\"Rossi\"/><ROW iSitId=\"3\" sNome=\"Verdi\"/>",
                  "<PARAMS CHANGE_LOG=\"2 1 8 3 0 2\"/>"),
         "iSitId;sNome\r\n1;Rossi\r\n"},
        {"Annidato.xml",
         packetOf("<FIELD attrname=\"iSitId\" fieldtype=\"i4\"/><FIELD attrname=\"Voti\" fieldtype=\"nested\"><FIELDS>"
                  "<FIELD attrname=\"iMatId\" fieldtype=\"i4\"/><FIELD attrname=\"fVoto\" fieldtype=\"r8\"/></FIELDS>"
                  "<PARAMS CHANGE_LOG=\"1 0 4 2 0 4\"/></FIELD>",
                  "<ROW iSitId=\"1\"><Voti><ROWVoti RowState=\"4\" iMatId=\"10\" fVoto=\"7.5\"/><ROWVoti "
                  "RowState=\"4\" iMatId=\"11\" fVoto=\"6\"/></Voti></ROW>"
                  "<ROW iSitId=\"2\"/>"),
         "iSitId;Voti\r\n1;2\r\n2;0\r\n"},
        {"AnnidatoVuoto.xml",
         packetOf("<FIELD attrname=\"iSitId\" fieldtype=\"i4\"/><FIELD attrname=\"Voti\" fieldtype=\"nested\"><FIELDS>"
                  "<FIELD attrname=\"iMatId\" fieldtype=\"i4\"/></FIELDS></FIELD>",
                  ""),
         "iSitId;Voti\r\n"},
        {"NomeReale.xml",
         packetOf("<FIELD fieldname=\"Nome Alunno\" attrname=\"Nome_Alunno\" fieldtype=\"string\" WIDTH=\"40\"/>"
                  "<FIELD attrname=\"iSitId\" fieldtype=\"i4\"><PARAM Name=\"ORIGIN\" Value=\"ALU.ID\" "
                  "Roundtrip=\"True\"/></FIELD>",
                  "<ROW Nome_Alunno=\"Rossi\" iSitId=\"3\" iFantasma=\"x\"/>"),
         "Nome Alunno;iSitId\r\nRossi;3\r\n"},
        {"Vuoti.xml",
         packetOf("<FIELD attrname=\"i\" fieldtype=\"i4\"/><FIELD attrname=\"f\" fieldtype=\"r8\"/><FIELD "
                  "attrname=\"d\" fieldtype=\"dateTime\"/>"
                  "<FIELD attrname=\"s\" fieldtype=\"SQLdateTime\"/><FIELD attrname=\"t\" fieldtype=\"time\"/>",
                  "<ROW i=\"\" f=\"\" d=\"19881228\" s=\"19881228\" t=\"10:00:00000\"/>"),
         "i;f;d;s;t\r\n;;1988-12-28 00:00:00.000;1988-12-28 00:00:00.000;10:00:00.000\r\n"},
        {"Memo.xml",
         packetOf("<FIELD attrname=\"m\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>",
                  "<ROW m=\"a&#13;&#10;b&#013;&#010;c\"/>", ""),
         "m\r\n\"a\r\nb\r\nc\"\r\n"},
        {"Nomi.xml",
         packetOf(QString::fromUtf8(
                      "<FIELD attrname=\"ｉＳｉｔＩｄ\" fieldtype=\"i4\"/><FIELD attrname=\"１番\" fieldtype=\"i4\"/>"
                      "<FIELD attrname=\"a·b\" fieldtype=\"i4\"/>")
                      .toUtf8(),
                  QString::fromUtf8("<ROW ｉＳｉｔＩｄ=\"5\" １番=\"6\" a·b=\"7\"/>").toUtf8()) +
             "<!-- fine -->\n",
         "ｉＳｉｔＩｄ;１番;a·b\r\n5;6;7\r\n"},
        {"Tabulazioni.xml",
         "<?xml "
         "version=\"1.0\"?>\n<DATAPACKET\tVersion=\"2.0\">\n\t<METADATA>\n\t\t<FIELDS>\n\t\t\t<FIELD\n\t\t\t\tattrname="
         "\"f\"\n\t\t\t\tfieldtype=\"r8\"/>\n"
         "\t\t</FIELDS>\n\t</METADATA>\n\t<ROWDATA>\n\t\t<ROW\tf=\"33000000\"\n\t\t/>\n\t\t<ROW "
         "f=\"8e+05\"/>\n\t\t<ROW f=\"6.75\"/>\n\t</ROWDATA>\n</DATAPACKET>\n",
         "f\r\n33000000\r\n800000\r\n6.75\r\n"},
    };
}

TEST(DpkRealForms, VerifyShowAndConvertThereAndBackGiveTheSameRows) {
    QTemporaryDir dir;
    for (const RealForm& form : realForms()) {
        const QString xml = dir.filePath(QString::fromLatin1(form.file));
        QFile f(xml);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(form.bytes);
        f.close();
        const ToolResult verify = dpk({QStringLiteral("verifica"), xml});
        EXPECT_EQ(verify.status, 0) << form.file << ": " << verify.out.toStdString();
        const ToolResult shown = dpk({QStringLiteral("mostra"), xml, QStringLiteral("--csv")});
        EXPECT_EQ(shown.out, QString::fromUtf8(form.csv)) << form.file << ": " << shown.err.toStdString();

        const QString cds =
            dir.filePath(QString::fromLatin1(form.file).replace(QLatin1String(".xml"), QLatin1String(".cds")));
        const QString back = dir.filePath(QStringLiteral("di nuovo ") + QString::fromLatin1(form.file));
        ASSERT_EQ(dpk({QStringLiteral("converti"), xml, cds}).status, 0) << form.file;
        ASSERT_EQ(dpk({QStringLiteral("converti"), cds, back}).status, 0) << form.file;
        for (const QString& copy : {cds, back}) {
            EXPECT_EQ(dpk({QStringLiteral("mostra"), copy, QStringLiteral("--csv")}).out, shown.out)
                << copy.toStdString();
            // section(": ", 1) drops the leading path, which differs between the copies, so only
            // the counts are compared.
            EXPECT_EQ(dpk({QStringLiteral("verifica"), copy}).out.section(QLatin1String(": "), 1),
                      verify.out.section(QLatin1String(": "), 1))
                << copy.toStdString();
        }
        // The rows themselves, blobs and nested rows included, are those of the file read.
        dpk::Table original, twice;
        // Reading the first and third forms directly checks what the CSV cannot show: blob bytes
        // and nested rows must also be equal.
        original.loadFromFile(xml);
        twice.loadFromFile(back);
        ASSERT_EQ(original.fields(), twice.fields()) << form.file;
        ASSERT_EQ(original.recordCount(), twice.recordCount()) << form.file;
        // Both tables move together; the loop ends on the original alone, which is sound only
        // because the record counts were asserted equal.
        for (original.first(), twice.first(); !original.eof(); original.next(), twice.next())
            for (int i = 0; i < original.fieldCount(); ++i)
                EXPECT_TRUE(original.field(i).value() == twice.field(i).value()) << form.file << " campo " << i;
    }
}

TEST(DpkRealForms, TextBeforeTheXmlIsNoPacket) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Export.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Esportazione del 3/4\r\n" + packetOf("<FIELD attrname=\"i\" fieldtype=\"i4\"/>", "<ROW i=\"1\"/>"));
    f.close();
    const ToolResult r = dpk({QStringLiteral("verifica"), path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, path + QStringLiteral(": non è un pacchetto dati (c'è del testo prima dell'XML, alla riga 1)\n"));
}

// The table is built in code rather than from bytes. The second row leaves bFoto and Voti unset,
// which shows as an empty blob cell and a nested count of 0.
TEST(DpkRealForms, BlobsShowTheirSizeNestedFieldsTheirRows) {
    using namespace dpk;
    QTemporaryDir dir;
    Table t({intField(QStringLiteral("iSitId")), blobField(QStringLiteral("bFoto"), QStringLiteral("Graphics")),
             floatField(QStringLiteral("fReddito")),
             nestedField(QStringLiteral("Voti"),
                         {intField(QStringLiteral("iMatId")), stringField(QStringLiteral("sVoto"), 5)})});
    // The nested rows are built on the children of field 3, so their layout is exactly that of
    // Voti.
    Table grades(t.fields()[3].children);
    for (const auto& [subject, grade] : {std::pair{10, "7½"}, std::pair{11, "6-"}}) {
        grades.append();
        grades.field(0).setInt(subject);
        grades.field(1).setString(QString::fromUtf8(grade));
        grades.post();
    }
    t.append();
    t.field(0).setInt(12);
    // 38·1024 + 100 = 39012 bytes, shown as "(blob, 38 KB)", so the size is shown in whole
    // kilobytes and the extra 100 bytes are dropped.
    t.field(1).setBytes(QByteArray(38 * 1024 + 100, '\xFF'));
    // Large and small floats both print without an exponent: 33000000 and 800000.
    t.field(2).setFloat(33000000);
    t.field(3).setTable(grades);
    t.post();
    t.append();
    t.field(0).setInt(3);
    t.field(2).setFloat(800000);
    t.post();
    const QString path = dir.filePath(QStringLiteral("Foto.xml"));
    t.saveToFile(path);

    const ToolResult r = dpk({QStringLiteral("mostra"), path});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Foto.xml — 2 righe, 4 campi\n\n"
                                    "  iSitId    i4\n"
                                    "  bFoto     bin.hex Graphics\n"
                                    "  fReddito  r8\n"
                                    "  Voti      nested (2 campi)\n\n"
                                    "iSitId │ bFoto         │ fReddito │ Voti\n"
                                    "───────┼───────────────┼──────────┼─────\n"
                                    "    12 │ (blob, 38 KB) │ 33000000 │    2\n"
                                    "     3 │               │   800000 │    0\n"));

    const ToolResult nested =
        dpk({QStringLiteral("mostra"), path, QStringLiteral("--annidato"), QStringLiteral("voti")});
    ASSERT_EQ(nested.status, 0) << nested.err.toStdString();
    EXPECT_EQ(nested.out, QStringLiteral("Foto.xml › Voti — 2 righe annidate in 2 righe, 2 campi\n\n"
                                         "  iMatId  i4\n"
                                         "  sVoto   string(5)\n\n"
                                         "riga │ iMatId │ sVoto\n"
                                         "─────┼────────┼──────\n"
                                         "   1 │     10 │ 7½\n"
                                         "   1 │     11 │ 6-\n"));
    // Ordering by iSitId puts id 3 first, so the parent row holding the grades becomes row 2.
    EXPECT_EQ(dpk({QStringLiteral("mostra"), path, QStringLiteral("--annidato"), QStringLiteral("Voti"),
                   QStringLiteral("--csv"), QStringLiteral("--ordine"), QStringLiteral("iSitId")})
                  .out,
              QStringLiteral("riga;iMatId;sVoto\r\n2;10;7½\r\n2;11;6-\r\n"));
    // Asking for the nested rows of a field that is not nested ends with status 1 and the message
    // on standard error.
    const ToolResult notNested =
        dpk({QStringLiteral("mostra"), path, QStringLiteral("--annidato"), QStringLiteral("bFoto")});
    EXPECT_EQ(notNested.status, 1);
    EXPECT_EQ(notNested.err, QStringLiteral("dpk: il campo bFoto non è annidato\n"));
}

// Command-line mistakes exit with status 2 and errors while running exit with status 1. Standard
// error is checked only by its start.
TEST(DpkUsage, BadCommandLinesGiveUsageAndStatus2AndErrorsStatus1) {
    const struct {
        QStringList args;
        int status;
        const char* err;
    } cases[] = {
        {{}, 2, "Uso:"},
        {{QStringLiteral("stampa")}, 2, "dpk: comando sconosciuto \"stampa\""},
        {{QStringLiteral("mostra")}, 2, "dpk: manca il file"},
        {{QStringLiteral("mostra"), QStringLiteral("a.xml"), QStringLiteral("--filtro")},
         2,
         "dpk: manca il valore di --filtro"},
        {{QStringLiteral("mostra"), QStringLiteral("a.xml"), QStringLiteral("--annidato")},
         2,
         "dpk: manca il valore di --annidato"},
        {{QStringLiteral("mostra"), QStringLiteral("a.xml"), QStringLiteral("--colonne")},
         2,
         "dpk: opzione sconosciuta --colonne"},
        {{QStringLiteral("converti"), QStringLiteral("a.xml")},
         2,
         "dpk: servono il file di entrata e quello di uscita"},
        {{QStringLiteral("mostra"), QStringLiteral("/non/esiste.xml")},
         1,
         "dpk: Impossibile aprire il file \"/non/esiste.xml\": il file non esiste"},
    };
    for (const auto& c : cases) {
        const ToolResult r = dpk(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.err))) << r.err.toStdString();
    }
}

// A filter naming an unknown field is reported with status 1 and the 1-based position of the name,
// not a crash.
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
