/*
 * Tests TgevWizSequence, the ordered list of prints shown in the wizard's summary, and WizOffers,
 * which picks the catalogue prints offered on a wizard step. run replays visits on one sequence:
 * each visit calls Rebuild with the choices made on the first two steps, applies its moves, and
 * FileNames is read at the end. The WizOffers tests write a catalogue with
 * wiztest::writeCatalogue, load it with PrintCatalogue::Load, and compare the titles offered for a
 * folder id, custom flag and meeting kind.
 */
#include "gev/prints/wizsequence.h"

#include "tests/gev/prints/wizcatalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using prints::TgevWizPrint;
using prints::TgevWizSequence;

namespace {

// The title is "T " plus the file name, so titles and names can be told apart in the checks.
TgevWizPrint P(const char* name) { return {QString::fromLatin1(name), QStringLiteral("T ") + QLatin1String(name)}; }

// One visit of the summary: the choices made on the first two steps, then the moves made
// there (i >= 0 moves entry i down, -i moves entry i up).
struct Visit {
    // nullopt means no main print was chosen.
    std::optional<TgevWizPrint> main;
    std::vector<TgevWizPrint> attachments;
    // 0 can only mean moving entry 0 down, since -0 is 0; moving entry 0 up is a no-op anyway.
    std::vector<int> moves;
};

struct Case {
    const char* name;
    std::vector<Visit> visits;
    QStringList expected; // file names after the last visit
};

QStringList run(const std::vector<Visit>& visits) {
    // One sequence serves every visit, so the order set by earlier moves carries into later
    // Rebuilds.
    TgevWizSequence seq;
    for (const Visit& v : visits) {
        seq.Rebuild(v.main, v.attachments);
        for (int m : v.moves) {
            if (m >= 0)
                seq.MoveDown(m);
            else
                seq.MoveUp(-m);
        }
    }
    return seq.FileNames();
}

} // namespace

