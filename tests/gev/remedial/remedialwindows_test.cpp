// The three remedial windows on the demo class, driven through their widgets: the class grid
// with its digit keys, deletes, proposal and conversion; the outcomes; one student's list with
// its in-place editors; and the three windows open together on one file.
#include "../../framework/KrTestSupport.h"

#include "framework/dataforms/KrDBDateEdit.h"
#include "framework/dataforms/KrDBGrid.h"
#include "gev/app/gevUGlobals.h"
#include "gev/classdata/workfolder.h"
#include "gev/remedial/fmGevEsitiRec.h"
#include "gev/remedial/fmGevRec.h"
#include "gev/remedial/fmGevSngRec.h"
#include "gev/remedial/recstore.h"
#include "gev/remedial/remedialdata.h"
#include "platform/datapacket/table.h"
#include "tools/mkclass/democlass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace remedial;

// Returns an empty array when the file cannot be opened.
QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file of the folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> out;
    // Walks subfolders too. The keys are full paths, so any file added, removed or changed
    // anywhere in the work folder shows up as a difference between two snapshots.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        out.insert(f, bytesOf(f));
    }
    return out;
}

// Changes a table of the work folder in place.
void editTable(const QString& folder, const QString& name, const std::function<void(dpk::Table&)>& edit) {
    const QString file = classdata::workFilePath(folder, name);
    dpk::Table t;
    // The table is loaded, edited and saved back under the same path. It is merged before saving,
    // as the fixture's own writer does.
    t.loadFromFile(file);
    edit(t);
    t.mergeChangeLog();
    t.saveToFile(file);
}

QList<RecRecord> records(const QString& folder) {
    // A fresh store reads the file, so the result is what is on disk, not what any open window
    // holds.
    RecStore s(folder);
    s.Load();
    return s.Records();
}

class RemedialWindows : public ::testing::Test, public WithKrApp {
protected:
    // The fixed "/c/" folder holds the demo class. Clearing the outcome phase makes sure a value
    // set by an earlier test cannot change the phase the outcome window opens on.
    void make(mkclass::Session session, int year = 5) {
        folder = dir.path() + QStringLiteral("/c/");
        QDir().mkpath(folder);
        mkclass::writeDemoClass(folder, {.session = session, .courseYear = year});
        SetGevOutcomePhase(std::nullopt);
    }
    template <typename W> W* open() {
        auto* w = new W(nullptr, folder);
        // The windows vector owns every window through unique_ptr. Deleting on close as well would
        // delete a window twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1200, 700);
        w->show();
        // Focus only moves inside the active window. The editor-commit tests depend on focus
        // changes, so each newly opened window is made active.
        QApplication::setActiveWindow(w);
        windows.emplace_back(w);
        return w;
    }
    QString recFile() const { return classdata::workFilePath(folder, QStringLiteral("Rec.xml")); }
    QStringList texts() const {
        QStringList out;
        for (const KrMessage& m : responder.messages)
            out << m.text;
        return out;
    }

    // The first cell of the class grid for which `want` is true: (row, column).
    static std::pair<int, int> findCell(TfmGevRec* w, const std::function<bool(const GridCell&, int row)>& want) {
        // Column 0 holds the student, and SubjectColumn gives a value of 0 or less for a subject
        // without a column, such as religion or conduct, so those are skipped. The result is a
        // grid column, not a subject index, and {-1, -1} when no cell matches.
        const ClassGrid& g = w->Grid();
        for (int r = 0; r < g.students.size(); ++r)
            for (int s = 0; s < g.subjects.size(); ++s)
                if (w->SubjectColumn(s) > 0 && want(g.cells[r][s], r))
                    return {r, w->SubjectColumn(s)};
        return {-1, -1};
    }
    static void select(TKrDBGrid* grid, int row, int column) {
        // Focusing the grid first takes focus from any in-place editor that has it, which makes
        // that editor commit its value before the current cell moves.
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, column));
    }
    static QColor background(TKrDBGrid* grid, int row, int column) {
        // A cell with no background gives an invalid QColor, which the tests check with isValid()
        // to mean "no colour".
        return grid->model()->index(row, column).data(Qt::BackgroundRole).value<QColor>();
    }

    ScriptedResponder responder;
    QTemporaryDir dir;
    QString folder;
    // Declared last, so it is destroyed first: the windows close before the temporary folder is
    // removed.
    std::vector<std::unique_ptr<QWidget>> windows;
};

// --- Per class -----------------------------------------------------------------------------

