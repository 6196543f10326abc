/*
 * Checks the two index checkers, CheckFolderIndex and CheckPrintIndex, on tables built from rows
 * by the helpers in indexpackets.h. Each case gives the rows, the row number the first fault must
 * carry (counted from 1) and a text its message must contain; sound cases expect no fault at all.
 * A table that lacks a field the checker needs is a fault of the whole file, reported with row 0.
 */
#include "gev/prints/indexcheck.h"

#include "indexpackets.h"

#include <gtest/gtest.h>

namespace {

using indextest::FolderRow;
using indextest::PrintRow;

struct FolderCase {
    const char* title;
    std::vector<FolderRow> rows;
    // Rows count from 1 and include the root, so the second row of a case is row 2.
    int row; // of the fault; -1 when sound
    const char* reason;
};

// In "cycle", A, B and C point at one another and never reach the root; the fault falls on row 2,
// the first row of the ring.
TEST(IndexCheck, FolderIndexFaultsNameTheRow) {
    const FolderCase cases[] = {
        {"sound", {{0, "Indice", {}}, {1, "A", 0}, {2, "B", 1}, {9999, "Personalizzate", {}}}, -1, ""},
        {"nullId", {{0, "Indice", {}}, {{}, "A", 0}}, 2, "iFolderId è vuoto"},
        {"duplicateId", {{0, "Indice", {}}, {1, "A", 0}, {1, "B", 0}}, 3, "già usato alla riga 2"},
        {"rootNotFirst", {{1, "A", 0}, {0, "Indice", {}}}, 1, "la prima riga deve essere la radice"},
        {"secondRoot", {{0, "Indice", {}}, {1, "A", {}}}, 2, "solo la prima riga"},
        {"cycle", {{0, "Indice", {}}, {1, "A", 3}, {2, "B", 1}, {3, "C", 2}}, 2, "ciclo"},
        {"ownParent", {{0, "Indice", {}}, {1, "A", 1}}, 2, "ciclo"},
    };
    for (const FolderCase& c : cases) {
        // Each case's title is attached to any failure inside the loop, so a failed case can be
        // told apart from the others.
        SCOPED_TRACE(c.title);
        dpk::Table t = indextest::folderTable(c.rows);
        const auto fault = prints::CheckFolderIndex(t);
        if (c.row < 0) {
            // gtest streams the message only when the expectation fails, which is exactly when
            // fault holds a value, so fault-> is reached only then.
            EXPECT_FALSE(fault) << fault->message().toStdString();
            continue;
        }
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->row, c.row);
        EXPECT_TRUE(fault->message().contains(QString::fromUtf8(c.reason))) << fault->message().toStdString();
        // Folder faults open with the file name and the row, e.g. "cartelle.cds, riga 3:" for the
        // duplicate case.
        EXPECT_TRUE(fault->message().startsWith(QStringLiteral("cartelle.cds, riga %1:").arg(c.row)));
    }
}

struct PrintCase {
    const char* title;
    std::vector<PrintRow> rows;
    int row;
    const char* reason;
};

// The sound case shows that a PDF of type 2 and a template of type 0 are both accepted; names that
// climb out of the folder, hold a folder, lack .frf for a template, or are empty, fault on
// sNomeFile.
TEST(IndexCheck, PrintIndexFaultsNameTheRow) {
    const PrintCase cases[] = {
        {"sound", {{1, "Pagella.frf", 1, 1}, {2, "Guida.pdf", 1, 2}, {3, "Vecchia.frf", 1, 0}}, -1, ""},
        {"nullId", {{1, "Pagella.frf", 1, 1}, {{}, "B.frf", 1, 1}}, 2, "iStampaId è vuoto"},
        {"duplicateId", {{1, "Pagella.frf", 1, 1}, {1, "B.frf", 1, 1}}, 2, "già usato alla riga 1"},
        {"climbingName", {{1, "../../BIN/gev", 1, 1}}, 1, "sNomeFile \"../../BIN/gev\""},
        {"folderInName", {{1, "sotto/a.frf", 1, 1}}, 1, "sNomeFile"},
        {"pdfAsTemplate", {{1, "Guida.pdf", 1, 1}}, 1, "sNomeFile"},
        {"emptyName", {{1, "", 1, 1}}, 1, "sNomeFile"},
        {"typeThree", {{1, "a.frf", 1, 3}}, 1, "iTipo \"3\""},
        {"typeNegative", {{1, "a.frf", 1, -1}}, 1, "iTipo"},
        {"typeNull", {{1, "a.frf", 1, {}}}, 1, "iTipo"},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.title);
        dpk::Table t = indextest::printTable(c.rows);
        const auto fault = prints::CheckPrintIndex(t);
        if (c.row < 0) {
            EXPECT_FALSE(fault) << fault->message().toStdString();
            continue;
        }
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->row, c.row);
        EXPECT_TRUE(fault->message().contains(QString::fromUtf8(c.reason))) << fault->message().toStdString();
    }
}

// Running the print check on a folder table means iStampaId is missing: row 0 and the exact file
// message.
TEST(IndexCheck, MissingFieldsAreFaultsOfTheFile) {
    dpk::Table prints = indextest::folderTable({{0, "Indice", {}}});
    const auto fault = prints::CheckPrintIndex(prints);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->row, 0);
    EXPECT_EQ(fault->message(), QStringLiteral("stampe.cds: manca il campo iStampaId."));
    // Running the folder check on a print table must also fault, as that table lacks the folder
    // fields.
    dpk::Table folders = indextest::printTable({});
    ASSERT_TRUE(prints::CheckFolderIndex(folders));
}

} // namespace
