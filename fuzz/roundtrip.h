#pragma once

// What every packet the readers accept must satisfy: written in either form and read back,
// it gives the same bytes again. A difference means a reader and a writer disagree, which
// would corrupt data on the next save.

#include "platform/datapacket/error.h"
#include "platform/datapacket/table.h"

#include <cstdio>
#include <cstdlib>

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
        if (again.saveToBytes(form) != first) {
            std::fprintf(stderr, "la copia riscritta è diversa\n");
            std::abort();
        }
    }
}
