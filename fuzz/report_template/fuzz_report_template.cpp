// The template reader on arbitrary bytes: a template or a TemplateError naming the file
// and a line, never a crash.
#include "platform/report/error.h"
#include "platform/report/templatereader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        auto t = rpt::parseTemplate(bytes, QStringLiteral("fuzz.frf"));
        // What loaded must be whole: every body section has what it needs.
        for (const rpt::Section& s : t->body) {
            if ((s.kind == rpt::Section::Kind::Band && !s.band) || (s.kind == rpt::Section::Kind::Data && !s.data) ||
                (s.kind == rpt::Section::Kind::Cross && !s.cross))
                __builtin_trap();
        }
        for (const rpt::AggregateSlot& a : t->aggregates)
            if (!a.section)
                __builtin_trap();
    } catch (const rpt::TemplateError& e) {
        if (e.file() != QLatin1String("fuzz.frf") || e.line() < 0)
            __builtin_trap();
    }
    return 0;
}
