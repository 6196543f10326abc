// The guard that gives a table back its filter, order and current row.
#include "helpers.h"

#include "platform/datapacket/tableguard.h"

#include <functional>
#include <stdexcept>

using namespace dpk;
using dpktest::column;
using dpktest::list;

namespace {

// The students table plus a descending index named "perMedia" on fMedia, so starts and helpers
// have a named index to switch to.
Table studentsWithIndex() {
    Table t = dpktest::students();
    IndexDef byAverage;
    byAverage.name = QStringLiteral("perMedia");
    byAverage.fields = QStringLiteral("fMedia");
    byAverage.descending = true;
    t.addIndex(byAverage);
    return t;
}

// What the caller sees of the table: filter, order, current row and the ends of a walk.
struct View {
    QString filter;
    bool filtered;
    QString indexName;
    QString indexFields;
    qint64 sitId;
    bool bof;
    bool eof;
    QStringList rows;
    bool operator==(const View&) const = default;
};

// Captures each part of the table state that the guard must give back, so one equality check
// covers them all.
View viewOf(Table& t) {
    View v{t.filter(), t.isFiltered(), t.indexName(), t.indexFieldNames(), t.field(u"iSitId").asInt(),
           t.bof(),    t.eof(),        QStringList()};
    // The walk comes last: it moves the cursor, so the current row is read before it.
    v.rows = column(t, QStringLiteral("iSitId"));
    return v;
}

// Google Test calls this to print a View in failure messages instead of dumping raw bytes.
void PrintTo(const View& v, std::ostream* os) {
    *os << "filter \"" << v.filter.toStdString() << "\" " << (v.filtered ? "on" : "off") << ", index \""
        << v.indexName.toStdString() << "\" fields \"" << v.indexFields.toStdString() << "\", row " << v.sitId
        << (v.bof ? " bof" : "") << (v.eof ? " eof" : "") << ", rows " << v.rows.join(QLatin1Char(',')).toStdString();
}

// Each of the 3 starts is crossed with each of the 5 helpers, giving 15 runs, each on a freshly
// built table.
TEST(TableGuard, GivesBackFilterOrderAndRowWhateverTheHelperDid) {
    // Where the caller stands when it hands the table over.
    const struct Start {
        const char* what;
        std::function<void(Table&)> set;
    } starts[] = {
        {"filtered, ordered by fields, on a middle row",
         [](Table& t) {
             // Class 5 filtered and ordered by iSitPosReg, standing on the second row of that
             // order.
             t.setFilter(QStringLiteral("iClsId = 5"));
             t.setFiltered(true);
             t.setIndexFieldNames(QStringLiteral("iSitPosReg"));
             t.first();
             t.next();
         }},
        {"named index, at the end of a walk",
         [](Table& t) {
             t.setIndexName(QStringLiteral("perMedia"));
             // Walking to the end makes eof true, so the guard must also give back the end-of-walk
             // flag.
             for (t.first(); !t.eof(); t.next()) {
             }
         }},
        {"file order, filter set but off, on the first row",
         [](Table& t) {
             // The filter text is set but never switched on, so the guard must give back both the
             // text and the off flag.
             t.setFilter(QStringLiteral("iClsId = 6"));
             t.first();
         }},
    };
    // What a helper may do to it.
    const struct Helper {
        const char* what;
        std::function<void(Table&)> run;
    } helpers[] = {
        {"filters and walks",
         [](Table& t) {
             t.setFilter(QStringLiteral("iClsId = 6"));
             t.setFiltered(true);
             for (t.first(); !t.eof(); t.next()) {
             }
         }},
        {"drops the filter and goes to the last row",
         [](Table& t) {
             // Changes two things at once: the filter flag and the current row.
             t.setFiltered(false);
             t.last();
         }},
        {"orders by other fields", [](Table& t) { t.setIndexFieldNames(QStringLiteral("sAnaCognome;sAnaNome")); }},
        {"switches to a named index and back to file order",
         [](Table& t) {
             t.setIndexName(QStringLiteral("perMedia"));
             t.first();
             // An empty field list returns the table to file order.
             t.setIndexFieldNames(QString());
         }},
        {"throws in the middle of an edit",
         [](Table& t) {
             // Leaves the table in Edit with a changed, unposted field when the exception leaves
             // the guarded scope.
             t.setFilter(QStringLiteral("iSitId = 33"));
             t.setFiltered(true);
             t.first();
             t.edit();
             t.field(u"sAnaNome").setString(QStringLiteral("Sandra"));
             throw std::runtime_error("guasto");
         }},
    };
    for (const Start& start : starts)
        for (const Helper& helper : helpers) {
            SCOPED_TRACE(std::string(start.what) + " / " + helper.what);
            Table t = studentsWithIndex();
            start.set(t);
            const View before = viewOf(t);
            start.set(t); // the walk of viewOf moved the cursor
            try {
                // The guard lives inside the try, so its destructor runs on both a normal return
                // and exception unwinding, before any check.
                const TableGuard guard(t);
                helper.run(t);
            } catch (const std::runtime_error&) {
            }
            EXPECT_EQ(viewOf(t), before);
            // Browse means the guard ended any edit the helper had started.
            EXPECT_EQ(t.state(), Table::State::Browse);
            // The start's filter, such as "iClsId = 5", might hide row 33, so it is switched off
            // before looking the row up.
            t.setFiltered(false);
            ASSERT_TRUE(t.locate(QStringLiteral("iSitId"), 33));
            EXPECT_EQ(t.field(u"sAnaNome").asString(), QStringLiteral("Sara")); // the unfinished edit is gone
        }
}

// An edit begun before the guard existed must survive it: the state stays Edit, and post keeps
// "Marco".
TEST(TableGuard, LeavesTheCallersOwnEditAlone) {
    Table t = dpktest::students();
    t.first();
    t.edit();
    t.field(u"sAnaNome").setString(QStringLiteral("Marco"));
    { const TableGuard guard(t); }
    ASSERT_EQ(t.state(), Table::State::Edit);
    t.post();
    EXPECT_EQ(t.field(u"sAnaNome").asString(), QStringLiteral("Marco"));
}

TEST(TableGuard, ARowTheHelperRemovedLeavesTheTableOnItsFirstRow) {
    Table t = dpktest::students();
    t.setIndexFieldNames(QStringLiteral("iSitPosReg"));
    // The row saved by the guard is the last row in iSitPosReg order.
    t.last();
    {
        const TableGuard guard(t);
        t.setIndexFieldNames(QString());
        t.locate(QStringLiteral("iSitId"), 7);
        // The row is removed while in file order, after the guard has saved its state.
        t.remove();
    }
    // The order comes back even though the saved row is gone, as the test's name says.
    EXPECT_EQ(t.indexFieldNames(), QStringLiteral("iSitPosReg"));
    EXPECT_EQ(t.field(u"iSitId").asInt(), 20);
    // The remaining rows in iSitPosReg order; row 20 heads them and is where the cursor lands.
    EXPECT_EQ(column(t, QStringLiteral("iSitId")), list({"20", "2", "12", "33"}));
}

} // namespace
