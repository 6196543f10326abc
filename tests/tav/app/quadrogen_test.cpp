// The general board window: what it shows on the two bases, its colours and hidden columns,
// the missing file, and its print.
#include "tavfixture.h"

#include "tav/app/fmTavQuadroGen.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>

using tavtest::TavRoot;

namespace {

struct QuadroGen : WithKrApp, testing::Test {
    // Display text of column col for every row, the final class line included.
    QStringList column(const TfmTavQuadroGen& w, int col) const {
        QStringList texts;
        const QAbstractItemModel* m = w.grGrid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            texts << m->index(r, col).data().toString();
        return texts;
    }
    TavRoot root;
    ScriptedResponder responder;
};

} // namespace

TEST_F(QuadroGen, BoardOnAssignedThenOnProposedGrades) {
    SetTavDataFolder(root.dataFolder(QStringLiteral("classe"), true, true));
    TfmTavQuadroGen w;
    // The tester checks the grid model's consistency on every change and stops the test at the
    // first fault.
    QAbstractItemModelTester tester(w.grGrid->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // With both files present, building the window raises no message.
    EXPECT_TRUE(responder.messages.isEmpty());
    EXPECT_EQ(w.lbTitolo->text(), QStringLiteral("Quadro generale: 3A - Liceo classico, Primo periodo 2024/2025"));
    EXPECT_EQ(w.cbRiferimento->currentText(), QStringLiteral("Calcola sui Voti Assegnati"));
    // Rows are ordered by assigned mean, highest first (Gialli 9 down to Neri 5,5), and the class
    // line comes last.
    EXPECT_EQ(column(w, tav::colAlunni), QStringList({"Gialli Ugo", "Bianchi Anna", "** Verdi Luca **", "Rossi Mario",
                                                      "Neri Sara", "Valori della classe"}));
    // Assigned 9, 8, 7, 6,5, 5,5: mean 7,20, sigma √1,46 = 1,21.
    EXPECT_EQ(column(w, tav::colPuntiZ), QStringList({"1,49", "0,66", "-0,17", "-0,58", "-1,41", "Sigma: 1,21"}));

    w.show();
    w.cbRiferimento->setFocus();
    // One Down press switches the basis, and the grid is rebuilt and re-sorted on proposed grades.
    QTest::keyClick(w.cbRiferimento, Qt::Key_Down);
    EXPECT_EQ(w.cbRiferimento->currentText(), QStringLiteral("Calcola sui Voti Proposti"));
    // Proposed 9, 8, 7, 7, 6 (Rossi before Bianchi, in the file's order): mean 7,40, sigma 1,02.
    EXPECT_EQ(column(w, tav::colAlunni), QStringList({"Gialli Ugo", "** Verdi Luca **", "Rossi Mario", "Bianchi Anna",
                                                      "Neri Sara", "Valori della classe"}));
    // For example (9 − 7,40) / 1,02 = 1,57. The tied 7s get the same z, −0,39.
    EXPECT_EQ(column(w, tav::colPuntiZ), QStringList({"1,57", "0,59", "-0,39", "-0,39", "-1,37", "Sigma: 1,02"}));
}

TEST_F(QuadroGen, MiddleLineColoursAndHiddenColumns) {
    SetTavDataFolder(root.dataFolder(QStringLiteral("classe"), true, true));
    TfmTavQuadroGen w;
    const QAbstractItemModel* m = w.grGrid->model();
    auto background = [&](int row, int col) { return m->index(row, col).data(Qt::BackgroundRole).value<QColor>(); };
    auto foreground = [&](int row, int col) { return m->index(row, col).data(Qt::ForegroundRole).value<QColor>(); };
    // Five students: the third line is the middle one.
    EXPECT_EQ(background(2, tav::colMediaVot), QColor(Qt::yellow));
    EXPECT_FALSE(background(1, tav::colMediaVot).isValid());
    EXPECT_FALSE(background(3, tav::colMediaVot).isValid());
    // Bianchi's name cell takes a different colour from Gialli's.
    EXPECT_EQ(background(1, tav::colAlunni), QColor(255, 0, 255)); // Bianchi, F
    EXPECT_EQ(background(0, tav::colAlunni), QColor(0xA6, 0xCA, 0xF0));
    // The previous-year debt text is green when every debt is cleared and red when some are not; a
    // count of 0 is shown blank.
    EXPECT_EQ(foreground(3, tav::colDebAnnoP), QColor(0, 128, 0));         // Rossi: 2 and 2 cleared
    EXPECT_EQ(foreground(4, tav::colDebAnnoP), QColor(Qt::red));           // Neri: 2 and 1 cleared
    EXPECT_EQ(m->index(0, tav::colDebAnnoP).data().toString(), QString()); // 0 is blank
    EXPECT_EQ(foreground(1, tav::colEsito), QColor(Qt::red));
    // Two columns are hidden, and two others get fixed widths.
    EXPECT_TRUE(w.grGrid->isColumnHidden(tav::colDebSanati));
    EXPECT_TRUE(w.grGrid->isColumnHidden(tav::colSesso));
    EXPECT_EQ(w.grGrid->columnWidth(tav::colAlunni), 188);
    EXPECT_EQ(w.grGrid->columnWidth(tav::colAssenze), 86);
    EXPECT_EQ(m->headerData(tav::colMediaVtp, Qt::Horizontal).toString(), QStringLiteral("Media Voti Proposti"));
}

TEST_F(QuadroGen, WithoutTheGeneralFileTheWindowStaysEmpty) {
    SetTavDataFolder(root.dataFolder(QStringLiteral("solo materie"), false, true));
    TfmTavQuadroGen w;
    // With no general file the window reports once, keeps an empty model and produces no print.
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].text,
              QStringLiteral("File non caricato correttamente. Controllare i parametri impostati."));
    EXPECT_EQ(w.grGrid->model()->rowCount(), 0);
    EXPECT_FALSE(w.BoardPrint().has_value());
}

