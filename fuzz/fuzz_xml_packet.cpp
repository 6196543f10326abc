// The XML reader on arbitrary bytes: an error or a table, never a crash; a table it accepts,
// with its blobs and nested rows, survives a round trip through both forms.
#include "fuzz/roundtrip.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    dpk::Table table;
    try {
        table.loadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                            QStringLiteral("prova.xml"));
    } catch (const dpk::Error&) {
        return 0;
    }
    for (table.first(); !table.eof(); table.next())
        for (int i = 0; i < table.fieldCount(); ++i) {
            (void)table.field(i).asString();
            if (table.fields()[std::size_t(i)].type == dpk::FieldType::Nested)
                (void)table.field(i).asTable().recordCount();
        }
    checkRoundTrip(table);
    return 0;
}
