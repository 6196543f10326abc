// The table's cursor, editing, change log, search and copies.
#include "helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace dpk;
using dpktest::column;
using dpktest::errorOf;
using dpktest::list;

namespace {

// `fieldIndex` answers -1 for an unknown name, while `field` refuses the same name with an error.
TEST(Fields, FoundWithoutRegardToCaseAndConvertedOnAssignment) {
    Table t = dpktest::students();
    EXPECT_EQ(t.fieldIndex(QStringLiteral("ISITID")), 0);
    EXPECT_EQ(t.fieldIndex(QStringLiteral("sanacognome")), 2);
    EXPECT_EQ(t.fieldIndex(QStringLiteral("iFoo")), -1);
    EXPECT_EQ(errorOf([&] { (void)t.field(QStringLiteral("iFoo")); }),
              QStringLiteral("tabella: campo inesistente \"iFoo\""));

    t.first();
    t.edit();
    // On an integer field the text is trimmed before it is converted, so " 42 " gives 42.
    t.field(QStringLiteral("iSitId")).setString(QStringLiteral(" 42 "));
    EXPECT_EQ(t.field(QStringLiteral("iSitId")).asInt(), 42);
    // A comma is accepted as the decimal separator: "6,5" gives 6.5.
    t.field(QStringLiteral("fMedia")).setString(QStringLiteral("6,5"));
    EXPECT_DOUBLE_EQ(t.field(QStringLiteral("fMedia")).asFloat(), 6.5);
    // An integer given to a text field is stored as its decimal text.
    t.field(QStringLiteral("sAnaNome")).setInt(7);
    EXPECT_EQ(t.field(QStringLiteral("sAnaNome")).asString(), QStringLiteral("7"));
    // Text longer than the declared width is cut, as the field can hold no more.
    t.field(QStringLiteral("sAnaCognome")).setString(QString(60, QChar(u'è')));
    EXPECT_EQ(t.field(QStringLiteral("sAnaCognome")).asString(), QString(50, QChar(u'è')));

    // Neither file form can carry a NUL character, so text never holds one.
    t.field(QStringLiteral("sAnaNome")).setString(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"));
    EXPECT_EQ(t.field(QStringLiteral("sAnaNome")).asString(), QStringLiteral("ab"));

    const QString bad = errorOf([&] { t.field(QStringLiteral("iSitId")).setString(QStringLiteral("abc")); });
    EXPECT_EQ(bad,
              QStringLiteral("tabella: il valore \"abc\" non è valido per il campo iSitId: atteso un intero valido"));
    // A value too big for the integer field is refused, and so is a non-whole float (2.5).
    EXPECT_FALSE(errorOf([&] { t.field(QStringLiteral("iSitId")).setInt(5'000'000'000LL); }).isEmpty());
    EXPECT_FALSE(errorOf([&] { t.field(QStringLiteral("iSitId")).setFloat(2.5); }).isEmpty());
    t.cancel();

    // Dates only of the years the files can hold.
    Table dates({dateField(QStringLiteral("d")), dateTimeField(QStringLiteral("dt"))});
    dates.append();
    dates.field(0).setDate(QDate(9999, 12, 31));
    // The integer part counts days and the fraction is the time of day, so .5 gives noon.
    dates.field(1).setFloat(45000.5); // a day number with its fraction
    EXPECT_EQ(dates.field(1).asDateTime(), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
    // Year 10000, a negative year, and the text "00000101" (year zero) are all refused. 9999-12-31
    // is the last date accepted.
    EXPECT_FALSE(errorOf([&] { dates.field(0).setDate(QDate(10000, 1, 1)); }).isEmpty());
    EXPECT_FALSE(errorOf([&] { dates.field(1).setDateTime(QDateTime(QDate(-5, 1, 1), QTime(0, 0))); }).isEmpty());
    EXPECT_FALSE(errorOf([&] { dates.field(0).setString(QStringLiteral("00000101")); }).isEmpty());
    dates.cancel();
    // After the earlier `cancel`, a fresh edit and cancel still reads 12, so that cancel dropped
    // every assignment above, 42 included.
    t.edit();
    t.cancel();
    EXPECT_EQ(t.field(QStringLiteral("iSitId")).asInt(), 12);
}

TEST(Fields, AssigningOutsideEditIsRefused) {
    Table t = dpktest::students();
    t.first();
    // A field can only be assigned in edit or insert state. In browse state the assignment throws.
    EXPECT_TRUE(errorOf([&] { t.field(0).setInt(1); }).contains(QStringLiteral("non è in modifica")));
}

// recNo counts from 1. `bof` stays true after `prior` on the first row. `eof` is already true on
// the last row, and `next` there keeps that row (7). `setRecNo` past the count throws.
TEST(Cursor, MovesLikeTheProgramsExpect) {
    Table t = dpktest::students();
    t.first();
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.recNo(), 1);
    t.prior();
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recNo(), 1);
    t.next();
    EXPECT_FALSE(t.bof());
    EXPECT_EQ(t.field(0).asInt(), 20);
    t.last();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recNo(), 5);
    t.next();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.field(0).asInt(), 7);
    t.setRecNo(3);
    EXPECT_EQ(t.field(0).asInt(), 2);
    EXPECT_FALSE(errorOf([&] { t.setRecNo(6); }).isEmpty());

    // The empty table shares the field definitions. On it, `first` sets both `bof` and `eof`,
    // recNo is 0, fields read as null, and `edit` throws.
    Table empty(t.fields());
    empty.first();
    EXPECT_TRUE(empty.bof() && empty.eof());
    EXPECT_EQ(empty.recNo(), 0);
    EXPECT_TRUE(empty.field(0).isNull());
    EXPECT_FALSE(errorOf([&] { empty.edit(); }).isEmpty());
}

// The bookmark follows row 33 through a new order. It fails while a filter hides the row, works
// again once the filter is off, and fails for good after the row is removed.
TEST(Cursor, BookmarksSurviveReorderingAndFiltering) {
    Table t = dpktest::students();
    ASSERT_TRUE(t.locate(QStringLiteral("iSitId"), 33));
    const Bookmark b = t.bookmark();
    t.setIndexFieldNames(QStringLiteral("sAnaNome"));
    t.first();
    ASSERT_TRUE(t.gotoBookmark(b));
    EXPECT_EQ(t.field(QStringLiteral("sAnaNome")).asString(), QStringLiteral("Sara"));
    t.setFilter(QStringLiteral("iClsId = 5"));
    t.setFiltered(true);
    EXPECT_FALSE(t.gotoBookmark(b)); // hidden by the filter
    t.setFiltered(false);
    EXPECT_TRUE(t.gotoBookmark(b));
    t.remove();
    EXPECT_FALSE(t.gotoBookmark(b));
}

// Insert goes in front of row 2 (20), so 100 becomes the second row. Append always adds at the
// end.
TEST(Editing, InsertGoesBeforeTheCurrentRowAndAppendAtTheEnd) {
    Table t = dpktest::students();
    t.setRecNo(2);
    t.insert();
    t.field(0).setInt(100);
    t.post();
    EXPECT_EQ(t.field(0).asInt(), 100); // the new row is current
    t.append();
    t.field(0).setInt(200);
    t.post();
    EXPECT_EQ(column(t, QStringLiteral("iSitId")), list({"12", "100", "20", "2", "33", "7", "200"}));
    // Inserting in front of the current row again and again reverses the order of insertion.
    Table board(t.fields());
    // Each new row becomes current, so the next insert goes in front of it, giving 3, 2, 1.
    for (int id : {1, 2, 3}) {
        board.insert();
        board.field(0).setInt(id);
        board.post();
    }
    EXPECT_EQ(column(board, QStringLiteral("iSitId")), list({"3", "2", "1"}));
}

// Removing row 2 (20) makes the row that followed it (2) current. Removing the last row (7) makes
// the new last row (33) current.
TEST(Editing, RemoveMovesToTheNextRowAndMovingPostsAPendingEdit) {
    Table t = dpktest::students();
    t.setRecNo(2);
    t.remove();
    EXPECT_EQ(t.field(0).asInt(), 2);
    t.last();
    t.remove();
    EXPECT_EQ(t.field(0).asInt(), 33); // the last row went: the new last one is current
    t.first();
    t.edit();
    t.field(QStringLiteral("sAnaNome")).setString(QStringLiteral("Mariolino"));
    // Moving the cursor posts the pending edit instead of discarding it, and the state returns to
    // Browse.
    t.next(); // posts
    EXPECT_EQ(t.state(), Table::State::Browse);
    EXPECT_EQ(column(t, QStringLiteral("sAnaNome")), list({"Mariolino", "Luca", "Sara"}));
}

// A failed post keeps the Insert state and the typed values, so the missing field can be filled
// and posted again.
TEST(Editing, RequiredFieldMustHaveAValue) {
    FieldDef id = intField(QStringLiteral("iSitId"));
    id.required = true;
    Table t({id, stringField(QStringLiteral("s"), 5)});
    t.append();
    t.field(1).setString(QStringLiteral("x"));
    EXPECT_EQ(errorOf([&] { t.post(); }), QStringLiteral("tabella: il campo \"iSitId\" è obbligatorio"));
    EXPECT_EQ(t.state(), Table::State::Insert);
    t.field(0).setInt(1);
    t.post();
    EXPECT_EQ(t.recordCount(), 1);
}

// The changes are an edit of row 1, a removal of row 3 (d'Amico), an insert before row 1, and a
// second edit of that new row. They count as 4, so re-editing an inserted row counts as a change
// of its own.
TEST(ChangeLog, CountsMergesAndCancelsEveryKindOfChange) {
    Table t = dpktest::students();
    EXPECT_EQ(t.changeCount(), 0);
    const QStringList before = column(t, QStringLiteral("sAnaCognome"));

    t.first();
    t.edit();
    t.field(QStringLiteral("sAnaCognome")).setString(QStringLiteral("Russo"));
    t.post();
    t.setRecNo(3);
    t.remove();
    t.first();
    t.insert();
    t.field(QStringLiteral("sAnaCognome")).setString(QStringLiteral("Nuovo"));
    t.post();
    t.edit(); // the inserted row edited again
    t.field(QStringLiteral("sAnaCognome")).setString(QStringLiteral("Nuovissimo"));
    t.post();
    EXPECT_EQ(t.changeCount(), 4);
    EXPECT_EQ(column(t, QStringLiteral("sAnaCognome")), list({"Nuovissimo", "Russo", "Bianchi", "Èrcoli", "rossi"}));

    // `cancelUpdates` undoes every logged change, the insert and the removal included, and returns
    // the column to its starting values.
    t.cancelUpdates();
    EXPECT_EQ(t.changeCount(), 0);
    EXPECT_EQ(column(t, QStringLiteral("sAnaCognome")), before);

    t.first();
    t.remove();
    // Once merged, the removal can no longer be undone: 4 rows remain. `isModified` stays true, so
    // merging is not the same as saving.
    t.mergeChangeLog();
    EXPECT_EQ(t.changeCount(), 0);
    t.cancelUpdates(); // nothing left to undo
    EXPECT_EQ(t.recordCount(), 4);
    EXPECT_TRUE(t.isModified());
}

// The file time is set back to a known date, so a later check can tell whether `close` rewrote the
// file.
TEST(Files, CloseWritesTheFileOnlyWhenTheTableChanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ClsAlu.xml"));
    dpktest::students().saveToFile(path);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    }

    Table t;
    t.open(path);
    EXPECT_EQ(t.fileName(), path);
    EXPECT_TRUE(t.isActive());
    EXPECT_FALSE(t.isModified());
    // Closing an unchanged table leaves the file's modification date as it was.
    t.close();
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(QFileInfo(path).lastModified().date(), QDate(2020, 1, 1)); // untouched

    // With no argument, `open` loads the file named in `fileName()` again.
    t.open(); // the same file again
    t.locate(QStringLiteral("iSitId"), 20);
    t.edit();
    t.field(QStringLiteral("sAnaNome")).setString(QStringLiteral("Annalisa"));
    // `close` posts the open edit, writes the file, and leaves the table empty.
    t.close(); // posts the pending edit and writes
    EXPECT_EQ(t.recordCount(), 0);

    Table again;
    // Opening with different case finds the same file. Afterwards only "ClsAlu.xml" exists, so the
    // write-back on close did not create a second file.
    again.open(dir.filePath(QStringLiteral("CLSALU.xml"))); // names are matched without case
    ASSERT_TRUE(again.locate(QStringLiteral("iSitId"), 20));
    EXPECT_EQ(again.field(QStringLiteral("sAnaNome")).asString(), QStringLiteral("Annalisa"));
    EXPECT_EQ(again.recordCount(), 5);
    again.edit();
    again.field(QStringLiteral("sAnaNome")).setString(QStringLiteral("Anna"));
    again.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ClsAlu.xml")});
}

// A filter, filtering and an order set before `open` are applied as the rows load: class 5 by
// register number gives 20, 2, 12.
TEST(Files, FilterAndOrderSetBeforeOpeningApplyToTheLoadedRows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ClsAlu.xml"));
    dpktest::students().saveToFile(path);
    Table t;
    t.setFilter(QStringLiteral("iClsId = 5"));
    t.setFiltered(true);
    t.setIndexFieldNames(QStringLiteral("iSitPosReg"));
    t.open(path);
    EXPECT_EQ(column(t, QStringLiteral("iSitId")), list({"20", "2", "12"}));

    Table bad;
    bad.setFilter(QStringLiteral("iFoo = 1"));
    // A filter naming an unknown field makes `open` itself throw.
    EXPECT_TRUE(errorOf([&] { bad.open(path); }).contains(QStringLiteral("campo inesistente \"iFoo\"")));
}

// A failed `locate` leaves the cursor where it was (recNo 4). A key given as text is converted to
// the field's type before comparing.
TEST(Search, LocateAndLookup) {
    Table t = dpktest::students();
    t.setRecNo(4);
    EXPECT_FALSE(t.locate(QStringLiteral("iSitId"), 999));
    EXPECT_EQ(t.recNo(), 4); // cursor unchanged when nothing matches

    EXPECT_TRUE(t.locate(QStringLiteral("iClsId;sAnaCognome"), {6, QStringLiteral("rossi")}));
    EXPECT_EQ(t.field(0).asInt(), 7);
    // Without regard to case both Rossi rows match, and the first in the current file order (12)
    // is chosen over 7.
    EXPECT_TRUE(t.locate(QStringLiteral("sAnaCognome"), QStringLiteral("ROSSI"), {.caseInsensitive = true}));
    EXPECT_EQ(t.field(0).asInt(), 12); // the first match in the current order
    // A partial key matches a prefix, but still with regard to case: "bia" finds nothing.
    EXPECT_TRUE(t.locate(QStringLiteral("sAnaCognome"), QStringLiteral("Bia"), {.partialKey = true}));
    EXPECT_EQ(t.field(0).asInt(), 20);
    EXPECT_FALSE(t.locate(QStringLiteral("sAnaCognome"), QStringLiteral("bia"), {.partialKey = true}));
    EXPECT_TRUE(t.locate(QStringLiteral("fMedia"), QVariant())); // null matches null
    EXPECT_EQ(t.field(0).asInt(), 2);
    EXPECT_TRUE(t.locate(QStringLiteral("iSitId"), QStringLiteral("33"))); // key converted
    EXPECT_EQ(t.recNo(), 4);

    // `lookup` returns the value of another field of the matching row without moving the cursor.
    // It returns an invalid QVariant when no row matches.
    EXPECT_EQ(t.lookup(QStringLiteral("iSitId"), {20}, QStringLiteral("sAnaNome")).toString(), QStringLiteral("Anna"));
    EXPECT_FALSE(t.lookup(QStringLiteral("iSitId"), {21}, QStringLiteral("sAnaNome")).isValid());
    EXPECT_EQ(t.recNo(), 4);
    // A list holding fewer values than the named fields is refused.
    EXPECT_FALSE(errorOf([&] { t.locate(QStringLiteral("iSitId;iClsId"), QVariantList{1}); }).isEmpty());
}

// Rows here are numbered from 0 over the visible rows. Class 5 by surname gives Bianchi, d'Amico,
// Rossi, and reading them leaves recNo at 2.
TEST(Search, ReadingByRowFollowsFilterAndOrderWithoutMovingTheCursor) {
    Table t = dpktest::students();
    t.setIndexFieldNames(QStringLiteral("sAnaCognome"));
    t.setFilter(QStringLiteral("iClsId = 5"));
    t.setFiltered(true);
    t.setRecNo(2);
    const int surname = t.requireField(u"sAnaCognome");
    const int average = t.requireField(u"fMedia");
    QStringList seen;
    for (int row = 0; row < t.recordCount(); ++row)
        seen << t.stringAt(row, surname);
    EXPECT_EQ(seen, dpktest::list({"Bianchi", "d'Amico", "Rossi"}));
    EXPECT_EQ(t.recNo(), 2);
    EXPECT_FALSE(t.variantAt(1, average).isValid()); // null reads as an invalid QVariant
    EXPECT_EQ(t.variantAt(2, average).toDouble(), 7.25);
    // A row index outside 0 to recordCount-1 reads as null instead of throwing, and an unknown
    // field index (99) reads as empty text.
    EXPECT_TRUE(t.valueAt(3, surname).isNull()); // past the last visible row
    EXPECT_TRUE(t.valueAt(-1, surname).isNull());
    EXPECT_EQ(t.stringAt(0, 99), QString());
    // A pending edit is not what the row reads as stored.
    t.edit();
    t.field(surname).setString(QStringLiteral("Zeta"));
    // `stringAt` reads the stored row, so the current row (index recNo-1) still shows "d'Amico"
    // while "Zeta" is only pending.
    EXPECT_EQ(t.stringAt(t.recNo() - 1, surname), QStringLiteral("d'Amico"));
    t.cancel();
}

// Keys 10, 20 and 30 each occur more than once. Under a matching order, `locate` must land on the
// first of the equal keys, which is checked by stepping back to either `bof` or a different key.
TEST(Search, LocateThroughTheCurrentOrderFindsTheFirstOfEqualKeys) {
    Table t(
        {intField(QStringLiteral("iClsSesMatId")), intField(QStringLiteral("iSitId")), intField(QStringLiteral("n"))});
    int n = 0;
    for (int mat : {30, 10, 20, 10, 30, 20, 10}) {
        t.append();
        t.field(0).setInt(mat);
        t.field(1).setInt(mat / 10);
        t.field(2).setInt(n++);
        t.post();
    }
    t.setIndexFieldNames(QStringLiteral("iClsSesMatId;iSitId"));
    for (int mat : {10, 20, 30}) {
        ASSERT_TRUE(t.locate(QStringLiteral("iClsSesMatId;iSitId"), {mat, mat / 10}));
        const int firstN = int(t.field(2).asInt());
        t.prior();
        EXPECT_TRUE(t.bof() || t.field(0).asInt() != mat) << mat << " first is " << firstN;
    }
    // Keys that fall between existing ones (15) or beyond them (40) are not found.
    EXPECT_FALSE(t.locate(QStringLiteral("iClsSesMatId;iSitId"), {15, 1}));
    EXPECT_FALSE(t.locate(QStringLiteral("iClsSesMatId;iSitId"), {40, 4}));
}

TEST(Copies, EmptyCopyAndRowsCopiedByFieldName) {
    Table source = dpktest::students();
    source.setFilter(QStringLiteral("iClsId = 6"));
    source.setFiltered(true);
    // The filter keeps class 6 only, and sorting by first name puts Paolo (7) before Sara (33).
    source.setIndexFieldNames(QStringLiteral("sAnaNome")); // Paolo (7) before Sara (33)

    Table copy = source.emptyCopy();
    EXPECT_EQ(copy.fields(), source.fields());
    EXPECT_EQ(copy.recordCount(), 0);

    // A table with some of the fields, in another order and of other types.
    Table print({stringField(QStringLiteral("SANACOGNOME"), 3), stringField(QStringLiteral("iSitId"), 10),
                 intField(QStringLiteral("fMedia")), memoField(QStringLiteral("sExtra"))});
    print.append();
    print.field(0).setString(QStringLiteral("old"));
    print.post();
    print.mergeChangeLog();
    // Row 33 converts, row 7 does not (5.75 is no integer): nothing at all is added.
    EXPECT_THROW(print.appendRowsFrom(source), Error);
    EXPECT_EQ(column(print, QStringLiteral("SANACOGNOME")), list({"old"}));
    EXPECT_EQ(print.changeCount(), 0);

    // Filtering is still on, so the new filter takes effect at once and leaves only row 33.
    source.setFilter(QStringLiteral("iClsId = 6 AND iSitId = 33"));
    EXPECT_EQ(print.appendRowsFrom(source), 1);
    print.last();
    // Each value is converted to the target type: the surname is cut to the 3-character width, 33
    // becomes the text "33", and 8.0 becomes the integer 8. The unmatched sExtra stays null.
    EXPECT_EQ(print.field(0).asString(), QStringLiteral("Èrc"));
    EXPECT_EQ(print.field(1).asString(), QStringLiteral("33"));
    EXPECT_EQ(print.field(2).asInt(), 8);
    EXPECT_TRUE(print.field(3).isNull());
    EXPECT_EQ(print.changeCount(), 1);
}

} // namespace
