// The minutes' wizard as the user drives it: the main prints offered by the kind of meeting,
// the custom prints, the buttons of each step, the summary after going back and forward, the
// order, and the one document "Fine" prints.

#include "gev/prints/fmGevWizVerbale.h"

#include "tests/gev/prints/wizcatalogue.h"

#include "gev/app/gevUGlobals.h"
#include "gev/prints/dmgevReport.h"
#include "tools/mkclass/democlass.h"

#include "KrTestSupport.h"

#include "platform/report/document.h"
#include "platform/report/engine.h"

#include "framework/forms/KrPageControl.h"
#include <QDir>

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

using wiztest::Row;

// Main prints in folder 10 carry sfi 0, 1 or 2. Every attachment has sfi 0, so all three are
// offered for either kind of meeting.
const std::vector<Row> kRows = {
    {"any.frf", "Verbale qualsiasi", 10, 0}, {"term.frf", "Verbale intermedio", 10, 1},
    {"final.frf", "Verbale finale", 10, 2},  {"../x.frf", "Fuori cartella", 10, 0},
    {"tab.frf", "Tabellone", 9, 0},          {"lettere.frf", "Lettere", 9, 0},
    {"elenco.frf", "Elenco", 9, 0},
};

// Each test calls open to build the catalogue, a demo class and the wizard. The wizard sits in an
// optional so it is created only after the work folder and report module exist.
class WizVerbale : public testing::Test, public WithKrApp {
protected:
    void open(mkclass::Session session) {
        ASSERT_TRUE(dir.isValid());
        // The catalogue is the GEV subfolder, so the x.frf written one level up is a real file
        // that "../x.frf" would reach.
        catalogue = dir.path() + QStringLiteral("/GEV");
        wiztest::writeCatalogue(catalogue, kRows);
        wiztest::writeTemplate(dir.path() + QStringLiteral("/x.frf"), QStringLiteral("Fuori cartella"));
        wiztest::writeTemplate(catalogue + QStringLiteral("/mio.frf"), QStringLiteral("Mio verbale"));
        const QString work = dir.path() + QStringLiteral("/5B");
        QDir().mkpath(work);
        mkclass::Options options;
        options.session = session;
        options.students = 8;
        // Writes a demo class of 8 students with the requested session into 5B and makes it the
        // work folder, with a trailing slash.
        mkclass::writeDemoClass(work, options);
        SetGevWorkFolder(work + QLatin1Char('/'));
        // The report module is created only if none exists yet, so repeated opens share one.
        if (!dmgevReport())
            MakeReportModule(QCoreApplication::instance());
        // emplace destroys any wizard from an earlier open in the same test before building a new
        // one.
        wizard.emplace();
        wizard->SetFreeOnClose(false);
        // Captures the document "Fine" builds in shown instead of displaying it.
        wizard->Previewer = [this](rpt::Document doc) { shown = std::move(doc); };
        wizard->SetCatalogue(catalogue, QStringLiteral("cartelle.cds"), QStringLiteral("stampe.cds"));
        wizard->show();
    }
    // Clears the work folder so the next test does not inherit this one's class.
    void TearDown() override { SetGevWorkFolder(QString()); }

    // Reads column 0 of each top-level row, in display order.
    static QStringList rows(const QTreeWidget* list) {
        QStringList titles;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            titles << list->topLevelItem(i)->text(0);
        return titles;
    }
    static QStringList rows(const QListWidget* list) {
        QStringList titles;
        for (int i = 0; i < list->count(); ++i)
            titles << list->item(i)->text();
        return titles;
    }
    // Clicks the row titled `title` (with Ctrl to add it to a selection).
    static void click(QTreeWidget* list, const QString& title, Qt::KeyboardModifiers modifiers = {}) {
        // Exactly one row must match; otherwise the test fails and the helper returns without
        // clicking.
        const QList<QTreeWidgetItem*> found = list->findItems(title, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << title.toStdString();
        // Clicks the centre of the row inside the viewport, so selection goes through the list's
        // own mouse handling, as a user's click would.
        const QRect r = list->visualItemRect(found.front());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, r.center());
    }
    void expectButtons(bool back, bool next, bool fine) {
        EXPECT_EQ(wizard->bbBack->isEnabled(), back);
        EXPECT_EQ(wizard->bbNext->isEnabled(), next);
        EXPECT_EQ(wizard->bbOk->isEnabled(), fine);
    }
    // Steps are pages 0, 1 and 2 of the page control.
    int page() const { return wizard->pcWizard->currentIndex(); }

    QTemporaryDir dir;
    QString catalogue;
    // Its messages list is checked to be empty, so any message the wizard raises fails the test.
    ScriptedResponder responder;
    std::optional<TfmGevWizVerbale> wizard;
    std::optional<rpt::Document> shown;
};

