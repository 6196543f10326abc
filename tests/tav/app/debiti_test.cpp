// The previous-year debt charts, the debt print with its preview in the main window, and the
// side bar's commands that open them.
#include "tavfixture.h"

#include "tav/app/dmTavAttivazioni.h"
#include "tav/app/dmTavStampe.h"
#include "tav/app/fmTavAnteprima.h"
#include "tav/app/fmTavDebitiP.h"
#include "tav/app/fmTavMain.h"
#include "tav/app/fmTavQuadroMat.h"
#include "tav/app/fmTavStampaDeb.h"
#include "tav/app/frHlhCruChart.h"
#include "tav/app/tavForms.h"

#include "framework/commands/KrAttCommands.h"

#include "platform/report/exporters.h"
#include "platform/report/preview/reportpreview.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using tavtest::Row;
using tavtest::TavRoot;

namespace {

// One row of materie.cds with fixed averages and no absences. debitiP is 1 for a cleared
// previous-year debt, 0 for one not cleared and -1 for none; current is the current-year debt
// text.
Row debt(int id, const char* name, const char* subject, int debitiP, const char* current = "") {
    return Row{{"iidAlunno", id}, {"sCognomeNome", name}, {"sMatLDesc", subject}, {"fMediaVot", 6}, {"fMediaVtp", 6},
               {"NC", 0},         {"DebitiP", debitiP},   {"sDtdLDesc", current}, {"iOreAss", 0}};
}

// Inglese 1 cleared and 2 not; Fisica 2 cleared and 1 not; religion 1 not cleared (counted
// overall only); Storia without debts; Bianchi has a current-year debt only.
QList<Row> debts() {
    return {debt(1, "Rossi Mario", "Inglese", 1), debt(2, "Bianchi Anna", "Inglese", -1, "Carenza lieve"),
            debt(3, "Verdi Luca", "Inglese", 0),  debt(4, "Neri Sara", "Inglese", 0),
            debt(1, "Rossi Mario", "Fisica", 0),  debt(3, "Verdi Luca", "Fisica", 1),
            debt(5, "Gialli Ugo", "Fisica", 1),   debt(4, "Neri Sara", "RELIGIONE", 0),
            debt(1, "Rossi Mario", "Storia", -1), debt(5, "Gialli Ugo", "Storia", -1)};
}

struct Debiti : WithKrApp, testing::Test {
    // Each test starts with a class folder whose materie.cds is built from debts(), set as the
    // data folder before any window reads it.
    Debiti() {
        folder = root.dataFolder(QStringLiteral("classe"), true, false);
        tavtest::writeRows(folder + QStringLiteral("/materie.cds"), tav::subjectFields(), debts());
        SetTavDataFolder(folder);
    }
    QStringList texts() const {
        // The texts the scripted responder collected, in order, ready to compare with an expected
        // list.
        QStringList t;
        for (const KrMessage& m : responder.messages)
            t << m.text;
        return t;
    }
    TavRoot root;
    QString folder;
    ScriptedResponder responder;
};

} // namespace

