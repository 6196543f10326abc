// Orders: index field lists, named indexes with their options, nulls first, file order.
#include "helpers.h"

using namespace dpk;
using dpktest::column;
using dpktest::errorOf;
using dpktest::list;

namespace {

// With "iClsId;iSitPosReg", class 5 sorts by register number (20 has 1, 2 has 2, 12 has 3), then
// class 6 (33 has 4, 7 has 5). With "iClsId" alone, the ties within each class keep their file
// order: 12, 20, 2, then 33, 7.
TEST(Order, IndexFieldListsSortOnSeveralFieldsAndKeepFileOrderOnTies) {
    Table t = dpktest::students();
    t.setIndexFieldNames(QStringLiteral("iClsId;iSitPosReg"));
    EXPECT_EQ(column(t, QStringLiteral("iSitId")), list({"20", "2", "12", "33", "7"}));
    t.setIndexFieldNames(QStringLiteral("iClsId"));
    EXPECT_EQ(column(t, QStringLiteral("iSitId")), list({"12", "20", "2", "33", "7"}));
    // An empty field list drops the order and shows the rows in file order again.
    t.setIndexFieldNames(QString());
    EXPECT_EQ(column(t, QStringLiteral("iSitId")), list({"12", "20", "2", "33", "7"}));
    // An unknown name anywhere in the list is refused, and the error names that field.
    EXPECT_EQ(errorOf([&] { t.setIndexFieldNames(QStringLiteral("iClsId;iNo")); }),
              QStringLiteral("tabella: campo inesistente \"iNo\""));
}

TEST(Order, NullsComeFirstAndTextSortsByLettersBeforeAccentsAndCase) {
    Table t = dpktest::students();
    // Luca's null average sorts before every number.
    t.setIndexFieldNames(QStringLiteral("fMedia"));
    EXPECT_EQ(column(t, QStringLiteral("fMedia")), list({"∅", "5.75", "6.5", "7.25", "8"}));
    t.setIndexFieldNames(QStringLiteral("sAnaCognome;sAnaNome"));
    // "d'Amico" among the d's, "Èrcoli" among the e's, "Rossi" and "rossi" side by side.
    EXPECT_EQ(column(t, QStringLiteral("sAnaCognome")), list({"Bianchi", "d'Amico", "Èrcoli", "Rossi", "rossi"}));
}

// The extra row 50 ("ROSSI Aldo", class 5) leaves `fMedia` null, so the index now has two nulls.
TEST(Order, NamedIndexesWithDescendingAndCaseOptions) {
    Table t = dpktest::students();
    t.append();
    t.field(QStringLiteral("iSitId")).setInt(50);
    t.field(QStringLiteral("sAnaCognome")).setString(QStringLiteral("ROSSI"));
    t.field(QStringLiteral("sAnaNome")).setString(QStringLiteral("Aldo"));
    t.field(QStringLiteral("iClsId")).setInt(5);
    t.post();

    IndexDef byAverage;
    byAverage.name = QStringLiteral("perMedia");
    byAverage.fields = QStringLiteral("fMedia");
    // In descending order the nulls come last, 2 before 50 as in file order: 8 (33), 7.25 (12),
    // 6.5 (20), 5.75 (7), then 2 and 50.
    byAverage.descending = true;
    t.addIndex(byAverage);
    IndexDef byClass;
    byClass.name = QStringLiteral("perClasse");
    byClass.fields = QStringLiteral("iClsId;sAnaCognome;sAnaNome");
    byClass.descFields = QStringLiteral("iClsId");
    byClass.caseInsFields = QStringLiteral("sAnaCognome");
    t.addIndex(byClass);
    // Index names come back in the order they were added.
    EXPECT_EQ(t.indexNames(), list({"perMedia", "perClasse"}));

    // The index is chosen by a name written in other case, so index names are matched without
    // regard to case.
    t.setIndexName(QStringLiteral("PERMEDIA"));
    EXPECT_EQ(column(t, QStringLiteral("iSitId")), list({"33", "12", "20", "7", "2", "50"}));
    // Only iClsId is descending, so class 6 comes first: Èrcoli (33), rossi (7). Class 5 follows:
    // Bianchi (20), d'Amico (2), then ROSSI Aldo (50) before Rossi Mario (12), decided by first
    // name because the surnames tie without case.
    t.setIndexName(QStringLiteral("perClasse"));
    // Class 6 first; within a class surnames without case, so "ROSSI Aldo" before "Rossi Mario".
    EXPECT_EQ(column(t, QStringLiteral("iSitId")), list({"33", "7", "20", "2", "50", "12"}));
    EXPECT_EQ(t.indexName(), QStringLiteral("perClasse"));

    // Deleting the active index clears `indexName` and returns to file order, with the appended
    // row 50 last.
    t.deleteIndex(QStringLiteral("perClasse"));
    EXPECT_EQ(t.indexName(), QString());
    EXPECT_EQ(column(t, QStringLiteral("iSitId")), list({"12", "20", "2", "33", "7", "50"}));
    EXPECT_EQ(errorOf([&] { t.setIndexName(QStringLiteral("perClasse")); }),
              QStringLiteral("tabella: indice inesistente \"perClasse\""));
}

// Under the iSitPosReg order, row 20 (register 1) is first. Set to 9, it moves to the end, recNo
// 5, and stays current.
TEST(Order, EditedRowMovesToItsPlaceAndStaysCurrent) {
    Table t = dpktest::students();
    t.setIndexFieldNames(QStringLiteral("iSitPosReg"));
    t.first();
    ASSERT_EQ(t.field(QStringLiteral("iSitId")).asInt(), 20);
    t.edit();
    t.field(QStringLiteral("iSitPosReg")).setInt(9);
    t.post();
    EXPECT_EQ(t.field(QStringLiteral("iSitId")).asInt(), 20);
    EXPECT_EQ(t.recNo(), 5);
    // Inserting under an order puts the row where it sorts.
    t.insert();
    t.field(QStringLiteral("iSitId")).setInt(99);
    t.field(QStringLiteral("iSitPosReg")).setInt(0);
    t.post();
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_EQ(column(t, QStringLiteral("iSitId")), list({"99", "2", "12", "33", "7", "20"}));
}

} // namespace
