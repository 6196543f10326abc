// The two file forms: what the school office's exporter writes must load, what we write
// must read back exactly, and bad or damaged files must give a clear error.
#include "helpers.h"

#include "platform/datapacket/daynumber.h"
#include "platform/datapacket/packetformats.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace dpk;
using dpktest::errorOf;

namespace {

// Builds a field definition from the four settings most fields need. Decimals, required, extra
// attributes, PARAM elements and attribute names are set by the caller on the returned copy, as
// everyType() does.
FieldDef def(const char* name, FieldType type, int width = 0, const char* subtype = "") {
    FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.width = width;
    f.subtype = QString::fromUtf8(subtype);
    return f;
}

// The fields of a nested field of everyType(): a nested field again inside it.
std::vector<FieldDef> gradeFields() {
    FieldDef tests = nestedField(QStringLiteral("Prove"),
                                 {dateField(QStringLiteral("dProva")), floatField(QStringLiteral("fEsito"))});
    tests.childParams = {{QStringLiteral("LCID"), QStringLiteral("1040")}};
    return {intField(QStringLiteral("iMatId")), floatField(QStringLiteral("fVoto")), memoField(QStringLiteral("bNota")),
            blobField(QStringLiteral("bFirma"), QStringLiteral("Graphics")), tests};
}

// One field of every type, a row of ordinary values, a row of extreme ones and a row of nulls.
Table everyType() {
    // Each field that needs a setting beyond def() is built apart and then placed in the list
    // below. The order of that list is the column order that field(i) and the written files
    // follow.
    FieldDef fixed = def("fFisso", FieldType::Fixed, 10);
    fixed.decimals = 2;
    FieldDef required = def("iSitId", FieldType::I4);
    required.required = true;
    FieldDef withExtra = def("sNota", FieldType::String, 20);
    // The extra attributes and the PARAM elements ride along with the field definition. The round
    // trip compares fields() as a whole, so both must come back equal.
    withExtra.extra = {{QStringLiteral("readonly"), QStringLiteral("true")}};
    withExtra.paramElements = {
        {{QStringLiteral("Name"), QStringLiteral("ORIGIN")}, {QStringLiteral("Value"), QStringLiteral("ALU.NOTA")}},
        {{QStringLiteral("Name"), QStringLiteral("PROVFLAGS")}, {QStringLiteral("Value"), QStringLiteral("7")}}};
    // A name with a blank is given an explicit attrName here. The WrittenXml tests show the other
    // case: a name without an attrName is written under an encoded one such as Nome_x0020_Alunno.
    FieldDef blanks = def("Nota libera", FieldType::String, 30);
    blanks.attrName = QStringLiteral("Nota_libera");
    Table t({required,
             def("iPiccolo", FieldType::I1),
             def("iCorto", FieldType::I2),
             def("iLungo", FieldType::I8),
             def("iU1", FieldType::UI1),
             def("iU2", FieldType::UI2),
             def("iU4", FieldType::UI4),
             def("fMedia", FieldType::R8),
             def("fSoldi", FieldType::R8, 0, "Money"),
             fixed,
             def("fFmt", FieldType::FixedFMT, 8),
             def("sAnaCognome", FieldType::String, 50),
             def("sUni", FieldType::WideString, 30),
             def("bValSuff", FieldType::Boolean),
             def("dNascita", FieldType::Date),
             def("tOra", FieldType::Time),
             def("dInsert", FieldType::DateTime),
             def("dSql", FieldType::SQLDateTime),
             def("bNotNota", FieldType::BinHex, 1, "Text"),
             def("bLarga", FieldType::BinHex, 1, "WideText"),
             def("bFoto", FieldType::BinHex, 0, "Binary"),
             withExtra,
             blanks,
             nestedField(QStringLiteral("Voti"), gradeFields())});
    // Table-level params set in code. expectSameTables checks them separately from the field list.
    t.setParams({{QStringLiteral("LCID"), QStringLiteral("1040")}});

    Table tests(gradeFields().back().children);
    tests.append();
    tests.field(0).setDate(QDate(2024, 5, 2));
    tests.field(1).setFloat(6.5);
    tests.post();
    tests.append();
    tests.post();
    Table grades(gradeFields());
    grades.append();
    grades.field(0).setInt(10);
    grades.field(1).setFloat(7.25);
    grades.field(2).setString(QStringLiteral("riga\r\naltra"));
    // The length 6 is passed because the bytes contain zeros, which would end a plain C string
    // early.
    grades.field(3).setBytes(QByteArray("\x01\x00\x00\x01\xDE\x97", 6));
    grades.field(4).setTable(tests);
    grades.post();
    grades.append();
    grades.field(0).setInt(11);
    grades.post();

    // Row 1 holds ordinary values. Several of them need escaping or exact formatting in XML:
    // quotes, ampersand and angle brackets, a character outside the Basic Multilingual Plane, a
    // leap day, milliseconds, CR LF inside a memo, and a value above the 32-bit range in both
    // iLungo and iU4.
    t.append();
    t.field(QStringLiteral("iSitId")).setInt(12);
    t.field(QStringLiteral("iPiccolo")).setInt(-5);
    t.field(QStringLiteral("iCorto")).setInt(1234);
    // 9,000,000,000 does not fit in 32 bits, so an I8 field that were stored or written as 32 bits
    // would come back different.
    t.field(QStringLiteral("iLungo")).setInt(9'000'000'000LL);
    t.field(QStringLiteral("iU1")).setInt(200);
    t.field(QStringLiteral("iU2")).setInt(60000);
    // 4,000,000,000 is above the largest signed 32-bit value but fits UI4. The round trip
    // therefore checks that UI4 is kept unsigned.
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
    t.field(QStringLiteral("Nota libera")).setString(QStringLiteral("con spazi"));
    t.field(QStringLiteral("Voti")).setTable(grades);
    t.post();

    // Row 2 holds extremes: the smallest I4 and I8, the limits of I1 and I2, a large negative
    // real, the year 1 and an empty blob. The fields it never sets stay null.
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

    // Row 3 sets only the required field, so every other column of this row is null in both forms.
    t.append();
    t.field(QStringLiteral("iSitId")).setInt(99);
    t.post();
    return t;
}

// Compares definitions, params, row counts and then every value. It uses ASSERT, which returns
// from the function on failure, so it must return void. Both cursors step together, which is sound
// only because the record counts were asserted equal. The failure message names the row and the
// field.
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

// Saves in the given form, loads from the bytes, and compares the result. Saving the copy again
// must give the very same bytes, so the writer's output depends only on the table contents.
TEST_P(RoundTrip, EveryTypeAndNullComesBackExactly) {
    Table original = everyType();
    Table copy;
    copy.loadFromBytes(original.saveToBytes(GetParam()), QStringLiteral("copia"));
    expectSameTables(original, copy);
    // Written again, the copy gives the same bytes.
    EXPECT_EQ(copy.saveToBytes(GetParam()), original.saveToBytes(GetParam()));
}

// saveToFile picks the form from the file extension: .XML gives text starting with "<?xml" and
// .cds gives something else. The check reads the first five bytes. After the file is renamed to
// the other extension, open() must still read it, so loading goes by content and not by name.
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

// asInt() on a nested field gives the number of nested rows, here 2. asTable() gives the rows
// themselves, down through each nested level.
TEST_P(RoundTrip, NestedRowsAndBlobsComeBackAtEveryLevel) {
    Table original = everyType();
    Table copy;
    copy.loadFromBytes(original.saveToBytes(GetParam()), QStringLiteral("copia"));
    copy.first();
    EXPECT_EQ(copy.field(QStringLiteral("Voti")).asInt(), 2);
    Table grades = copy.field(QStringLiteral("Voti")).asTable();
    ASSERT_EQ(grades.recordCount(), 2);
    grades.first();
    EXPECT_EQ(grades.field(QStringLiteral("bNota")).asString(), QStringLiteral("riga\r\naltra"));
    EXPECT_EQ(grades.field(QStringLiteral("bFirma")).asBytes(), QByteArray("\x01\x00\x00\x01\xDE\x97", 6));
    Table tests = grades.field(QStringLiteral("Prove")).asTable();
    EXPECT_EQ(tests.params(), (Attributes{{QStringLiteral("LCID"), QStringLiteral("1040")}}));
    ASSERT_EQ(tests.recordCount(), 2);
    tests.first();
    EXPECT_EQ(tests.field(QStringLiteral("dProva")).asDate(), QDate(2024, 5, 2));
    tests.next();
    EXPECT_TRUE(tests.field(QStringLiteral("dProva")).isNull());
    grades.next();
    EXPECT_EQ(grades.field(QStringLiteral("iMatId")).asInt(), 11);
    EXPECT_TRUE(grades.field(QStringLiteral("Prove")).isNull());
    copy.next();
    // A null nested field still answers asTable(), with an empty table.
    EXPECT_TRUE(copy.field(QStringLiteral("Voti")).isNull());
    EXPECT_EQ(copy.field(QStringLiteral("Voti")).asTable().recordCount(), 0);

    // A change deep inside is a difference between the two tables.
    Table changed = everyType();
    changed.first();
    changed.edit();
    Table g = changed.field(QStringLiteral("Voti")).asTable();
    g.last();
    g.edit();
    g.field(QStringLiteral("fVoto")).setFloat(4);
    g.post();
    changed.field(QStringLiteral("Voti")).setTable(g);
    changed.post();
    copy.first();
    changed.first();
    EXPECT_FALSE(copy.field(QStringLiteral("Voti")).value() == changed.field(QStringLiteral("Voti")).value());
}

// The name generator gives the instances readable suffixes (Xml, Binary) instead of parameter
// indexes.
INSTANTIATE_TEST_SUITE_P(BothForms, RoundTrip, ::testing::Values(FileForm::Xml, FileForm::Binary),
                         [](const ::testing::TestParamInfo<FileForm>& p) {
                             return p.param == FileForm::Xml ? "Xml" : "Binary";
                         });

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

// The single-byte rows and the UTF-8 rows must all read as "Nicolò €". With no declaration, the
// loader has to tell the two byte forms apart by itself. The same single-byte bytes under the
// ISO-8859-1 declaration must give the same text as under windows-1252.
TEST(ExporterXml, TextIsDecodedAsTheDeclarationSays) {
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"no declaration, windows-1252", packet("", "<ROW iSitId=\"1\" sAnaCognome=\"Nicol\xF2 \x80\"/>")},
        {"declared windows-1252", packet("<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
                                         "<ROW iSitId=\"1\" sAnaCognome=\"Nicol\xF2 \x80\"/>")},
        {"declared ISO-8859-1", packet("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>",
                                       "<ROW iSitId=\"1\" sAnaCognome=\"Nicol\xF2 \x80\"/>")},
        {"declared UTF-8", packet("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
                                  "<ROW iSitId=\"1\" sAnaCognome=\"Nicol\xC3\xB2 \xE2\x82\xAC\"/>")},
        {"no declaration, UTF-8", packet("", "<ROW iSitId=\"1\" sAnaCognome=\"Nicol\xC3\xB2 \xE2\x82\xAC\"/>")},
        {"UTF-8 with byte-order mark",
         "\xEF\xBB\xBF" +
             packet("<?xml version=\"1.0\"?>", "<ROW iSitId=\"1\" sAnaCognome=\"Nicol\xC3\xB2 \xE2\x82\xAC\"/>")},
        {"standalone declaration without encoding",
         packet("<?xml version=\"1.0\" standalone=\"yes\"?>", "<ROW iSitId=\"1\" sAnaCognome=\"Nicol\xF2 \x80\"/>")},
    };
    for (const Case& c : cases) {
        Table t;
        t.loadFromBytes(c.bytes, QStringLiteral("ClsAlu.xml"));
        t.first();
        EXPECT_EQ(t.field(QStringLiteral("sAnaCognome")).asString(), QStringLiteral("Nicolò €")) << c.what;
    }
}

