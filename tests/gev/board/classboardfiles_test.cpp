// The class board and the files of its work folder: saving touches only what changed, the
// working copies are made again safely and give back what a run ended before saving left in
// them, a board writes into the folder it was loaded from, and missing or damaged files are
// named to the user.
#include "classboard.h"

#include "framework/commands/KrAttCommands.h"
#include "framework/forms/KrFormRegistry.h"
#include "platform/datapacket/error.h"

#include <QApplication>
#include <QDirIterator>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace boardtest;
using P = TfmdunCarCls;

namespace {

// Grades page: columns 1 ITA S, 2 ITA O, 3 MAT O, 4 REL O; rows 2 Rossi, 3 Bianchi, 4 Verdi.
constexpr int kItaS = 1, kItaO = 2, kMat = 3;
// Grid rows of the grades page. Row 1 of the side summary is grid row 2.
constexpr int kRossi = 2, kBianchi = 3, kVerdi = 4;

QString summary(const ClassBoard& b, int row) {
    return b.page(P::pgVot).frdunEsMeCr1->grDettaglio->Cells(TfrdunEsMeCr::colMedia, row);
}

// Every row of a file as "field=value" texts, by iPKId.
QMap<qint64, QStringList> rowsByKey(const QString& file) {
    // Each field is written as "name=value", and null fields as "<null>", so a null and an empty
    // text differ. Rows are keyed by iPKId, so a comparison shows rows that changed, appeared or
    // vanished.
    dpk::Table t;
    t.open(file);
    QMap<qint64, QStringList> out;
    for (t.first(); !t.eof(); t.next()) {
        QStringList fields;
        for (int i = 0; i < t.fieldCount(); ++i)
            fields << t.field(i).name() + QLatin1Char('=') +
                          (t.field(i).isNull() ? QStringLiteral("<null>") : t.field(i).asString());
        out.insert(t.field(u"iPKId").asInt(), fields);
    }
    return out;
}

// Every file below a folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> out;
    // The walk takes files only, in every subfolder. Comparing two snapshots reveals any write
    // anywhere below the folder.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(path, fileBytes(path));
    }
    return out;
}

// Every grade row carries an insertion date and the school year, as the export writes them.
void datedGrades(ClassBoardFolder& f) {
    dpk::Table t;
    t.open(f.file("ClsVot.xml"));
    for (t.first(); !t.eof(); t.next()) {
        // Each row is edited in place. After the change log is merged, the file is saved over
        // itself, so the board loads rows that already carry these dates.
        t.edit();
        t.field(u"dInsert").setDateTime(QDateTime(QDate(2025, 1, 15), QTime(10, 30)));
        t.field(u"dStart").setDate(QDate(2024, 9, 1));
        t.field(u"dEnd").setDate(QDate(2025, 8, 31));
        t.post();
    }
    t.mergeChangeLog();
    t.saveToFile(f.file("ClsVot.xml"));
}

} // namespace

// --- Saving --------------------------------------------------------------------------------

