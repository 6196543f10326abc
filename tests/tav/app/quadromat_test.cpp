// The subject board window: the subject list, the board of a subject chosen from it on the
// two bases, its colours and print, and the charts window it opens.
#include "tavfixture.h"

#include "tav/app/fmTavMaterieGrafici.h"
#include "tav/app/fmTavQuadroMat.h"

#include <QAbstractItemModelTester>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using tavtest::Row;
using tavtest::TavRoot;

namespace {

// A subject name with an apostrophe, which is also longer than the "Disegno e storia" subject that
// is its prefix.
const char* const kArte = "Disegno e storia dell'arte";

// "Disegno e storia dell'arte": Rossi 8 (M, cleared), Bianchi 5 (F, not cleared, current
// debt), Verdi not classified (M, not cleared), Neri 7 (F), Gialli 6 (M); and the subjects
// around it.
QList<Row> subjects() {
    // Builds one subjects-file row. iOreAss is set to the student id, so each printed hours figure
    // shows whose line it is.
    auto m = [](int id, const char* name, const char* subject, QVariant vot, QVariant vtp, int nc, int debitiP,
                const char* current = "") {
        return Row{{"iidAlunno", id},    {"sCognomeNome", name}, {"sMatLDesc", subject},
                   {"fMediaVot", vot},   {"fMediaVtp", vtp},     {"NC", nc},
                   {"DebitiP", debitiP}, {"iOreAss", id},        {"sDtdLDesc", current}};
    };
    // The extra rows test exact name matching with "Disegno e storia". RELIGIONE and Condotta rows
    // never reach the subject list.
    return {m(1, "Rossi Mario", kArte, 8, 7, 0, 1),
            m(2, "Bianchi Anna", kArte, 5, 6, 0, 0, "Carenza grave"),
            m(3, "Verdi Luca", kArte, QVariant(), QVariant(), 1, 0),
            m(4, "Neri Sara", kArte, 7, 9, 0, -1),
            m(5, "Gialli Ugo", kArte, 6, 5.5, 0, -1),
            m(1, "Rossi Mario", "Disegno e storia", 3, 3, 0, -1),
            m(1, "Rossi Mario", "RELIGIONE", 10, 10, 0, -1),
            m(1, "Rossi Mario", "Condotta", 9, 9, 0, -1),
            m(2, "Bianchi Anna", "Matematica", 6, 6, 0, -1)};
}

struct QuadroMat : WithKrApp, testing::Test {
    QuadroMat() {
        // Only the general file comes from dataFolder; the subjects file is written with the rows
        // above.
        folder = root.dataFolder(QStringLiteral("classe"), true, false);
        tavtest::writeRows(folder + QStringLiteral("/materie.cds"), tav::subjectFields(), subjects());
        SetTavDataFolder(folder);
    }

    // Chooses the subject as the user does: the list's keys.
    static void choose(QComboBox* list, const QString& item) {
        list->setFocus();
        // ASSERT_GE inside this helper ends only the helper, not the test, when the item is
        // missing.
        const int index = list->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        while (list->currentIndex() < index)
            QTest::keyClick(list, Qt::Key_Down);
        while (list->currentIndex() > index)
            QTest::keyClick(list, Qt::Key_Up);
    }

    // Like the grid's display column, but any role can be read.
    static QStringList column(const TfmTavQuadroMat& w, int col, int role = Qt::DisplayRole) {
        QStringList texts;
        const QAbstractItemModel* m = w.grGrid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            texts << m->index(r, col).data(role).toString();
        return texts;
    }

    TavRoot root;
    QString folder;
    ScriptedResponder responder;
};

} // namespace

