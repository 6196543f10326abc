// The filter parser on arbitrary text over a table with one field of each kind: an error
// or a filter that evaluates on every row, never a crash.
#include "platform/datapacket/error.h"
#include "platform/datapacket/table.h"

#include <cstddef>
#include <cstdint>

namespace {

// Ten fields, one of each kind, over eight rows. Row 3 leaves iSitId null and row 5 leaves
// sAnaCognome null. The names include "Rossi" and "rossi", so the case option changes which rows
// match.
dpk::Table makeTable() {
    using namespace dpk;
    FieldDef money = floatField(QStringLiteral("fImporto"));
    money.subtype = QStringLiteral("Money");
    FieldDef time;
    time.name = QStringLiteral("tOra");
    time.type = FieldType::Time;
    Table t({intField(QStringLiteral("iSitId")), intField(QStringLiteral("iPiccolo"), FieldType::I1),
             stringField(QStringLiteral("sAnaCognome"), 50), memoField(QStringLiteral("bNota")),
             floatField(QStringLiteral("fMedia")), money, boolField(QStringLiteral("bSuff")),
             dateField(QStringLiteral("dNascita")), dateTimeField(QStringLiteral("dInsert")), time});
    const char* names[] = {"Rossi", "rossi", "Bianchi", "D'Amico", "Àlvaro", ""};
    for (int i = 0; i < 8; ++i) {
        t.append();
        if (i != 3)
            t.field(0).setInt(i * 7 - 5);
        t.field(1).setInt(i - 4);
        if (i != 5)
            t.field(2).setString(QString::fromUtf8(names[i % 6]));
        t.field(3).setString(QStringLiteral("riga\r\naltra"));
        t.field(4).setFloat(5.5 + i * 0.25);
        t.field(5).setFloat(i * 100.1);
        t.field(6).setBool(i % 2);
        t.field(7).setDate(QDate(2008, 1 + i, 3));
        t.field(8).setDateTime(QDateTime(QDate(2024, 6, 10 + i), QTime(8, i, 0)));
        t.field(9).setTime(QTime(i, 30));
        t.post();
    }
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The table is built once and shared by every input, so each run must leave it unfiltered for
    // the next one.
    static dpk::Table table = makeTable();
    // An empty input has no byte for the options.
    if (size == 0)
        return 0;
    // The first byte picks the options, the rest is the filter text.
    table.setFilterCaseInsensitive(data[0] & 1);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        table.setFilter(text);
        table.setFiltered(true);
        for (table.first(); !table.eof(); table.next())
            (void)table.field(0).asInt();
        // A filter can only hide rows, so more than the eight appended means the filter damaged
        // the table.
        if (table.recordCount() > 8)
            __builtin_trap();
    } catch (const dpk::Error&) {
    }
    // This line is reached after an error too, so a bad filter never carries over into the next
    // input.
    table.setFiltered(false);
    return 0;
}