TEST_F(QuadroGen, ADamagedFileIsReportedWithItsReason) {
    const QString folder = root.dataFolder(QStringLiteral("rotto"), false, true);
    // A general file with only the iidAlunno field: the message names the field it lacks, and the
    // title says no file is loaded.
    tavtest::writeRows(folder + QStringLiteral("/generale.cds"), {dpk::intField(QStringLiteral("iidAlunno"))}, {});
    SetTavDataFolder(folder);
    TfmTavQuadroGen w;
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("sClasseIndirizzo")))
        << responder.messages[0].text.toStdString();
    EXPECT_EQ(w.lbTitolo->text(), QStringLiteral("Nessun file caricato."));
}

TEST_F(QuadroGen, PrintNeedsBothFilesAndShadesTheMiddleLines) {
    const QString folder = root.dataFolder(QStringLiteral("classe"), true, false);
    SetTavDataFolder(folder);
    TfmTavQuadroGen w;
    // The subjects file is missing, so no print is produced.
    EXPECT_FALSE(w.BoardPrint().has_value());
    // The same folder is filled again with both files. The next BoardPrint succeeds, so the files
    // are read at print time.
    root.dataFolder(QStringLiteral("classe"), true, true);
    const std::optional<rpt::Document> doc = w.BoardPrint();
    ASSERT_TRUE(doc.has_value());
    ASSERT_EQ(doc->pages.size(), 1u);
    QStringList texts;
    QStringList shaded;
    // Collects the text of every text box, and the band instance of every silver rectangle.
    for (const rpt::Box& b : doc->pages[0].boxes) {
        if (b.kind == rpt::Box::Kind::Text)
            texts << b.lines.join(QLatin1Char(' '));
        if (b.kind == rpt::Box::Kind::Rect && b.fill == QColor(QStringLiteral("silver")))
            shaded << QString::number(b.row);
    }
    // Headings, footer, class line, sigma and a printed-line count of 6: five students plus the
    // class line.
    for (const char* t : {"Quadro generale alunni", "3A - Liceo classico", "Primo periodo 2024/2025", "Punti Z",
                          "Statistiche Scrutinio - Scolvia", "Valori della classe", "Sigma: 1,21", "Righe stampate: 6"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    // Six printed lines (the class line included): the third, the middle student, is shaded.
    ASSERT_EQ(shaded.size(), 1);
    bool thirdLine = false;
    // Checks that the shaded band instance is the one carrying Verdi's name.
    for (const rpt::Box& b : doc->pages[0].boxes)
        if (b.kind == rpt::Box::Kind::Text && QString::number(b.row) == shaded[0] &&
            b.lines.value(0) == QStringLiteral("** Verdi Luca **"))
            thirdLine = true;
    EXPECT_TRUE(thirdLine);
}