TEST_F(QuadroMat, SubjectWithAnApostropheChosenFromTheList) {
    TfmTavQuadroMat w;
    QAbstractItemModelTester tester(w.grGrid->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    w.show();
    EXPECT_TRUE(responder.messages.isEmpty());
    EXPECT_EQ(w.lbTitolo->text(), QStringLiteral("Quadro delle materie. 3A - Liceo classico, Primo periodo 2024/2025"));
    EXPECT_EQ(w.cbMaterie->placeholderText(), QStringLiteral("---------------------"));
    // Nothing is chosen at first: the grid is empty and the charts button is off until a subject
    // is picked.
    EXPECT_EQ(w.cbMaterie->currentIndex(), -1);
    QStringList items;
    for (int i = 0; i < w.cbMaterie->count(); ++i)
        items << w.cbMaterie->itemText(i);
    // One entry per subject name, without RELIGIONE and Condotta.
    EXPECT_EQ(items, QStringList({"Disegno e storia", kArte, "Matematica"}));
    EXPECT_EQ(w.grGrid->model()->rowCount(), 0);
    EXPECT_FALSE(w.sbGrafici->isEnabled());

    choose(w.cbMaterie, QString::fromUtf8(kArte));
    // Classified students are ordered by assigned mean, 8 down to 5. The unclassified student
    // comes after them, and the class line last.
    EXPECT_EQ(column(w, tav::smAlunni), QStringList({"Rossi Mario", "Neri Sara", "Gialli Ugo", "Bianchi Anna",
                                                     "** Verdi Luca **", "Valori della classe"}));
    // The class mean is (8 + 7 + 6 + 5) / 4 = 6,50.
    EXPECT_EQ(column(w, tav::smMedia), QStringList({"8,00", "7,00", "6,00", "5,00", "", "6,50"}));
    // Sigma is √(5 / 4) = 1,12, so Rossi's z is (8 − 6,5) / 1,12 = 1,34. The unclassified line
    // shows 0.
    EXPECT_EQ(column(w, tav::smPuntiZ), QStringList({"1,34", "0,45", "-0,45", "-1,34", "0", "Sigma: 1,12"}));
    // The previous-year debt is a coloured cell without text; the class line counts those
    // not cleared.
    EXPECT_EQ(column(w, tav::smDebAnnoP), QStringList({"", "", "", "", "", "2"}));
    const QAbstractItemModel* m = w.grGrid->model();
    auto background = [&](int row, int col) { return m->index(row, col).data(Qt::BackgroundRole).value<QColor>(); };
    // DebitiP 1 paints green and 0 paints red; Neri's −1 paints black. The class line's 2 counts
    // the two students with 0.
    EXPECT_EQ(background(0, tav::smDebAnnoP), QColor(0, 128, 0));
    EXPECT_EQ(background(1, tav::smDebAnnoP), QColor(Qt::black));
    EXPECT_EQ(background(3, tav::smDebAnnoP), QColor(Qt::red));
    // The middle lines of the four classified students; the unclassified one is blank.
    EXPECT_EQ(background(1, tav::smMedia), QColor(Qt::yellow));
    EXPECT_EQ(background(2, tav::smMedia), QColor(Qt::yellow));
    EXPECT_FALSE(background(0, tav::smMedia).isValid());
    EXPECT_EQ(background(4, tav::smMedia), QColor(Qt::white));
    EXPECT_EQ(m->index(1, tav::smPuntiZ).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_TRUE(w.grGrid->isColumnHidden(tav::smMateria));
    EXPECT_TRUE(w.grGrid->isColumnHidden(tav::smDebAttuale));
    // The median is (7 + 6) / 2 = 6,5.
    ASSERT_TRUE(w.Model()->Board().median.has_value());
    EXPECT_DOUBLE_EQ(*w.Model()->Board().median, 6.5);
    EXPECT_TRUE(w.sbGrafici->isEnabled());

    // Proposed 7, 6, 9, 5,5: Neri first; the unclassified line still last.
    choose(w.cbRiferimento, QStringLiteral("Calcola sui Voti Proposti"));
    EXPECT_EQ(column(w, tav::smAlunni), QStringList({"Neri Sara", "Rossi Mario", "Bianchi Anna", "Gialli Ugo",
                                                     "** Verdi Luca **", "Valori della classe"}));
    EXPECT_DOUBLE_EQ(*w.Model()->Board().median, 6.5);
    EXPECT_TRUE(responder.messages.isEmpty());
}

TEST_F(QuadroMat, ChartsOfTheChosenSubject) {
    TfmTavQuadroMat w;
    w.show();
    choose(w.cbMaterie, QString::fromUtf8(kArte));
    QTest::mouseClick(w.sbGrafici, Qt::LeftButton);
    // The charts window is a child of the board window. The QPointer becomes null once that window
    // is deleted.
    QPointer<TfmTavMaterieGrafici> charts = w.findChild<TfmTavMaterieGrafici*>();
    ASSERT_TRUE(charts);
    EXPECT_TRUE(charts->isVisible());
    EXPECT_TRUE(charts->isModal());
    EXPECT_EQ(charts->windowTitle(), QStringLiteral("Grafici, dettaglio materia. Disegno e storia dell'arte"));

    // Boys: Rossi 8 and Gialli 6 (Verdi, not classified, left out); girls: Neri 7, Bianchi 5.
    const QList<QAbstractSeries*> bars = charts->frMediaSesso->Chart()->series();
    ASSERT_EQ(bars.size(), 1);
    QStringList values;
    for (const QBarSet* set : static_cast<QBarSeries*>(bars[0])->barSets())
        values << QStringLiteral("%1 %2").arg(set->label()).arg(set->at(0));
    // Boys (8 + 6) / 2 = 7 and girls (7 + 5) / 2 = 6, with the median between them. Numbers here
    // come from QString::arg, so they use a dot.
    EXPECT_EQ(values, QStringList({"Maschi 7", "Mediano 6.5", "Femmine 6"}));
    EXPECT_EQ(charts->frMediaSesso->TitleLines(), QStringList({kArte, "Media per sesso"}));

    const QList<QAbstractSeries*> pie = charts->frSufficienti->Chart()->series();
    ASSERT_EQ(pie.size(), 1);
    QStringList slices;
    for (const QPieSlice* s : static_cast<QPieSeries*>(pie[0])->slices())
        slices << s->label();
    // One of the four classified students is under 6, giving 25%. A 6 counts as sufficient.
    EXPECT_EQ(slices, QStringList({"Insufficienti: 25%", "Sufficienti: 75%"}));
    EXPECT_EQ(charts->frSufficienti->TitleLines(),
              QStringList({"Percentuale alunni sufficienti e insufficienti", kArte}));

    // OK closes the window with a deferred delete; flushing the posted events carries out that
    // delete.
    charts->bbOk->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(charts.isNull());
}

TEST_F(QuadroMat, PrintShowsTheDebtsAndShadesTheClassifiedMiddle) {
    TfmTavQuadroMat w;
    // No subject chosen means no print.
    EXPECT_FALSE(w.BoardPrint().has_value());
    choose(w.cbMaterie, QString::fromUtf8(kArte));
    const std::optional<rpt::Document> doc = w.BoardPrint();
    ASSERT_TRUE(doc.has_value());
    ASSERT_EQ(doc->pages.size(), 1u);
    // A QMap, so the lines come out in band-instance order.
    QMap<int, QStringList> rows; // band instance → its texts
    QSet<int> shaded;
    QStringList texts;
    for (const rpt::Box& b : doc->pages[0].boxes) {
        if (b.kind == rpt::Box::Kind::Text) {
            texts << b.lines.join(QLatin1Char(' '));
            if (b.bandKind == rpt::BandKind::Data)
                rows[b.row] << b.lines.join(QLatin1Char(' '));
        }
        if (b.kind == rpt::Box::Kind::Rect && b.fill == QColor(QStringLiteral("silver")))
            shaded.insert(b.row);
    }
    for (const char* t : {"Quadro delle materie", "3A - Liceo classico", "Primo periodo 2024/2025", kArte,
                          "Debito Anno Precedente", "Statistiche Scrutinio - Scolvia", "Alunni della materia: 5"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    QStringList lines, middle;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        lines << it.value().join(QLatin1Char('|'));
        if (shaded.contains(it.key()))
            middle << it.value().value(0);
    }
    // The print columns are name, proposed, assigned, z, debt text and hours. The class line has
    // the proposed mean (7 + 9 + 5,5 + 6) / 4 = 6,88, the 2 uncleared debts, and 1+4+5+2+3 = 15
    // hours.
    EXPECT_EQ(lines,
              QStringList({"Rossi Mario|7,00|8,00|1,34|Sanato|1", "Neri Sara|9,00|7,00|0,45||4",
                           "Gialli Ugo|5,50|6,00|-0,45||5", "Bianchi Anna|6,00|5,00|-1,34|Non Sanato|2",
                           "** Verdi Luca **|||0|Non Sanato|3", "Valori della classe|6,88|6,50|Sigma: 1,12|2|15"}));
    // Shading follows the assigned-grade middle lines, Neri and Gialli.
    EXPECT_EQ(middle, QStringList({"Neri Sara", "Gialli Ugo"}));
}

TEST_F(QuadroMat, WithoutTheSubjectsFileTheBoardStaysEmpty) {
    // With only the general file: one message, an empty subject list, and no charts window.
    SetTavDataFolder(root.dataFolder(QStringLiteral("solo generale"), true, false));
    TfmTavQuadroMat w;
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].text,
              QStringLiteral("File non caricato correttamente. Controllare i parametri impostati."));
    EXPECT_EQ(w.cbMaterie->count(), 0);
    EXPECT_FALSE(w.sbGrafici->isEnabled());
    EXPECT_EQ(w.ShowCharts(), nullptr);
}
