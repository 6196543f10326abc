// Filter texts as the programs write them, over a small table.
#include "helpers.h"

#include <QTemporaryDir>

using namespace dpk;
using dpktest::column;
using dpktest::errorOf;

namespace {

// Checks the table's text filter and value filter over five fixed rows built by debts(), whose
// fields hold integers, text, a one-character type, floats, dates and booleans, with nulls and
// quotes among the values. idsFor and idsForValues build a fresh table for each call, apply a
// filter and return the visible iSitId values joined by commas in table order (1,2,3,12,20), so
// every case is independent. The tests cover which rows a filter text selects, the case option,
// the error text for bad filters with its position, how a filter follows edits and appends, and
// the value filter's tuples, reload and rejection.
Table debts() {
    Table t({intField(QStringLiteral("iSitId")), intField(QStringLiteral("DebitiP")),
             stringField(QStringLiteral("sDtdLDesc"), 50), stringField(QStringLiteral("Tipo"), 1),
             floatField(QStringLiteral("fMedia")), dateField(QStringLiteral("dDebAttr")),
             boolField(QStringLiteral("bSuff"))});
    struct Row {
        int id;
        int debt;         // -99: null
        const char* desc; // nullptr: null
        const char* type;
        double avg;
        QDate date;
        bool suff;
    } rows[] = {
        {1, -1, "", "A", 5.5, QDate(2024, 6, 10), false},
        {2, 3, "Corso di recupero", "B", 6.0, QDate(2024, 9, 1), true},
        {3, -1, "Studio individuale", "A", 7.25, QDate(), true},
        {12, -99, nullptr, "a", 8.0, QDate(2023, 6, 10), false},
        {20, 0, "D'Angelo", "'", 4.0, QDate(2024, 6, 11), false},
    };
    for (const Row& r : rows) {
        t.append();
        t.field(0).setInt(r.id);
        // -99 leaves DebitiP unset, so row 12 holds a null, while rows 1 and 3 hold -1 as a real
        // value.
        if (r.debt != -99)
            t.field(1).setInt(r.debt);
        // nullptr gives row 12 a null description, which differs from the empty text on row 1.
        if (r.desc)
            t.field(2).setString(QString::fromUtf8(r.desc));
        t.field(3).setString(QString::fromUtf8(r.type));
        t.field(4).setFloat(r.avg);
        // The invalid QDate on row 3 leaves its date null.
        if (r.date.isValid())
            t.field(5).setDate(r.date);
        t.field(6).setBool(r.suff);
        t.post();
    }
    return t;
}

QString idsFor(const QString& filter, bool caseInsensitive = false) {
    Table t = debts();
    t.setFilterCaseInsensitive(caseInsensitive);
    t.setFilter(filter);
    // The text takes effect only once filtering is switched on; with the text set alone every row
    // is still counted.
    t.setFiltered(true);
    return column(t, QStringLiteral("iSitId")).join(QLatin1Char(','));
}

TEST(Filter, SelectsTheRowsForWhichTheTextIsTrue) {
    // Worked cases: AND binds tighter than OR, so row 2 fails on DebitiP = 99 and only row 1
    // remains. "Tipo = 'a'" gives only row 12 because text compares case-sensitively by default. A
    // doubled quote stands for one quote character. Blank text keeps every row.
    struct Case {
        const char* filter;
        const char* ids;
    } cases[] = {
        {"iSitId = 12", "12"},
        {"iSitId=12", "12"},
        {"ISITID = 12", "12"},
        {"(0=1) OR (iSitId=12)", "12"},
        {"iSitId > 2 AND iSitId <= 12", "3,12"},
        {"iSitId >= 3 and iSitId < 20", "3,12"},
        {"iSitId <> 1", "2,3,12,20"},
        {"Tipo='A'", "1,3"},
        {"Tipo = 'a'", "12"},
        {"Tipo = ''''", "20"},
        {"sDtdLDesc = 'D''Angelo'", "20"},
        {"DebitiP<>-1 or sDtdLDesc<>''", "2,3,20"},
        {"debitip<>-1 or sdtdldesc<>''", "2,3,20"},
        // Numbers run straight into keywords when a program joins texts without a blank.
        {"iSitId=2and DebitiP=3", "2"},
        {"fMedia > 6", "3,12"},
        {"fMedia >= 5.5 AND fMedia < 6.5", "1,2"},
        {"fMedia = 7.25", "3"},
        {"iSitId = 12.0", "12"},
        {"iSitId > 2.5", "3,12,20"},
        {"NOT iSitId = 1", "2,3,12,20"},
        {"NOT (iSitId = 1 OR iSitId = 2)", "3,12,20"},
        {"iSitId = 1 OR iSitId = 2 AND DebitiP = 99", "1"},
        {"(iSitId = 1 OR iSitId = 2) AND DebitiP = 3", "2"},
        // Null values: a comparison is neither true nor false, so NOT does not select them.
        {"DebitiP = -1", "1,3"},
        {"NOT DebitiP = -1", "2,20"},
        {"DebitiP IS NULL", "12"},
        {"sDtdLDesc is not null AND sDtdLDesc <> ''", "2,3,20"},
        {"dDebAttr > '20240610'", "2,20"},
        {"dDebAttr = '2024-06-10'", "1"},
        {"bSuff = 1", "2,3"},
        {"bSuff = 'TRUE'", "2,3"},
        {"sDtdLDesc > 'Corso'", "2,3,20"},
        {"iSitId = DebitiP", ""},
        {"12 = iSitId", "12"},
        {"5 < iSitId", "12,20"},
        {"'A' = 'A' AND iSitId = 1", "1"},
        {"  ", "1,2,3,12,20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(idsFor(QString::fromUtf8(c.filter)), QString::fromUtf8(c.ids)) << c.filter;
}

TEST(Filter, CaseInsensitiveOptionAppliesToText) {
    // With the option on, 'a' also matches the 'A' of rows 1 and 3.
    EXPECT_EQ(idsFor(QStringLiteral("Tipo = 'a'"), true), QStringLiteral("1,3,12"));
    EXPECT_EQ(idsFor(QStringLiteral("sDtdLDesc = 'corso di RECUPERO'"), true), QStringLiteral("2"));
}

TEST(Filter, BadTextNamesTheTextThePositionAndTheReason) {
    // Positions count from 1: iBar starts at character 16 of its text. At the end of a text the
    // position is one past the last character, so the nine-character "iSitId = " reports 10.
    struct Case {
        const char* filter;
        const char* message;
    } cases[] = {
        {"iFoo = 1", "Filtro \"iFoo = 1\": campo inesistente \"iFoo\" alla posizione 1"},
        {"iSitId = 1 AND iBar = 2", "Filtro \"iSitId = 1 AND iBar = 2\": campo inesistente \"iBar\" alla posizione 16"},
        {"iSitId = ", "Filtro \"iSitId = \": il filtro finisce troppo presto alla posizione 10"},
        {"iSitId", "Filtro \"iSitId\": manca un confronto dopo \"iSitId\" alla posizione 7"},
        {"Tipo = 'A", "Filtro \"Tipo = 'A\": testo tra apici non chiuso alla posizione 8"},
        {"(iSitId = 1", "Filtro \"(iSitId = 1\": manca \")\" alla posizione 12"},
        {"iSitId = 1)", "Filtro \"iSitId = 1)\": testo inatteso \")\" alla posizione 11"},
        {"iSitId == 1", "Filtro \"iSitId == 1\": atteso un campo o un valore invece di \"=\" alla posizione 9"},
        {"iSitId = 'abc'", "Filtro \"iSitId = 'abc'\": \"abc\" non è un numero per il campo iSitId alla posizione 10"},
        {"iSitId = 1 AND", "Filtro \"iSitId = 1 AND\": il filtro finisce troppo presto alla posizione 15"},
        {"iSitId ! 1", "Filtro \"iSitId ! 1\": carattere inatteso \"!\" alla posizione 8"},
        {"iSitId = Tipo",
         "Filtro \"iSitId = Tipo\": i campi \"iSitId\" e \"Tipo\" non si possono confrontare alla posizione 10"},
        {"dDebAttr = 'ieri'",
         "Filtro \"dDebAttr = 'ieri'\": \"ieri\" non è un valore valido per il campo dDebAttr alla posizione 12"},
        {"1 = 'a'", "Filtro \"1 = 'a'\": un numero e un testo non si possono confrontare alla posizione 5"},
    };
    for (const Case& c : cases) {
        // A fresh table for each case keeps one case's filter from affecting the next.
        Table t = debts();
        EXPECT_EQ(errorOf([&] { t.setFilter(QString::fromUtf8(c.filter)); }), QString::fromUtf8(c.message));
    }
}

TEST(Filter, AppliesToCountsAndMovesAndFollowsEdits) {
    Table t = debts();
    t.setFilter(QStringLiteral("Tipo = 'A'"));
    EXPECT_EQ(t.recordCount(), 5); // set but not switched on
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 2);
    t.first();
    t.edit();
    t.field(QStringLiteral("Tipo")).setString(QStringLiteral("B"));
    t.post(); // the row leaves the filter: the cursor goes on to the next visible row
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.field(0).asInt(), 3);
    t.append();
    t.field(0).setInt(40);
    t.field(QStringLiteral("Tipo")).setString(QStringLiteral("A"));
    t.post();
    // The appended row with Tipo A joins the filtered view after row 3.
    EXPECT_EQ(column(t, QStringLiteral("iSitId")), dpktest::list({"3", "40"}));
    // A bad new text leaves the old filter in force.
    EXPECT_THROW(t.setFilter(QStringLiteral("iNo = 1")), Error);
    EXPECT_EQ(t.filter(), QStringLiteral("Tipo = 'A'"));
    // Under the old filter the count is 2: rows 3 and 40.
    EXPECT_EQ(t.recordCount(), 2);
    t.setFiltered(false);
    // Six rows: the five original ones plus the appended 40.
    EXPECT_EQ(t.recordCount(), 6);
}

} // namespace

