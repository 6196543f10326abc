// The credits page of the class board on the demo class (fourth and fifth year): "Calcola i
// crediti" against the credits the demo was written with by its own rules, the students left
// without an outcome, the save that keeps every earlier year, and typed amounts.
#include "demoboard.h"

#include "gev/board/frdunCarCre.h"
#include "gev/board/frdunCarVot.h"
#include "gev/board/frdunEsMeCr.h"
#include "gev/board/studentsummary.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/table.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using boardtest::DemoFolders;

QString creditFile(const QString& folder) { return classdata::workFilePath(folder, QStringLiteral("ClsCre.xml")); }

// The demo class of a course year whose stored credits of this year are taken away (all
// amounts 0) after remembering how the side summary showed them, and whose student with
// first-term shortfalls has no final outcome yet.
struct CreditsBoard : WithKrApp, DemoFolders {
    ScriptedResponder responder;
    TdmdunDataSets ds;
    TdmdunActivations act;
    QPointer<TfmdunCarCls> board;
    QHash<int, QString> expected; // iSitId → the credit text the demo's own rules gave
    int withoutOutcome = 0;

    static mkclass::Options optionsFor(int courseYear) {
        mkclass::Options options;
        options.courseYear = courseYear;
        return options;
    }
    explicit CreditsBoard(int courseYear) : DemoFolders(optionsFor(courseYear)) {
        dpk::Table session;
        session.open(classdata::workFilePath(folder, QStringLiteral("ClsSes.xml")));
        session.first();
        const qint64 year = session.field(u"iAnsId").asInt();
        dpk::Table cre;
        cre.open(creditFile(folder));
        for (cre.first(); !cre.eof(); cre.next()) {
            if (cre.field(u"iAnsId").asInt() != year)
                continue;
            if (cre.field(u"iCreOutBanda").asInt() == 0 && !cre.field(u"iCrePerMedia").isNull())
                expected.insert(int(cre.field(u"iSitId").asInt()),
                                board::StudentSummary::CreditText(int(cre.field(u"iCrePerMedia").asInt()),
                                                                  cre.field(u"iCreSosp").asInt() != 0,
                                                                  cre.field(u"iCreFrmSco").asInt() != 0));
            cre.edit();
            for (const char16_t* f : {u"iCrePerMedia", u"iCreFrmSco", u"iCreSosp", u"iCreCredito"})
                cre.field(QStringView(f)).setInt(0);
            cre.post();
        }
        cre.saveToFile(creditFile(folder));
        // The student with first-term shortfalls has no outcome yet.
        dpk::Table alu;
        alu.open(classdata::workFilePath(folder, QStringLiteral("ClsAlu.xml")));
        withoutOutcome =
            int(alu.lookup(QStringLiteral("iSitPosReg"), {mkclass::kRegWeak}, QStringLiteral("iSitId")).toInt());
        dpk::Table fin;
        fin.open(classdata::workFilePath(folder, QStringLiteral("ClsFin.xml")));
        if (fin.locate(QStringLiteral("iSitId"), withoutOutcome))
            fin.remove();
        fin.saveToFile(classdata::workFilePath(folder, QStringLiteral("ClsFin.xml")));
        board = boardtest::openClassBoard(ds, act, folder, QSize(1280, 720));
    }
    ~CreditsBoard() {
        TfmdunCarSave::SetResponder({});
        delete board.data();
        KrSetRegistryFile(dir.filePath(QStringLiteral("nessuno.ini")));
    }
};

