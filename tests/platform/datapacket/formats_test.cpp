// The two file forms: what the school office's exporter writes must load, what we write
// must read back exactly, and bad or damaged files must give a clear error.
#include "helpers.h"

#include "platform/datapacket/daynumber.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace dpk;
using dpktest::errorOf;

namespace {

FieldDef def(const char* name, FieldType type, int width = 0, const char* subtype = "") {
    FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.width = width;
    f.subtype = QString::fromUtf8(subtype);
    return f;
}

// One field of every type, a row of ordinary values, a row of extreme ones and a row of nulls.
Table everyType() {
    FieldDef fixed = def("fFisso", FieldType::Fixed, 10);
    fixed.decimals = 2;
    FieldDef required = def("iSitId", FieldType::I4);
    required.required = true;
    FieldDef withExtra = def("sNota", FieldType::String, 20);
    withExtra.extra = {{QStringLiteral("fieldname"), QStringLiteral("Nota libera")}};
    Table t({required, def("iPiccolo", FieldType::I1), def("iCorto", FieldType::I2),
             def("iLungo", FieldType::I8), def("iU1", FieldType::UI1), def("iU2", FieldType::UI2),
             def("iU4", FieldType::UI4), def("fMedia", FieldType::R8), def("fSoldi", FieldType::R8, 0, "Money"),
             fixed, def("fFmt", FieldType::FixedFMT, 8), def("sAnaCognome", FieldType::String, 50),
             def("sUni", FieldType::WideString, 30), def("bValSuff", FieldType::Boolean),
             def("dNascita", FieldType::Date), def("tOra", FieldType::Time),
             def("dInsert", FieldType::DateTime), def("dSql", FieldType::SQLDateTime),
             def("bNotNota", FieldType::BinHex, 1, "Text"), def("bLarga", FieldType::BinHex, 1, "WideText"),
             def("bFoto", FieldType::BinHex, 0, "Binary"), withExtra});
    t.setParams({{QStringLiteral("LCID"), QStringLiteral("1040")}});

    t.append();
    t.field(QStringLiteral("iSitId")).setInt(12);
    t.field(QStringLiteral("iPiccolo")).setInt(-5);
    t.field(QStringLiteral("iCorto")).setInt(1234);
    t.field(QStringLiteral("iLungo")).setInt(9'000'000'000LL);
    t.field(QStringLiteral("iU1")).setInt(200);
    t.field(QStringLiteral("iU2")).setInt(60000);
    t.field(QStringLiteral("iU4")).setInt(4'000'000'000LL);
    t.field(QStringLiteral("fMedia")).setFloat(6.75);
    t.field(QStringLiteral("fSoldi")).setFloat(0.1);
    t.field(QStringLiteral("fFisso")).setFloat(12.34);
    t.field(QStringLiteral("fFmt")).setFloat(-3.5);
    t.field(QStringLiteral("sAnaCognome")).setString(QStringLiteral("D'Angelo \"detto\" <Nicolò> & C."));
    t.field(QStringLiteral("sUni")).setString(QStringLiteral("Žižek ✓ 𝄞"));
    t.field(QStringLiteral("bValSuff")).setBool(true);
    t.field(QStringLiteral("dNascita")).setDate(QDate(2008, 2, 29));
    t.field(QStringLiteral("tOra")).setTime(QTime(23, 59, 59, 999));
    t.field(QStringLiteral("dInsert")).setDateTime(QDateTime(QDate(2024, 6, 10), QTime(10, 22, 33, 45)));
    t.field(QStringLiteral("dSql")).setDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    t.field(QStringLiteral("bNotNota")).setString(QStringLiteral("prima riga\r\nseconda\triga"));
    t.field(QStringLiteral("bLarga")).setString(QStringLiteral("λόγος"));
    t.field(QStringLiteral("bFoto")).setBytes(QByteArray("\x00\x01\xFF\x7F", 4));
    t.field(QStringLiteral("sNota")).setString(QString());
    t.post();

    t.append();
    t.field(QStringLiteral("iSitId")).setInt(std::numeric_limits<std::int32_t>::min());
    t.field(QStringLiteral("iPiccolo")).setInt(127);
    t.field(QStringLiteral("iCorto")).setInt(-32768);
    t.field(QStringLiteral("iLungo")).setInt(std::numeric_limits<std::int64_t>::min());
    t.field(QStringLiteral("iU4")).setInt(0);
    t.field(QStringLiteral("fMedia")).setFloat(-1e300);
    t.field(QStringLiteral("fSoldi")).setFloat(1.0 / 3.0);
    t.field(QStringLiteral("bValSuff")).setBool(false);
    t.field(QStringLiteral("dNascita")).setDate(QDate(1, 1, 1));
    t.field(QStringLiteral("tOra")).setTime(QTime(0, 0));
    t.field(QStringLiteral("dInsert")).setDateTime(QDateTime(QDate(1850, 3, 1), QTime(12, 0, 0, 1)));
    t.field(QStringLiteral("bFoto")).setBytes(QByteArray(""));
    t.post();

    t.append();
    t.field(QStringLiteral("iSitId")).setInt(99);
    t.post();
    return t;
}

void expectSameTables(Table& a, Table& b) {
    ASSERT_EQ(a.fields(), b.fields());
    EXPECT_EQ(a.params(), b.params());
    ASSERT_EQ(a.recordCount(), b.recordCount());
    for (a.first(), b.first(); !a.eof(); a.next(), b.next())
        for (int i = 0; i < a.fieldCount(); ++i)
            EXPECT_EQ(a.field(i).value(), b.field(i).value())
                << "riga " << a.recNo() << ", campo " << a.fields()[std::size_t(i)].name.toStdString();
}

class RoundTrip : public ::testing::TestWithParam<FileForm> {};

TEST_P(RoundTrip, EveryTypeAndNullComesBackExactly) {
    Table original = everyType();
    Table copy;
    copy.loadFromBytes(original.saveToBytes(GetParam()), QStringLiteral("copia"));
    expectSameTables(original, copy);
    // Written again, the copy gives the same bytes.
    EXPECT_EQ(copy.saveToBytes(GetParam()), original.saveToBytes(GetParam()));
}

TEST_P(RoundTrip, FileNameChoosesTheFormAndContentDecidesOnLoad) {
    QTemporaryDir dir;
    Table original = everyType();
    const bool xml = GetParam() == FileForm::Xml;
    const QString path = dir.filePath(xml ? QStringLiteral("ClsVot.XML") : QStringLiteral("generale.cds"));
    original.saveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(5) == "<?xml", xml);
    f.close();
    // The same bytes under the other kind of name still open.
    const QString renamed = dir.filePath(xml ? QStringLiteral("stampe.cds") : QStringLiteral("x.xml"));
    ASSERT_TRUE(QFile::rename(path, renamed));
    Table copy;
    copy.open(renamed);
    expectSameTables(original, copy);
}

INSTANTIATE_TEST_SUITE_P(BothForms, RoundTrip, ::testing::Values(FileForm::Xml, FileForm::Binary),
                         [](const ::testing::TestParamInfo<FileForm>& p) { return p.param == FileForm::Xml ? "Xml" : "Binary"; });

// --- The exporter's XML ----------------------------------------------------------------

QByteArray packet(const QByteArray& declaration, const QByteArray& rows) {
    return declaration +
           "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
           "<FIELD attrname=\"iSitId\" fieldtype=\"i4\" required=\"true\"/>"
           "<FIELD attrname=\"sAnaCognome\" fieldtype=\"string\" WIDTH=\"50\"/>"
           "<FIELD attrname=\"bNotNota\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"1\"/>"
           "<FIELD attrname=\"dInsert\" fieldtype=\"dateTime\"/>"
           "</FIELDS><PARAMS/></METADATA><ROWDATA>" +
           rows + "</ROWDATA></DATAPACKET>";
}

TEST(ExporterXml, TextIsDecodedAsTheDeclarationSays) {
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"no declaration, windows-1252", packet("", "<ROW iSitId=\"1\" sAnaCognome=\"Nicol\xF2 \x80\"/>")},
        {"declared windows-1252", packet("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "<ROW iSitId=\"1\" sAnaCognome=\"Nicol\xF2 \x80\"/>")},
        {"declared ISO-8859-1", packet("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>", "<ROW iSitId=\"1\" sAnaCognome=\"Nicol\xF2 \x80\"/>")},
        {"declared UTF-8", packet("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", "<ROW iSitId=\"1\" sAnaCognome=\"Nicol\xC3\xB2 \xE2\x82\xAC\"/>")},
        {"no declaration, UTF-8", packet("", "<ROW iSitId=\"1\" sAnaCognome=\"Nicol\xC3\xB2 \xE2\x82\xAC\"/>")},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + packet("<?xml version=\"1.0\"?>", "<ROW iSitId=\"1\" sAnaCognome=\"Nicol\xC3\xB2 \xE2\x82\xAC\"/>")},
        {"standalone declaration without encoding", packet("<?xml version=\"1.0\" standalone=\"yes\"?>", "<ROW iSitId=\"1\" sAnaCognome=\"Nicol\xF2 \x80\"/>")},
    };
    for (const Case& c : cases) {
        Table t;
        t.loadFromBytes(c.bytes, QStringLiteral("ClsAlu.xml"));
        t.first();
        EXPECT_EQ(t.field(QStringLiteral("sAnaCognome")).asString(), QStringLiteral("Nicolò €")) << c.what;
    }
}