TEST_F(WizVerbale, MainPrintsFollowTheKindOfMeeting) {
    struct Case {
        mkclass::Session session;
        QStringList expected;
    };
    // Intermediate meetings get sfi 0 and 1, and final meetings sfi 0 and 2.
    for (const Case& c :
         {Case{mkclass::Session::Intermedia,
               {QStringLiteral("Verbale qualsiasi"), QStringLiteral("Verbale intermedio")}},
          Case{mkclass::Session::Finale, {QStringLiteral("Verbale qualsiasi"), QStringLiteral("Verbale finale")}}}) {
        open(c.session);
        EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Creazione guidata verbale"));
        EXPECT_EQ(wizard->lbPage->text(), QStringLiteral("Fase 1: Scelta corpo principale della stampa."));
        // "../x.frf" names a template outside the catalogue folder: never offered.
        EXPECT_EQ(rows(wizard->lvPrincipale), c.expected);
        EXPECT_TRUE(responder.messages.isEmpty());
    }
}

TEST_F(WizVerbale, ACustomTemplateIsOfferedUnderPersonalizzate) {
    open(mkclass::Session::Finale);
    QTest::mouseClick(wizard->rbPrincipalePersonalizzate, Qt::LeftButton);
    EXPECT_EQ(rows(wizard->lvPrincipale), QStringList{QStringLiteral("mio.frf")});
    EXPECT_EQ(wizard->lvPrincipale->headerItem()->text(0), QStringLiteral("Stampa personalizzata"));
    QTest::mouseClick(wizard->rbPrincipaleStandard, Qt::LeftButton);
    EXPECT_EQ(rows(wizard->lvPrincipale).size(), 2);
}

TEST_F(WizVerbale, ForwardNeedsAChoiceAndBackAndForwardListsTheMainPrintOnce) {
    open(mkclass::Session::Finale);
    // On entry nothing is chosen, so no button is enabled.
    expectButtons(false, false, false);
    click(wizard->lvPrincipale, QStringLiteral("Verbale finale"));
    expectButtons(false, true, false);
    wizard->bbNext->click();
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(wizard->lbPage->text(), QStringLiteral("Fase 2: Scelta allegati."));
    expectButtons(true, false, false);
    // The page control's own keys cannot skip the choice either.
    EXPECT_FALSE(wizard->GoToPage(2));
    click(wizard->lvAllegati, QStringLiteral("Tabellone"));
    expectButtons(true, true, false);
    wizard->bbNext->click();
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(wizard->lbPage->text(), QStringLiteral("Fase 3: Riepilogo e ordine."));
    expectButtons(true, false, true);
    const QStringList once = {QStringLiteral("Verbale finale"), QStringLiteral("Tabellone")};
    EXPECT_EQ(rows(wizard->lbOrdine), once);

    // Going back and forward keeps the choices, and the rebuilt summary still lists the main print
    // once.
    wizard->bbBack->click();
    wizard->bbBack->click();
    EXPECT_EQ(page(), 0);
    wizard->bbNext->click();
    wizard->bbNext->click();
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(rows(wizard->lbOrdine), once);
}

TEST_F(WizVerbale, FinePrintsOneDocumentInTheChosenOrderNumberedThroughout) {
    open(mkclass::Session::Finale);
    click(wizard->lvPrincipale, QStringLiteral("Verbale finale"));
    wizard->bbNext->click();
    click(wizard->lvAllegati, QStringLiteral("Lettere"));
    // Ctrl adds to the selection; the summary follows selection order, not list order.
    click(wizard->lvAllegati, QStringLiteral("Tabellone"), Qt::ControlModifier);
    wizard->bbNext->click();
    // Selection order: "Lettere" first, then "Tabellone".
    ASSERT_EQ(rows(wizard->lbOrdine),
              (QStringList{QStringLiteral("Verbale finale"), QStringLiteral("Lettere"), QStringLiteral("Tabellone")}));
    // Nothing moves at the top; "Tabellone" goes up one place.
    wizard->lbOrdine->setCurrentRow(0);
    // The move-up button is disabled on the top row.
    EXPECT_FALSE(wizard->sbSu->isEnabled());
    wizard->lbOrdine->setCurrentRow(2);
    QTest::mouseClick(wizard->sbSu, Qt::LeftButton);
    const QStringList order = {QStringLiteral("Verbale finale"), QStringLiteral("Tabellone"),
                               QStringLiteral("Lettere")};
    ASSERT_EQ(rows(wizard->lbOrdine), order);
    // The current row follows the moved item to its new place.
    EXPECT_EQ(wizard->lbOrdine->currentRow(), 1);

    QTest::mouseClick(wizard->bbOk, Qt::LeftButton);
    // The streamed message is evaluated only on failure, so front() is never called on an empty
    // list.
    ASSERT_TRUE(responder.messages.isEmpty()) << responder.messages.front().text.toStdString();
    ASSERT_TRUE(shown.has_value());
    // Three one-page templates merged give three pages.
    ASSERT_EQ(shown->pages.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(rpt::findText(*shown, order[p]).empty());
        const std::vector<rpt::FindHit> title = rpt::findText(*shown, order[p]);
        ASSERT_FALSE(title.empty());
        EXPECT_EQ(title.front().page, p);
        // The page count runs across the whole merged document, so each "Pagina N di 3" appears
        // once, on page N-1.
        const std::vector<rpt::FindHit> number = rpt::findText(*shown, QStringLiteral("Pagina %1 di 3").arg(p + 1));
        ASSERT_EQ(number.size(), 1u);
        EXPECT_EQ(number.front().page, p);
    }
    // Fine closes the dialog as accepted.
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
}

} // namespace