TEST(DemoCredits, TheWholeClassAsTheDemosOwnRulesGaveAndASaveThatKeepsEarlierYears) {
    for (int courseYear : {4, 5}) {
        SCOPED_TRACE(courseYear);
        CreditsBoard b(courseYear);
        ASSERT_TRUE(b.board && b.board->Caricato());
        ASSERT_TRUE(b.board->PaginaVisibile(TfmdunCarCls::pgCre));
        const TfrdunEsMeCr& side = *b.board->frdunCarClsVot->frdunEsMeCr1;
        QAction& calcola = *b.board->frdunCarClsVot->tbDebiti;
        EXPECT_TRUE(calcola.isVisible());
        int dialogs = 0;
        TfmdunCarSave::SetResponder([&](TfmdunCarSave&) { return ++dialogs, int(TfmdunCarSave::NonSalvare); });
        b.responder.messages.clear();
        b.responder.answers = {mrYes};
        calcola.trigger();
        ASSERT_GE(b.responder.messages.size(), 2);
        EXPECT_EQ(b.responder.messages[0].text,
                  QStringLiteral("Applicare l'automatismo?\r\nVerranno calcolati i crediti per gli alunni ammessi."));
        // The student without an outcome is named and left as he was.
        EXPECT_TRUE(b.responder.messages[1].text.startsWith(QStringLiteral("Crediti non calcolati")));
        const int untouchedRow = side.RiepilogoMostrato().RigaDi(b.withoutOutcome);
        ASSERT_GT(untouchedRow, 0);
        const TRecAna* untouched = b.board->frdunCarClsCre->StudenteRiga(untouchedRow);
        EXPECT_TRUE(b.responder.messages[1].text.contains(untouched->sAnaCognome));
        EXPECT_EQ(side.grDettaglio->Cells(TfrdunEsMeCr::colCredito, untouchedRow), QStringLiteral("0"));

        int compared = 0, plusOne = 0, suspended = 0;
        for (int r = 1; r < side.grDettaglio->RowCount(); ++r) {
            const int sit = side.Alunno(r);
            const QString shown = side.grDettaglio->Cells(TfrdunEsMeCr::colCredito, r);
            if (sit == b.withoutOutcome)
                continue;
            const QString state = side.grDettaglio->Cells(TfrdunEsMeCr::colStato, r);
            if (state == QLatin1String("2") || state == QLatin1String("11")) {
                EXPECT_EQ(shown, QStringLiteral("0")) << r;
                continue;
            }
            if (!b.expected.contains(sit))
                continue;
            EXPECT_EQ(shown, b.expected.value(sit)) << r;
            ++compared;
            plusOne += shown.endsWith(QLatin1String("+1"));
            suspended += shown.endsWith(QLatin1String("(1)"));
        }
        EXPECT_GT(compared, 10);
        EXPECT_GT(plusOne, 0);
        EXPECT_GT(suspended, 0);
        // A final-year class passes the closing checks and the save dialog, and stays open.
        EXPECT_EQ(dialogs, courseYear == 5 ? 1 : 0);
        ASSERT_TRUE(b.board);
        EXPECT_TRUE(b.board->frdunCarClsVot->PermessoChiusura);

        const QStringList before = boardtest::otherYearsRows(creditFile(b.folder), b.ds.AnsId);
        b.board->frdunCarClsCre->SalvaFile();
        EXPECT_EQ(boardtest::otherYearsRows(creditFile(b.folder), b.ds.AnsId), before);
        dpk::Table t;
        t.open(creditFile(b.folder));
        QSet<qint64> ids;
        for (t.first(); !t.eof(); t.next())
            if (const qint64 id = t.field(u"iCreId").asInt(); id != 0) {
                EXPECT_FALSE(ids.contains(id)) << id;
                ids.insert(id);
            }
    }
}

// Typed amounts: whole numbers of 0 or more; "6.5" and words are refused, a negative number is
// ignored; earlier years take nothing while the settings do not allow it.
TEST(DemoCredits, TypedAmountsAndEarlierYears) {
    CreditsBoard b(5);
    TfrdunCarCre& page = *b.board->frdunCarClsCre;
    TvikStringGrid& g = *page.grGrid;
    b.board->pcMain->SelectPage(TfmdunCarCls::pgCre);
    const int current = g.ColCount() - 1;
    const int row = 1;
    ASSERT_EQ(g.Col(), current);
    ASSERT_TRUE(g.MoveTo(current, row));
    ASSERT_TRUE(g.Editing());
    const TRecCre& rec = *page.Foglio().Record(current, row);
    const struct {
        const char* typed;
        bool accepted;
        int stored;
    } cases[] = {{"12", true, 12}, {"6.5", false, 12}, {"dodici", false, 12}, {"-3", true, 12}, {"", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        g.SetCells(current, row, QString::fromUtf8(c.typed));
        EXPECT_EQ(g.MoveTo(current, row + 1), c.accepted);
        EXPECT_EQ(rec.iCreCredito, c.stored);
        if (c.accepted) {
            EXPECT_EQ(g.Cells(current, row), c.stored ? QString::number(c.stored) : QString());
            ASSERT_TRUE(g.MoveTo(current, row));
        }
    }
    // An earlier year: no typing, no calculation, no activity list.
    ASSERT_TRUE(g.MoveTo(current - 1, row));
    EXPECT_FALSE(g.Editing());
    EXPECT_FALSE(page.aCalcCreMed->isEnabled());
    EXPECT_FALSE(page.frdunCreSco->isEnabled());
    b.ds.PreviousYearsCredits = true;
    ASSERT_TRUE(g.MoveTo(current, row));
    ASSERT_TRUE(g.MoveTo(current - 1, row));
    EXPECT_TRUE(g.Editing());
    EXPECT_FALSE(page.aCalcCreMed->isEnabled());
}

} // namespace
