// The sheets of the notes, final outcome and judgement pages on small files: what a load
// takes, which stored rows a save replaces and which survive, the ids rows keep or take, and
// what a failed save leaves behind.
//
// The page shows students 7 and 8 of session 100; student 5 is in the files but not on the
// page; session 99 is the first term. Student 7 takes subject 11 only, student 8 takes 11 and 12.
#include "fixture.h" // tests/gev/classdata: fixture::writeTable

#include "gev/board/pagesheets.h"
#include "gev/board/studentsummary.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using fixture::Row;

// Returns an empty array when the file cannot be opened; used to compare a file byte for byte
// before and after a save.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each stored row as "field=value|…" over the fields named, in file order.
QStringList stored(const QString& path, const QStringList& fields) {
    // Rows come out in file order, so the expected lists below also show where a save puts the
    // rows it writes: after the rows it keeps.
    dpk::Table t;
    t.open(path);
    QStringList out;
    for (t.first(); !t.eof(); t.next()) {
        QStringList parts;
        for (const QString& f : fields)
            parts << t.field(f).asString();
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

// A ClsNot row of class 5 for student sit, class-session subject mat and session ses, with no
// date.
Row note(int id, int sit, int mat, int ses, const char* text) {
    return {{"iNotId", id}, {"iSitId", sit},    {"iClsSesMatId", mat}, {"iClsSesId", ses},
            {"iClsId", 5},  {"bNotNota", text}, {"iAnaId", 0},         {"dNotData", QVariant()}};
}
Row judgement(int id, int sit, int ses, const char* text) {
    return {{"iGdzId", id}, {"iSitId", sit}, {"iClsSesId", ses}, {"iClsId", 5}, {"bGdzGiudizio", text}};
}
// The situation is derived from the person (70 gives 7). Every debt with a nonzero type gets the
// text Carenze, so untouched rows keep it even for type 2, while a row the save writes takes
// DebTip's text (Lacune for 2).
Row debt(int id, int person, int mat, int year, int type, QVariant sufficient) {
    return {{"iDebId", id},
            {"iAnaId", person},
            {"iMatId", mat},
            {"iAnsId", year},
            {"iSitId", person / 10},
            {"iClsId", 5},
            {"iDtpDtdId", type},
            {"sDtdLDesc", type ? "Carenze" : ""},
            {"iDesSufficiente", sufficient},
            {"bDebNota", "Studio estivo"}};
}
Row outcome(int sit, int id, const char* text) {
    return {{"iSitId", sit}, {"iPosFinId", id}, {"sStaFinDettSDesc", text}, {"iClsId", 5}};
}

class PageSheetsTest : public ::testing::Test {
protected:
    // The files are rewritten in a fresh temporary folder for each test, and every sheet reads
    // them from there.
    PageSheetsTest() {
        EXPECT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/work/");
        EXPECT_TRUE(QDir().mkpath(folder));
        // Students 7 and 8 are persons 70 and 80, the ids the debt rows use.
        a7.iSitId = 7;
        a8.iSitId = 8;
        a7.iAnaId = 70;
        a8.iAnaId = 80;
        m11.id = 11;
        m12.id = 12;
        // Note 1 is student 7's for session 100, note 2 is from the first term, and note 3 is for
        // a subject outside 7's plan. Notes 4 and 6 are both student 8's for subject 11 in session
        // 100, and note 9 belongs to student 5.
        fixture::writeTable(folder, QStringLiteral("ClsNot.xml"),
                            {note(1, 7, 11, 100, "Lacune"), note(2, 7, 11, 99, "Primo periodo"),
                             note(3, 7, 12, 100, "Fuori piano"), note(4, 8, 11, 100, "Prima"),
                             note(6, 8, 11, 100, "Doppia"), note(9, 5, 11, 100, "Altro alunno")});
        fixture::writeTable(folder, QStringLiteral("ClsGdz.xml"),
                            {judgement(1, 7, 99, "Primo periodo"), judgement(2, 7, 100, "Discreto"),
                             judgement(3, 8, 100, "Buono"), judgement(4, 5, 100, "Altro alunno")});
        fixture::writeTable(folder, QStringLiteral("ClsFin.xml"),
                            {outcome(7, 1, "Ammesso"), outcome(8, 3, "Sospeso"), outcome(5, 2, "Non amm.")});
        // Debts of school year 2024 (loaded) and 2023; subject 13 is not a column of the page.
        fixture::writeTable(folder, QStringLiteral("ClsDeb.xml"),
                            {debt(1, 70, 11, 2024, 1, 0), debt(2, 70, 11, 2023, 1, 1), debt(3, 70, 12, 2024, 1, 0),
                             debt(4, 80, 11, 2024, 1, QVariant()), debt(5, 50, 11, 2024, 1, 0),
                             debt(8, 80, 13, 2024, 2, QVariant()), debt(6, 90, 12, 2023, 3, 1)});
        fixture::writeTable(
            folder, QStringLiteral("DebTip.xml"),
            {{{"iDtpDtdId", 1}, {"sDtdLDesc", "Carenze"}}, {{"iDtpDtdId", 2}, {"sDtdLDesc", "Lacune"}}});
        // Only the class-5 teachers of subject 12 count; the first of them, Bruni Paolo, is the
        // one AssignDefault writes.
        fixture::writeTable(folder, QStringLiteral("DocCls.xml"),
                            {{{"iAnaId", 500}, {"sDocNome", "Neri Carla"}, {"iClsId", 9}, {"iMatId", 12}},
                             {{"iAnaId", 501}, {"sDocNome", "Bruni Paolo"}, {"iClsId", 5}, {"iMatId", 12}},
                             {{"iAnaId", 502}, {"sDocNome", "Gialli Ada"}, {"iClsId", 5}, {"iMatId", 12}}});
        // Maps an outcome id to its state: 3 (Sospeso) maps to 11, which Load copies into
        // iStaFinId.
        fixture::writeTable(folder, QStringLiteral("Esi_Esito.xml"),
                            {{{"iPosFinId", 1}, {"sStaFinDettSDesc", "Ammesso"}, {"iStaFinId", 1}},
                             {{"iPosFinId", 2}, {"sStaFinDettSDesc", "Non amm."}, {"iStaFinId", 2}},
                             {{"iPosFinId", 3}, {"sStaFinDettSDesc", "Sospeso"}, {"iStaFinId", 11}}});
    }
    // Class 5 and session 100, which every sheet here loads and saves.
    board::SheetPlace place() const { return {.folder = folder, .clsId = 5, .clsSesId = 100, .ansSesDwgId = 7}; }
    // Class-board layout: a row per student (1: 7, 2: 8), one column per subject for notes.
    std::vector<board::SheetCell> noteCells() const {
        // Each cell is {column, row, student, subject}; student 7's subject 12 is outside the plan
        // and loads read-only.
        return {{1, 1, &a7, &m11}, {2, 1, &a7, &m12}, {1, 2, &a8, &m11}, {2, 2, &a8, &m12}};
    }
    // One cell per student, with no subject, for the sheets that hold one value per student.
    std::vector<board::SheetCell> studentCells() const { return {{1, 1, &a7, nullptr}, {1, 2, &a8, nullptr}}; }
    // The study plan passed to Load: student 7 takes subject 11 only.
    static QSet<int> subjectsOf(const TRecAna& a) { return a.iSitId == 7 ? QSet<int>{11} : QSet<int>{11, 12}; }
    QString path(const char* file) const { return classdata::workFilePath(folder, QString::fromUtf8(file)); }

    QTemporaryDir dir;
    QString folder;
    TRecAna a7, a8;
    TRecMat m11, m12;
    // Passed to each Save.
    const board::SheetDates dates{QVariant(QDate(2024, 9, 1)), QVariant(QDate(2025, 8, 31)), QDate(2025, 6, 10)};
};

TEST_F(PageSheetsTest, NotesLoadTheSessionsFirstNoteAndMarkSubjectsOutsideThePlan) {
    board::NoteSheet notes(place());
    ASSERT_TRUE(notes.Load(noteCells(), subjectsOf));
    // Note 2 is also student 7's for subject 11, but it belongs to session 99.
    EXPECT_EQ(notes.Record(1, 1)->bNotNota, QStringLiteral("Lacune")); // not the first term's
    EXPECT_EQ(notes.Record(1, 1)->iNotId, 1);
    EXPECT_TRUE(notes.Record(2, 1)->readOnly);
    EXPECT_TRUE(notes.Record(2, 1)->bNotNota.isEmpty()); // a stored note outside the plan is not shown
    // Notes 4 and 6 share this cell, and Prima, the first in the file, is shown.
    EXPECT_EQ(notes.Record(1, 2)->bNotNota, QStringLiteral("Prima"));
    EXPECT_FALSE(notes.Record(2, 2)->readOnly);
    // Row 2 (student 8) holds one note, Prima in (1,2), since (2,2) is empty.
    EXPECT_EQ(notes.Count(2), 1);
    // Testo's text for a cell holding a note is Si.
    EXPECT_EQ(board::NoteSheet::Text(*notes.Record(1, 2), board::NoteSheet::Testo), QStringLiteral("Si"));
}

// One table for the three files: after the edits below, the rows of other sessions, of
// students not on the page and of cells not editable survive; loaded rows keep their ids; new
// rows take ids after the highest; blank values leave no row.
TEST_F(PageSheetsTest, ASaveReplacesOnlyTheRowsOfTheEditableCellsOfTheLoadedSession) {
    // The cases run in order on sheets declared outside the lambdas, so the record pointers they
    // set stay valid for the checks after the loop.
    struct Case {
        const char* name;
        const char* file;
        // The fields each stored row is read over.
        QStringList fields;
        std::function<void()> editAndSave;
        // Each row's values joined by |, in file order.
        QStringList expected;
    };
    TRecNot* newNote = nullptr;
    TRecGdz* retyped = nullptr;
    board::NoteSheet notes(place());
    board::JudgementSheet judgements(place());
    board::OutcomeSheet outcomes(place());
    board::DebtSheet debts(place());
    TRecDeb* assigned = nullptr;
    const std::vector<Case> cases = {
        {"notes",
         "ClsNot.xml",
         {"iNotId", "iSitId", "iClsSesMatId", "iClsSesId", "bNotNota", "dNotData"},
         [&] {
             // Rows 2 (session 99), 3 (outside the plan) and 9 (student 5) keep their place at the
             // start, and row 1 is rewritten after them. Rows 4 and 6 go with the emptied cell,
             // and the date-only note takes 10, one past the highest id, 9.
             ASSERT_TRUE(notes.Load(noteCells(), subjectsOf));
             notes.Record(1, 1)->bNotNota = QStringLiteral("Lacune gravi");              // changed: keeps id 1
             board::NoteSheet::ClearField(*notes.Record(1, 2), board::NoteSheet::Testo); // emptied: both rows go
             newNote = notes.Record(2, 2);
             newNote->dNotData = 45800; // a note with only a date is stored
             notes.Save(dates);
         },
         {"2|7|11|99|Primo periodo|", "3|7|12|100|Fuori piano|", "9|5|11|100|Altro alunno|", "1|7|11|100|Lacune gravi|",
          "10|8|12|100||23/05/2025"}},
        {"judgements",
         "ClsGdz.xml",
         {"iGdzId", "iSitId", "iClsSesId", "bGdzGiudizio"},
         [&] {
             // Row 3 is replaced: the retyped record carries no ids, so it takes 5 (one past 4)
             // and takes student 8 from the cell's row.
             ASSERT_TRUE(judgements.Load(studentCells()));
             judgements.Record(1, 1)->bGdzGiudizio = QStringLiteral("Discreto, in crescita"); // keeps id 2
             // Backspace, then a new text through the picker: the record's ids are 0, the row's
             // student still owns the cell.
             retyped = judgements.Record(1, 2);
             *retyped = TRecGdz{};
             retyped->bGdzGiudizio = QStringLiteral("Ottimo");
             judgements.Save(dates);
         },
         {"1|7|99|Primo periodo", "4|5|100|Altro alunno", "2|7|100|Discreto, in crescita", "5|8|100|Ottimo"}},
        {"final outcomes",
         "ClsFin.xml",
         {"iSitId", "iPosFinId", "sStaFinDettSDesc"},
         [&] {
             // Set gives student 7 outcome 2 and, from Esi_Esito, state 2; Clear removes student
             // 8's row, and student 5's row stays first.
             ASSERT_TRUE(outcomes.Load(studentCells()));
             EXPECT_EQ(outcomes.Record(1, 2)->iStaFinId, 11);
             ASSERT_TRUE(outcomes.Set(1, 1, 2, QStringLiteral("Non amm.")));
             EXPECT_EQ(outcomes.Record(1, 1)->iStaFinId, 2);
             ASSERT_TRUE(outcomes.Clear(1, 2)); // no row rather than a row with outcome 0
             outcomes.Save();
         },
         {"5|2|Non amm.", "7|2|Non amm."}},
        {"debts",
         "ClsDeb.xml",
         {"iDebId", "iAnaId", "iMatId", "iAnsId", "iSitId", "sDtdLDesc", "iDesSufficiente", "sDocAttr"},
         [&] {
             // Rows of 2023 (2 and 6), of subject 13 (8), of student 7's read-only subject 12 (3)
             // and of person 50 (5) keep their ids at the start. Row 1 is rewritten after them,
             // row 4 goes with Reset although its record still shows id 4, and the new debt takes
             // 9, one past 8.
             ASSERT_TRUE(debts.Load(noteCells(), subjectsOf, 2024));
             EXPECT_EQ(debts.Record(1, 1)->iDebId, 1); // student 7, subject 11: untouched
             EXPECT_TRUE(debts.Record(2, 1)->readOnly);
             board::DebtSheet::Reset(*debts.Record(1, 2)); // "Cancella": the stored debt goes
             EXPECT_EQ(debts.Record(1, 2)->iDebId, 4);
             EXPECT_FALSE(debts.AssignDefault(2, 1, 2, QDate(2025, 6, 12))); // read-only: nothing
             // Column 2, row 2 is student 8's subject 12, and type 2 is Lacune in DebTip.
             ASSERT_TRUE(debts.AssignDefault(2, 2, 2, QDate(2025, 6, 12)));
             assigned = debts.Record(2, 2);
             EXPECT_EQ(assigned->sDocVer, QStringLiteral("Bruni Paolo")); // the class's first teacher
             debts.SetOutcome(*assigned, 1, QStringLiteral("Superato"));
             // The callback supplies each student's situation and class for the rows the save
             // writes.
             debts.Save(dates, [](const TRecAna& a) { return board::DebtSheet::Situation{a.iSitId, 5}; });
         },
         // Other years, a subject outside the columns, one outside the plan and a student not on
         // the page keep their rows and ids; the new debt takes the id after the file's highest.
         {"2|70|11|2023|7|Carenze|1|", "3|70|12|2024|7|Carenze|0|", "5|50|11|2024|5|Carenze|0|",
          "8|80|13|2024|8|Carenze||", "6|90|12|2023|9|Carenze|1|", "1|70|11|2024|7|Carenze|0|",
          "9|80|12|2024|8|Lacune|1|Bruni Paolo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each lambda loads, edits and saves one file before that file is read back.
        c.editAndSave();
        EXPECT_EQ(stored(path(c.file), c.fields), c.expected);
    }
    // Save writes the new ids back into the records.
    EXPECT_EQ(newNote->iNotId, 10);
    EXPECT_EQ(assigned->iDebId, 9);
    EXPECT_EQ(retyped->iGdzId, 5);
    EXPECT_EQ(retyped->iSitId, 8);
}

// The file on disk lost a field the save writes (another program rewrote it after the page
// was loaded): the save fails in the middle of rebuilding the rows, and nothing is written.
TEST_F(PageSheetsTest, AFailedSaveLeavesEachFileAsItWasAndTheRecordsWithoutNewIds) {
    board::NoteSheet notes(place());
    board::JudgementSheet judgements(place());
    board::OutcomeSheet outcomes(place());
    ASSERT_TRUE(notes.Load(noteCells(), subjectsOf));
    ASSERT_TRUE(judgements.Load(studentCells()));
    ASSERT_TRUE(outcomes.Load(studentCells()));
    notes.Record(2, 2)->bNotNota = QStringLiteral("Nuova");
    // An id of 0 makes the judgement a new row, like the retyped one in the test above.
    judgements.Record(1, 2)->iGdzId = 0;
    judgements.Record(1, 2)->bGdzGiudizio = QStringLiteral("Nuovo");
    outcomes.Set(1, 1, 3, QStringLiteral("Sospeso"));
    board::DebtSheet debts(place());
    ASSERT_TRUE(debts.Load(noteCells(), subjectsOf, 2024));
    ASSERT_TRUE(debts.AssignDefault(2, 2, 1, QDate(2025, 6, 12)));
    const struct {
        const char* file;
        const char* lost;
        std::function<void()> save;
    } cases[] = {
        {"ClsNot.xml", "sDocNome", [&] { notes.Save(dates); }},
        {"ClsGdz.xml", "iAnsSesDwgId", [&] { judgements.Save(dates); }},
        {"ClsFin.xml", "iClsId", [&] { outcomes.Save(); }},
        {"ClsDeb.xml", "sDocVer",
         [&] { debts.Save(dates, [](const TRecAna& a) {
                   return board::DebtSheet::Situation{a.iSitId, 5};
               }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dpk::Table full;
        // The file is copied without the lost field and saved over itself; full is closed first
        // because its own file is rewritten.
        full.open(path(c.file));
        std::vector<dpk::FieldDef> fields = full.fields();
        std::erase_if(fields, [&](const dpk::FieldDef& f) { return f.name == QLatin1String(c.lost); });
        dpk::Table reduced(fields);
        reduced.appendRowsFrom(full);
        full.close();
        reduced.saveToFile(path(c.file));
        // before is taken after the rewrite, so the comparison covers only what the failing save
        // does.
        const QByteArray before = bytesOf(path(c.file));
        QString why;
        // If Save does not throw, why stays empty and the check below fails.
        try {
            c.save();
        } catch (const dpk::Error& e) {
            why = e.message();
        }
        EXPECT_TRUE(why.contains(QLatin1String(c.lost))) << why.toStdString();
        EXPECT_EQ(bytesOf(path(c.file)), before);
        // No temporary file is left in the folder.
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.tmp*")}, QDir::Files), QStringList());
    }
    // New ids are assigned only by a save that completes.
    EXPECT_EQ(notes.Record(2, 2)->iNotId, 0);
    EXPECT_EQ(judgements.Record(1, 2)->iGdzId, 0);
    EXPECT_EQ(debts.Record(2, 2)->iDebId, 0);
}

TEST_F(PageSheetsTest, ADebtOfAnotherYearTakesThatYearsSituation) {
    fixture::writeTable(folder, QStringLiteral("AluMat.xml"),
                        {{{"iAnaId", 70}, {"iAnsId", 2023}, {"iSitId", 0}, {"iClsId", 4}},
                         {{"iAnaId", 70}, {"iAnsId", 2023}, {"iSitId", 61}, {"iClsId", 4}},
                         {{"iAnaId", 70}, {"iAnsId", 2024}, {"iSitId", 7}, {"iClsId", 5}}});
    // There are two 2023 rows for person 70; the one with situation 61 and class 4 is returned,
    // not the one with situation 0. No row for 2022, or for person 80, gives an empty result.
    const auto last = board::DebtSheet::SituationOf(folder, 70, 2023);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->iSitId, 61);
    EXPECT_EQ(last->iClsId, 4);
    EXPECT_FALSE(board::DebtSheet::SituationOf(folder, 70, 2022));
    EXPECT_FALSE(board::DebtSheet::SituationOf(folder, 80, 2023));
}

// A single student's page: the note at column 1 of a subject's row, one save for that
// student alone.
TEST_F(PageSheetsTest, ASingleStudentsNotesSaveLeavesTheOtherStudentsRowsByteForByte) {
    board::NoteSheet sheet(place());
    // Rows are the subjects, each with its note at column 1.
    ASSERT_TRUE(sheet.Load({{1, 1, &a8, &m11}, {1, 2, &a8, &m12}}, subjectsOf));
    EXPECT_EQ(sheet.Record(1, 1)->bNotNota, QStringLiteral("Prima"));
    EXPECT_EQ(sheet.Record(1, 2)->bNotNota, QString());
    // One note is loaded over the whole sheet.
    EXPECT_EQ(sheet.Count(-1), 1);
    sheet.Record(1, 2)->bNotNota = QStringLiteral("Nuova");
    const QStringList fields{QStringLiteral("iNotId"), QStringLiteral("iSitId"), QStringLiteral("iClsSesMatId"),
                             QStringLiteral("iClsSesId"), QStringLiteral("bNotNota")};
    const QStringList before = stored(path("ClsNot.xml"), fields);
    sheet.Save(dates);
    QStringList after = stored(path("ClsNot.xml"), fields);
    QStringList others, othersBefore;
    // Rows are filtered on their second field, iSitId, so only the other students' rows are
    // compared, order included.
    for (const QString& r : after)
        if (r.section(QLatin1Char('|'), 1, 1) != QStringLiteral("8"))
            others << r;
    for (const QString& r : before)
        if (r.section(QLatin1Char('|'), 1, 1) != QStringLiteral("8"))
            othersBefore << r;
    EXPECT_EQ(others, othersBefore);
    // The new note takes 10, one past the highest id, 9.
    EXPECT_TRUE(after.contains(QStringLiteral("10|8|12|100|Nuova")));
}

TEST(SingleStudentColumns, NotesAndDebtsShowOneFieldOfTheRowsRecordPerColumn) {
    using N = board::NoteSheet;
    using D = board::DebtSheet;
    // Columns outside 1 to 3 map to no note field.
    const std::pair<int, std::optional<N::Campo>> notes[] = {
        {0, std::nullopt}, {1, N::Data}, {2, N::Docente}, {3, N::Testo}, {4, std::nullopt}};
    for (const auto& [col, field] : notes)
        EXPECT_EQ(N::FieldOfColumn(col), field) << col;
    // Debt columns 3 to 9 each map to one field; columns 1, 2 and 10 map to none.
    const std::pair<int, std::optional<D::Campo>> debts[] = {
        {1, std::nullopt}, {2, std::nullopt}, {3, D::DataAttr}, {4, D::Tipo}, {5, D::DataVer},
        {6, D::Esito},     {7, D::DocAttr},   {8, D::DocVer},   {9, D::Nota}, {10, std::nullopt}};
    for (const auto& [col, field] : debts)
        EXPECT_EQ(D::FieldOfColumn(col), field) << col;
}

TEST(SingleStudentColumns, APickerKindWritesOnlyItsOwnField) {
    using N = board::NoteSheet;
    using D = board::DebtSheet;
    // The plain teacher kind and the Ist one write the same field, and a debt kind writes no note
    // field.
    const std::pair<board::TipoSelettore, std::optional<N::Campo>> notes[] = {
        {board::selDataNota, N::Data},   {board::selDocenteNota, N::Docente},  {board::selDocenteNotaIst, N::Docente},
        {board::selTestoNota, N::Testo}, {board::selNotaDebito, std::nullopt}, {board::selEsito, std::nullopt}};
    for (const auto& [kind, field] : notes)
        EXPECT_EQ(N::FieldOfKind(kind), field) << kind;
    const std::pair<board::TipoSelettore, std::optional<D::Campo>> debts[] = {
        {board::selDataDebitoAttr, D::DataAttr},   {board::selDataDebitoVer, D::DataVer},
        {board::selTipoDebito, D::Tipo},           {board::selEsitoDebito, D::Esito},
        {board::selDocenteDebitoAttr, D::DocAttr}, {board::selDocenteDebitoAttrIst, D::DocAttr},
        {board::selDocenteDebitoVer, D::DocVer},   {board::selDocenteDebitoVerIst, D::DocVer},
        {board::selNotaDebito, D::Nota},           {board::selTestoNota, std::nullopt}};
    for (const auto& [kind, field] : debts)
        EXPECT_EQ(D::FieldOfKind(kind), field) << kind;
}

TEST(SingleStudentCopy, OnlyBetweenCellsBothPagesAdmit) {
    struct Case {
        bool fromReadOnly, toReadOnly, copied;
    };
    // A copy happens only when neither cell is read-only, and the target's readOnly flag never
    // changes.
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        TRecNot from;
        from.bNotNota = QStringLiteral("Copiata");
        from.readOnly = c.fromReadOnly;
        TRecNot to;
        to.bNotNota = QStringLiteral("Prima");
        to.readOnly = c.toReadOnly;
        EXPECT_EQ(board::CopyAdmitted(from, to), c.copied);
        EXPECT_EQ(to.bNotNota, c.copied ? QStringLiteral("Copiata") : QStringLiteral("Prima"));
        EXPECT_EQ(to.readOnly, c.toReadOnly);
    }
}

TEST_F(PageSheetsTest, TheDebtYearsAreThePreviousAndTheCurrentAndTheAveragesBesideThemBySubject) {
    fixture::writeTable(folder, QStringLiteral("Ans.xml"),
                        {{{"iAnsId", 2024}, {"sAnnoScol", "2024/2025"}, {"dAnsCorvexInizio", QDate(2024, 9, 1)}},
                         {{"iAnsId", 2022}, {"sAnnoScol", "2022/2023"}, {"dAnsCorvexInizio", QDate(2022, 9, 1)}},
                         {{"iAnsId", 2023}, {"sAnnoScol", "2023/2024"}, {"dAnsCorvexInizio", QDate(2023, 9, 1)}}});
    // The Ans rows are out of order in the file; Years returns the previous and the given year,
    // oldest first.
    const auto years = board::DebtSheet::Years(folder, 2024);
    ASSERT_EQ(years.size(), 2u);
    EXPECT_EQ(years[0].iAnsId, 2023);
    EXPECT_EQ(years[0].sAnnoScol, QStringLiteral("2023/2024"));
    EXPECT_EQ(years[1].iAnsId, 2024);
    EXPECT_EQ(board::DebtSheet::Years(folder, 2022).size(), 1u); // the first year has none before it

    fixture::writeTable(folder, QStringLiteral("MVotDeb.xml"),
                        {{{"iAnaId", 70}, {"iAnsId", 2024}, {"iMatId", 11}, {"iScaLivValore", 5}},
                         {{"iAnaId", 70}, {"iAnsId", 2024}, {"iMatId", 11}, {"iScaLivValore", 6}},
                         {{"iAnaId", 70}, {"iAnsId", 2023}, {"iMatId", 11}, {"iScaLivValore", 9}},
                         {{"iAnaId", 80}, {"iAnsId", 2024}, {"iMatId", 11}, {"iScaLivValore", 9}},
                         {{"iAnaId", 70}, {"iAnsId", 2024}, {"iMatId", 12}, {"iScaLivValore", QVariant()}}});
    // Only person 70's rows for 2024 count. Subject 11 averages (5 + 6) / 2 = 5.5, while subject
    // 12 has only an empty value and gets no entry; the 2023 row and person 80's row are left out.
    const QHash<int, double> means =
        board::DebtSheet::Averages(folder, QStringLiteral("MVotDeb.xml"), QStringLiteral("iScaLivValore"), 70, 2024);
    EXPECT_EQ(means.size(), 1);
    EXPECT_DOUBLE_EQ(means.value(11), 5.5);
}

TEST(DebtSheetDefaultType, APositiveWholeNumberOrOne) {
    const struct {
        const char* setting;
        int type;
    } cases[] = {{"3", 3}, {" 2 ", 2}, {"0", 1}, {"-4", 1}, {"", 1}, {"2 OR 1=1", 1}, {"1.5", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(board::DebtSheet::DefaultType(QString::fromUtf8(c.setting)), c.type) << c.setting;
}

} // namespace

namespace {

TEST(StudentSummaryCredit, TheExtraPointWinsOverTheSuspendedMark) {
    const struct {
        std::optional<int> credit;
        bool suspended, extra;
        const char* text;
    } cases[] = {
        {8, false, false, "8"},  {8, true, false, "8 (1)"},      {8, false, true, "8 +1"},
        {8, true, true, "8 +1"}, {std::nullopt, true, true, ""}, {0, false, false, "0"},
    };
    // Suspended adds (1) and the extra point adds +1, and +1 wins when both hold. No credit gives
    // an empty text, while 0 shows as 0.
    for (const auto& c : cases)
        EXPECT_EQ(board::StudentSummary::CreditText(c.credit, c.suspended, c.extra), QString::fromUtf8(c.text))
            << c.text;
}

} // namespace