TEST(ExporterXml, Utf16WithByteOrderMarkLoads) {
    const QString text = QString::fromUtf8(packet("<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
                                                  "<ROW iSitId=\"1\" sAnaCognome=\"Perché\"/>"));
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    Table t;
    t.loadFromBytes(bytes);
    t.first();
    EXPECT_EQ(t.field(QStringLiteral("sAnaCognome")).asString(), QStringLiteral("Perché"));
}

TEST(ExporterXml, MemoLineBreaksMissingAttributesAndDates) {
    Table t;
    t.loadFromBytes(packet("<?xml version=\"1.0\" standalone=\"yes\"?>",
                           "<ROW iSitId=\"12\" bNotNota=\"prima riga&#013;&#010;seconda\" dInsert=\"20090915T10:22:33000\"/>"
                           "<ROW iSitId=\"13\" sAnaCognome=\"\" dInsert=\"20100101T08:00:00500\" iSconosciuto=\"x\"/>"),
                    QStringLiteral("ClsNot.xml"));
    ASSERT_EQ(t.recordCount(), 2);
    t.first();
    EXPECT_EQ(t.field(QStringLiteral("bNotNota")).asString(), QStringLiteral("prima riga\r\nseconda"));
    EXPECT_TRUE(t.field(QStringLiteral("sAnaCognome")).isNull());
    EXPECT_EQ(t.field(QStringLiteral("dInsert")).asDateTime(), QDateTime(QDate(2009, 9, 15), QTime(10, 22, 33)));
    t.next();
    EXPECT_FALSE(t.field(QStringLiteral("sAnaCognome")).isNull()); // empty, not null
    EXPECT_TRUE(t.field(QStringLiteral("bNotNota")).isNull());
    EXPECT_EQ(t.field(QStringLiteral("dInsert")).asDateTime(), QDateTime(QDate(2010, 1, 1), QTime(8, 0, 0, 500)));
    EXPECT_FALSE(t.hasField(QStringLiteral("iSconosciuto")));
}

