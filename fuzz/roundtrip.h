#pragma once

// What every packet the readers accept must satisfy: written in either form and read back,
// it gives the same fields and values (blobs byte for byte, nested rows at every level) and,
// written again, the same bytes. A difference means a reader and a writer disagree, which
// would corrupt data on the next save.

#include "platform/datapacket/error.h"
#include "platform/datapacket/table.h"

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void roundTripFailed(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Every value of every row the same, nested tables compared row by row.
inline void checkSameRows(dpk::Table& a, dpk::Table& b) {
    if (a.fields() != b.fields() || a.params() != b.params() || a.recordCount() != b.recordCount())
        roundTripFailed("la copia riletta ha altri campi o altre righe");
    for (a.first(), b.first(); !a.eof(); a.next(), b.next())
        for (int i = 0; i < a.fieldCount(); ++i) {
            if (!(a.field(i).value() == b.field(i).value()))
                roundTripFailed("la copia riletta ha un altro valore");
            if (a.fields()[std::size_t(i)].type == dpk::FieldType::Nested) {
                dpk::Table na = a.field(i).asTable();
                dpk::Table nb = b.field(i).asTable();
                checkSameRows(na, nb);
            }
        }
}

inline void checkRoundTrip(dpk::Table& table) {
    for (dpk::FileForm form : {dpk::FileForm::Xml, dpk::FileForm::Binary}) {
        const QByteArray first = table.saveToBytes(form);
        dpk::Table again;
        try {
            again.loadFromBytes(first, QStringLiteral("copia"));
        } catch (const dpk::Error& e) {
            std::fprintf(stderr, "una copia scritta non si rilegge: %s\n", e.what());
            std::abort();
        }
        checkSameRows(table, again);
        if (again.saveToBytes(form) != first)
            roundTripFailed("la copia riscritta è diversa");
    }
}
