// Golden laid-out text: one line per box (page, band, y, height, x, text).
#include "support.h"

#include "platform/report/error.h"
#include "platform/report/evaluator.h"

#include <QDir>
#include <QFile>
#include <QSet>

using namespace rpt;
using namespace rpt::test;

namespace {

// Builds the golden file path at compile time by pasting the REPORT_TEST_DIR string literal in
// front of "/golden/%1.txt", then fills in the test's name, so "pages" becomes
// REPORT_TEST_DIR/golden/pages.txt.
QString goldenPath(const char* name) {
    return QStringLiteral(REPORT_TEST_DIR "/golden/%1.txt").arg(QLatin1String(name));
}

// Compares with the golden file; MS_UPDATE_GOLDEN=1 rewrites it.
void expectGolden(const Document& doc, const char* name) {
    // The whole document is turned into text first, so both the update mode and the compare mode
    // work on exactly the same string.
    const QString actual = dumpDocument(doc);
    QFile f(goldenPath(name));
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so only the
    // exact value 1 switches to rewriting. In that mode the test writes the file and returns
    // without comparing, so it passes whatever the layout produced.
    if (qEnvironmentVariableIntValue("MS_UPDATE_GOLDEN") == 1) {
        // The golden directory is created if it does not exist yet, because opening a file for
        // writing fails when its directory is missing.
        QDir().mkpath(QStringLiteral(REPORT_TEST_DIR "/golden"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(actual.toUtf8());
        return;
    }
    // In compare mode a missing golden file fails the test at once and names the file, rather than
    // comparing against an empty string.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing golden " << name;
    // Both sides are converted to std::string so that a mismatch prints as readable text in the
    // gtest failure output.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).toStdString(), actual.toStdString());
}

// Fixture shared by most tests: before each test it builds a table of 12 students and a table of
// their grades, then binds both to the DataBinding under the names "alunni" and "voti".
class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        QList<QVariantList> students;
        const char* names[] = {"Bianchi", "Colombo", "Esposito", "Ferrari", "Gallo", "Greco",
                               "Marino",  "Ricci",   "Romano",   "Russo",   "Bruno", "Conti"};
        // Students get ids 1 to 12 in array order, and the first five (Bianchi to Gallo) are "F"
        // while the other seven are "M". The group tests depend on this, for example the expected
        // "Fine F: 5 alunni, ultimo Gallo" and "Fine M: 7 alunni, ultimo Conti".
        for (int i = 0; i < 12; ++i)
            students << QVariantList{i + 1, QString::fromLatin1(names[i]),
                                     i < 5 ? QStringLiteral("F") : QStringLiteral("M")};
        // Each column is given as "name:type"; the rows must list their values in the same order
        // as the columns.
        alunni = makeTable(
            {QStringLiteral("iSitId:i4"), QStringLiteral("sAnaCognome:string"), QStringLiteral("sSesso:string")},
            students);
        QList<QVariantList> grades;
        const char* subjects[] = {"Italiano", "Matematica", "Inglese", "Storia", "Fisica", "Chimica", "Arte", "Latino"};
        // Every student gets a grade in each of the 8 subjects, computed as 4 + (s + m) % 6, so
        // grades range from 4 to 9. For example, student 1 gets Italiano 5 and Matematica 6, and
        // student 2 gets Italiano 6 and Matematica 7.
        for (int s = 1; s <= 12; ++s)
            for (int m = 0; m < 8; ++m)
                grades << QVariantList{s, m + 1, QString::fromLatin1(subjects[m]), 4 + (s + m) % 6};
        voti = makeTable({QStringLiteral("iSitId:i4"), QStringLiteral("iMatId:i4"), QStringLiteral("sMat:string"),
                          QStringLiteral("iVoto:i4")},
                         grades);
        // The data sets are allocated with new and wrap raw pointers into the tables. The tables
        // are owned by the fixture's unique_ptrs, so they outlive the data sets during each test.
        data.add(QStringLiteral("alunni"), new TableDataSet(alunni.get()));
        data.add(QStringLiteral("voti"), new TableDataSet(voti.get()));
    }
    // Deletes the two data sets that SetUp allocated, finding them again by the names they were
    // added under.
    void TearDown() override {
        delete data.find(QStringLiteral("alunni"));
        delete data.find(QStringLiteral("voti"));
    }

    // Parses the template XML and renders it against the fixture's binding. The time passed in
    // comes from fixedTime(), not from the clock, which keeps [DATE] and [TIME] the same in every
    // golden file.
    Document run(const QString& xml) {
        auto t = parse(xml);
        return render(*t, data, fixedTime());
    }

    // These must stay alive as long as the data sets in the binding, because the data sets were
    // built from their get() pointers.
    std::unique_ptr<dpk::Table> alunni, voti;
    DataBinding data;
};

// A small page so that a dozen rows make several pages.
const char* kPage = R"(<page width="120" height="80" left="10" right="10" top="5" bottom="5"/>)";

// The body of kPage is 100 mm wide and 70 mm tall (y from 5 to 75). After the 6 mm page header and
// the 6 mm page footer, the 8 mm title, the 5 mm column header and twelve 5 mm rows need 73 mm, so
// the list breaks onto a second page. There the repeat="true" header prints again. COUNT() counts
// the rows of the enclosing section, while COUNT('righe') names the section explicitly.
TEST_F(Layout, PagesHeadersFootersAndPageNumbers) {
    const Document doc = run(QStringLiteral(R"(<report title="Elenco">%1
        <dataset name="alunni"/>
        <page-header height="6"><text width="100" height="5">Elenco del [DATE] ore [TIME]</text></page-header>
        <page-footer height="6"><text width="100" height="5" align="right">Pagina [PAGE] di [TOTALPAGES]</text></page-footer>
        <title height="8"><text width="100" height="6" size="12" bold="true">Classe 3A</text></title>
        <data name="righe" dataset="alunni">
          <header height="5" repeat="true"><text width="10" height="5">N.</text><text x="10" width="60" height="5">Alunno</text></header>
          <band height="5"><text width="10" height="5">[LINE]</text><text x="10" width="60" height="5">[alunni.sAnaCognome]</text></band>
          <footer height="5"><text width="100" height="5">Alunni: [COUNT()]</text></footer>
        </data>
        <summary height="5"><text width="100" height="5">Fine ([COUNT('righe')] righe)</text></summary>
      </report>)")
                                 .arg(QLatin1String(kPage)));
    // The check on the exact page count comes before the golden comparison, so a pagination change
    // fails with a clear count rather than a long text diff.
    ASSERT_EQ(doc.pages.size(), 2u);
    expectGolden(doc, "pages");
}

// Ninety words in a growing text cannot fit in the 70 mm body after the 30 mm first band. The
// can-split band therefore has to continue on the next page, and the text placed below the growing
// item must be pushed down with it.
TEST_F(Layout, TallBandSplitsAtLineBoundariesAndPushesItemsBelow) {
    QString longText;
    for (int i = 0; i < 90; ++i)
        longText += QStringLiteral("parola%1 ").arg(i);
    const Document doc = run(QStringLiteral(R"(<report>%1
        <dataset name="alunni"/>
        <band height="30"><text width="100" height="30">Prima</text></band>
        <band height="12" can-split="true">
          <text width="100" height="5" grow="true">%2</text>
          <text y="6" width="100" height="5">Sotto il testo</text>
        </band>
        <band height="5"><text width="100" height="5">Dopo</text></band>
      </report>)")
                                 .arg(QLatin1String(kPage), longText));
    // 75.01 is the page height of 80 minus the 5 mm bottom margin, plus a small tolerance for
    // floating-point rounding.
    ASSERT_GE(doc.pages.size(), 2u);
    expectGolden(doc, "split");
    // No text box leaves the page body.
    for (const Page& p : doc.pages)
        for (const Box& b : p.boxes)
            EXPECT_LE(b.rect.bottom(), 75.01) << b.lines.join(QLatin1Char('|')).toStdString();
}

// Because the five "F" students come first, the key on sSesso yields exactly two groups. The
// footer text checks that a group closes with its own key, its own count and its own last row, and
// not with the row that started the next group.
TEST_F(Layout, GroupsOverPageBreaksRepeatHeadersAndCloseWithTheirOwnValues) {
    const Document doc = run(QStringLiteral(R"(<report>%1
        <dataset name="alunni"/>
        <data dataset="alunni">
          <group key="alunni.sSesso">
            <header height="6" repeat="true"><text width="100" height="5" bold="true">Sesso [alunni.sSesso]</text></header>
            <footer height="6"><text width="100" height="5">Fine [alunni.sSesso]: [COUNT()] alunni, ultimo [alunni.sAnaCognome]</text></footer>
          </group>
          <band height="5"><text width="100" height="5">[alunni.sAnaCognome]</text></band>
        </data>
      </report>)")
                                 .arg(QLatin1String(kPage)));
    // The two footer strings are checked directly as well as through the golden file. They remain
    // a meaningful check even while the golden file is being rewritten.
    const QString dump = dumpDocument(doc);
    EXPECT_TRUE(dump.contains(QStringLiteral("Fine F: 5 alunni, ultimo Gallo")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Fine M: 7 alunni, ultimo Conti")));
    expectGolden(doc, "groups");
}

// Rows are the 12 students, columns are the 8 subjects, and the values are the grades. Across the
// page, (100 - 30) / 17 leaves room for 4 subject columns. Down the page, (70 - 8) / 6 leaves room
// for 10 rows, so the 12 rows need two pages per column set.
TEST_F(Layout, CrossTableBreaksColumnsAndRowsOverPages) {
    const Document doc = run(QStringLiteral(R"(<report>%1
        <dataset name="voti"/>
        <dataset name="alunni"/>
        <crosstab name="quadro" dataset="voti" row="voti.iSitId" row-title="'Alunno ' &amp; voti.iSitId"
                  column="voti.iMatId" column-title="voti.sMat" value="voti.iVoto"
                  corner="Alunni" row-header-width="30" column-width="17" row-height="6" header-height="8"/>
      </report>)")
                                 .arg(QLatin1String(kPage)));
    // 4 subjects fit across the 100 mm body: two column sets, each over two pages.
    ASSERT_EQ(doc.pages.size(), 4u);
    // The crosstab output is compared only through the golden file; the page count above is the
    // only direct check.
    expectGolden(doc, "crosstab");
}

// The fill expression needs TOTALLINES('righe') before the rows are printed, which is why the
// report is two-pass. The where clause keeps 7 rows, so the test picks 7 div 2 + 1 = 4, the fourth
// student, Ferrari. The 120 mm page fits all 7 rows on page one.
TEST_F(Layout, TwoPassShadesTheMiddleLines) {
    const Document doc = run(QStringLiteral(R"(<report two-pass="true">
        <page width="120" height="120" left="10" right="10" top="5" bottom="5"/>
        <dataset name="alunni"/>
        <data name="righe" dataset="alunni" where="alunni.iSitId &lt;= 7">
          <band height="5">
            <text width="100" height="5" fill="[IF(LINE = TOTALLINES('righe') div 2 + 1, 'silver', '')]">[LINE] [alunni.sAnaCognome]</text>
          </band>
        </data>
      </report>)"));
    // The golden comparison runs before the shading checks, so a layout change is reported even if
    // the shading is still right.
    expectGolden(doc, "twopass");
    // An empty fill string must leave the box without a fill, so exactly one box has a valid fill
    // colour.
    int shaded = 0;
    for (const Box& b : doc.pages[0].boxes)
        if (b.fill.isValid()) {
            ++shaded;
            EXPECT_EQ(b.lines.value(0), QStringLiteral("4 Ferrari"));
        }
    EXPECT_EQ(shaded, 1);
}

// The first template prints only a title, which takes one page. The second has a 64 mm body after
// its footer, so eight 8 mm rows fit per page and its 12 rows take two pages. PAGE and TOTALPAGES
// are expected to count across all 3 pages together.
TEST_F(Layout, CompositeNumbersPagesThroughout) {
    auto first = parse(QStringLiteral(R"(<report>%1
        <dataset name="alunni"/>
        <page-footer height="6"><text width="100" height="5">Pagina [PAGE] di [TOTALPAGES]</text></page-footer>
        <title height="10"><text width="100" height="5">Verbale</text></title>
      </report>)")
                           .arg(QLatin1String(kPage)));
    auto second = parse(QStringLiteral(R"(<report>%1
        <dataset name="alunni"/>
        <page-footer height="6"><text width="100" height="5">Allegato, pagina [PAGE] di [TOTALPAGES]</text></page-footer>
        <data dataset="alunni"><band height="8"><text width="100" height="5">[alunni.sAnaCognome]</text></band></data>
      </report>)")
                            .arg(QLatin1String(kPage)));
    // The parsed templates stay owned by first and second; only raw pointers are handed to
    // renderComposite.
    const Document doc = renderComposite({first.get(), second.get()}, data, fixedTime());
    ASSERT_EQ(doc.pages.size(), 3u);
    expectGolden(doc, "composite");
}

// The where clause matches no student. Only the no-data band is laid out, and the section's header
// is left out as well. The band sits at the body's top-left corner (y=5, x=10) on page 1.
TEST_F(Layout, NoDataBandStandsInForAnEmptyDataSet) {
    const Document doc = run(QStringLiteral(R"(<report>%1
        <dataset name="alunni"/>
        <data dataset="alunni" where="alunni.iSitId > 100">
          <header height="5"><text width="100" height="5">Intestazione</text></header>
          <band height="5"><text width="100" height="5">[alunni.sAnaCognome]</text></band>
          <no-data height="5"><text width="100" height="5">Nessun alunno</text></no-data>
        </data>
      </report>)")
                                 .arg(QLatin1String(kPage)));
    EXPECT_EQ(dumpDocument(doc).toStdString(), "1 noData y=5.0 h=5.0 x=10.0 \"Nessun alunno\"\n");
}

// The row-move hook receives the set's name. For "alunni" it logs the student id, and for "voti"
// it logs the subject id.
TEST_F(Layout, MasterDetailMovesTheMasterBeforeWalkingTheDetail) {
    // The host filters the grades on every move of the students, as the programs do.
    QStringList calls;
    // The captured list records the order of calls, so the test can see that the master's move
    // happens before the detail walk.
    data.onRowMoved = [&](const QString& name, DataSet& set) {
        calls << name + QLatin1Char('=') +
                     set.value(name == QLatin1String("alunni") ? QStringLiteral("iSitId") : QStringLiteral("iMatId"))
                         .toText();
        // Filtering to the current student and to subjects 1 and 2 leaves two grade rows per
        // student, for example Italiano 5 and Matematica 6 for student 1.
        if (name == QLatin1String("alunni")) {
            voti->setFilter(
                QStringLiteral("iSitId = %1 AND iMatId <= 2").arg(set.value(QStringLiteral("iSitId")).toText()));
            voti->setFiltered(true);
        }
    };
    const Document doc = run(QStringLiteral(R"(<report>%1
        <dataset name="alunni"/><dataset name="voti"/>
        <data dataset="alunni" where="alunni.iSitId &lt;= 2">
          <band height="5"><text width="100" height="5">[alunni.sAnaCognome]</text></band>
          <data dataset="voti">
            <band height="5"><text x="10" width="90" height="5">[voti.sMat] [voti.iVoto]</text></band>
          </data>
        </data>
      </report>)")
                                 .arg(QLatin1String(kPage)));
    // The hook runs for all 12 students even though the where clause keeps only ids 1 and 2. Rows
    // 3 to 12 are moved to and then rejected, and none of them starts a walk of "voti".
    EXPECT_EQ(calls.join(QLatin1Char(' ')).toStdString(),
              "alunni=1 voti=1 voti=2 alunni=2 voti=1 voti=2 alunni=3 alunni=4 alunni=5 alunni=6 alunni=7 "
              "alunni=8 alunni=9 alunni=10 alunni=11 alunni=12");
    // Detail boxes sit at x=20, which is the 10 mm left margin plus the item's x="10". Every box
    // is on page 1, one 5 mm band after another.
    EXPECT_EQ(dumpDocument(doc).toStdString(), "1 data y=5.0 h=5.0 x=10.0 \"Bianchi\"\n"
                                               "1 data y=10.0 h=5.0 x=20.0 \"Italiano 5\"\n"
                                               "1 data y=15.0 h=5.0 x=20.0 \"Matematica 6\"\n"
                                               "1 data y=20.0 h=5.0 x=10.0 \"Colombo\"\n"
                                               "1 data y=25.0 h=5.0 x=20.0 \"Italiano 6\"\n"
                                               "1 data y=30.0 h=5.0 x=20.0 \"Matematica 7\"\n");
}

// KRFIRMA is registered so that the template parses, but its body throws Error on every call. The
// test expects render to turn that into a TemplateError carrying the file name and the template
// line.
TEST_F(Layout, FailuresWhileRunningNameTheFileAndLine) {
    FunctionRegistry& reg = data.functions;
    reg.add({QStringLiteral("KRFIRMA"), QStringLiteral("KrScolvia"), QString(), 2, 2,
             [](const QList<Value>&) -> Value { throw Error(QStringLiteral("Connessione al database assente")); }});
    auto t = parseTemplate(QByteArray(R"(<report>
        <dataset name="alunni"/>
        <band height="5">
          <text width="100" height="5">[KRFIRMA(1, 'Nome')]</text>
        </band>
      </report>)"),
                           QStringLiteral("firma.frf"), &reg);
    try {
        render(*t, data, fixedTime());
        // Reaching this line means render did not throw, which is a failure in itself.
        FAIL();
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.line(), 4);
        EXPECT_EQ(e.message().toStdString(), "firma.frf, riga 4: Connessione al database assente");
    }
}

TEST_F(Layout, AFailingRowMoveHookNamesTheFileAndTheSectionLine) {
    data.onRowMoved = [](const QString& name, DataSet& set) {
        if (name == QLatin1String("alunni") && set.value(QStringLiteral("iSitId")).toNumber() == 3)
            throw Error(QStringLiteral("Voti dell'alunno illeggibili"));
    };
    auto t = parseTemplate(QByteArray(R"(<report>
        <dataset name="alunni"/>
        <data dataset="alunni">
          <band height="5"><text width="100" height="5">[alunni.sAnaCognome]</text></band>
        </data>
      </report>)"),
                           QStringLiteral("elenco.frf"));
    try {
        render(*t, data, fixedTime());
        FAIL();
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.message().toStdString(), "elenco.frf, riga 3: Voti dell'alunno illeggibili");
    }
}

// There is 60 mm of body between the 5 mm page header and the 5 mm page footer, so five 12 mm rows
// fit per page and the 12 students take 3 pages (5, 5 and 2). The expression "TOTALPAGES - 1" and
// the print-when comparison both need the page count as a number.
TEST_F(Layout, PageCountIsANumberInPageBandsAndANarrowBoxHoldsIt) {
    // "Pagina N di M" in a box just wide enough for it; the count in arithmetic and in a
    // band printed on the last page only.
    const Document doc = run(QStringLiteral(R"(<report>%1
        <dataset name="alunni"/>
        <page-header height="5"><text x="80" width="20" height="5" align="right">[PAGE] di [TOTALPAGES]</text></page-header>
        <page-footer height="5" print-when="PAGE = TOTALPAGES"><text width="100" height="5">Ultima pagina; prima c'erano [TOTALPAGES - 1] pagine</text></page-footer>
        <data dataset="alunni"><band height="12"><text width="100" height="5">[alunni.sAnaCognome]</text></band></data>
      </report>)")
                                 .arg(QLatin1String(kPage)));
    ASSERT_EQ(doc.pages.size(), 3u);
    expectGolden(doc, "pagecount");
}

// The body has 65 mm above the 5 mm page footer, so five 12 mm rows fit per page. Page 1 therefore
// ends on row 5, Gallo, and its footer must show that row, its count and its line number instead
// of the next page's first row.
TEST_F(Layout, PageFooterSeesTheLastRowOfItsOwnPage) {
    const Document doc = run(QStringLiteral(R"(<report>%1
        <dataset name="alunni"/>
        <page-footer height="5"><text width="100" height="5">Fino a [alunni.sAnaCognome]: [COUNT('righe')] alunni, riga [LINE]</text></page-footer>
        <data name="righe" dataset="alunni"><band height="12"><text width="100" height="5">[LINE]. [alunni.sAnaCognome]</text></band></data>
      </report>)")
                                 .arg(QLatin1String(kPage)));
    ASSERT_EQ(doc.pages.size(), 3u);
    const QString dump = dumpDocument(doc);
    EXPECT_TRUE(dump.contains(QStringLiteral("\"Fino a Gallo: 5 alunni, riga 5\""))) << dump.toStdString();
    expectGolden(doc, "footerbreak");
}

// A 50 mm band plus a 30 mm band is 80 mm, more than the 65 mm left above the footer, so each of
// the 3 cards spans two pages. Restarting the page number on the first band of each card makes
// TOTALPAGES count only that card's pages.
TEST_F(Layout, PageNumbersRestartForEachReportCard) {
    // Each student's card takes two pages: "pagina 1 di 2", "pagina 2 di 2", then again.
    const Document doc = run(QStringLiteral(R"(<report>%1
        <dataset name="alunni"/>
        <page-footer height="5"><text width="100" height="5" align="right">[alunni.sAnaCognome], pagina [PAGE] di [TOTALPAGES]</text></page-footer>
        <data dataset="alunni" where="alunni.iSitId &lt;= 3">
          <band height="50" restart-page-number="true"><text width="100" height="5">Pagella di [alunni.sAnaCognome]</text></band>
          <band height="30"><text width="100" height="5">Firme</text></band>
        </data>
      </report>)")
                                 .arg(QLatin1String(kPage)));
    ASSERT_EQ(doc.pages.size(), 6u);
    expectGolden(doc, "pagereset");
}

TEST_F(Layout, GrowingPageBandsShrinkTheBody) {
    // The '|' characters are replaced by newlines after arg(), so the page header holds three
    // lines and the page footer two. kPage contains no '|', so it is left untouched.
    const Document doc = run(QStringLiteral(R"(<report>%1
        <dataset name="alunni"/>
        <page-header height="5"><text width="100" height="5" grow="true">Intestazione|su tre|righe</text></page-header>
        <page-footer height="5"><text width="100" height="5" grow="true">Piede su|due righe</text></page-footer>
        <data dataset="alunni"><band height="6"><text width="100" height="5">[alunni.sAnaCognome]</text></band></data>
      </report>)")
                                 .arg(QLatin1String(kPage))
                                 .replace(QLatin1Char('|'), QLatin1Char('\n')));
    // The starting values fit an 80 mm page: on a page with no header or footer boxes the checks
    // pass trivially.
    for (const Page& p : doc.pages) {
        double headerBottom = 0, footerTop = 80, bodyTop = 80, bodyBottom = 0;
        for (const Box& b : p.boxes) {
            // Boxes are grouped by the kind of band they came from. Everything that is neither
            // page header nor page footer counts as body.
            if (b.bandKind == BandKind::PageHeader) {
                headerBottom = std::max(headerBottom, b.rect.bottom());
            } else if (b.bandKind == BandKind::PageFooter) {
                footerTop = std::min(footerTop, b.rect.top());
                EXPECT_LE(b.rect.bottom(), 75.01); // within the bottom margin
            } else {
                bodyTop = std::min(bodyTop, b.rect.top());
                bodyBottom = std::max(bodyBottom, b.rect.bottom());
            }
        }
        // The 0.01 tolerance absorbs floating-point rounding when boxes exactly touch.
        EXPECT_LE(headerBottom, bodyTop + 0.01);
        EXPECT_LE(bodyBottom, footerTop + 0.01);
    }
    expectGolden(doc, "growingpagebands");
}

// This test uses its own DataBinding and stack-allocated data sets instead of the fixture, so
// nothing has to be deleted afterwards.
TEST(Grid, StudentsBySubjectComponentsSlicedOverPages) {
    ensureApp();
    // 3 students (the third without grades) × 2 subjects × 2 components; 3 columns fit across
    // the page, so the second subject is cut between two slices of columns.
    auto studenti = makeTable({QStringLiteral("iSitId:i4"), QStringLiteral("sNome:string")},
                              {{1, QStringLiteral("Bianchi Anna")},
                               {2, QStringLiteral("Colombo Luca")},
                               {3, QStringLiteral("Esposito Marco Maria Giuseppe")}});
    auto voci = makeTable({QStringLiteral("iMatId:i4"), QStringLiteral("sMat:string"), QStringLiteral("sCmp:string")},
                          {{10, QStringLiteral("Italiano"), QStringLiteral("Scritto")},
                           {10, QStringLiteral("Italiano"), QStringLiteral("Orale")},
                           {20, QStringLiteral("Matematica"), QStringLiteral("Scritto")},
                           {20, QStringLiteral("Matematica"), QStringLiteral("Orale")}});
    // rows and columns must outlive every render that uses data, because the binding is given
    // their addresses.
    DataBinding data;
    TableDataSet rows(studenti.get()), columns(voci.get());
    data.add(QStringLiteral("studenti"), &rows);
    data.add(QStringLiteral("voci"), &columns);
    QStringList moves;
    // The hook logs each move with the value of the set's first field: iSitId for students and
    // iMatId for columns.
    data.onRowMoved = [&](const QString& name, DataSet& set) {
        moves << name + QLatin1Char('=') + set.value(set.fieldNames().front()).toText();
    };
    FunctionRegistry& fns = data.functions;
    // VOTO returns an empty Value for student 3. For the others it returns 3 + (2·sit + matId/10 +
    // length of the component name) % 6. For example, student 1's Italiano Scritto gives 3 + (2 +
    // 1 + 7) % 6 = 7 and Orale gives 5, while student 2's Italiano Scritto gives 3.
    fns.add({QStringLiteral("VOTO"), QString(), QString(), 3, 3, [](const QList<Value>& a) -> Value {
                 const int sit = int(a[0].toNumber());
                 if (sit == 3)
                     return {};
                 return Value(3 + (sit * 2 + int(a[1].toNumber()) / 10 + a[2].toText().size()) % 6);
             }});
    auto t = parseTemplate(QByteArray(R"(<report>
        <page width="120" height="80" left="10" right="10" top="5" bottom="5"/>
        <dataset name="studenti"/><dataset name="voci"/>
        <grid name="tabellone" rows="studenti" columns="voci" group="voci.iMatId" group-title="voci.sMat"
              row-height="5" header-height="5" group-height="5">
          <lead width="40" title="Alunno">[studenti.sNome]</lead>
          <column width="20" title="[voci.sCmp]" align="center"
                  fill="[IF(VOTO(studenti.iSitId, voci.iMatId, voci.sCmp) &lt; 6 and not ISNULL(VOTO(studenti.iSitId, voci.iMatId, voci.sCmp)), '#f4cccc', '')]"
                  color="[IF(VOTO(studenti.iSitId, voci.iMatId, voci.sCmp) &lt; 6, 'red', '')]"
                  bold="VOTO(studenti.iSitId, voci.iMatId, voci.sCmp) &lt; 5">[VOTO(studenti.iSitId, voci.iMatId, voci.sCmp)]</column>
          <trail width="20" title="Esito">[IF(studenti.iSitId = 3, 'non scrutinato', 'ammesso')]</trail>
        </grid>
      </report>)"),
                           QStringLiteral("tabellone.frf"), &fns);
    const Document doc = render(*t, data, fixedTime());
    // The column list is walked first: each of the four column rows produces a move, two for
    // subject 10 and two for subject 20. Only after that are the three student rows walked.
    EXPECT_EQ(moves.join(QLatin1Char(' ')).toStdString(),
              "voci=10 voci=10 voci=20 voci=20 studenti=1 studenti=2 studenti=3");
    // Three 20 mm columns fit beside the 40 mm lead, so the four component columns are cut into
    // two slices, one per page.
    ASSERT_EQ(doc.pages.size(), 2u);
    expectGolden(doc, "grid");
    // The cells of a row stretch to its tallest cell (the long name wraps).
    double nameHeight = 0, cellHeight = 0;
    for (const Box& b : doc.pages[0].boxes)
        if (b.lines.join(QString()).startsWith(QStringLiteral("Esposito")))
            nameHeight = b.rect.height();
        else if (b.bandKind == BandKind::GridRow && b.rect.left() > 60 && b.rect.top() > 15)
            cellHeight = std::max(cellHeight, b.rect.height());
    // The long name wraps onto more than one 5 mm line, and the grade cells in that row must match
    // its stretched height.
    EXPECT_GT(nameHeight, 5);
    EXPECT_DOUBLE_EQ(cellHeight, nameHeight);
    // Every box knows the template line it comes from: lead, column and trail lines.
    QSet<int> lines;
    for (const Page& p : doc.pages)
        for (const Box& b : p.boxes)
            lines.insert(b.line);
    EXPECT_EQ(lines, (QSet<int>{5, 6, 10, 11})); // grid (group titles), lead, column, trail
    // Font colour and bold come from their expressions: 3 is red and bold, 5 red, 7 neither.
    for (const Box& b : doc.pages[0].boxes) {
        // Boxes left of x=40 belong to the lead column and are skipped.
        if (b.bandKind != BandKind::GridRow || b.rect.left() < 40)
            continue;
        // Titles, "ammesso", "non scrutinato" and the empty cells of student 3 all convert to 0
        // and are skipped, so only real grades from 3 to 8 are checked.
        const int grade = b.lines.join(QString()).toInt();
        if (grade == 0)
            continue;
        // A box whose color expression returns an empty string is expected to fall back to black.
        EXPECT_EQ(b.style.color, grade < 6 ? QColor(Qt::red) : QColor(Qt::black)) << grade;
        EXPECT_EQ(b.style.bold, grade < 5) << grade;
    }
}

// Student s's grade for column v is s*100 + v, so each number shows which student and column
// filled a cell, for example 120 for student 1 under column 20.
TEST(Grid, WalkColumnsLetsTheHostRestrictADetailSetForEveryCell) {
    ensureApp();
    // The grades are a detail set the host restricts to the current student and column, as
    // gev's board does; each cell shows its own grade only when the columns walk along.
    auto studenti = makeTable({QStringLiteral("iSitId:i4"), QStringLiteral("sNome:string")},
                              {{1, QStringLiteral("Bianchi")}, {2, QStringLiteral("Colombo")}});
    auto voci = makeTable({QStringLiteral("iVoce:i4"), QStringLiteral("sVoce:string")},
                          {{10, QStringLiteral("Ita")}, {20, QStringLiteral("Mat")}, {30, QStringLiteral("Ing")}});
    QList<QVariantList> grades;
    for (int s = 1; s <= 2; ++s)
        for (int v = 10; v <= 30; v += 10)
            grades << QVariantList{s, v, s * 100 + v};
    auto voti =
        makeTable({QStringLiteral("iSitId:i4"), QStringLiteral("iVoce:i4"), QStringLiteral("iVoto:i4")}, grades);
    DataBinding data;
    TableDataSet rows(studenti.get()), columns(voci.get()), details(voti.get());
    data.add(QStringLiteral("studenti"), &rows);
    data.add(QStringLiteral("voci"), &columns);
    data.add(QStringLiteral("voti"), &details);
    // Past the last column the host has no column, hence no grade.
    data.onRowMoved = [&](const QString& name, DataSet& set) {
        // The hook filters the grades only on column moves made while a student row is current;
        // every other move is ignored.
        if (name != QLatin1String("voci") || rows.eof())
            return;
        // Once the column set is past its end, the filter "iSitId = 0" matches no row. For a
        // current column, the grades are narrowed to that student and that column.
        voti->setFilter(set.eof() ? QStringLiteral("iSitId = 0")
                                  : QStringLiteral("iSitId = %1 AND iVoce = %2")
                                        .arg(rows.value(QStringLiteral("iSitId")).toText(),
                                             set.value(QStringLiteral("iVoce")).toText()));
        voti->setFiltered(true);
        // The cursor is placed on the first row after each refilter, so [voti.iVoto] reads the
        // matching grade.
        voti->first();
    };
    // Renders the same grid with an extra attribute on the <grid> tag and joins the texts of the
    // grid-row boxes on page 1, in layout order.
    const auto cells = [&](const char* attribute) {
        auto t = parseTemplate(QStringLiteral(R"(<report>
            <page width="120" height="80" left="10" right="10" top="5" bottom="5"/>
            <dataset name="studenti"/><dataset name="voci"/><dataset name="voti"/>
            <grid rows="studenti" columns="voci" %1>
              <lead width="30" title="Alunno">[studenti.sNome]</lead>
              <column width="15" title="[voci.sVoce]">[voti.iVoto]</column>
              <trail width="15" title="Ultima">[voti.iVoto]</trail>
            </grid>
          </report>)")
                                   .arg(QLatin1String(attribute))
                                   .toUtf8(),
                               QStringLiteral("griglia.frf"));
        const Document doc = render(*t, data, fixedTime());
        QStringList texts;
        for (const Box& b : doc.pages[0].boxes)
            if (b.bandKind == BandKind::GridRow)
                texts << b.lines.join(QString());
        return texts.join(QLatin1Char(' ')).toStdString();
    };
    // The trailing column still sees the last column's grade.
    EXPECT_EQ(cells(R"(walk-columns="true")"), "Bianchi 110 120 130 130 Colombo 210 220 230 230");
    // Without it the columns are read from the list made once: the detail set stays as the
    // listing left it.
    EXPECT_NE(cells(""), "Bianchi 110 120 130 130 Colombo 210 220 230 230");
}

// The fixture's grades for student 1 in subjects 1 to 3 are 5, 6 and 7. Only Italiano falls below
// 6, so exactly one "insufficiente" mark is expected.
TEST_F(Layout, ItemsPrintWhenStretchAndShrink) {
    // A note that is empty shrinks away and the line below moves up; the frame beside the
    // growing text stretches to the band's height; the "insufficiente" mark shows only
    // for grades below 6, red and bold from expressions.
    data.onVariable = [](const QString& name) -> std::optional<Value> {
        if (name == QLatin1String("NOTA"))
            return Value(QStringLiteral(""));
        return std::nullopt;
    };
    const Document doc = run(QStringLiteral(R"(<report>%1
        <dataset name="voti"/>
        <data dataset="voti" where="voti.iSitId = 1 and voti.iMatId &lt;= 3">
          <band height="15">
            <rect width="30" height="5" stretch="true"/>
            <text width="30" height="5">[voti.sMat]</text>
            <text x="30" width="30" height="5" grow="true">[IF(voti.iMatId = 2, 'una nota lunga che va a capo più volte nella sua casella', 'breve')]</text>
            <text x="60" width="40" height="5" print-when="voti.iVoto &lt; 6" color="[IF(voti.iVoto &lt; 6, 'red', 'black')]" bold="voti.iVoto &lt; 6">insufficiente [voti.iVoto]</text>
            <text y="5" width="100" height="5" grow="true" shrink="true">[NOTA]</text>
            <text y="10" width="100" height="5">Fine [voti.sMat]</text>
          </band>
        </data>
      </report>)")
                                 .arg(QLatin1String(kPage)));
    expectGolden(doc, "itemprintwhen");
    int marks = 0;
    // Every box except the mark must be not bold, including the rectangle. Colour is checked only
    // on text boxes, because a rectangle has no font colour to compare.
    for (const Box& b : doc.pages[0].boxes) {
        const bool mark = b.lines.value(0).startsWith(QStringLiteral("insufficiente"));
        marks += mark ? 1 : 0;
        EXPECT_EQ(b.style.bold, mark);
        if (b.kind == Box::Kind::Text) {
            EXPECT_EQ(b.style.color, mark ? QColor(Qt::red) : QColor(Qt::black));
        }
    }
    EXPECT_EQ(marks, 1);
}

TEST_F(Layout, BoxesRememberTheirTemplateLine) {
    auto t = parseTemplate(QByteArray(R"(<report>
        <dataset name="alunni"/>
        <page-footer height="5"><text width="100" height="5">[PAGE]</text></page-footer>
        <data dataset="alunni" where="alunni.iSitId = 1">
          <band height="10">
            <text width="50" height="5">[alunni.sAnaCognome]</text>
            <line x1="0" y1="6" x2="100" y2="6"/>
          </band>
        </data>
      </report>)"),
                           QStringLiteral("righe.frf"));
    const Document doc = render(*t, data, fixedTime());
    QStringList seen;
    for (const Box& b : doc.pages[0].boxes)
        seen << QStringLiteral("%1@%2").arg(b.lines.value(0, bandKindName(b.bandKind))).arg(b.line);
    // The footer box comes after the band's boxes in the page's box list.
    EXPECT_EQ(seen.join(QLatin1Char(' ')).toStdString(), "Bianchi@6 data@7 1@3");
}

// Counts its opens and closes around the table it reads.
class CountingDataSet : public TableDataSet {
public:
    using TableDataSet::TableDataSet;
    // Only records the call; the base class's open is not called here.
    void open() override { log << QStringLiteral("open"); }
    // Only records the call; the base class's close is not called here.
    void close() override { log << QStringLiteral("close"); }
    // Collects the calls in order, so the test can check that the set is opened and closed exactly
    // once each.
    QStringList log;
};

// The set is added under the host's name "verbale.dati", while the template refers to it as
// "dati". Its single row is read before the section, inside it, and after it.
TEST_F(Layout, DataSetsBoundToSourcesAreOpenedWalkedAndRewound) {
    // The template's "dati" is the host's "verbale.dati"; its one row is read inside the
    // section and again in the summary after it.
    auto dati = makeTable({QStringLiteral("sClasse:string")}, {{QStringLiteral("3A")}});
    CountingDataSet set(dati.get());
    data.add(QStringLiteral("verbale.dati"), &set);
    QStringList walking;
    // FILTRA takes no arguments. It throws EvalError whenever it is called while "verbale.dati" is
    // being walked.
    data.functions.add({QStringLiteral("FILTRA"), QString(), QString(), 0, 0, [&](const QList<Value>&) -> Value {
                            // A function that would re-filter the set refuses inside its walk.
                            if (data.isWalking(QStringLiteral("verbale.dati")))
                                throw EvalError(QStringLiteral("archivio in uso"));
                            return Value(QStringLiteral("filtrato"));
                        }});
    // Records each move together with whether the binding considered the set to be walking at that
    // moment.
    data.onRowMoved = [&](const QString& name, DataSet&) {
        walking << name + (data.isWalking(name) ? QStringLiteral(" in uso") : QStringLiteral(" libero"));
    };
    auto t = parseTemplate(QByteArray(R"(<report>
        <dataset name="dati" source="verbale.dati"/>
        <band height="5"><text width="100" height="5">[FILTRA()] prima: [dati.sClasse]</text></band>
        <data dataset="dati"><band height="5"><text width="100" height="5">Classe [dati.sClasse]</text></band></data>
        <summary height="5"><text width="100" height="5">[FILTRA()] dopo: [dati.sClasse]</text></summary>
      </report>)"),
                           QStringLiteral("verbale.frf"), &data.functions);
    const Document doc = render(*t, data, fixedTime());
    EXPECT_EQ(dumpDocument(doc).toStdString(), "1 band y=12.0 h=5.0 x=15.0 \"filtrato prima: 3A\"\n"
                                               "1 data y=17.0 h=5.0 x=15.0 \"Classe 3A\"\n"
                                               "1 summary y=22.0 h=5.0 x=15.0 \"filtrato dopo: 3A\"\n");
    // Even though the set is read three times, it is opened once and closed once.
    EXPECT_EQ(set.log.join(QLatin1Char(' ')).toStdString(), "open close");
    // Only the section's walk moves the row, and the hook sees the host's name with the set still
    // marked as walking.
    EXPECT_EQ(walking.join(QLatin1Char(',')).toStdString(), "verbale.dati in uso");
    // The walking mark must be cleared once the render finishes.
    EXPECT_FALSE(data.isWalking(QStringLiteral("verbale.dati")));

    // Inside its own walk the function refuses, with the template's line.
    auto inside = parseTemplate(QByteArray(R"(<report>
        <dataset name="dati" source="verbale.dati"/>
        <data dataset="dati"><band height="5"><text width="100" height="5">[FILTRA()]</text></band></data>
      </report>)"),
                                QStringLiteral("verbale.frf"), &data.functions);
    try {
        render(*inside, data, fixedTime());
        FAIL();
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.message().toStdString(), "verbale.frf, riga 3: archivio in uso");
    }
    // The walking mark must be cleared even when the walk ends in an exception; otherwise later
    // renders would find the set still in use.
    EXPECT_FALSE(data.isWalking(QStringLiteral("verbale.dati")));
}

TEST_F(Layout, CompositeCallsTheHostBeforeEachPartAndPass) {
    // The host binds a title per part; the two-pass part is announced for both passes.
    QString title;
    QStringList calls;
    // The hook receives a part index starting at 0, the template's file name, and a pass number
    // starting at 1. It updates the title that TITOLO returns before each part or pass is laid
    // out.
    data.onPartStart = [&](int part, const QString& file, int pass) {
        calls << QStringLiteral("%1:%2:%3").arg(part).arg(file).arg(pass);
        title = QStringLiteral("Parte %1, passata %2").arg(part + 1).arg(pass);
    };
    data.onVariable = [&](const QString& name) -> std::optional<Value> {
        if (name == QLatin1String("TITOLO"))
            return Value(title);
        return std::nullopt;
    };
    auto first = parseTemplate(QStringLiteral(R"(<report>%1
        <page-footer height="6"><text width="100" height="5">[TITOLO], pagina [PAGE] di [TOTALPAGES]</text></page-footer>
        <title height="10"><text width="100" height="5">[TITOLO]</text></title>
      </report>)")
                                   .arg(QLatin1String(kPage))
                                   .toUtf8(),
                               QStringLiteral("verbale.frf"));
    auto second = parseTemplate(QStringLiteral(R"(<report two-pass="true">%1
        <dataset name="alunni"/>
        <page-footer height="6"><text width="100" height="5">Allegato, pagina [PAGE] di [TOTALPAGES]</text></page-footer>
        <title height="10"><text width="100" height="5">[TITOLO]</text></title>
        <data name="righe" dataset="alunni" where="alunni.iSitId &lt;= 9"><band height="8"><text width="100" height="5">[LINE]/[TOTALLINES('righe')] [alunni.sAnaCognome]</text></band></data>
      </report>)")
                                    .arg(QLatin1String(kPage))
                                    .toUtf8(),
                                QStringLiteral("allegato.frf"));
    const Document doc = renderComposite({first.get(), second.get()}, data, fixedTime());
    // The single-pass part is announced once and the two-pass part is announced once for each
    // pass, always in part order.
    EXPECT_EQ(calls.join(QLatin1Char(' ')).toStdString(), "0:verbale.frf:1 1:allegato.frf:1 1:allegato.frf:2");
    expectGolden(doc, "compositehooks");
}

// The girls' block needs 5 + 5·5 + 5 = 35 mm and the boys' block 5 + 7·5 + 5 = 45 mm. Together
// they exceed the 70 mm body, so keep-together moves the whole second block to page 2 rather than
// splitting it.
TEST_F(Layout, AGroupKeptTogetherStartsANewPageWhenItWouldBreak) {
    // Students by sex: the 5 girls' block fits on the first page, the 7 boys' block does not
    // fit below it and starts the second page whole.
    const Document doc = run(QStringLiteral(R"(<report>%1
        <dataset name="alunni"/>
        <data dataset="alunni">
          <group key="alunni.sSesso" keep-together="true">
            <header height="5"><text width="100" height="5" bold="true">Sesso [alunni.sSesso]</text></header>
            <footer height="5"><text width="100" height="5">[COUNT()] alunni</text></footer>
          </group>
          <band height="5"><text width="100" height="5">[alunni.sAnaCognome]</text></band>
        </data>
      </report>)")
                                 .arg(QLatin1String(kPage)));
    ASSERT_EQ(doc.pages.size(), 2u);
    expectGolden(doc, "keeptogether");
}

} // namespace
