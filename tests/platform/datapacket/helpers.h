/*
 * Gives the table tests readable gtest output for field definitions and values, plus shared
 * helpers. `column` walks the visible rows in the current order and filter, then puts the cursor
 * back through a bookmark, so a check never moves the row a test is on. `students` builds a
 * five-row fixture whose change log is already merged, so tests start from zero pending changes.
 * `errorOf` turns a thrown `dpk::Error` into its message, so refusals can be compared as text.
 */
#pragma once

#include "platform/datapacket/error.h"
#include "platform/datapacket/table.h"
#include "qtprinters.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace dpk {

// Readable failures for the table's own types.
inline void PrintTo(const FieldDef& f, std::ostream* os) {
    *os << f.name.toStdString() << ':' << fieldTypeName(f.type).toStdString();
    // The attribute name is printed only when it is set. Children are printed recursively inside
    // braces, each followed by a space, so nested definitions stay readable in a failure message.
    if (!f.attrName.isEmpty())
        *os << " attr " << f.attrName.toStdString();
    if (!f.children.empty()) {
        *os << " {";
        for (const FieldDef& c : f.children) {
            PrintTo(c, os);
            *os << ' ';
        }
        *os << '}';
    }
}

// Null is checked first, so a null value never reaches a typed getter. Text is percent-encoded
// with spaces kept, so accented or control characters show as escapes. A table value prints only
// the byte size of its XML form.
inline void PrintTo(const Value& v, std::ostream* os) {
    if (v.isNull())
        *os << "null";
    else if (v.isInteger())
        *os << v.toInteger();
    else if (v.isReal())
        *os << v.toReal();
    else if (v.isText())
        *os << '"' << QByteArray::fromStdString(v.toText()).toPercentEncoding(" ").toStdString() << '"';
    else
        *os << "(table of " << v.toTable().saveToBytes(FileForm::Xml).size() << " bytes)";
}

} // namespace dpk

namespace dpktest {

// The visible values of one field in the current order, nulls as "∅".
inline QStringList column(dpk::Table& t, const QString& field) {
    QStringList out;
    // Iterating with first/next moves the cursor, and restoring this bookmark afterwards hands the
    // caller back the row it was on.
    const dpk::Bookmark here = t.bookmark();
    for (t.first(); !t.eof(); t.next())
        out << (t.field(field).isNull() ? QStringLiteral("∅") : t.field(field).asString());
    // If the row cannot be reached again, for example because a filter now hides it, the result of
    // `gotoBookmark` is ignored and the cursor stays where the loop ended.
    t.gotoBookmark(here);
    return out;
}

// Converting from UTF-8 lets accented literals such as "Èrcoli" compare equal to the text the
// table returns.
inline QStringList list(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* s : items)
        out << QString::fromUtf8(s);
    return out;
}

// A few students as the class files hold them.
inline dpk::Table students() {
    using namespace dpk;
    // The field positions 0 to 5 here are the indexes the loop below writes by number.
    Table t({intField(QStringLiteral("iSitId")), intField(QStringLiteral("iSitPosReg")),
             stringField(QStringLiteral("sAnaCognome"), 50), stringField(QStringLiteral("sAnaNome"), 50),
             floatField(QStringLiteral("fMedia")), intField(QStringLiteral("iClsId"))});
    struct Row {
        int id;
        int reg;
        const char* surname;
        const char* name;
        // Only Luca uses -1, so his `fMedia` is the single null average in the fixture.
        double avg; // < 0: null
        int cls;
    } rows[] = {
        {12, 3, "Rossi", "Mario", 7.25, 5}, {20, 1, "Bianchi", "Anna", 6.5, 5}, {2, 2, "d'Amico", "Luca", -1, 5},
        {33, 4, "Èrcoli", "Sara", 8.0, 6},  {7, 5, "rossi", "Paolo", 5.75, 6},
    };
    for (const Row& r : rows) {
        t.append();
        t.field(0).setInt(r.id);
        t.field(1).setInt(r.reg);
        t.field(2).setString(QString::fromUtf8(r.surname));
        t.field(3).setString(QString::fromUtf8(r.name));
        // A negative average skips the assignment, so the posted field stays null.
        if (r.avg >= 0)
            t.field(4).setFloat(r.avg);
        t.field(5).setInt(r.cls);
        t.post();
    }
    // Merging makes the appended rows the baseline, so `changeCount()` is 0 and `cancelUpdates()`
    // cannot remove them.
    t.mergeChangeLog();
    return t;
}

// Runs `f` and returns the message of the dpk::Error it throws ("" when it does not).
template <typename F> QString errorOf(F&& f) {
    try {
        f();
    } catch (const dpk::Error& e) {
        // Only `dpk::Error` is caught; any other exception passes through to the test.
        return e.message();
    }
    return {};
}

} // namespace dpktest