TEST(WizSequence, RebuildKeepsEachPrintOnceAndTheUsersOrder) {
    // Traced cases: [v,a,b] with -2 gives [v,b,a], then -1 gives [b,v,a], and the same choices
    // rebuild it unchanged. [v,a,b] with move 0 gives [a,v,b], and main w then takes v's slot,
    // giving [a,w,b]. With attachments b,c, a is dropped and c is appended. "X.FRF" matches
    // "x.frf" ignoring case, and the first spelling is kept.
    const std::vector<Case> cases = {
        {"first visit: main print, then attachments in the order chosen",
         {{P("v.frf"), {P("b.frf"), P("a.frf")}, {}}},
         {QStringLiteral("v.frf"), QStringLiteral("b.frf"), QStringLiteral("a.frf")}},
        {"back and forward with the same choices lists the main print once",
         {{P("v.frf"), {P("a.frf")}, {}}, {P("v.frf"), {P("a.frf")}, {}}, {P("v.frf"), {P("a.frf")}, {}}},
         {QStringLiteral("v.frf"), QStringLiteral("a.frf")}},
        {"the user's order survives going back and forward",
         {{P("v.frf"), {P("a.frf"), P("b.frf")}, {-2, -1}}, {P("v.frf"), {P("a.frf"), P("b.frf")}, {}}},
         {QStringLiteral("b.frf"), QStringLiteral("v.frf"), QStringLiteral("a.frf")}},
        {"a new attachment goes at the end, a dropped one goes",
         {{P("v.frf"), {P("a.frf"), P("b.frf")}, {-2}}, {P("v.frf"), {P("b.frf"), P("c.frf")}, {}}},
         {QStringLiteral("v.frf"), QStringLiteral("b.frf"), QStringLiteral("c.frf")}},
        {"a new main print takes the place of the old one",
         {{P("v.frf"), {P("a.frf"), P("b.frf")}, {0}}, {P("w.frf"), {P("a.frf"), P("b.frf")}, {}}},
         {QStringLiteral("a.frf"), QStringLiteral("w.frf"), QStringLiteral("b.frf")}},
        {"an attachment chosen as main print keeps its place",
         {{P("v.frf"), {P("a.frf")}, {}}, {P("a.frf"), {P("b.frf")}, {}}},
         {QStringLiteral("a.frf"), QStringLiteral("b.frf")}},
        {"the same file as main print and attachment is listed once",
         {{P("x.frf"), {P("X.FRF"), P("a.frf")}, {}}},
         {QStringLiteral("x.frf"), QStringLiteral("a.frf")}},
        {"attachments only",
         {{std::nullopt, {P("a.frf"), P("b.frf")}, {}}},
         {QStringLiteral("a.frf"), QStringLiteral("b.frf")}},
        {"moves at the ends and out of range do nothing",
         {{P("v.frf"), {P("a.frf"), P("b.frf")}, {2, 7, -7}}},
         {QStringLiteral("v.frf"), QStringLiteral("a.frf"), QStringLiteral("b.frf")}},
        {"nothing chosen empties the list", {{P("v.frf"), {P("a.frf")}, {}}, {std::nullopt, {}, {}}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.visits), c.expected) << c.name;
}

TEST(WizSequence, MovesReportWhetherTheyMovedAndCarryTheTitle) {
    TgevWizSequence seq;
    seq.Rebuild(P("v.frf"), {P("a.frf")});
    // A move at either end returns false and changes nothing; MoveDown(0) on two entries swaps
    // them.
    EXPECT_FALSE(seq.MoveUp(0));
    EXPECT_FALSE(seq.MoveDown(1));
    EXPECT_TRUE(seq.MoveDown(0));
    EXPECT_EQ(seq.Titles(), (QStringList{QStringLiteral("T a.frf"), QStringLiteral("T v.frf")}));
    // The main flag travels with the entry to its new position.
    EXPECT_TRUE(seq.Entries()[1].main);
    EXPECT_FALSE(seq.Entries()[0].main);
}

namespace {

using wiztest::Row;

QStringList titles(const std::vector<prints::PrintLine>& lines) {
    QStringList t;
    for (const prints::PrintLine& l : lines)
        t << l.title;
    return t;
}

// Folder 10 holds main prints and folder 9 attachments; the fourth value is sfi, written as
// iSfiId. guida.pdf has type 2.
const std::vector<Row> kRows = {
    {"any.frf", "Verbale qualsiasi", 10, 0}, {"term.frf", "Verbale intermedio", 10, 1},
    {"final.frf", "Verbale finale", 10, 2},  {"final3.frf", "Verbale finale bis", 10, 3},
    {"missing.frf", "Senza modello", 10, 0}, {"../x.frf", "Fuori cartella", 10, 0},
    {"guida.pdf", "Guida", 10, 0, 2},        {"tab.frf", "Tabellone", 9, 0},
    {"lettere.frf", "Lettere", 9, 1},
};

} // namespace

TEST(WizOffers, OnlyExistingBareTemplatesOfTheMeetingKind) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // missing.frf stays in the index but gets no template file.
    wiztest::writeCatalogue(dir.path(), kRows, true, {QStringLiteral("missing.frf")});
    // A template outside the catalogue folder, which "../x.frf" would reach.
    wiztest::writeTemplate(QDir(dir.path()).absoluteFilePath(QStringLiteral("../x.frf")), QStringLiteral("x"));
    // A template the index does not name: a custom print.
    wiztest::writeTemplate(dir.path() + QStringLiteral("/mio.frf"), QStringLiteral("Mio"));
    const prints::PrintCatalogue catalogue = prints::PrintCatalogue::Load(dir.path());
    ASSERT_TRUE(catalogue.IsUsable()) << catalogue.Problem().toStdString();

    struct Case {
        const char* name;
        int folder;
        bool custom;
        int kind;
        QStringList expected;
    };
    // Kind 1 offers sfi 0 or 1; kind 2 offers sfi 0, 2 and 3. missing.frf, "../x.frf" and
    // guida.pdf are never offered. A custom print is titled by its file name.
    const std::vector<Case> cases = {
        {"non-final meeting: main prints of kind 1 or 0",
         10,
         false,
         1,
         {QStringLiteral("Verbale qualsiasi"), QStringLiteral("Verbale intermedio")}},
        {"final meeting: main prints of kind above 1 or 0",
         10,
         false,
         2,
         {QStringLiteral("Verbale qualsiasi"), QStringLiteral("Verbale finale"), QStringLiteral("Verbale finale bis")}},
        {"attachments of a final meeting", 9, false, 2, {QStringLiteral("Tabellone")}},
        {"attachments of a non-final meeting", 9, false, 1, {QStringLiteral("Tabellone"), QStringLiteral("Lettere")}},
        {"custom prints", 10, true, 1, {QStringLiteral("mio.frf")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titles(prints::WizOffers(catalogue, c.folder, c.custom, c.kind)), c.expected) << c.name;
    // x.frf lies outside the temporary folder, so it is not removed with it.
    QFile::remove(QDir(dir.path()).absoluteFilePath(QStringLiteral("../x.frf")));
}

TEST(WizOffers, ACatalogueWithoutTheMeetingKindOffersEveryMainPrint) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With no iSfiId column the kind filters nothing, and only folder 10 rows are offered for
    // either kind.
    wiztest::writeCatalogue(dir.path(), {{"a.frf", "A", 10}, {"b.frf", "B", 10}, {"c.frf", "C", 9}}, false);
    const prints::PrintCatalogue catalogue = prints::PrintCatalogue::Load(dir.path());
    ASSERT_TRUE(catalogue.IsUsable()) << catalogue.Problem().toStdString();
    for (int kind : {1, 2})
        EXPECT_EQ(titles(prints::WizOffers(catalogue, 10, false, kind)),
                  (QStringList{QStringLiteral("A"), QStringLiteral("B")}))
            << kind;
}
