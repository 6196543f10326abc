// "Stampa Fascicolo": the booklet laid out (checked against its golden layout), its preview,
// its messages; and the subject board, debt charts and booklet on the demo class.
#include "tavfixture.h"

#include "tav/app/dmTavAttivazioni.h"
#include "tav/app/dmTavStampe.h"
#include "tav/app/fmTavAnteprima.h"
#include "tav/app/fmTavMain.h"
#include "tav/app/fmTavQuadroMat.h"
#include "tav/app/tavForms.h"
#include "tav/core/chartdata.h"

#include "framework/commands/KrAttCommands.h"

#include "platform/report/preview/reportpreview.h"

#include "tools/lup/lupextract.h"
#include "tools/mkclass/democlass.h"

#include <QComboBox>
#include <QTableView>
#include <QTest>

using tavtest::Row;
using tavtest::TavRoot;

namespace {

const char* const kArte = "Disegno e storia dell'arte";
const char* const kInglese = "Lingua e cultura straniera (inglese)";
const char* const kFrancese = "Lingua e cultura straniera (francese)";

Row subject(int id, const char* name, const char* subject, QVariant vot, int debitiP = -1, const char* current = "") {
    return Row{{"iidAlunno", id},    {"sCognomeNome", name}, {"sMatLDesc", subject},
               {"fMediaVot", vot},   {"fMediaVtp", vot},     {"NC", vot.isValid() ? 0 : 1},
               {"DebitiP", debitiP}, {"sDtdLDesc", current}, {"iOreAss", 2}};
}

// The five students of the general file in three subjects and religion: art with four
// classified and Verdi not; mathematics with four; two languages alike in their first
// 20 characters, each with a previous-year debt.
QList<Row> bookletSubjects() {
    return {subject(1, "Rossi Mario", kArte, 8, 1),
            subject(2, "Bianchi Anna", kArte, 5, 0, "Carenza grave"),
            subject(3, "Verdi Luca", kArte, QVariant(), 0),
            subject(4, "Neri Sara", kArte, 7),
            subject(5, "Gialli Ugo", kArte, 6),
            subject(1, "Rossi Mario", "Matematica", 9),
            subject(2, "Bianchi Anna", "Matematica", 4, -1, "Carenza lieve"),
            subject(4, "Neri Sara", "Matematica", 6.5),
            subject(5, "Gialli Ugo", "Matematica", 7),
            subject(1, "Rossi Mario", kInglese, 7, 1),
            subject(4, "Neri Sara", kFrancese, 6, 0),
            subject(5, "Gialli Ugo", "RELIGIONE", 8, 0)};
}

QString goldenPath(const char* name) { return QStringLiteral(TAV_TEST_DIR "/golden/%1.txt").arg(QLatin1String(name)); }

// Compares with the golden file; MS_UPDATE_GOLDEN=1 rewrites it.
void expectGolden(const rpt::Document& doc, const char* name) {
    const QString actual = rpt::dumpDocument(doc);
    QFile f(goldenPath(name));
    if (qEnvironmentVariableIntValue("MS_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QStringLiteral(TAV_TEST_DIR "/golden"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(actual.toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing golden " << name;
    EXPECT_EQ(QString::fromUtf8(f.readAll()).toStdString(), actual.toStdString());
}

rpt::RenderOptions fixedTime() {
    rpt::RenderOptions o;
    o.now = QDateTime(QDate(2025, 6, 12), QTime(9, 30));
    return o;
}

struct Fascicolo : WithKrApp, testing::Test {
    Fascicolo() {
        folder = root.dataFolder(QStringLiteral("classe"), true, false);
        tavtest::writeRows(folder + QStringLiteral("/materie.cds"), tav::subjectFields(), bookletSubjects());
        SetTavDataFolder(folder);
    }
    QStringList texts() const {
        QStringList t;
        for (const KrMessage& m : responder.messages)
            t << m.text;
        return t;
    }
    TavRoot root;
    QString folder;
    ScriptedResponder responder;
};

// The texts of the boxes of `doc` as "page:text", and the first texts of the shaded lines.
QStringList pageTexts(const rpt::Document& doc) {
    QStringList texts;
    for (std::size_t p = 0; p < doc.pages.size(); ++p)
        for (const rpt::Box& b : doc.pages[p].boxes)
            if (b.kind == rpt::Box::Kind::Text)
                texts << QStringLiteral("%1:%2").arg(p + 1).arg(b.lines.join(QLatin1Char(' ')));
    return texts;
}

QStringList shadedLines(const rpt::Document& doc) {
    QStringList names;
    for (const rpt::Page& page : doc.pages) {
        QSet<int> shaded;
        for (const rpt::Box& b : page.boxes)
            if (b.kind == rpt::Box::Kind::Rect && b.fill == QColor(QStringLiteral("silver")))
                shaded.insert(b.row);
        for (const rpt::Box& b : page.boxes)
            if (b.kind == rpt::Box::Kind::Text && shaded.contains(b.row) && b.rect.left() < 16)
                names << b.lines.join(QLatin1Char(' '));
    }
    return names;
}

} // namespace

TEST_F(Fascicolo, CoverGeneralBoardSubjectBlocksAndDebtTable) {
    TdmTavStampe stampe;
    const std::optional<rpt::Document> doc = stampe.Fascicolo(fixedTime());
    ASSERT_TRUE(doc.has_value());
    EXPECT_TRUE(responder.messages.isEmpty());
    const QStringList texts = pageTexts(*doc);
    const int pages = int(doc->pages.size());
    // Four parts, the pages numbered throughout.
    ASSERT_GE(pages, 4);
    for (int p = 1; p <= pages; ++p)
        EXPECT_TRUE(texts.contains(QStringLiteral("%1:Pagina %1 di %2").arg(p).arg(pages))) << p;
    for (const char* t : {"1:Riepilogo Scrutinio", "1:3A - Liceo classico", "1:Primo periodo 2024/2025",
                          "2:Quadro generale alunni", "2:NON", "2:AMM", "2:Righe stampate: 6"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(texts.contains(QStringLiteral("2:NON AMMESSO")));
    // The subject blocks: the class line of art counts the debts cleared and not.
    EXPECT_TRUE(texts.contains(QStringLiteral("3:S: 1, NS: 2")));
    EXPECT_TRUE(texts.contains(QStringLiteral("3:** Verdi Luca **")));
    // The debt table: the two languages stay two columns under headings cut alike.
    EXPECT_EQ(texts.count(QStringLiteral("%1:Lingua e cultura str").arg(pages)), 2);
    EXPECT_TRUE(texts.contains(QStringLiteral("%1:Quadro dei debiti").arg(pages)));
    EXPECT_TRUE(texts.contains(QStringLiteral("%1:N = Debito non saldato anno precedente").arg(pages)));
    // Shaded: the middle of the general board's six printed lines (Verdi), the two middle
    // students of art's four classified, the one student of each language, the two middle
    // ones of mathematics.
    EXPECT_EQ(shadedLines(*doc), QStringList({"** Verdi Luca **", "Neri Sara", "Gialli Ugo", "Neri Sara", "Rossi Mario",
                                              "Gialli Ugo", "Neri Sara"}));
    expectGolden(*doc, "fascicolo");
}

TEST_F(Fascicolo, TheActionPreviewsTheBookletInTheMainWindow) {
    TavRegisterForms();
    TdmTavAttivazioni dm;
    TfmTavMain main(&dm, 0);
    TdmTavStampe stampe(&dm);
    main.show();
    dm.xacFascicolo->Execute();
    ASSERT_EQ(main.ChildWindows().size(), 1);
    auto* preview = qobject_cast<TfmTavAnteprima*>(main.ChildWindows()[0]);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Anteprima - Riepilogo Scrutinio"));
    EXPECT_GE(preview->rpPreview->document().pages.size(), 4u);
    EXPECT_TRUE(responder.messages.isEmpty());
    main.CloseAllChildren();
}

TEST_F(Fascicolo, MissingFiles) {
    TdmTavStampe stampe;
    SetTavDataFolder(root.dataFolder(QStringLiteral("solo materie"), false, true));
    EXPECT_FALSE(stampe.Fascicolo().has_value());
    EXPECT_EQ(texts(), QStringList({"File non caricato correttamente. Controllare i parametri impostati."}));
    // Without the subjects file the error of its reading stops it.
    responder.messages.clear();
    SetTavDataFolder(root.dataFolder(QStringLiteral("solo generale"), true, false));
    stampe.StampaFascicolo();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages[0].text.startsWith(QStringLiteral("Stampa del fascicolo non riuscita.")));
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("materie.cds")))
        << responder.messages[0].text.toStdString();
}

TEST(TavDemo, SubjectBoardDebtsAndBookletOfTheDemoClass) {
    krTestApp();
    TavRoot root;
    ScriptedResponder responder;
    const QString folder = root.dir.filePath(QStringLiteral("demo"));
    QDir().mkpath(folder);
    mkclass::writeDemoClass(folder, mkclass::Options{});
    lup::TavData data = lup::extractTavData(folder);
    lup::writeTavData(folder, data);
    SetTavDataFolder(folder);

    const std::vector<tav::SubjectRow> rows = tav::readSubjects(tav::dataFilePath(folder, tav::subjectsFileName()));
    // Previous-year debts of both kinds.
    const tav::DebtCount debts = tav::previousDebts(rows);
    EXPECT_GT(debts.cleared, 0);
    EXPECT_GT(debts.notCleared, 0);

    TfmTavQuadroMat w;
    w.show();
    const int art = w.cbMaterie->findText(QString::fromUtf8(kArte));
    ASSERT_GE(art, 0);
    w.cbMaterie->setFocus();
    while (w.cbMaterie->currentIndex() < art)
        QTest::keyClick(w.cbMaterie, Qt::Key_Down);
    const QAbstractItemModel* m = w.grGrid->model();
    ASSERT_GT(m->rowCount(), 2);
    EXPECT_EQ(m->index(m->rowCount() - 1, tav::smAlunni).data().toString(), QStringLiteral("Valori della classe"));
    // The unclassified student, last before the class line.
    const QString last = m->index(m->rowCount() - 2, tav::smAlunni).data().toString();
    EXPECT_TRUE(last.startsWith(QStringLiteral("** ")) && last.endsWith(QStringLiteral(" **"))) << last.toStdString();
    EXPECT_TRUE(w.Model()->Board().median.has_value());

    TdmTavStampe stampe;
    const std::optional<rpt::Document> doc = stampe.Fascicolo();
    ASSERT_TRUE(doc.has_value());
    EXPECT_GE(doc->pages.size(), 4u);
    EXPECT_TRUE(responder.messages.isEmpty());
}