TEST(ClassBoardFiles, SavingKeepsTheRowsOfUntouchedCellsAsTheyWere) {
    ClassBoard b(false, datedGrades);
    const QMap<qint64, QStringList> before = rowsByKey(b.folder.file("ClsVot.xml"));
    ASSERT_TRUE(b.select(P::pgVot, kMat, kRossi)); // stored 8 (key 3) becomes 6
    b.enter(P::pgVot, QStringLiteral("6"));
    ASSERT_TRUE(b.select(P::pgVot, kItaO, kBianchi)); // a new grade
    b.enter(P::pgVot, QStringLiteral("8"));
    ASSERT_TRUE(b.select(P::pgVot, kItaS, kVerdi)); // 9, typed again: not a change
    b.enter(P::pgVot, QStringLiteral("9"));
    b.responder.answers = {mrYes};
    ASSERT_TRUE(b.page(P::pgVot).SalvaGriglia());

    const QMap<qint64, QStringList> after = rowsByKey(b.folder.file("ClsVot.xml"));
    // Every untouched row must come back field for field, dates included. Key 3, the changed cell,
    // must be gone.
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (it.key() == 3)
            EXPECT_FALSE(after.contains(3));
        else
            EXPECT_EQ(after.value(it.key()), it.value()) << "key " << it.key();
    }
    // Changed and new cells get rows with keys after the highest (9) and today's date.
    EXPECT_EQ(after.keys(), (QList<qint64>{1, 2, 4, 5, 9, 10, 11}));
    dpk::Table t;
    t.open(b.folder.file("ClsVot.xml"));
    // Keys 10 and 11 are the rows for Rossi's changed mathematics and Bianchi's new grade. Each
    // key is also written back into its cell's record, so the cell points at its new row.
    for (const auto& [key, cell] : {std::pair{10, QPoint(kMat, kRossi)}, {11, QPoint(kItaO, kBianchi)}}) {
        ASSERT_TRUE(t.locate(QStringLiteral("iPKId"), key));
        EXPECT_EQ(t.field(u"dInsert").asDate(), QDate::currentDate());
        EXPECT_EQ(b.grid(P::pgVot).ObjectAs<TRecVot>(cell.x(), cell.y())->iPKId, key);
    }
    // The stored listing shows every row after the save; Verdi's "9" is unchanged.
    EXPECT_EQ(b.folder.stored("ClsVot.xml"),
              (QStringList{"123/11/1=5", "123/11/2=8", "5/11/1=9", "7/11/1=6", "7/11/2=7", "7/12/2=6", "7/13/2@99=4"}));

    // A page saved with nothing changed leaves its file byte for byte.
    const QByteArray hours = fileBytes(b.folder.file("ClsAss.xml"));
    // The absences page has no edits.
    b.show(P::pgAss);
    b.responder.answers = {mrYes};
    ASSERT_TRUE(b.page(P::pgAss).SalvaGriglia());
    EXPECT_EQ(fileBytes(b.folder.file("ClsAss.xml")), hours);
}

// --- Renewing the working copy -------------------------------------------------------------

// Files written by this process may not grow past `bytes` while it lives: a disk that is full.
class FileSizeLimit {
public:
    // The soft limit is lowered and the hard limit is kept, so the destructor can raise the limit
    // back. SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending
    // the process.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // The limit and the signal handler in force before the constructor ran; the destructor puts
    // both back.
    rlimit m_previous{};
    void (*m_handler)(int) = SIG_DFL;
};