TEST(ExporterXml, UnmergedChangeLogYieldsTheCurrentRows) {
    // 1: original of a modified row, 8: its modification, 2: a deleted row, 4: an insertion.
    const QByteArray rows =
        "<ROW RowState=\"1\" iSitId=\"1\" sAnaCognome=\"Rosi\" bNotNota=\"resta\"/>"
        "<ROW RowState=\"8\" sAnaCognome=\"Rossi\"/>"
        "<ROW iSitId=\"2\" sAnaCognome=\"Bianchi\"/>"
        "<ROW RowState=\"2\" iSitId=\"3\" sAnaCognome=\"Verdi\"/>"
        "<ROW RowState=\"4\" iSitId=\"4\" sAnaCognome=\"Neri\"/>";
    for (const QByteArray& params : {QByteArray("<PARAMS/>"), QByteArray("<PARAMS CHANGE_LOG=\"2 1 8 4 0 2 5 0 4\"/>")}) {
        QByteArray bytes = packet("", rows);
        bytes.replace("<PARAMS/>", params);
        Table t;
        t.loadFromBytes(bytes);
        EXPECT_EQ(dpktest::column(t, QStringLiteral("sAnaCognome")), dpktest::list({"Rossi", "Bianchi", "Neri"})) << params.constData();
        t.first();
        EXPECT_EQ(t.field(QStringLiteral("bNotNota")).asString(), QStringLiteral("resta"));
        EXPECT_EQ(t.changeCount(), 0);
        // Written back merged: no change log in the file.
        EXPECT_FALSE(t.saveToBytes(FileForm::Xml).contains("RowState"));
        EXPECT_FALSE(t.saveToBytes(FileForm::Xml).contains("CHANGE_LOG"));
    }
}