TEST_F(Debiti, ChartsOverallAndPerSubject) {
    TfmTavDebitiP w;
    EXPECT_TRUE(responder.messages.isEmpty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Debiti Anno Precedente"));
    // 3 cleared and 4 not (religion included): 42 % cleared, its complement not.
    const QList<QAbstractSeries*> pie = w.frTorta->Chart()->series();
    ASSERT_EQ(pie.size(), 1);
    QStringList slices;
    for (const QPieSlice* s : static_cast<QPieSeries*>(pie[0])->slices())
        slices << QStringLiteral("%1=%2").arg(s->label()).arg(s->value());
    // The cleared share is cut to a whole number and the other slice is its complement: 3 of 7 is
    // 42.86, shown as 42, which leaves 58. The not-cleared slice comes first.
    EXPECT_EQ(slices, QStringList({"% Debiti Non Sanati: 58=58", "% Debiti Sanati: 42=42"}));
    EXPECT_EQ(w.frTorta->TitleLines(), QStringList({"Debiti precedenti", "Sanati / Non sanati"}));

    const QList<QAbstractSeries*> bars = w.frMaterie->Chart()->series();
    ASSERT_EQ(bars.size(), 1);
    auto* series = static_cast<QHorizontalBarSeries*>(bars[0]);
    ASSERT_EQ(series->count(), 2);
    QStringList categories;
    for (QAbstractAxis* axis : w.frMaterie->Chart()->axes(Qt::Vertical))
        if (auto* c = qobject_cast<QBarCategoryAxis*>(axis))
            categories = c->categories();
    // Drawn from the bottom: the first subject in name order at the top.
    EXPECT_EQ(categories, QStringList({"Inglese", "Fisica"})); // Storia has no previous-year debt
    auto values = [](const QBarSet* set) {
        QStringList v;
        for (int i = 0; i < set->count(); ++i)
            v << QString::number(set->at(i));
        return set->label() + QLatin1Char(' ') + v.join(QLatin1Char(','));
    };
    // Same rule per subject. Inglese has 1 of 3 cleared, giving 33 and 67; Fisica has 2 of 3,
    // giving 66 and 34. The not-cleared set is listed first.
    EXPECT_EQ(values(series->barSets()[0]), QStringLiteral("% Debiti non sanati 67,34"));
    EXPECT_EQ(values(series->barSets()[1]), QStringLiteral("% Debiti sanati 33,66"));
}

TEST_F(Debiti, MessagesWithoutTheFileOrWithoutDebts) {
    // The first folder gives only the missing-file message and an empty pie. The second gives only
    // the no-debts message and an empty bar chart.
    SetTavDataFolder(root.dataFolder(QStringLiteral("senza materie"), true, false));
    {
        TfmTavDebitiP w;
        EXPECT_EQ(texts(), QStringList({"Impossibile trovare il file materie.cds."}));
        EXPECT_TRUE(w.frTorta->Chart()->series().isEmpty());
    }
    // Cleared so the second window's messages are checked on their own.
    responder.messages.clear();
    SetTavDataFolder(root.dataFolder(QStringLiteral("senza debiti"), true, true));
    TfmTavDebitiP w;
    EXPECT_EQ(texts(), QStringList({"Non ci sono debiti dell'anno precedente caricati nel file."}));
    EXPECT_TRUE(w.frMaterie->Chart()->series().isEmpty());
}

TEST_F(Debiti, DebtPrintMarksEachCellInItsColumn) {
    const std::optional<rpt::Document> doc = TfmTavStampaDeb::DebtPrint();
    ASSERT_TRUE(doc.has_value());
    ASSERT_EQ(doc->pages.size(), 1u);
    // Headings by their left edge; each student's marks under them.
    QMap<double, QString> headings;
    // Cells are grouped by grid row and keyed by their left edge, so each mark is matched to the
    // heading at the same x.
    QMap<int, QMap<double, QString>> rows;
    QStringList texts;
    for (const rpt::Box& b : doc->pages[0].boxes) {
        if (b.kind != rpt::Box::Kind::Text)
            continue;
        const QString text = b.lines.join(QLatin1Char(' '));
        texts << text;
        if (b.bandKind == rpt::BandKind::GridHeader)
            headings.insert(b.rect.left(), text);
        else if (b.bandKind == rpt::BandKind::GridRow)
            rows[b.row].insert(b.rect.left(), text);
    }
    // Only subjects with a previous-year debt get a column. Storia has none, and RELIGIONE gets no
    // column even though Neri's uncleared religion debt counted in the pie.
    EXPECT_EQ(headings.values(), QStringList({"Alunni", "Fisica", "Inglese"}));
    QStringList table;
    for (const auto& row : rows) {
        QStringList cells;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            cells << headings.value(it.key()) + QLatin1Char('=') + it.value();
        table << cells.join(QLatin1Char(' '));
    }
    // Rows run in name order, with a blank where a student has no previous-year debt in that
    // subject. Bianchi's cells are all blank: her Inglese value is -1, and she has only a
    // current-year debt.
    EXPECT_EQ(table, QStringList({"Alunni=Bianchi Anna Fisica= Inglese=", "Alunni=Gialli Ugo Fisica=S Inglese=",
                                  "Alunni=Neri Sara Fisica= Inglese=N", "Alunni=Rossi Mario Fisica=N Inglese=S",
                                  "Alunni=Verdi Luca Fisica=S Inglese=N"}));
    for (const char* t : {"Quadro dei debiti", "3A - Liceo classico", "Primo periodo 2024/2025", "Legenda",
                          "N = Debito non saldato anno precedente", "S = Debito saldato anno precedente",
                          "Statistiche Scrutinio - Scolvia"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;

    // Saved as PDF, the marks are in the text of the page.
    const QString pdf = root.dir.filePath(QStringLiteral("debiti.pdf"));
    rpt::exportDocument(*doc, rpt::ExportFormat::Pdf, pdf);
    QProcess text;
    // pdftotext is looked up on the PATH. With -layout, each student's marks stay on the line with
    // the name.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(-1));
    const QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\n'));
    auto line = [&](const QString& name) {
        for (const QString& l : lines)
            if (l.contains(name))
                return l.simplified();
        return QString();
    };
    // Blank cells vanish under simplified(), so Neri's line reads only N and Gialli's only S.
    EXPECT_EQ(line(QStringLiteral("Rossi Mario")), QStringLiteral("Rossi Mario N S"));
    EXPECT_EQ(line(QStringLiteral("Neri Sara")), QStringLiteral("Neri Sara N"));
    EXPECT_EQ(line(QStringLiteral("Gialli Ugo")), QStringLiteral("Gialli Ugo S"));
}

TEST_F(Debiti, SideBarCommandsOpenTheWindowsAndTheDebtPreviewStaysInTheMainWindow) {
    TavRegisterForms();
    TdmTavAttivazioni dm;
    TfmTavMain main(&dm, 0);
    TdmTavStampe stampe(&dm);
    main.show();
    for (TKrCustomAtt* command :
         std::initializer_list<TKrCustomAtt*>{dm.xafQuadri, dm.xafDebitiP, dm.xafStampaDeb, dm.xacFascicolo})
        EXPECT_TRUE(command->Enabled()) << command->Caption().toStdString();
    dm.xafQuadri->Execute();
    dm.xafDebitiP->Execute();
    ASSERT_EQ(main.ChildWindows().size(), 2);
    EXPECT_TRUE(qobject_cast<TfmTavQuadroMat*>(main.ChildWindows()[0]));
    EXPECT_TRUE(qobject_cast<TfmTavDebitiP*>(main.ChildWindows()[1]));
    dm.xafQuadri->Execute(); // never a second one
    EXPECT_EQ(main.ChildWindows().size(), 2);

    dm.xafStampaDeb->Execute();
    ASSERT_EQ(main.ChildWindows().size(), 3);
    // The print form closes itself and is deleted later. Processing events and then the deferred
    // deletes removes it, so the preview is left as the third child.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The form closed itself; the preview is the main window's.
    QStringList windows;
    for (QWidget* w : main.ChildWindows())
        windows << w->objectName();
    EXPECT_EQ(windows, QStringList({"fmTavQuadroMat", "fmTavDebitiP", "fmTavAnteprima"}));
    auto* preview = qobject_cast<TfmTavAnteprima*>(main.ChildWindows()[2]);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Anteprima - Quadro dei debiti"));
    EXPECT_TRUE(responder.messages.isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    main.CloseAllChildren();
}

TEST_F(Debiti, DebtPrintWithAFileMissingSaysSoAndStaysOpen) {
    SetTavDataFolder(root.dataFolder(QStringLiteral("solo generale"), true, false));
    // QPointer becomes null when the form is deleted. Clicking sbChiudi and running the deferred
    // deletes must destroy the form, which the last check shows.
    QPointer<TfmTavStampaDeb> w = new TfmTavStampaDeb;
    w->show();
    QCoreApplication::processEvents();
    // With only the general file, the form reports the failure in its status label and in one
    // message, and stays visible.
    EXPECT_EQ(w->lbStato->text(), QStringLiteral("Impossibile caricare le stampe"));
    EXPECT_EQ(texts(), QStringList({"Impossibile avviare la stampa. Controllare le impostazioni."}));
    EXPECT_TRUE(w->isVisible());
    QTest::mouseClick(w->sbChiudi, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}