TEST(ClassBoardFiles, ACopyThatFailsLeavesTheOldWorkingCopy) {
    ClassBoard b;
    ASSERT_TRUE(b.select(P::pgVot, kMat, kRossi));
    b.enter(P::pgVot, QStringLiteral("6"));
    // After the edit, the working copy differs from the saved file, so a renewal that got through
    // would show.
    const QByteArray held = fileBytes(b.folder.file("TmpClsVot.xml"));
    ASSERT_NE(held, fileBytes(b.folder.file("ClsVot.xml")));
    TfrdunCarVot& grades = b.page(P::pgVot);

    // The disk is full.
    {
        // With a limit of 64 bytes, renewing the copy throws. The limit ends with the block,
        // before the next steps write again.
        const FileSizeLimit full(64);
        EXPECT_ANY_THROW(grades.RinnovaCopiaDiLavoro());
    }
    // The failed renewal replaced nothing, and the copy still holds the edit.
    EXPECT_EQ(fileBytes(b.folder.file("TmpClsVot.xml")), held);

    // The saved file is damaged: the error names it, and the copy stays.
    QFile damaged(b.folder.file("ClsVot.xml"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The XML is cut off: the datapacket opens but never closes.
    damaged.write("<?xml version=\"1.0\"?><DATAPACKET><METADATA>");
    damaged.close();
    try {
        grades.RinnovaCopiaDiLavoro();
        ADD_FAILURE() << "a damaged file was copied";
    } catch (const dpk::Error& e) {
        // The error names the saved file's path and not the working copy's.
        EXPECT_TRUE(e.message().contains(b.folder.file("ClsVot.xml"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("TmpClsVot.xml"))) << e.message().toStdString();
    }
    EXPECT_EQ(fileBytes(b.folder.file("TmpClsVot.xml")), held);
}

// --- Values a run left unsaved in the working copies ---------------------------------------

struct Reopening {
    const char* name;
    bool closedNormally; // closed with "Non salvare" rather than ended without closing
    int answer;          // to both questions
};

class ClassBoardRecovery : public ::testing::TestWithParam<Reopening> {};

// The setup leaves three unsaved edits: a new grade for Bianchi, Rossi's mathematics emptied, and
// a "7/8" proposal. The working copies then differ from the saved files.
TEST_P(ClassBoardRecovery, AWorkingCopyThatHoldsUnsavedValuesOffersThem) {
    const Reopening c = GetParam();
    ClassBoard b;
    ASSERT_TRUE(b.select(P::pgVot, kItaO, kBianchi));
    b.enter(P::pgVot, QStringLiteral("8"));
    ASSERT_TRUE(b.select(P::pgVot, kMat, kRossi));
    b.key(P::pgVot, Qt::Key_Backspace);
    b.key(P::pgVot, Qt::Key_Return);
    b.show(P::pgVtp);
    ASSERT_TRUE(b.select(P::pgVtp, kItaO, kRossi));
    b.enter(P::pgVtp, QStringLiteral("7/8"));
    const QByteArray savedGrades = fileBytes(b.folder.file("ClsVot.xml"));
    if (c.closedNormally) {
        // The close dialog is answered "Non salvare".
        TfmdunCarSave::SetResponder([](TfmdunCarSave&) { return int(TfmdunCarSave::NonSalvare); });
        ASSERT_TRUE(b.board->close());
        // The deferred deletion of the closed board runs here, so the QPointer is null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } else {
        delete b.board.data(); // the program ended without closing the board
    }
    ASSERT_TRUE(b.board.isNull());

    b.responder.messages.clear();
    // Two answers are queued, one for each page's recovery question.
    b.responder.answers = {c.answer, c.answer};
    b.board = openClassBoard(b.ds, b.act, b.folder.path, QSize(1000, 600));
    QStringList asked;
    for (const KrMessage& m : std::as_const(b.responder.messages))
        asked << m.text;
    // Values come back only when the run ended without closing and the answer was Yes. A normal
    // close with "Non salvare" asks nothing.
    const bool recovered = !c.closedNormally && c.answer == mrYes;
    if (c.closedNormally) {
        EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
    } else {
        EXPECT_EQ(asked, (QStringList{"Sono presenti voti non salvati di una sessione precedente. Recuperarli?",
                                      "Sono presenti voti proposti non salvati di una sessione precedente. "
                                      "Recuperarli?"}));
    }
    const TvikStringGrid& grades = b.grid(P::pgVot);
    EXPECT_EQ(grades.Cells(kItaO, kBianchi), recovered ? QStringLiteral("8") : QString());
    EXPECT_EQ(grades.Cells(kMat, kRossi), recovered ? QString() : QStringLiteral("8"));
    EXPECT_EQ(grades.ObjectAs<TRecVot>(kItaO, kBianchi)->iValId, recovered ? 208 : 0);
    EXPECT_EQ(grades.Modificato(), recovered);
    EXPECT_EQ(b.page(P::pgVot).cdsModifiche.contains({kBianchi, kItaO}), recovered);
    EXPECT_EQ(b.grid(P::pgVtp).Cells(kItaO, kRossi), recovered ? QStringLiteral("7/8") : QString());
    EXPECT_EQ(b.grid(P::pgVtp).Modificato(), recovered);
    // Averages are those of the values shown: Bianchi (5·2 + 8) / 3, Rossi ITA only.
    EXPECT_EQ(summary(b, 2), recovered ? QStringLiteral("6") : QStringLiteral("5"));
    EXPECT_EQ(summary(b, 1), recovered ? QStringLiteral("6,33") : QStringLiteral("7,17"));
    // No answer writes the saved grades file. Answering No also resets the working copy to the
    // saved bytes.
    EXPECT_EQ(fileBytes(b.folder.file("ClsVot.xml")), savedGrades);
    if (!recovered) {
        EXPECT_EQ(fileBytes(b.folder.file("TmpClsVot.xml")), savedGrades);
    }

    if (recovered) { // they are unsaved changes like any other: saving stores them
        b.responder.answers = {mrYes};
        ASSERT_TRUE(b.page(P::pgVot).SalvaGriglia());
        EXPECT_EQ(b.folder.stored("ClsVot.xml"),
                  (QStringList{"123/11/1=5", "123/11/2=8", "5/11/1=9", "7/11/1=6", "7/11/2=7", "7/13/2@99=4"}));
    }
}

// The three cases are: ended with Yes, ended with No, and closed normally.
INSTANTIATE_TEST_SUITE_P(ClassBoard, ClassBoardRecovery,
                         ::testing::Values(Reopening{"EndedYes", false, mrYes}, Reopening{"EndedNo", false, mrNo},
                                           Reopening{"Closed", true, mrYes}),
                         [](const testing::TestParamInfo<Reopening>& p) { return std::string(p.param.name); });

// --- The folder a board writes into --------------------------------------------------------

TEST(ClassBoardFiles, AFailedLoadLeavesNoBoardAndTheNextWritesItsOwnClass) {
    WithKrApp app;
    ScriptedResponder responder;
    ClassBoardFolder bad;
    ClassBoardFolder good;
    // Without the levels file, loading from this folder fails.
    ASSERT_TRUE(QFile::remove(bad.file("LivVot_Tas.xml")));
    TdmdunActivations act;
    TdmdunDataSets ds;
    dunInstallClassBoard(act, ds);
    // "Intera classe" as the side bar runs it: a failure is shown to the user.
    auto interaClasse = [&] {
        try {
            // The exception is shown the way the side bar shows it, through KrShowException.
            act.xafCarCls->Execute();
        } catch (const std::exception& e) {
            KrShowException(e);
        }
    };
    // The open board is found among the application's top-level widgets; the result is null when
    // there is none.
    auto openBoard = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* board = qobject_cast<TfmdunCarCls*>(w))
                return board;
        return static_cast<TfmdunCarCls*>(nullptr);
    };

    ds.BindFiles(bad.path);
    act.SetWorkFolder(bad.path);
    interaClasse();
    ASSERT_FALSE(responder.messages.isEmpty());
    // The last message names the missing file.
    EXPECT_TRUE(responder.messages.last().text.contains(QStringLiteral("LivVot_Tas.xml")));
    // Deferred deletions run first, so a board the failed load scheduled for deletion is gone
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openBoard(), nullptr);
    EXPECT_FALSE(act.ClassBoardOpen);
    EXPECT_EQ(act.xafCarCls->InstanceCount(), 0);
    // This snapshot is taken after the failure; the next board must leave the folder exactly as it
    // is.
    const QMap<QString, QByteArray> badBefore = snapshot(bad.path);

    ds.BindFiles(good.path);
    act.SetWorkFolder(good.path);
    interaClasse();
    TfmdunCarCls* board = openBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->Caricato());
    TvikStringGrid& grades = *board->frdunCarClsVot->grGrid;
    EXPECT_EQ(grades.Cells(kMat, kRossi), QStringLiteral("8"));
    ASSERT_TRUE(grades.MoveTo(kItaO, kBianchi));
    grades.setFocus();
    QTest::keyClicks(&grades, QStringLiteral("8"));
    // If typing opened the in-place editor, Return goes to the editor; otherwise it goes to the
    // grid.
    QTest::keyClick(grades.EditorMode() ? static_cast<QWidget*>(grades.InplaceEditor()) : &grades, Qt::Key_Return);
    responder.answers = {mrYes};
    ASSERT_TRUE(board->frdunCarClsVot->SalvaGriglia());
    EXPECT_TRUE(good.stored("ClsVot.xml").contains(QStringLiteral("123/11/2=8")));
    EXPECT_EQ(snapshot(bad.path), badBefore);
    delete board;
}