TEST(ExporterXml, ModificationOfAnInsertedRowWithoutChangeLog) {
    Table t;
    t.loadFromBytes(packet("", "<ROW iSitId=\"1\" sAnaCognome=\"Bianchi\"/>"
                               "<ROW RowState=\"4\" iSitId=\"5\" sAnaCognome=\"Gialli\"/>"
                               "<ROW RowState=\"8\" sAnaCognome=\"Giallo\"/>"
                               "<ROW RowState=\"10\" iSitId=\"1\"/>"));
    // The last row modifies and deletes the inserted one, so only Bianchi is left.
    EXPECT_EQ(dpktest::column(t, QStringLiteral("sAnaCognome")), dpktest::list({"Bianchi"}));
}

TEST(WrittenXml, IsUtf8MergedAndEscaped) {
    Table t({intField(QStringLiteral("iSitId")), memoField(QStringLiteral("bNotNota")),
             stringField(QStringLiteral("Nome Alunno"), 40)});
    t.append();
    t.field(0).setInt(5);
    t.field(1).setString(QStringLiteral("a \"b\" <c> & d\r\ne"));
    t.field(2).setString(QStringLiteral("Nicolò"));
    t.post();
    const QByteArray xml = t.saveToBytes(FileForm::Xml);
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
    EXPECT_TRUE(xml.contains("<FIELD attrname=\"iSitId\" fieldtype=\"i4\"/>"));
    EXPECT_TRUE(xml.contains("<FIELD attrname=\"bNotNota\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"1\"/>"));
    EXPECT_LT(xml.indexOf("iSitId"), xml.indexOf("bNotNota"));
    EXPECT_TRUE(xml.contains("bNotNota=\"a &quot;b&quot; &lt;c&gt; &amp; d&#013;&#010;e\"")) << xml.constData();
    // A field name that is no XML name is carried under an encoded attribute name.
    EXPECT_TRUE(xml.contains("Nome_x0020_Alunno=\"Nicol\xC3\xB2\"")) << xml.constData();
    Table back;
    back.loadFromBytes(xml);
    back.first();
    EXPECT_EQ(back.field(QStringLiteral("Nome Alunno")).asString(), QStringLiteral("Nicolò"));
}

// --- Bad input -------------------------------------------------------------------------