// Builds UTF-16 little-endian by hand: a byte-order mark, then each code unit low byte first.
// Every character here is a single code unit, so no surrogate pairs are needed. No file name is
// passed to loadFromBytes.
TEST(ExporterXml, Utf16WithByteOrderMarkLoads) {
    const QString text = QString::fromUtf8(
        packet("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "<ROW iSitId=\"1\" sAnaCognome=\"Perché\"/>"));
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

// In dateTime values the last three digits after the seconds are milliseconds: "33000" gives 33 s
// 0 ms and "00500" gives 0 s 500 ms. A missing attribute reads as null, an empty one as an empty
// string. An undeclared attribute adds no field.
TEST(ExporterXml, MemoLineBreaksMissingAttributesAndDates) {
    Table t;
    t.loadFromBytes(
        packet("<?xml version=\"1.0\" standalone=\"yes\"?>",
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

// CHANGE_LOG is read as triples: a row number, the earlier row it replaces (0 for none), and the
// state. "2 1 8" makes row 2 the modification of row 1, "4 0 2" deletes row 4, and "5 0 4" inserts
// row 5. Both variants of the packet must give the same current rows.
TEST(ExporterXml, UnmergedChangeLogYieldsTheCurrentRows) {
    // 1: original of a modified row, 8: its modification, 2: a deleted row, 4: an insertion.
    const QByteArray rows = "<ROW RowState=\"1\" iSitId=\"1\" sAnaCognome=\"Rosi\" bNotNota=\"resta\"/>"
                            "<ROW RowState=\"8\" sAnaCognome=\"Rossi\"/>"
                            "<ROW iSitId=\"2\" sAnaCognome=\"Bianchi\"/>"
                            "<ROW RowState=\"2\" iSitId=\"3\" sAnaCognome=\"Verdi\"/>"
                            "<ROW RowState=\"4\" iSitId=\"4\" sAnaCognome=\"Neri\"/>";
    for (const QByteArray& params :
         {QByteArray("<PARAMS/>"), QByteArray("<PARAMS CHANGE_LOG=\"2 1 8 4 0 2 5 0 4\"/>")}) {
        QByteArray bytes = packet("", rows);
        // Only the PARAMS element differs between the two packets. The rows, with their RowState
        // attributes, are the same in both.
        bytes.replace("<PARAMS/>", params);
        Table t;
        t.loadFromBytes(bytes);
        EXPECT_EQ(dpktest::column(t, QStringLiteral("sAnaCognome")), dpktest::list({"Rossi", "Bianchi", "Neri"}))
            << params.constData();
        t.first();
        // The modification row sets only sAnaCognome, so bNotNota is taken from its original row.
        EXPECT_EQ(t.field(QStringLiteral("bNotNota")).asString(), QStringLiteral("resta"));
        // Loading merges the log, so the loaded table has no pending changes to count.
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

// --- Blobs -------------------------------------------------------------------------------

QByteArray blobPacket(const char* subtype, const QByteArray& value) {
    // A packet with a single row holding the given text in a bin.hex field of the given subtype.
    // The value is spliced in raw, so callers can put character references into it.
    return QByteArray(
               "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
               "<FIELD attrname=\"iId\" fieldtype=\"i4\"/><FIELD attrname=\"bFoto\" fieldtype=\"bin.hex\" SUBTYPE=\"") +
           subtype + "\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW iId=\"1\" bFoto=\"" + value +
           "\"/></ROWDATA></DATAPACKET>";
}

TEST(Blobs, BinaryGraphicsAndTypedBinaryHoldBase64KeptByteForByte) {
    // A picture as the writers of the format store it: an 8-byte header, then the image.
    const QByteArray picture =
        QByteArray("\x01\x00\x00\x01\xDE\x97\x00\x00", 8) + QByteArray("\xFF\xD8\xFF\xE0JFIF\x00", 9);
    const QByteArray base64 = picture.toBase64();
    // A check on the test data itself: it makes sure the base64 text used below is what the
    // packets carry.
    ASSERT_TRUE(base64.startsWith("AQAAAd6X"));
    // All three subtypes are read as base64 and written back as base64 unchanged.
    for (const char* subtype : {"Binary", "Graphics", "TypedBinary"}) {
        Table t;
        t.loadFromBytes(blobPacket(subtype, base64), QStringLiteral("Foto.xml"));
        t.first();
        EXPECT_EQ(t.field(QStringLiteral("bFoto")).asBytes(), picture) << subtype;
        // Written back as base64, as every reader of the format expects.
        EXPECT_TRUE(t.saveToBytes(FileForm::Xml).contains("bFoto=\"" + base64 + "\"")) << subtype;
    }
    // Line breaks inside the base64 text are no part of it.
    Table wrapped;
    // The &#13;&#10; references become CR LF inside the attribute. The decoder must skip them, or
    // the eight leading characters would be followed by an invalid group.
    wrapped.loadFromBytes(blobPacket("Binary", base64.left(8) + "&#13;&#10;" + base64.mid(8)));
    wrapped.first();
    EXPECT_EQ(wrapped.field(QStringLiteral("bFoto")).asBytes(), picture);
    // An empty blob is empty, not null.
    Table empty;
    empty.loadFromBytes(blobPacket("Binary", ""));
    empty.first();
    EXPECT_FALSE(empty.field(QStringLiteral("bFoto")).isNull());
    EXPECT_EQ(empty.field(QStringLiteral("bFoto")).asBytes(), QByteArray());
}

// All 256 byte values go through each form and then through the other one. In XML the blob must
// appear as the plain base64 of the bytes.
TEST(Blobs, EveryByteValueSurvivesBothForms) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    Table t({intField(QStringLiteral("iId")), blobField(QStringLiteral("bDati"))});
    t.append();
    t.field(0).setInt(1);
    t.field(1).setBytes(all);
    t.post();
    const QByteArray xml = t.saveToBytes(FileForm::Xml);
    EXPECT_TRUE(xml.contains("bDati=\"" + all.toBase64() + "\"")) << xml.constData();
    for (FileForm form : {FileForm::Xml, FileForm::Binary}) {
        Table back;
        back.loadFromBytes(t.saveToBytes(form));
        back.first();
        EXPECT_EQ(back.field(1).asBytes(), all);
        // And once more through the other form.
        Table again;
        again.loadFromBytes(back.saveToBytes(form == FileForm::Xml ? FileForm::Binary : FileForm::Xml));
        again.first();
        EXPECT_EQ(again.field(1).asBytes(), all);
    }
    // Every length modulo three, for the padding.
    for (int n = 0; n < 7; ++n) {
        Table u({blobField(QStringLiteral("b"))});
        u.append();
        u.field(0).setBytes(all.mid(250 - n, n));
        u.post();
        Table back;
        back.loadFromBytes(u.saveToBytes(FileForm::Xml));
        back.first();
        EXPECT_EQ(back.field(0).asBytes(), all.mid(250 - n, n)) << n;
    }
}

// --- Unmerged change logs ----------------------------------------------------------------

struct ChangeLogCase {
    const char* what;
    const char* changeLog; // nullptr: no CHANGE_LOG parameter
    QByteArray rows;
    QStringList current; // "id name" of every current row
};

// Adds the CHANGE_LOG attribute only when the case gives one. LCID is always present, so the test
// can check that merging keeps the other params.
QByteArray changeLogPacket(const ChangeLogCase& c) {
    return QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                      "<FIELD attrname=\"iSitId\" fieldtype=\"i4\"/><FIELD attrname=\"sNome\" fieldtype=\"string\" "
                      "WIDTH=\"20\"/>"
                      "<FIELD attrname=\"sClasse\" fieldtype=\"string\" WIDTH=\"4\"/></FIELDS><PARAMS") +
           (c.changeLog ? QByteArray(" CHANGE_LOG=\"") + c.changeLog + "\"" : QByteArray()) +
           " LCID=\"1040\"/></METADATA><ROWDATA>" + c.rows + "</ROWDATA></DATAPACKET>";
}

// Joins the three columns with blanks. A missing sClasse reads as empty text, so such rows end in
// a blank, as in "2 Bianchi ".
QStringList currentRows(Table& t) {
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << QStringLiteral("%1 %2 %3").arg(t.field(0).asString(), t.field(1).asString(), t.field(2).asString());
    return out;
}

TEST(ChangeLog, TheCurrentRowsAreTheLatestVersionOfEveryChain) {
    using dpktest::list;
    // Example, "chain of three, by the log": in "3 1 8 4 3 8", row 3 modifies row 1 and row 4
    // modifies row 3. The modifications set only sClasse and then sNome, so row 1 ends as "1 Rossi
    // 3B" while row 2 keeps its place.
    const ChangeLogCase cases[] = {
        {"chain of two, by the bits", nullptr,
         "<ROW RowState=\"1\" iSitId=\"1\" sNome=\"Rosi\" sClasse=\"3A\"/><ROW RowState=\"8\" sNome=\"Rossi\"/><ROW "
         "iSitId=\"2\" sNome=\"Bianchi\"/>",
         list({"1 Rossi 3A", "2 Bianchi "})},
        {"chain of two, by the log", "2 1 8",
         "<ROW RowState=\"1\" iSitId=\"1\" sNome=\"Rosi\" sClasse=\"3A\"/><ROW RowState=\"8\" sNome=\"Rossi\"/><ROW "
         "iSitId=\"2\" sNome=\"Bianchi\"/>",
         list({"1 Rossi 3A", "2 Bianchi "})},
        {"chain of three, by the bits", nullptr,
         "<ROW RowState=\"1\" iSitId=\"1\" sNome=\"Rosi\" sClasse=\"3A\"/><ROW RowState=\"9\" sClasse=\"3B\"/><ROW "
         "RowState=\"8\" sNome=\"Rossi\"/>",
         list({"1 Rossi 3B"})},
        {"chain of three, by the log, another row between", "3 1 8 4 3 8",
         "<ROW RowState=\"1\" iSitId=\"1\" sNome=\"Rosi\" sClasse=\"3A\"/><ROW iSitId=\"2\" sNome=\"Bianchi\"/>"
         "<ROW RowState=\"9\" sClasse=\"3B\"/><ROW RowState=\"8\" sNome=\"Rossi\"/>",
         list({"1 Rossi 3B", "2 Bianchi "})},
        {"inserted, modified, deleted: the bits", nullptr,
         "<ROW iSitId=\"2\" sNome=\"Bianchi\"/><ROW RowState=\"5\" iSitId=\"7\" sNome=\"Neri\"/><ROW RowState=\"14\" "
         "sNome=\"Nerini\"/>",
         list({"2 Bianchi "})},
        {"inserted, modified, deleted: the deletion only in the log", "2 0 4 3 2 8 3 0 2",
         "<ROW iSitId=\"2\" sNome=\"Bianchi\"/><ROW RowState=\"5\" iSitId=\"7\" sNome=\"Neri\"/><ROW RowState=\"12\" "
         "sNome=\"Nerini\"/>",
         list({"2 Bianchi "})},
        {"inserted, modified twice, deleted by a row of its own", "2 0 4 3 2 8 4 3 8 5 4 2",
         "<ROW iSitId=\"2\" sNome=\"Bianchi\"/><ROW RowState=\"5\" iSitId=\"7\" sNome=\"Neri\"/><ROW RowState=\"13\" "
         "sNome=\"Nerini\"/>"
         "<ROW RowState=\"13\" sNome=\"Neretti\"/><ROW RowState=\"2\"/>",
         list({"2 Bianchi "})},
        {"inserted, modified, still there", "1 0 4 2 1 8",
         "<ROW RowState=\"5\" iSitId=\"7\" sNome=\"Neri\" sClasse=\"1C\"/><ROW RowState=\"12\" sNome=\"Nerini\"/>",
         list({"7 Nerini 1C"})},
        {"the same row inserted, then deleted", "1 0 4 3 0 4 3 0 2",
         "<ROW RowState=\"4\" iSitId=\"1\" sNome=\"Verdi\"/><ROW iSitId=\"2\" sNome=\"Bianchi\"/><ROW RowState=\"6\" "
         "iSitId=\"20\" sNome=\"Gialli\"/>",
         list({"1 Verdi ", "2 Bianchi "})},
        {"inserted, then deleted, said only by the log", "3 0 4 3 0 2",
         "<ROW iSitId=\"1\" sNome=\"Verdi\"/><ROW iSitId=\"2\" sNome=\"Bianchi\"/><ROW iSitId=\"20\" "
         "sNome=\"Gialli\"/>",
         list({"1 Verdi ", "2 Bianchi "})},
        {"a change log without RowState", "2 1 8 4 0 2 5 0 4",
         "<ROW iSitId=\"1\" sNome=\"Rosi\" sClasse=\"3A\"/><ROW sNome=\"Rossi\"/><ROW iSitId=\"2\" sNome=\"Bianchi\"/>"
         "<ROW iSitId=\"3\" sNome=\"Verdi\"/><ROW iSitId=\"4\" sNome=\"Neri\"/>",
         list({"1 Rossi 3A", "2 Bianchi ", "4 Neri "})},
        {"RowState without a change log", nullptr,
         "<ROW RowState=\"1\" iSitId=\"1\" sNome=\"Rosi\"/><ROW RowState=\"8\" sNome=\"Rossi\"/><ROW RowState=\"2\" "
         "iSitId=\"3\" sNome=\"Verdi\"/>"
         "<ROW RowState=\"4\" iSitId=\"4\" sNome=\"Neri\"/><ROW RowState=\"6\" iSitId=\"5\" sNome=\"Gialli\"/>",
         list({"1 Rossi ", "4 Neri "})},
        {"details updated, a row that changes itself", "1 0 4 1 1 64",
         "<ROW RowState=\"68\" iSitId=\"1\" sNome=\"Rossi\"/><ROW RowState=\"64\" iSitId=\"2\" sNome=\"Bianchi\"/>",
         list({"1 Rossi ", "2 Bianchi "})},
    };
    // Each case must load without error and give exactly the expected rows. The merged table,
    // written as XML and read again, must give the same rows again.
    for (const ChangeLogCase& c : cases) {
        Table t;
        const QString error = errorOf([&] { t.loadFromBytes(changeLogPacket(c), QStringLiteral("ClsAlu.xml")); });
        ASSERT_TRUE(error.isEmpty()) << c.what << ": " << error.toStdString();
        EXPECT_EQ(currentRows(t), c.current) << c.what;
        EXPECT_EQ(t.changeCount(), 0) << c.what;
        // Written back merged: the current rows alone, no change log, the other parameters kept.
        const QByteArray xml = t.saveToBytes(FileForm::Xml);
        EXPECT_FALSE(xml.contains("RowState")) << c.what;
        EXPECT_FALSE(xml.contains("CHANGE_LOG")) << c.what;
        EXPECT_EQ(t.params(), (Attributes{{QStringLiteral("LCID"), QStringLiteral("1040")}})) << c.what;
        Table back;
        back.loadFromBytes(xml);
        EXPECT_EQ(currentRows(back), c.current) << c.what;
    }
}

// --- Nested fields -----------------------------------------------------------------------

// Two students with their grades as a nested field, as the writers of the format put them:
// the nested rows inside an element named after the field, each named ROW + the field name.
const QByteArray kNestedPacket =
    "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
    "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"iSitId\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"Voti\" fieldtype=\"nested\"><FIELDS>"
    "<FIELD attrname=\"iMatId\" fieldtype=\"i4\"/><FIELD attrname=\"fVoto\" fieldtype=\"r8\"/>"
    "<FIELD attrname=\"LINK_FIELD\" fieldtype=\"ui4\" hidden=\"true\" linkfield=\"true\"/>"
    "</FIELDS><PARAMS CHANGE_LOG=\"1 0 4 2 0 4 3 0 4 4 3 8\" LCID=\"1040\"/></FIELD>"
    "<FIELD attrname=\"sNome\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "</FIELDS><PARAMS CHANGE_LOG=\"1 0 4 1 1 64\"/></METADATA><ROWDATA>"
    "<ROW RowState=\"4\" iSitId=\"1\" sNome=\"Rossi\"><Voti>"
    "<ROWVoti RowState=\"4\" iMatId=\"10\" fVoto=\"7.5\" LINK_FIELD=\"1\"/>"
    "<ROWVoti RowState=\"4\" iMatId=\"11\" fVoto=\"6\" LINK_FIELD=\"1\"/></Voti></ROW>"
    "<ROW iSitId=\"2\" sNome=\"Bianchi\"><Voti>"
    "<ROWVoti RowState=\"5\" iMatId=\"10\" fVoto=\"4\" LINK_FIELD=\"2\"/><ROWVoti RowState=\"12\" "
    "fVoto=\"5\"/></Voti></ROW>"
    "<ROW iSitId=\"3\" sNome=\"Verdi\"/>"
    "</ROWDATA></DATAPACKET>\n";

// Lists the rows of a nested table, each as its values joined by blanks. Every caller passes the
// temporary that asTable() returns, and the function moves it into a local table before walking it
// with first() and next().
QStringList nestedRows(const Table& rows) {
    Table t = std::move(const_cast<Table&>(rows));
    QStringList out;
    for (t.first(); !t.eof(); t.next()) {
        QStringList values;
        for (int i = 0; i < t.fieldCount(); ++i)
            values << t.field(i).asString();
        out << values.join(QLatin1Char(' '));
    }
    return out;
}

// kNestedPacket has change logs at both levels. The outer log inserts row 1 and marks row 1 with
// bits 1 and 64. The nested log counts nested rows across the whole file, so nested row 4 modifies
// row 3, both of them Bianchi's.
TEST(NestedFields, RowsInsideTheRowBecomeATableHeldByTheValue) {
    Table t;
    t.loadFromBytes(kNestedPacket, QStringLiteral("Voti.xml"));
    ASSERT_EQ(t.recordCount(), 3);
    const FieldDef& voti = t.fields()[1];
    EXPECT_EQ(voti.type, FieldType::Nested);
    ASSERT_EQ(voti.children.size(), 3u);
    // Attributes the reader does not know as settings, such as hidden and linkfield, are kept in
    // extra in their order.
    EXPECT_EQ(voti.children[2].extra, (Attributes{{QStringLiteral("hidden"), QStringLiteral("true")},
                                                  {QStringLiteral("linkfield"), QStringLiteral("true")}}));
    // The nested PARAMS keep LCID, but CHANGE_LOG is consumed by the merge and does not stay in
    // childParams.
    EXPECT_EQ(voti.childParams, (Attributes{{QStringLiteral("LCID"), QStringLiteral("1040")}}));
    t.first();
    EXPECT_EQ(t.field(QStringLiteral("sNome")).asString(), QStringLiteral("Rossi"));
    EXPECT_EQ(t.field(QStringLiteral("Voti")).asInt(), 2);
    // LINK_FIELD is read as an ordinary column, so its value 1 is the third word of each row.
    EXPECT_EQ(nestedRows(t.field(QStringLiteral("Voti")).asTable()), dpktest::list({"10 7.5 1", "11 6 1"}));
    t.next();
    // The nested change log counts the nested rows of the whole file: 3 and 4 are Bianchi's.
    EXPECT_EQ(nestedRows(t.field(QStringLiteral("Voti")).asTable()), dpktest::list({"10 5 2"}));
    t.next();
    EXPECT_TRUE(t.field(QStringLiteral("Voti")).isNull());
    // A null nested value still gives a table declared with the nested field's children.
    EXPECT_EQ(t.field(QStringLiteral("Voti")).asTable().fields(), voti.children);

    // Both forms give back the same rows.
    for (FileForm form : {FileForm::Xml, FileForm::Binary}) {
        Table back;
        back.loadFromBytes(t.saveToBytes(form));
        expectSameTables(t, back);
        // The second save must match the first byte for byte, as in the RoundTrip tests.
        EXPECT_EQ(back.saveToBytes(form), t.saveToBytes(form));
    }
    const QByteArray xml = t.saveToBytes(FileForm::Xml);
    // After merging, the written rows carry no RowState. Each nested row starts on a new line
    // inside the element named after the field.
    EXPECT_TRUE(xml.contains(
        "<ROW iSitId=\"1\" sNome=\"Rossi\"><Voti>\n<ROWVoti iMatId=\"10\" fVoto=\"7.5\" LINK_FIELD=\"1\"/>\n"))
        << xml.constData();
    EXPECT_TRUE(xml.contains("</FIELDS><PARAMS LCID=\"1040\"/></FIELD>")) << xml.constData();
}

// The metadata is cut off just before ROWDATA. It is then closed with an empty ROWDATA, with no
// ROWDATA at all, or with an empty ROWDATA and the nested PARAMS removed. Each variant must load
// with no rows and its full declaration, and that declaration must survive the binary form.
TEST(NestedFields, MetadataWithoutRowsLoads) {
    QByteArray noRows = kNestedPacket.left(kNestedPacket.indexOf("<ROWDATA>")) + "<ROWDATA></ROWDATA></DATAPACKET>";
    QByteArray noRowData = kNestedPacket.left(kNestedPacket.indexOf("<ROWDATA>")) + "</DATAPACKET>";
    QByteArray noParams = noRows;
    noParams.replace("<PARAMS CHANGE_LOG=\"1 0 4 2 0 4 3 0 4 4 3 8\" LCID=\"1040\"/>", "");
    for (const QByteArray& bytes : {noRows, noRowData, noParams}) {
        Table t;
        t.loadFromBytes(bytes, QStringLiteral("Voti.xml"));
        EXPECT_EQ(t.recordCount(), 0);
        ASSERT_EQ(t.fieldCount(), 3);
        EXPECT_EQ(t.fields()[1].children.size(), 3u);
        Table back;
        back.loadFromBytes(t.saveToBytes(FileForm::Binary));
        EXPECT_EQ(back.fields(), t.fields());
    }
}

// setTable() checks the given table against the nested declaration, and plain setters are refused
// on a nested field. errorOf captures each refusal, so the row can still be posted with the table
// set before.
TEST(NestedFields, SetInCodeAndCheckedAgainstTheDeclaration) {
    Table t({intField(QStringLiteral("iSitId")),
             nestedField(QStringLiteral("Voti"), {intField(QStringLiteral("iMatId"))})});
    Table grades({intField(QStringLiteral("iMatId"))});
    grades.append();
    grades.field(0).setInt(10);
    grades.post();
    t.append();
    t.field(1).setTable(grades);
    // Rows of other fields do not fit; nor does a plain value.
    Table other({intField(QStringLiteral("iAltro"))});
    EXPECT_TRUE(errorOf([&] { t.field(1).setTable(other); }).contains(QStringLiteral("non hanno i suoi campi")));
    EXPECT_FALSE(errorOf([&] { t.field(1).setInt(3); }).isEmpty());
    EXPECT_FALSE(errorOf([&] { t.field(0).setTable(grades); }).isEmpty());
    t.post();
    // The value is a copy: changing the table given leaves the row alone.
    grades.first();
    grades.edit();
    grades.field(0).setInt(99);
    grades.post();
    t.first();
    EXPECT_EQ(nestedRows(t.field(1).asTable()), dpktest::list({"10"}));
    // A filter cannot compare a nested field, but can ask whether it is empty.
    EXPECT_TRUE(errorOf([&] { t.setFilter(QStringLiteral("Voti = 1")); }).contains(QStringLiteral("annidato")));
    t.setFilter(QStringLiteral("Voti IS NOT NULL"));
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 1);
}

TEST(NestedFields, SixteenLevelsDeepAndNoDeeper) {
    // Wraps iFoglia in n nested levels numbered from the outside in. Each level holds iRiga and
    // the next level, under the top-level iSitId.
    auto levels = [](int n) {
        FieldDef f = intField(QStringLiteral("iFoglia"));
        for (int i = n; i > 0; --i)
            f = nestedField(QStringLiteral("Livello%1").arg(i), {intField(QStringLiteral("iRiga")), f});
        return std::vector<FieldDef>{intField(QStringLiteral("iSitId")), f};
    };
    Table deep(levels(16));
    for (FileForm form : {FileForm::Xml, FileForm::Binary}) {
        Table back;
        back.loadFromBytes(deep.saveToBytes(form));
        EXPECT_EQ(back.fields(), deep.fields());
    }
    // Sixteen levels load in both forms. The seventeenth is refused in the Table constructor
    // itself.
    EXPECT_TRUE(errorOf([&] { Table t(levels(17)); }).contains(QStringLiteral("troppi livelli di campi annidati")));
    // The same from a file: the XML reader stops at the seventeenth level.
    QByteArray xml = deep.saveToBytes(FileForm::Xml);
    // Turns the leaf field into one more nested level around it, giving the written XML seventeen
    // levels for the reader to refuse.
    xml.replace("<FIELD attrname=\"iFoglia\" fieldtype=\"i4\"/>",
                "<FIELD attrname=\"Livello17\" fieldtype=\"nested\"><FIELDS><FIELD attrname=\"iFoglia\" "
                "fieldtype=\"i4\"/></FIELDS></FIELD>");
    EXPECT_TRUE(errorOf([&] {
                    Table t;
                    t.loadFromBytes(xml, QStringLiteral("Fondo.xml"));
                }).contains(QStringLiteral("troppi livelli di campi annidati")));
}

TEST(BinaryForm, FilesOfTheFirstVersionStillLoad) {
    // Version 1 had no attribute names of its own and kept "fieldname" as an attribute.
    QByteArray body;
    // The helpers append integers least significant byte first. str writes a 32-bit length and
    // then the bytes. All of them append to body, so the order of calls is the file layout.
    auto u16 = [&](quint16 v) { body.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            body.append(char((v >> (8 * i)) & 0xFF));
    };
    auto i64 = [&](qint64 v) {
        for (int i = 0; i < 8; ++i)
            body.append(char((quint64(v) >> (8 * i)) & 0xFF));
    };
    auto str = [&](const QByteArray& s) {
        u32(quint32(s.size()));
        body.append(s);
    };
    body.append(detail::kBinaryMagic, sizeof detail::kBinaryMagic);
    u16(1);
    u16(0);
    u32(2);
    str("iSitId");
    body.append(char(FieldType::I4));
    str("");
    u32(0);
    u32(0);
    body.append(char(1));
    u32(0);
    str("Nome_Alunno");
    body.append(char(FieldType::String));
    str("");
    u32(40);
    u32(0);
    body.append(char(0));
    u32(1);
    str("fieldname");
    str("Nome Alunno");
    u32(1);
    str("LCID");
    str("1040");
    u32(1);
    body.append(char(0));
    i64(12);
    str("Rossi");
    // The file ends with the CRC-32 of every byte before it. A mistake anywhere in the hand-built
    // layout therefore surfaces as the damaged-file error instead of a field check.
    u32(detail::crc32(reinterpret_cast<const unsigned char*>(body.constData()), std::size_t(body.size())));
    Table t;
    t.loadFromBytes(body, QStringLiteral("vecchio.cds"));
    ASSERT_EQ(t.fieldCount(), 2);
    EXPECT_TRUE(t.fields()[0].required);
    EXPECT_EQ(t.fields()[1].name, QStringLiteral("Nome Alunno"));
    EXPECT_EQ(t.fields()[1].attrName, QStringLiteral("Nome_Alunno"));
    EXPECT_TRUE(t.fields()[1].extra.isEmpty());
    EXPECT_EQ(t.params(), (Attributes{{QStringLiteral("LCID"), QStringLiteral("1040")}}));
    t.first();
    EXPECT_EQ(t.field(0).asInt(), 12);
    EXPECT_EQ(t.field(QStringLiteral("Nome Alunno")).asString(), QStringLiteral("Rossi"));
}

// --- Other forms met in real files -------------------------------------------------------

TEST(ExporterXml, SmallerFormsOfRealFilesLoad) {
    // Builds a packet with a newline after the declaration. The params default to an empty PARAMS
    // element; passing "" leaves PARAMS out.
    auto packetOf = [](const QByteArray& fields, const QByteArray& rows, const QByteArray& params = "<PARAMS/>") {
        return "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields +
               "</FIELDS>" + params + "</METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList fieldNames;
        // In the empty-text case, empty attributes on the integer, real, date, dateTime and
        // boolean fields read as null, while the string field reads as empty text. Date-only
        // dateTime values read as midnight. The milliseconds run into "10:00:00000" are dropped
        // from the text form.
        QStringList values; // the first row, field by field, nulls as "∅"
    } cases[] = {
        {"fieldname beside attrname",
         packetOf("<FIELD fieldname=\"Nome Alunno\" attrname=\"Nome_Alunno\" fieldtype=\"string\" WIDTH=\"40\"/><FIELD "
                  "attrname=\"iSitId\" fieldtype=\"i4\"/>",
                  "<ROW Nome_Alunno=\"Rossi\" iSitId=\"3\"/>"),
         dpktest::list({"Nome Alunno", "iSitId"}), dpktest::list({"Rossi", "3"})},
        {"PARAM elements inside FIELD",
         packetOf("<FIELD attrname=\"iSitId\" fieldtype=\"i4\"><PARAM Name=\"ORIGIN\" Value=\"ALU.ID\" "
                  "Roundtrip=\"True\" /></FIELD>",
                  "<ROW iSitId=\"3\"/>"),
         dpktest::list({"iSitId"}), dpktest::list({"3"})},
        {"an attribute no FIELD declares",
         packetOf("<FIELD attrname=\"iSitId\" fieldtype=\"i4\"/>", "<ROW iSitId=\"3\" iFantasma=\"x\"/>"),
         dpktest::list({"iSitId"}), dpktest::list({"3"})},
        {"empty text in numeric fields",
         packetOf("<FIELD attrname=\"i\" fieldtype=\"i4\"/><FIELD attrname=\"f\" fieldtype=\"r8\"/><FIELD "
                  "attrname=\"d\" fieldtype=\"date\"/>"
                  "<FIELD attrname=\"dt\" fieldtype=\"dateTime\"/><FIELD attrname=\"b\" fieldtype=\"boolean\"/><FIELD "
                  "attrname=\"s\" fieldtype=\"string\"/>",
                  "<ROW i=\"\" f=\"\" d=\"\" dt=\"\" b=\"\" s=\"\"/>"),
         dpktest::list({"i", "f", "d", "dt", "b", "s"}), dpktest::list({"∅", "∅", "∅", "∅", "∅", ""})},
        {"date-only date-times",
         packetOf("<FIELD attrname=\"dt\" fieldtype=\"dateTime\"/><FIELD attrname=\"sql\" fieldtype=\"SQLdateTime\"/>",
                  "<ROW dt=\"19881228\" sql=\"19881228\"/>"),
         dpktest::list({"dt", "sql"}), dpktest::list({"28/12/1988 00:00:00", "28/12/1988 00:00:00"})},
        {"time with milliseconds run on",
         packetOf("<FIELD attrname=\"t\" fieldtype=\"time\"/>", "<ROW t=\"10:00:00000\"/>"), dpktest::list({"t"}),
         dpktest::list({"10:00:00"})},
        {"memo line breaks with and without leading zeros",
         packetOf("<FIELD attrname=\"m\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>",
                  "<ROW m=\"a&#13;&#10;b&#013;&#010;c\"/>"),
         dpktest::list({"m"}), dpktest::list({"a\r\nb\r\nc"})},
        {"full-width and other names of XML 1.0 fifth edition",
         packetOf(
             QString::fromUtf8(
                 "<FIELD attrname=\"ｉＳｉｔＩｄ\" fieldtype=\"i4\"/><FIELD attrname=\"１番\" fieldtype=\"i4\"/>"
                 "<FIELD attrname=\"a·b\" fieldtype=\"i4\"/><FIELD attrname=\"名前\" fieldtype=\"string\"/>"
                 "<FIELD attrname=\"Città\" fieldtype=\"string\"/><FIELD attrname=\"ǅx\" fieldtype=\"i4\"/>")
                 .toUtf8(),
             QString::fromUtf8("<ROW ｉＳｉｔＩｄ=\"5\" １番=\"6\" a·b=\"7\" 名前=\"花子\" Città=\"Pisa\" ǅx=\"8\"/>")
                 .toUtf8()),
         QString::fromUtf8("ｉＳｉｔＩｄ|１番|a·b|名前|Città|ǅx").split(QLatin1Char('|')),
         dpktest::list({"5", "6", "7", "花子", "Pisa", "8"})},
        {"a comment after the root element",
         packetOf("<FIELD attrname=\"i\" fieldtype=\"i4\"/>", "<ROW i=\"1\"/>") + "\n<!-- esportato il 3/4 -->\n",
         dpktest::list({"i"}), dpktest::list({"1"})},
        {"no PARAMS at all", packetOf("<FIELD attrname=\"i\" fieldtype=\"i4\"/>", "<ROW i=\"1\"/>", ""),
         dpktest::list({"i"}), dpktest::list({"1"})},
        {"tabs and attributes split across lines",
         "<?xml "
         "version=\"1.0\"\tstandalone=\"yes\"?>\n<DATAPACKET\tVersion=\"2.0\">\n\t<METADATA>\n\t\t<FIELDS>\n\t\t\t<"
         "FIELD\n\t\t\t\tattrname=\"i\"\n"
         "\t\t\t\tfieldtype=\"i4\"/>\n\t\t\t<FIELD attrname=\"s\"\r\n "
         "fieldtype=\"string\"\tWIDTH=\"9\"/>\n\t\t</FIELDS>\n\t\t<PARAMS/>\n\t</METADATA>\n"
         "\t<ROWDATA>\n\t\t<ROW\ti=\"1\"\n\t\t\ts=\"uno\"\n\t\t/>\n\t</ROWDATA>\n</DATAPACKET>\n",
         dpktest::list({"i", "s"}), dpktest::list({"1", "uno"})},
    };
    // Each case must load with the listed field names and one row whose text values match, nulls
    // shown as ∅. It must then survive both forms unchanged.
    for (const Case& c : cases) {
        Table t;
        const QString error = errorOf([&] { t.loadFromBytes(c.bytes, QStringLiteral("Reale.xml")); });
        ASSERT_TRUE(error.isEmpty()) << c.what << ": " << error.toStdString();
        QStringList names;
        for (const FieldDef& f : t.fields())
            names << f.name;
        EXPECT_EQ(names, c.fieldNames) << c.what;
        ASSERT_EQ(t.recordCount(), 1) << c.what;
        t.first();
        QStringList values;
        for (int i = 0; i < t.fieldCount(); ++i)
            values << (t.field(i).isNull() ? QStringLiteral("∅") : t.field(i).asString());
        EXPECT_EQ(values, c.values) << c.what;
        // What is read is written back and read again the same, in both forms.
        for (FileForm form : {FileForm::Xml, FileForm::Binary}) {
            Table back;
            back.loadFromBytes(t.saveToBytes(form));
            expectSameTables(t, back);
        }
    }
}

// The fieldname attribute and the PARAM elements are written back with every attribute they had,
// Type and Roundtrip included, in the order they were read.
TEST(ExporterXml, RealNamesAndParamElementsAreWrittenBackAsRead) {
    Table t;
    t.loadFromBytes(
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD fieldname=\"Nome Alunno\" attrname=\"Nome_Alunno\" fieldtype=\"string\" WIDTH=\"40\"/>"
        "<FIELD attrname=\"iSitId\" fieldtype=\"i4\"><PARAM Name=\"ORIGIN\" Value=\"ALU.ID\" Roundtrip=\"True\"/>"
        "<PARAM Name=\"PROVFLAGS\" Value=\"7\" Type=\"i4\" Roundtrip=\"True\"/></FIELD>"
        "</FIELDS></METADATA><ROWDATA><ROW Nome_Alunno=\"Rossi\" iSitId=\"3\"/></ROWDATA></DATAPACKET>");
    const QByteArray xml = t.saveToBytes(FileForm::Xml);
    EXPECT_TRUE(
        xml.contains("<FIELD fieldname=\"Nome Alunno\" attrname=\"Nome_Alunno\" fieldtype=\"string\" WIDTH=\"40\"/>"))
        << xml.constData();
    EXPECT_TRUE(xml.contains(
        "<FIELD attrname=\"iSitId\" fieldtype=\"i4\"><PARAM Name=\"ORIGIN\" Value=\"ALU.ID\" Roundtrip=\"True\"/>"
        "<PARAM Name=\"PROVFLAGS\" Value=\"7\" Type=\"i4\" Roundtrip=\"True\"/></FIELD>"))
        << xml.constData();
    EXPECT_TRUE(xml.contains("<ROW Nome_Alunno=\"Rossi\" iSitId=\"3\"/>")) << xml.constData();
    // A name of our own with blanks goes out the same way, under its encoded attribute name.
    Table ours({stringField(QStringLiteral("Nome Alunno"), 40)});
    EXPECT_TRUE(
        ours.saveToBytes(FileForm::Xml)
            .contains(
                "<FIELD fieldname=\"Nome Alunno\" attrname=\"Nome_x0020_Alunno\" fieldtype=\"string\" WIDTH=\"40\"/>"));
}

// Reals are written without an exponent up to 15 integer digits and down to 0.000125. 1e15, which
// has 16 digits, and 1e-7 take an exponent of at least two digits. Each text is short yet reads
// back as exactly the same double. asString() gives the same text as the XML attribute.
TEST(WrittenXml, RealsWithoutAnExponentWhereDecimalsCarryThem) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{33000000, "33000000"},
                 {800000, "800000"},
                 {6.75, "6.75"},
                 {0.1, "0.1"},
                 {-2.5, "-2.5"},
                 {0, "0"},
                 {1234567.125, "1234567.125"},
                 {0.000125, "0.000125"},
                 {1e-7, "1e-07"},
                 {999999999999999, "999999999999999"},
                 {1e15, "1e+15"},
                 {123456789012345680000.0, "1.2345678901234568e+20"}};
    for (const auto& c : cases) {
        Table t({floatField(QStringLiteral("f"))});
        t.append();
        t.field(0).setFloat(c.value);
        t.post();
        EXPECT_EQ(t.field(0).asString(), QString::fromLatin1(c.text)) << c.text;
        EXPECT_TRUE(t.saveToBytes(FileForm::Xml).contains(QByteArray("f=\"") + c.text + "\"")) << c.text;
        Table back;
        back.loadFromBytes(t.saveToBytes(FileForm::Xml));
        back.first();
        EXPECT_EQ(back.field(0).asFloat(), c.value) << c.text;
    }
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
    // The header declares UTF-8 and standalone. FIELD elements follow the column order, which the
    // indexOf comparison checks.
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
    EXPECT_TRUE(xml.contains("<FIELD attrname=\"iSitId\" fieldtype=\"i4\"/>"));
    EXPECT_TRUE(xml.contains("<FIELD attrname=\"bNotNota\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"1\"/>"));
    EXPECT_LT(xml.indexOf("iSitId"), xml.indexOf("bNotNota"));
    // Quotes, angle brackets and ampersands become entities, and CR LF become three-digit
    // character references, the same form the exporter's files use.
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
        {"broken XML", wrap(fields, "<ROW iSitId=\"1\">\n<ROW/>"),
         "XML non valido alla riga 4: tag di chiusura non corrispondente"},
        {"unclosed attribute", wrap(fields, "<ROW iSitId=\"1/>"), "XML non valido alla riga 3"},
        {"not a packet", "<?xml version=\"1.0\"?><LISTA/>", "non è un pacchetto dati"},
        {"no field list", "<DATAPACKET><ROWDATA/></DATAPACKET>", "manca la dichiarazione dei campi"},
        {"no fields", wrap("", ""), "non dichiara alcun campo"},
        {"unknown type", wrap("<FIELD attrname=\"iX\" fieldtype=\"i9\"/>", ""),
         "campo iX: tipo di campo sconosciuto \"i9\""},
        {"nested field", wrap("<FIELD attrname=\"det\" fieldtype=\"nested\"/>", ""), "annidati"},
        {"field without name", wrap("<FIELD fieldtype=\"i4\"/>", ""), "il campo numero 1 non ha nome"},
        {"field declared twice", wrap(fields + "<FIELD attrname=\"ISITID\" fieldtype=\"i4\"/>", ""),
         "ISITID è dichiarato due volte"},
        {"not an integer", wrap(fields, "<ROW iSitId=\"1\"/><ROW iSitId=\"abc\"/>"),
         "riga 2: il valore \"abc\" non è valido per il campo iSitId (atteso un intero valido)"},
        {"out of range", wrap("<FIELD attrname=\"iP\" fieldtype=\"i1\"/>", "<ROW iP=\"300\"/>"),
         "il valore \"300\" non è valido per il campo iP"},
        {"impossible date", wrap("<FIELD attrname=\"dD\" fieldtype=\"date\"/>", "<ROW dD=\"20230229\"/>"),
         "per il campo dD (atteso una data (AAAAMMGG))"},
        {"bad boolean", wrap("<FIELD attrname=\"b\" fieldtype=\"boolean\"/>", "<ROW b=\"forse\"/>"), "campo b"},
        {"bad hex", wrap("<FIELD attrname=\"x\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>", "<ROW x=\"0G\"/>"),
         "campo x"},
        {"base64 with a character of no group",
         wrap("<FIELD attrname=\"x\" fieldtype=\"bin.hex\" SUBTYPE=\"Graphics\"/>", "<ROW x=\"AQAAAd6X=\"/>"),
         "per il campo x (atteso un valore in base64)"},
        {"text before the XML", "Esportazione del 3/4\n<?xml version=\"1.0\"?>" + wrap(fields, ""),
         "non è un pacchetto dati (c'è del testo prima dell'XML, alla riga 1)"},
        {"nested field without its fields", wrap("<FIELD attrname=\"det\" fieldtype=\"nested\"><FIELDS/></FIELD>", ""),
         "campo det: il campo annidato non dichiara alcun campo"},
        {"bad value in a nested row",
         wrap("<FIELD attrname=\"det\" fieldtype=\"nested\"><FIELDS><FIELD attrname=\"n\" "
              "fieldtype=\"i2\"/></FIELDS></FIELD>",
              "<ROW/><ROW><det><ROWdet n=\"1\"/><ROWdet n=\"x\"/></det></ROW>"),
         "riga 2, campo det, riga 2: il valore \"x\" non è valido per il campo n"},
        {"change log of no numbers",
         "<DATAPACKET><METADATA><FIELDS>" + fields + "</FIELDS><PARAMS CHANGE_LOG=\"2 1 x\"/></METADATA></DATAPACKET>",
         "il registro delle modifiche (CHANGE_LOG) contiene \"x\""},
        {"change log not in threes",
         "<DATAPACKET><METADATA><FIELDS>" + fields + "</FIELDS><PARAMS CHANGE_LOG=\"2 1\"/></METADATA></DATAPACKET>",
         "non è fatto di terne di numeri"},
        {"version of a later row",
         "<DATAPACKET><METADATA><FIELDS>" + fields +
             "</FIELDS><PARAMS CHANGE_LOG=\"1 2 8\"/></METADATA><ROWDATA><ROW iSitId=\"1\"/><ROW "
             "iSitId=\"2\"/></ROWDATA></DATAPACKET>",
         "riga 1: il registro delle modifiche (CHANGE_LOG) la dà come nuova versione della riga 2, che non la precede"},
        {"reference to no character", wrap("<FIELD attrname=\"s\" fieldtype=\"string\"/>", "<ROW s=\"a&#xD800;\"/>"),
         "il valore \"a"},
        {"reference out of range", wrap("<FIELD attrname=\"s\" fieldtype=\"string\"/>", "<ROW s=\"&#x110000;\"/>"),
         "per il campo s (atteso un testo fatto di caratteri validi)"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><DATAPACKET/>",
         "codifica \"shift_jis\" non gestita"},
        {"orphan modification", wrap(fields, "<ROW RowState=\"8\" iSitId=\"1\"/>"),
         "riga 1: modifica senza la riga originale"},
    };
    // Every message must start with the given file name and a colon, and then contain the case's
    // fragment. Other examples: ISITID clashes with iSitId regardless of case, 300 is beyond the
    // range of i1, 2023 has no 29 February, and the lone "=" after two groups of four is no base64
    // group.
    for (const Case& c : cases) {
        const QString message = errorOf([&] {
            Table t;
            t.loadFromBytes(c.bytes, QStringLiteral("ClsVot.xml"));
        });
        EXPECT_TRUE(message.startsWith(QStringLiteral("ClsVot.xml: "))) << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.fragment))) << c.what << ": " << message.toStdString();
    }
}