TEST(ClassBoardFiles, ABoardWritesIntoTheFolderItWasLoadedFrom) {
    ClassBoard b;
    ClassBoardFolder other;
    const QMap<QString, QByteArray> otherBefore = snapshot(other.path);
    // The program's folder changes under the open board.
    b.ds.BindFiles(other.path);
    // The program's folder changes only after the board has loaded from b.folder.
    b.act.SetWorkFolder(other.path);
    ASSERT_TRUE(b.select(P::pgVot, kItaO, kBianchi));
    b.enter(P::pgVot, QStringLiteral("8"));
    b.responder.answers = {mrYes};
    ASSERT_TRUE(b.page(P::pgVot).SalvaGriglia());
    EXPECT_TRUE(b.folder.stored("ClsVot.xml").contains(QStringLiteral("123/11/2=8")));
    // Saving also renews the working copy in the board's own folder, so the copy equals the saved
    // file.
    EXPECT_EQ(fileBytes(b.folder.file("TmpClsVot.xml")), fileBytes(b.folder.file("ClsVot.xml")));
    EXPECT_EQ(snapshot(other.path), otherBefore);
}

// --- Missing and damaged files -------------------------------------------------------------

TEST(ClassBoardFiles, AMissingGradesFileIsNamedAndThePageStartsEmpty) {
    ClassBoard b(false, [](ClassBoardFolder& f) { QFile::remove(f.file("ClsVot.xml")); });
    QStringList shown;
    for (const KrMessage& m : std::as_const(b.responder.messages))
        shown << m.text;
    // The message uses "\r\r" between its two paragraphs and shows the work folder path without
    // its last character.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Il file ClsVot.xml non è nella cartella di lavoro %1.\r\rLa pagina "
                                                 "\"Voti\" si apre vuota; i dati che vi saranno salvati formeranno un "
                                                 "nuovo file ClsVot.xml.")
                                      .arg(b.folder.path.chopped(1))}));
    // The board still loads, and the grades page starts blank.
    ASSERT_TRUE(b.board->Caricato());
    EXPECT_EQ(b.grid(P::pgVot).Cells(kItaS, kRossi), QString());
}

TEST(ClassBoardFiles, ADamagedGradesFileIsNamedByItsOwnName) {
    WithKrApp app;
    ScriptedResponder responder;
    ClassBoardFolder folder;
    QFile damaged(folder.file("ClsVot.xml"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The datapacket is cut off inside FIELDS.
    damaged.write("<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    damaged.close();
    TdmdunDataSets ds;
    TdmdunActivations act;
    ds.BindFiles(folder.path);
    act.SetWorkFolder(folder.path);
    // The session data is loaded first. The board is then built directly, so the exception from
    // CaricaDati reaches the test instead of being shown as a message.
    ds.LoadClassSession();
    QPointer<TfmdunCarCls> board = new TfmdunCarCls(ds, act);
    board->show();
    try {
        board->CaricaDati();
        ADD_FAILURE() << "a damaged file was loaded";
    } catch (const dpk::Error& e) {
        EXPECT_TRUE(e.message().contains(folder.file("ClsVot.xml"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("TmpClsVot.xml"))) << e.message().toStdString();
    }
    // After the failed load, the board is not marked open and its deferred deletion clears the
    // QPointer.
    EXPECT_FALSE(act.ClassBoardOpen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(board.isNull());
}