TEST_F(RemedialWindows, TheClassGridShowsGradesAndColoursByType) {
    make(mkclass::Session::Intermedia);
    auto* w = open<TfmGevRec>();
    TKrDBGrid* grid = w->frGevGrigliaRec->grGriglia;
    EXPECT_EQ(w->cbFase->currentData().toInt(), mkclass::kPhaseFirstTerm);
    EXPECT_EQ(w->cbMostra->currentText(), QStringLiteral("Voti Definitivi"));
    const ClassGrid& g = w->Grid();
    const QList<RecType> types = ReadTypes(folder);
    int coloured = 0;
    for (int r = 0; r < g.students.size(); ++r) {
        // Each row's first column reads "position) " and then the student.
        EXPECT_TRUE(grid->model()->index(r, 0).data().toString().startsWith(QString::number(g.students[r].iSitPosReg) +
                                                                            QStringLiteral(") ")));
        for (int s = 0; s < g.subjects.size(); ++s) {
            const int c = w->SubjectColumn(s);
            if (c < 0)
                continue;
            EXPECT_EQ(grid->model()->index(r, c).data().toString(), g.cells[r][s].text);
            if (g.cells[r][s].iRecId > 0) {
                ++coloured;
                // A cell with a record is coloured by the weight of its type, and only cells with
                // a record are counted.
                EXPECT_EQ(background(grid, r, c), TypeColour(g.cells[r][s].weight));
            }
        }
    }
    int ofPhase = 0;
    for (const RecRecord& r : records(folder))
        ofPhase += r.iAnsFreDwgId == mkclass::kPhaseFirstTerm;
    // Every record of the phase shows up as exactly one coloured cell.
    EXPECT_EQ(coloured, ofPhase);
    // Religion and conduct are not shown.
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        // Titles are upper-cased, so the check does not depend on how a subject's name is
        // capitalised.
        const QString title = grid->model()->headerData(c, Qt::Horizontal).toString().toUpper();
        EXPECT_FALSE(title.contains(QStringLiteral("RELIGIONE")) || title.contains(QStringLiteral("CONDOTTA")))
            << title.toStdString();
    }
}