// The temporary directory is empty, so the file does not exist. The message must start with the
// full path in quotes.
TEST(BadInput, MissingFileIsAnErrorNamingIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ClsAlu.xml"));
    const QString message = errorOf([&] {
        Table t;
        t.open(path);
    });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Impossibile aprire il file \"%1\"").arg(path)))
        << message.toStdString();
}

// Every changed byte after the first eight must give exactly the checksum error, so the checksum
// is checked before any field is parsed. Every truncation from eight bytes up to one byte short
// must fail too.
TEST(BadInput, DamagedBinaryPacketIsNeverReadAsData) {
    Table t = dpktest::students();
    const QByteArray good = t.saveToBytes(FileForm::Binary);
    // Every single flipped bit pattern of a byte, and every truncation, is caught.
    for (qsizetype i = 0; i < good.size(); ++i) {
        QByteArray bad = good;
        // XOR with the nonzero 0x5A always changes the byte, so every iteration tests a damaged
        // file.
        bad[i] = char(bad[i] ^ 0x5A);
        const QString message = errorOf([&] {
            Table u;
            u.loadFromBytes(bad, QStringLiteral("generale.cds"));
        });
        if (i < 8) // the magic bytes: then it is not a binary packet at all
            EXPECT_FALSE(message.isEmpty()) << "byte " << i;
        else
            EXPECT_EQ(message, QStringLiteral("generale.cds: file danneggiato (somma di controllo errata)"))
                << "byte " << i;
    }
    for (qsizetype n = 8; n < good.size(); ++n)
        EXPECT_FALSE(errorOf([&] {
                         Table u;
                         u.loadFromBytes(good.left(n), QStringLiteral("generale.cds"));
                     }).isEmpty())
            << n;
}

} // namespace