TEST(BadInput, EachMalformedPacketNamesTheFileAndTheReason) {
    const QByteArray fields = "<FIELD attrname=\"iSitId\" fieldtype=\"i4\"/>";
    auto wrap = [&](const QByteArray& f, const QByteArray& rows) {
        return "<?xml version=\"1.0\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + f +
               "</FIELDS><PARAMS/></METADATA><ROWDATA>\n" + rows + "</ROWDATA></DATAPACKET>";
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* fragment;
    } cases[] = {
        {"empty file", "", "XML non valido alla riga 1: nessun elemento"},
        {"broken XML", wrap(fields, "<ROW iSitId=\"1\">\n<ROW/>"), "XML non valido alla riga 4: tag di chiusura non corrispondente"},
        {"unclosed attribute", wrap(fields, "<ROW iSitId=\"1/>"), "XML non valido alla riga 3"},
        {"not a packet", "<?xml version=\"1.0\"?><LISTA/>", "non è un pacchetto dati"},
        {"no field list", "<DATAPACKET><ROWDATA/></DATAPACKET>", "manca la dichiarazione dei campi"},
        {"no fields", wrap("", ""), "non dichiara alcun campo"},
        {"unknown type", wrap("<FIELD attrname=\"iX\" fieldtype=\"i9\"/>", ""), "campo iX: tipo di campo sconosciuto \"i9\""},
        {"nested field", wrap("<FIELD attrname=\"det\" fieldtype=\"nested\"/>", ""), "annidati"},
        {"field without name", wrap("<FIELD fieldtype=\"i4\"/>", ""), "il campo numero 1 non ha nome"},
        {"field declared twice", wrap(fields + "<FIELD attrname=\"ISITID\" fieldtype=\"i4\"/>", ""), "ISITID è dichiarato due volte"},
        {"not an integer", wrap(fields, "<ROW iSitId=\"1\"/><ROW iSitId=\"abc\"/>"), "riga 2: il valore \"abc\" non è valido per il campo iSitId (atteso un intero valido)"},
        {"out of range", wrap("<FIELD attrname=\"iP\" fieldtype=\"i1\"/>", "<ROW iP=\"300\"/>"), "il valore \"300\" non è valido per il campo iP"},
        {"impossible date", wrap("<FIELD attrname=\"dD\" fieldtype=\"date\"/>", "<ROW dD=\"20230229\"/>"), "per il campo dD (atteso una data (AAAAMMGG))"},
        {"bad boolean", wrap("<FIELD attrname=\"b\" fieldtype=\"boolean\"/>", "<ROW b=\"forse\"/>"), "campo b"},
        {"bad hex", wrap("<FIELD attrname=\"x\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>", "<ROW x=\"0G\"/>"), "campo x"},
        {"reference to no character", wrap("<FIELD attrname=\"s\" fieldtype=\"string\"/>", "<ROW s=\"a&#xD800;\"/>"), "il valore \"a"},
        {"reference out of range", wrap("<FIELD attrname=\"s\" fieldtype=\"string\"/>", "<ROW s=\"&#x110000;\"/>"), "per il campo s (atteso un testo fatto di caratteri validi)"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><DATAPACKET/>", "codifica \"shift_jis\" non gestita"},
        {"orphan modification", wrap(fields, "<ROW RowState=\"8\" iSitId=\"1\"/>"), "riga 1: modifica senza la riga originale"},
    };
    for (const Case& c : cases) {
        const QString message = errorOf([&] { Table t; t.loadFromBytes(c.bytes, QStringLiteral("ClsVot.xml")); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("ClsVot.xml: "))) << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.fragment))) << c.what << ": " << message.toStdString();
    }
}

TEST(BadInput, MissingFileIsAnErrorNamingIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ClsAlu.xml"));
    const QString message = errorOf([&] { Table t; t.open(path); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Impossibile aprire il file \"%1\"").arg(path))) << message.toStdString();
}

TEST(BadInput, DamagedBinaryPacketIsNeverReadAsData) {
    Table t = dpktest::students();
    const QByteArray good = t.saveToBytes(FileForm::Binary);
    // Every single flipped bit pattern of a byte, and every truncation, is caught.
    for (qsizetype i = 0; i < good.size(); ++i) {
        QByteArray bad = good;
        bad[i] = char(bad[i] ^ 0x5A);
        const QString message = errorOf([&] { Table u; u.loadFromBytes(bad, QStringLiteral("generale.cds")); });
        if (i < 8) // the magic bytes: then it is not a binary packet at all
            EXPECT_FALSE(message.isEmpty()) << "byte " << i;
        else
            EXPECT_EQ(message, QStringLiteral("generale.cds: file danneggiato (somma di controllo errata)")) << "byte " << i;
    }
    for (qsizetype n = 8; n < good.size(); ++n)
        EXPECT_FALSE(errorOf([&] { Table u; u.loadFromBytes(good.left(n), QStringLiteral("generale.cds")); }).isEmpty()) << n;
}

} // namespace