namespace {
// An empty text means no text filter. Otherwise both filters apply together, so a row must pass
// both.
QString idsForValues(const char* fields, const QList<QVariantList>& keys, const char* text = "") {
    Table t = debts();
    if (*text) {
        t.setFilter(QString::fromUtf8(text));
        t.setFiltered(true);
    }
    // fields is a semicolon-separated list, and each key list gives one value per field in that
    // order.
    t.setValueFilter(QString::fromUtf8(fields), keys);
    return column(t, QStringLiteral("iSitId")).join(QLatin1Char(','));
}
} // namespace

TEST(ValueFilter, KeepsTheRowsHoldingOneOfTheTuplesBesidesTheText) {
    // Worked cases: {1},{20},{99} gives 1,20 because a tuple that no row holds adds nothing. The
    // pair (A, -1) on Tipo;DebitiP matches rows 1 and 3. The quoted OR text is compared as a
    // literal value and matches nothing. An empty key list keeps no rows.
    struct Case {
        const char* fields;
        QList<QVariantList> keys;
        const char* text;
        const char* ids;
    } cases[] = {
        {"iSitId", {{12}}, "", "12"},
        {"iSitId", {{QStringLiteral("12")}}, "", "12"}, // converted to the field's storage
        {"iSitId", {{1}, {20}, {99}}, "", "1,20"},
        {"Tipo;DebitiP", {{QStringLiteral("A"), -1}}, "", "1,3"},
        {"Tipo", {{QStringLiteral("a")}}, "", "12"}, // text compared as written
        {"Tipo", {{QStringLiteral("A")}}, "iSitId > 1", "3"},
        // A quote in a value is a character like any other, never part of a filter text.
        {"sDtdLDesc", {{QStringLiteral("D'Angelo")}}, "", "20"},
        {"Tipo", {{QStringLiteral("' OR '1'='1")}}, "", ""},
        {"DebitiP", {{QVariant()}}, "", ""}, // a null value matches no row, not even a null one
        {"iSitId", {}, "", ""},
        {"dDebAttr", {{QDate(2024, 9, 1)}}, "", "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(idsForValues(c.fields, c.keys, c.text), QString::fromUtf8(c.ids)) << c.fields << " " << c.ids;
}

TEST(ValueFilter, ClearsAndSurvivesAReloadAndRejectsBadValues) {
    Table t = debts();
    t.setValueFilter(QStringLiteral("iSitId"), QVariantList{3});
    EXPECT_TRUE(t.hasValueFilter());
    EXPECT_EQ(t.recordCount(), 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deb.xml"));
    debts().saveToFile(path);
    // Reopening the table from a file keeps the value filter, so only row 3 shows.
    t.open(path);
    EXPECT_EQ(column(t, QStringLiteral("iSitId")), QStringList{QStringLiteral("3")});
    EXPECT_FALSE(
        errorOf([&] { t.setValueFilter(QStringLiteral("iSitId"), QVariantList{QStringLiteral("x")}); }).isEmpty());
    EXPECT_FALSE(errorOf([&] { t.setValueFilter(QStringLiteral("iNone"), QVariantList{1}); }).isEmpty());
    EXPECT_EQ(t.recordCount(), 1); // a rejected filter leaves the one before
    t.clearValueFilter();
    EXPECT_FALSE(t.hasValueFilter());
    // Once cleared, all five rows of the reopened file are visible.
    EXPECT_EQ(t.recordCount(), 5);
}