TEST_F(RemedialWindows, KeypadNineAddsOneRecordZeroAsksAndCancellaRemovesIt) {
    make(mkclass::Session::Intermedia);
    auto* w = open<TfmGevRec>();
    TKrDBGrid* grid = w->frGevGrigliaRec->grGriglia;
    // A cell of a subject the student takes that has no record yet.
    const auto [row, column] = findCell(w, [](const GridCell& c, int) { return c.taken && c.iRecId == 0; });
    ASSERT_GE(row, 0);
    // Taken before the key press, so the test can later show that only Rec.xml changed.
    const QMap<QString, QByteArray> before = snapshot(folder);
    const int count = records(folder).size();
    select(grid, row, column);
    // Keypad 9 picks the type whose weight is 9. The checks below expect type 4 and magenta, which
    // is TypeColour(9).
    QTest::keyClick(grid, Qt::Key_9, Qt::KeypadModifier);
    EXPECT_TRUE(responder.messages.isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    QList<RecRecord> after = records(folder);
    ASSERT_EQ(after.size(), count + 1);
    const RecRecord added = after.last();
    EXPECT_EQ(added.iRecId, 1); // the office's numbers start at 1000000
    EXPECT_EQ(added.iTreId, 4); // the type of weight 9
    EXPECT_FALSE(added.iEreId);
    EXPECT_FALSE(added.dRecVer.isValid());
    EXPECT_EQ(background(grid, row, column), QColor(Qt::magenta));
    // Every other file byte for byte.
    QMap<QString, QByteArray> now = snapshot(folder);
    now.remove(recFile());
    QMap<QString, QByteArray> expected = before;
    expected.remove(recFile());
    EXPECT_TRUE(now == expected);

    // Keypad 0 on the cell asks; No changes nothing.
    responder.answers = {mrNo};
    // Kept to show that answering No leaves Rec.xml untouched.
    const QByteArray withNine = bytesOf(recFile());
    QTest::keyClick(grid, Qt::Key_0, Qt::KeypadModifier);
    // The cell already has a record, so the digit asks before it changes anything.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Recupero già assegnato. Cambiare il tipo di recupero?")});
    EXPECT_EQ(bytesOf(recFile()), withNine);
    // The top-row 0 does the same; Yes changes the type of that one record.
    responder.answers = {mrYes};
    QTest::keyClick(grid, Qt::Key_0);
    after = records(folder);
    ASSERT_EQ(after.size(), count + 1);
    EXPECT_EQ(after.last().iRecId, 1);
    // The record keeps number 1 and takes type 2, whose colour here is yellow. The type is changed
    // in place, not deleted and added again.
    EXPECT_EQ(after.last().iTreId, 2);
    EXPECT_EQ(background(grid, row, column), QColor(Qt::yellow));

    // A digit no type has: the message, the type list emptied, nothing written.
    responder.messages.clear();
    const QByteArray withZero = bytesOf(recFile());
    QTest::keyClick(grid, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Tipo corrispondente non trovato!")});
    // No type has weight 5, so the type list is left with no selection.
    EXPECT_EQ(w->frGevDettRec->cbTipo->currentIndex(), -1);
    EXPECT_EQ(bytesOf(recFile()), withZero);

    // "Cancella" removes it.
    responder.messages.clear();
    responder.answers = {mrYes};
    // Acts on the current cell, which is still the one given the record above.
    QTest::mouseClick(w->sbCancella, Qt::LeftButton);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Cancellare il recupero selezionato?")});
    EXPECT_EQ(records(folder).size(), count);
    EXPECT_FALSE(background(grid, row, column).isValid());
    // CurrentCell()->subject is the subject index, not the grid column used by select().
    EXPECT_EQ(w->Grid().cells[row][w->CurrentCell()->subject].iRecId, 0);
}

TEST_F(RemedialWindows, ANewRecordTakesNothingFromTheRecordShownBefore) {
    make(mkclass::Session::Intermedia);
    // A record with an outcome and a check date.
    RecStore store(folder);
    store.Load();
    // Every record gets an outcome and a check date, so the record shown in the detail before the
    // assignment carries both.
    store.ChangeEach([](RecRecord& r) {
        r.iEreId = 1;
        r.dRecVer = QDate(2025, 3, 1);
        return true;
    });
    auto* w = open<TfmGevRec>();
    TKrDBGrid* grid = w->frGevGrigliaRec->grGriglia;
    const auto [withRow, withColumn] = findCell(w, [](const GridCell& c, int) { return c.iRecId > 0; });
    const auto [row, column] = findCell(w, [](const GridCell& c, int) { return c.taken && c.iRecId == 0; });
    ASSERT_GE(withRow, 0);
    select(grid, withRow, withColumn); // the detail shows that record
    EXPECT_GE(w->frGevDettRec->cbTipo->currentIndex(), 0);
    select(grid, row, column);
    // Assigns on the empty cell while the detail had just shown a record with an outcome and a
    // date. The new record takes neither.
    QTest::mouseClick(w->frGevDettRec->sbAssegna, Qt::LeftButton);
    const RecRecord added = records(folder).last();
    EXPECT_EQ(added.iRecId, 1);
    EXPECT_FALSE(added.iEreId);
    EXPECT_FALSE(added.dRecVer.isValid());
}

TEST_F(RemedialWindows, ACellOfASubjectTheStudentDoesNotTakeCannotBeAssigned) {
    make(mkclass::Session::Intermedia);
    // The other study plan loses a subject that the session has.
    int dropped = 0;
    // Finds the first subject row of the alternative study plan and keeps its subject for the
    // failure message. remove() deletes the row the loop stopped on.
    editTable(folder, QStringLiteral("MatRmaPst.xml"), [&](dpk::Table& t) {
        for (t.first(); !t.eof(); t.next())
            if (t.field(u"iPstId").asInt() == mkclass::kPstIdAlternative) {
                dropped = int(t.field(u"iMatRmaId").asInt());
                break;
            }
        t.remove();
    });
    auto* w = open<TfmGevRec>();
    // A cell of a student on the alternative plan that the grid marks as not taken.
    const auto [row, column] = findCell(w, [&](const GridCell& c, int r) {
        return !c.taken && w->Grid().students[r].iPstId == mkclass::kPstIdAlternative;
    });
    ASSERT_GE(row, 0) << dropped;
    const QByteArray before = bytesOf(recFile());
    select(w->frGevGrigliaRec->grGriglia, row, column);
    // Keypad 1 on such a cell writes nothing and shows a single message.
    QTest::keyClick(w->frGevGrigliaRec->grGriglia, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_EQ(bytesOf(recFile()), before);
    EXPECT_EQ(responder.messages.size(), 1);
}

TEST_F(RemedialWindows, ProponiReplacesThePhaseWithTheProposalInOneWrite) {
    make(mkclass::Session::Intermedia);
    auto* w = open<TfmGevRec>();
    const QList<RecRecord> before = records(folder);
    responder.answers = {mrYes};
    quint64 writes = 0;
    // Counts every write signalled while "Proponi" runs.
    const auto counter = QObject::connect(&RecRevisions::Instance(), &RecRevisions::Changed, [&] { ++writes; });
    QTest::mouseClick(w->sbProponi, Qt::LeftButton);
    // Disconnected right away, so later writes cannot reach the lambda after `writes` has gone out
    // of scope.
    QObject::disconnect(counter);
    // The whole replacement is a single write, not one per record.
    EXPECT_EQ(writes, 1u);
    QSet<QString> expected, got;
    for (const RecRecord& r : before)
        if (r.iAnsFreDwgId == mkclass::kPhaseFirstTerm)
            expected.insert(QStringLiteral("%1/%2").arg(r.iSitId).arg(r.iMatId));
    QSet<qint64> ids;
    for (const RecRecord& r : records(folder)) {
        // Numbers stay unique across every phase after the replacement.
        EXPECT_FALSE(ids.contains(r.iRecId));
        ids.insert(r.iRecId);
        if (r.iAnsFreDwgId == mkclass::kPhaseFirstTerm) {
            got.insert(QStringLiteral("%1/%2").arg(r.iSitId).arg(r.iMatId));
            // Proposed records are numbered below the office range, like any record the store
            // adds.
            EXPECT_LT(r.iRecId, kRecIdLimit);
        }
    }
    EXPECT_EQ(got, expected);
    // The grid shows them.
    int coloured = 0;
    for (const QList<GridCell>& row : w->Grid().cells)
        for (const GridCell& c : row)
            coloured += c.iRecId > 0;
    EXPECT_EQ(coloured, got.size());
}

TEST_F(RemedialWindows, ConvertiDeletesNothingWhenThereIsNothingToConvert) {
    make(mkclass::Session::Intermedia);
    auto* w = open<TfmGevRec>();
    // Every type loses its weight: no taxonomy value matches.
    editTable(folder, QStringLiteral("CmpSca.xml"), [](dpk::Table& t) {
        for (t.first(); !t.eof(); t.next())
            if (t.field(u"iCmpPeso").asInt() == 999) {
                t.edit();
                t.field(u"iCmpPeso").setInt(1);
                t.post();
            }
    });
    const QByteArray before = bytesOf(recFile());
    QTest::mouseClick(w->sbConverti, Qt::LeftButton);
    // Only this message appears, and no answer is scripted: with nothing to convert, nothing is
    // asked and nothing is deleted.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Nessun valore di tassonomia da convertire.")});
    EXPECT_EQ(bytesOf(recFile()), before);
}

TEST_F(RemedialWindows, ConvertiGivesTheExportedSet) {
    make(mkclass::Session::Intermedia);
    auto* w = open<TfmGevRec>();
    QSet<QString> exported;
    for (const RecRecord& r : records(folder))
        if (r.iAnsFreDwgId == mkclass::kPhaseFirstTerm)
            exported.insert(QStringLiteral("%1/%2").arg(r.iSitId).arg(r.iMatId));
    // Confirms the replacement that Converti asks about.
    responder.answers = {mrYes};
    QTest::mouseClick(w->sbConverti, Qt::LeftButton);
    QSet<QString> got;
    for (const RecRecord& r : records(folder))
        if (r.iAnsFreDwgId == mkclass::kPhaseFirstTerm)
            got.insert(QStringLiteral("%1/%2").arg(r.iSitId).arg(r.iMatId));
    // The converted phase has the same student and subject pairs as the office's records of that
    // phase.
    EXPECT_EQ(got, exported);
}

TEST_F(RemedialWindows, AFailedWriteLeavesFileAndGridUnchanged) {
    make(mkclass::Session::Intermedia);
    auto* w = open<TfmGevRec>();
    TKrDBGrid* grid = w->frGevGrigliaRec->grGriglia;
    const auto [row, column] = findCell(w, [](const GridCell& c, int) { return c.taken && c.iRecId == 0; });
    // Made read-only after the window loaded, so only the write fails.
    ASSERT_TRUE(QFile::setPermissions(recFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray before = bytesOf(recFile());
    select(grid, row, column);
    QTest::keyClick(grid, Qt::Key_9, Qt::KeypadModifier);
    // Write permission comes back before the ASSERT below, so a failure there cannot leave the
    // file read-only for cleanup.
    QFile::setPermissions(recFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_EQ(responder.messages.size(), 1);
    // The error message names the full path of Rec.xml.
    EXPECT_TRUE(texts().first().contains(recFile())) << texts().first().toStdString();
    EXPECT_EQ(bytesOf(recFile()), before);
    // The grid shows no record for the cell, so memory and file agree.
    EXPECT_EQ(w->Grid().cells[row][w->CurrentCell()->subject].iRecId, 0);
    EXPECT_FALSE(background(grid, row, column).isValid());
}

TEST_F(RemedialWindows, ASessionPhaseMissingFromThePhasesOpensReadOnly) {
    make(mkclass::Session::Intermedia);
    editTable(folder, QStringLiteral("ClsSes.xml"), [](dpk::Table& t) {
        t.first();
        t.edit();
        // The session's phase becomes a number that FasiRec.xml does not list.
        t.field(u"iAnsFreDwgId").setInt(999);
        t.post();
    });
    auto* w = open<TfmGevRec>();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(texts().first().contains(QStringLiteral("FasiRec.xml")));
    // The window opens read-only and says so in exactly one message.
    EXPECT_FALSE(w->CanEdit());
    EXPECT_FALSE(w->sbProponi->isEnabled());
    const QByteArray before = bytesOf(recFile());
    TKrDBGrid* grid = w->frGevGrigliaRec->grGriglia;
    // First student, first subject column. Even there, a digit writes nothing.
    select(grid, 0, 1);
    QTest::keyClick(grid, Qt::Key_9, Qt::KeypadModifier);
    EXPECT_EQ(bytesOf(recFile()), before);
}

// --- Outcomes ------------------------------------------------------------------------------

TEST_F(RemedialWindows, OutcomesFollowThePhaseAndTheBox) {
    make(mkclass::Session::Finale, 4);
    auto* w = open<TfmGevEsitiRec>();
    // No phase chosen for outcome entry: the first, read-only.
    EXPECT_EQ(w->cbFase->currentIndex(), 0);
    EXPECT_FALSE(w->cbAbilita->isChecked());
    EXPECT_FALSE(w->grGriglia->isEnabled());
    EXPECT_FALSE(w->sbTassonomie->isEnabled());
    // Ticking the box enables the grid of the phase shown.
    w->cbAbilita->click();
    EXPECT_TRUE(w->grGriglia->isEnabled());
    // With a phase chosen for outcome entry, a newly opened window shows that phase, already
    // ticked and editable.
    SetGevOutcomePhase(TgevPhase{mkclass::kPhaseSummer, QStringLiteral("Recupero estivo")});
    auto* chosen = open<TfmGevEsitiRec>();
    EXPECT_EQ(chosen->cbFase->currentData().toInt(), mkclass::kPhaseSummer);
    EXPECT_TRUE(chosen->cbAbilita->isChecked());
    EXPECT_TRUE(chosen->grGriglia->isEnabled());
}

TEST_F(RemedialWindows, ChoosingAnOutcomeChangesExactlyOneRow) {
    make(mkclass::Session::Finale, 4);
    SetGevOutcomePhase(TgevPhase{mkclass::kPhaseFirstTerm, QStringLiteral("primo")});
    auto* w = open<TfmGevEsitiRec>();
    // A cell with remedial work.
    int row = -1, column = -1;
    // Column 0 holds the student, so the search starts at column 1 and stops at the first cell
    // with a record.
    for (int r = 0; r < w->grGriglia->model()->rowCount() && row < 0; ++r)
        for (int c = 1; c < w->grGriglia->model()->columnCount(); ++c)
            if (w->Value(r, c).has) {
                row = r;
                column = c;
                break;
            }
    ASSERT_GE(row, 0);
    select(w->grGriglia, row, column);
    EXPECT_TRUE(w->cbEsito->isEnabled());
    EXPECT_TRUE(w->laTipo->text().startsWith(QStringLiteral("Tipo Recupero: ")));
    const QList<RecRecord> before = records(folder);
    const int recuperato = w->cbEsito->findText(QStringLiteral("Recuperato"));
    w->cbEsito->setCurrentIndex(recuperato);
    // setCurrentIndex does not emit activated, which Qt only sends for user choices, so the test
    // emits it to run the window's handler.
    emit w->cbEsito->activated(recuperato);
    const QList<RecRecord> after = records(folder);
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (int i = 0; i < after.size(); ++i)
        if (!(after[i] == before[i])) {
            ++changed;
            // "Recuperato" is stored as outcome 1.
            EXPECT_EQ(after[i].iEreId, 1);
        }
    EXPECT_LE(changed, 1); // none when it had that outcome already
    // The colour follows the chosen outcome without reopening the window.
    EXPECT_EQ(w->Colour(row, column), QColor(Qt::green));
    // "Cancella selezionato": silver; the outcome again: its colour back.
    QTest::mouseClick(w->sbCancella, Qt::LeftButton);
    EXPECT_EQ(w->Colour(row, column), QColor(0xc0, 0xc0, 0xc0));
    const int non = w->cbEsito->findText(QStringLiteral("Non recuperato"));
    select(w->grGriglia, row, column);
    // Choosing an outcome again restores that outcome's colour, red for "Non recuperato".
    emit w->cbEsito->activated(non);
    EXPECT_EQ(w->Colour(row, column), QColor(Qt::red));
    // A change of phase clears and disables the list.
    w->cbFase->setCurrentIndex(1);
    EXPECT_FALSE(w->cbEsito->isEnabled());
    EXPECT_EQ(w->cbEsito->currentIndex(), -1);
    EXPECT_TRUE(w->laTipo->text().isEmpty());
}

TEST_F(RemedialWindows, TheTaxonomyImportEndsWithItsCount) {
    make(mkclass::Session::Finale, 4);
    SetGevOutcomePhase(TgevPhase{mkclass::kPhaseFirstTerm, QStringLiteral("primo")});
    RecStore store(folder);
    store.Load();
    // All outcomes are cleared first, so every record that gets one was set by the import.
    store.ChangeEach([](RecRecord& r) {
        r.iEreId.reset();
        return true;
    });
    auto* w = open<TfmGevEsitiRec>();
    QTest::mouseClick(w->sbTassonomie, Qt::LeftButton);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(texts().first().startsWith(QStringLiteral("Esiti assegnati: "))) << texts().first().toStdString();
    int withOutcome = 0;
    for (const RecRecord& r : records(folder))
        withOutcome += r.iAnsFreDwgId == mkclass::kPhaseFirstTerm && r.iEreId.has_value();
    EXPECT_GT(withOutcome, 0);
    // The count the message reports equals the phase records that now have an outcome.
    EXPECT_TRUE(texts().first().startsWith(QStringLiteral("Esiti assegnati: %1.").arg(withOutcome)));
}

// --- One student ---------------------------------------------------------------------------

TEST_F(RemedialWindows, ADateEditorCommitsToItsOwnRow) {
    make(mkclass::Session::Finale, 4);
    auto* w = open<TfmGevSngRec>();
    EXPECT_EQ(w->cbFase->currentData().toInt(), mkclass::kPhaseSummer); // the session's phase
    EXPECT_TRUE(w->cbAbilita->isChecked());
    // A suspended student with summer work.
    const int sit = mkclass::studentSitId(mkclass::kRegInsufficient);
    // Picks a suspended student, who has summer work in the demo class.
    w->cbAlunno->setCurrentIndex(w->cbAlunno->findData(sit));
    TKrDBGrid* grid = w->grGriglia;
    int row = -1;
    QList<RecRecord> before = records(folder);
    // Stops one row before the end so there is always a next row for the focus to move to.
    for (int r = 0; r + 1 < grid->model()->rowCount() && row < 0; ++r)
        if (!grid->model()->index(r, TfmGevSngRec::colTipo).data().toString().isEmpty())
            row = r;
    ASSERT_GE(row, 0);
    // Selecting the date column shows the date editor over that cell.
    select(grid, row, TfmGevSngRec::colDataAttr);
    ASSERT_TRUE(w->edDataAttr->isVisible());
    w->edDataAttr->setFocus();
    w->edDataAttr->selectAll();
    // The digits are typed as day, month and year, which the check below reads as 15 July 2025.
    QTest::keyClicks(w->edDataAttr, QStringLiteral("15072025"));
    // The user clicks the next row: the editor commits as it loses the focus.
    select(grid, row + 1, TfmGevSngRec::colDataAttr);
    const QList<RecRecord> after = records(folder);
    int changed = 0;
    for (int i = 0; i < after.size(); ++i)
        if (!(after[i] == before[i])) {
            ++changed;
            EXPECT_EQ(after[i].dRecAttr, QDate(2025, 7, 15));
            EXPECT_EQ(after[i].iSitId, sit);
        }
    // Only the edited record changed, and it belongs to the student shown.
    EXPECT_EQ(changed, 1);
    // The grid shows the committed date at once.
    EXPECT_EQ(grid->model()->index(row, TfmGevSngRec::colDataAttr).data(Qt::EditRole).toDate(), QDate(2025, 7, 15));

    // The student changes while the editor holds a new date (a wheel on the list leaves the
    // focus where it is): the date goes to the student it was typed for.
    select(grid, row, TfmGevSngRec::colDataVer);
    ASSERT_TRUE(w->edDataVer->isVisible());
    w->edDataVer->setFocus();
    w->edDataVer->selectAll();
    QTest::keyClicks(w->edDataVer, QStringLiteral("01082025"));
    before = records(folder);
    const int next = w->cbAlunno->findData(mkclass::studentSitId(mkclass::kRegWeak));
    ASSERT_GE(next, 0);
    // The student changes while the check-date editor still holds its typed value.
    w->cbAlunno->setCurrentIndex(next);
    const QList<RecRecord> last = records(folder);
    changed = 0;
    for (int i = 0; i < last.size(); ++i)
        if (!(last[i] == before[i])) {
            ++changed;
            // The date is saved to the student it was typed for, not to the newly selected one.
            EXPECT_EQ(last[i].iSitId, sit);
            EXPECT_EQ(last[i].dRecVer, QDate(2025, 8, 1));
        }
    EXPECT_EQ(changed, 1);
}

TEST_F(RemedialWindows, OneStudentTypesCreateOutcomesNeedARecord) {
    make(mkclass::Session::Finale, 4);
    auto* w = open<TfmGevSngRec>();
    TKrDBGrid* grid = w->grGriglia;
    int row = -1;
    // A subject row with no type, meaning no record.
    for (int r = 0; r < grid->model()->rowCount() && row < 0; ++r)
        if (grid->model()->index(r, TfmGevSngRec::colTipo).data().toString().isEmpty())
            row = r;
    ASSERT_GE(row, 0);
    const QByteArray before = bytesOf(recFile());
    // An outcome on a subject without remedial work: nothing.
    select(grid, row, TfmGevSngRec::colEsito);
    ASSERT_TRUE(w->cbEsito->isVisible());
    // Without a record, an outcome choice writes nothing and the cell stays empty.
    emit w->cbEsito->activated(0);
    EXPECT_EQ(bytesOf(recFile()), before);
    EXPECT_TRUE(grid->model()->index(row, TfmGevSngRec::colEsito).data().toString().isEmpty());
    // A type: a record dated today with the next number.
    select(grid, row, TfmGevSngRec::colTipo);
    ASSERT_TRUE(w->cbTipo->isVisible());
    // The first type creates a record dated today, with the next number, in the session's summer
    // phase.
    emit w->cbTipo->activated(0);
    const RecRecord added = records(folder).last();
    EXPECT_EQ(added.iRecId, 1);
    EXPECT_EQ(added.dRecAttr, QDate::currentDate());
    EXPECT_EQ(added.iAnsFreDwgId, mkclass::kPhaseSummer);
    // The new record's date appears in the grid at once.
    EXPECT_EQ(grid->model()->index(row, TfmGevSngRec::colDataAttr).data(Qt::EditRole).toDate(), QDate::currentDate());
    // Another phase is read-only until the box is ticked.
    w->cbFase->setCurrentIndex(w->cbFase->findData(mkclass::kPhaseFirstTerm));
    EXPECT_FALSE(w->cbAbilita->isChecked());
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_FALSE(w->sbCancella->isEnabled());
    w->cbAbilita->click();
    EXPECT_TRUE(grid->isEnabled());
}

TEST_F(RemedialWindows, AnEmptyClassDisablesEditing) {
    make(mkclass::Session::Finale, 4);
    editTable(folder, QStringLiteral("ClsAlu.xml"), [](dpk::Table& t) {
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            // Every student's iSitPosReg is set to 0, and both windows then refuse editing.
            t.field(u"iSitPosReg").setInt(0);
            t.post();
        }
    });
    auto* single = open<TfmGevSngRec>();
    EXPECT_FALSE(single->CanEdit());
    EXPECT_FALSE(single->grGriglia->isEnabled());
    EXPECT_FALSE(single->sbCancellaTutti->isEnabled());
    auto* perClass = open<TfmGevRec>();
    EXPECT_FALSE(perClass->CanEdit());
}

// --- Together ------------------------------------------------------------------------------

TEST_F(RemedialWindows, ThreeWindowsOnOneFileKeepEveryRecord) {
    make(mkclass::Session::Finale, 4);
    // The outcome window opens on summer, the same phase the other two windows show.
    SetGevOutcomePhase(TgevPhase{mkclass::kPhaseSummer, QStringLiteral("estivo")});
    auto* perClass = open<TfmGevRec>();
    auto* single = open<TfmGevSngRec>();
    auto* outcomes = open<TfmGevEsitiRec>();
    // The file as the office wrote it, before any window changes it.
    const QList<RecRecord> office = records(folder);

    // 6.3 adds a record on a subject without one.
    TKrDBGrid* list = single->grGriglia;
    int row = -1;
    for (int r = 0; r < list->model()->rowCount() && row < 0; ++r)
        if (list->model()->index(r, TfmGevSngRec::colTipo).data().toString().isEmpty())
            row = r;
    ASSERT_GE(row, 0);
    select(list, row, TfmGevSngRec::colTipo);
    // The single-student window adds a record, as in OneStudentTypesCreateOutcomesNeedARecord.
    emit single->cbTipo->activated(0);
    // 6.1 assigns on another empty cell: the next number, not the first again.
    TKrDBGrid* grid = perClass->frGevGrigliaRec->grGriglia;
    const auto [r1, c1] = findCell(perClass, [](const GridCell& c, int) { return c.taken && c.iRecId == 0; });
    select(grid, r1, c1);
    // The class grid loaded before that write, yet it gives number 2, not 1 again.
    QTest::keyClick(grid, Qt::Key_9, Qt::KeypadModifier);
    QList<RecRecord> now = records(folder);
    ASSERT_EQ(now.size(), office.size() + 2);
    EXPECT_EQ(now[now.size() - 2].iRecId, 1);
    EXPECT_EQ(now.last().iRecId, 2);
    // The other windows rebuilt: the outcome grid has both, the class grid the one of 6.3.
    int shown = 0;
    for (int r = 0; r < outcomes->grGriglia->model()->rowCount(); ++r)
        for (int c = 1; c < outcomes->grGriglia->model()->columnCount(); ++c)
            shown += outcomes->Value(r, c).has;
    int ofPhase = 0;
    for (const RecRecord& r : now)
        ofPhase += r.iAnsFreDwgId == mkclass::kPhaseSummer;
    // The outcome window was never touched, but after the two writes it shows one cell per summer
    // record.
    EXPECT_EQ(shown, ofPhase);

    // "Proponi" in 6.1 replaces the summer phase.
    responder.answers = {mrYes};
    // Replaces every summer record with the proposal in a single write.
    QTest::mouseClick(perClass->sbProponi, Qt::LeftButton);
    now = records(folder);
    // Outcomes in 6.2 and 6.3 on the proposal's records.
    int orow = -1, ocol = -1;
    for (int r = 0; r < outcomes->grGriglia->model()->rowCount() && orow < 0; ++r)
        for (int c = 1; c < outcomes->grGriglia->model()->columnCount(); ++c)
            if (outcomes->Value(r, c).has) {
                orow = r;
                ocol = c;
                break;
            }
    ASSERT_GE(orow, 0);
    select(outcomes->grGriglia, orow, ocol);
    // An outcome is set through the outcome window on one of the proposal's records.
    emit outcomes->cbEsito->activated(0);
    single->cbAlunno->setCurrentIndex(single->cbAlunno->findData(mkclass::studentSitId(mkclass::kRegWeak)));
    int srow = -1;
    for (int r = 0; r < list->model()->rowCount() && srow < 0; ++r)
        if (!list->model()->index(r, TfmGevSngRec::colTipo).data().toString().isEmpty())
            srow = r;
    ASSERT_GE(srow, 0);
    select(list, srow, TfmGevSngRec::colEsito);
    // A second outcome is set through the single-student window, on another student's record.
    emit single->cbEsito->activated(1);

    const QList<RecRecord> end = records(folder);
    // Setting outcomes removed no record and added none.
    EXPECT_EQ(end.size(), now.size());
    QSet<qint64> ids;
    int withOutcome = 0;
    for (const RecRecord& r : end) {
        EXPECT_FALSE(ids.contains(r.iRecId)) << r.iRecId;
        ids.insert(r.iRecId);
        withOutcome += r.iAnsFreDwgId == mkclass::kPhaseSummer && r.iEreId.has_value();
    }
    // Both outcomes are on file, so neither window's write overwrote the other's.
    EXPECT_EQ(withOutcome, 2);
    // The office's records of the other phase are all there as they were.
    for (const RecRecord& r : office)
        if (r.iAnsFreDwgId != mkclass::kPhaseSummer) {
            bool found = false;
            for (const RecRecord& e : end)
                found = found || e == r;
            // Each office record of another phase is on file, equal field by field to before.
            EXPECT_TRUE(found) << r.iRecId;
        }
    // The only message is the "Proponi" confirmation. Any error shown along the way would add
    // another.
    EXPECT_TRUE(responder.messages.size() == 1) << texts().join(QLatin1Char('|')).toStdString();
}

} // namespace
