// What the value picker offers for each kind: the window's caption, editor and columns, and the
// choices read from a small work folder.
//
// The folder (class 5, cell component scale 2 unless a case says otherwise):
//   LivVot_Tas: component 1 grades "6" (101) "7" (102); component 2 grade "A" (201) and
//     taxonomy "BU" (291); component 9 taxonomy "SC" (901)
//   LivVtp: component 1 "7/8" (301); component 2 "8" (302) and "6+" (303)
//   DocCls: Pagano (2001) for two subjects of class 5, Bassi (2002), Pagano again under
//     another spelling of the name ("PAGANO Francesca", 2001), Altri (2003) of class 6
//   DocIst: Pagano, Bassi, Altri, Pagano again, Zeta (2004)
//   Esi_Esito: Ammesso (1, state 1), Non ammesso (2, state 2), Sospeso (3, state 11)
#include "fixture.h" // tests/gev/classdata: fixture::writeTable

#include "gev/board/pickerchoices.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/error.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fixture::Row;
using namespace board;

// Builds one level row: cmp goes to iCmpScaId (the scale) and tass to iCmpScaTass, which is 0 for
// a grade and 1 for a taxonomy, judging by which kinds the cases expect to see each row. text
// fills the long description and code the short one.
Row level(int cmp, int tass, int id, const char* code, const char* text) {
    return {{"iCmpScaId", cmp}, {"iCmpScaTass", tass}, {"iValId", id}, {"sValSDesc", code}, {"sValLDesc", text}};
}
// Builds one class-teacher row. iMatId is the subject, so two rows with the same id and class
// differ only in their subject.
Row teacher(int id, const char* name, int cls = 5, int mat = 0) {
    return {{"iAnaId", id}, {"sDocNome", name}, {"iClsId", cls}, {"iMatId", mat}};
}

// Owns a temporary work folder and fills it with every table the cases read; the folder is deleted
// with the object, so each test that builds one gets fresh files. path ends in a slash, the same
// form the missing-file test passes to CaricaScelte.
class PickerFolder {
public:
    PickerFolder() {
        // A failed check is recorded, but the constructor goes on writing into the folder.
        EXPECT_TRUE(dir.isValid());
        path = dir.path() + QLatin1Char('/');
        // Grades and taxonomies share one table, so the same scale 2 holds grade 201 and taxonomy
        // 291, and only iCmpScaTass tells them apart.
        write("LivVot_Tas.xml",
              {level(1, 0, 101, "6", "sei"), level(1, 0, 102, "7", "sette"), level(2, 0, 201, "A", "ottimo"),
               level(2, 1, 291, "BU", "buono"), level(9, 1, 901, "SC", "scarso")});
        write("LivVtp.xml",
              {level(1, 0, 301, "7/8", "sette/otto"), level(2, 0, 302, "8", "otto"), level(2, 0, 303, "6+", "sei+")});
        // The second Pagano row differs from the first only by subject (102 against 101), so it
        // must be dropped. The uppercase spelling is a separate row that must stay. Altri is in
        // class 6 and drops out because the queries ask for class 5.
        write("DocCls.xml", {teacher(2001, "Pagano Francesca", 5, 101), teacher(2001, "Pagano Francesca", 5, 102),
                             teacher(2002, "Bassi Pietro", 5, 103), teacher(2001, "PAGANO Francesca", 5, 104),
                             teacher(2003, "Altri Carla", 6, 101)});
        // DocIst has no iClsId and no iMatId: the catalogue leaves them out.
        write("DocIst.xml", {{{"iAnaCagId", 1}, {"sDocNome", "Pagano Francesca"}, {"iAnaId", 2001}},
                             {{"iAnaCagId", 1}, {"sDocNome", "Bassi Pietro"}, {"iAnaId", 2002}},
                             {{"iAnaCagId", 1}, {"sDocNome", "Altri Carla"}, {"iAnaId", 2003}},
                             {{"iAnaCagId", 2}, {"sDocNome", "Pagano Francesca"}, {"iAnaId", 2001}},
                             {{"iAnaCagId", 1}, {"sDocNome", "Zeta Ugo"}, {"iAnaId", 2004}}});
        // The final state sits in iStaFinId. The expected choices carry it as the third field, so
        // 11 for the suspended outcome shows up as the extra.
        write("Esi_Esito.xml", {outcome(1, "AMMESSO", "Ammesso", 1), outcome(2, "NON AMMESSO", "Non ammesso", 2),
                                outcome(3, "SOSPENSIONE DEL GIUDIZIO", "Sospeso", 11)});
        // The table holds both plain and Corvex descriptions. The expected choice "1 Carenza
        // lieve|CARENZA LIEVE|" takes its text from sDtdLDesc and its short form from
        // sDtpLDescCorvex, not from sDtdSDesc.
        write("DebTip.xml", {{{"iDtpDtdId", 1},
                              {"sDtdLDesc", "Carenza lieve"},
                              {"sDtdSDesc", "Lieve"},
                              {"sDtpLDescCorvex", "CARENZA LIEVE"},
                              {"sDtpSDescCorvex", "LIEVE"}}});
        // Same split as the debt types: "Non superato" is the text and "NON SUPERATO" (the long
        // Corvex description) is the short form.
        write("DebEsi.xml", {{{"iDesDedId", 2},
                              {"sDedLDesc", "Non superato"},
                              {"sDedSDesc", "Non sup."},
                              {"sDesLDescCorvex", "NON SUPERATO"},
                              {"sDesSDescCorvex", "NON SUP."}}});
        write("Enc_Encomio.xml",
              {{{"iEncId", 1}, {"sEncLDesc", "Encomio per il profitto"}, {"sEncSDesc", "Profitto"}}});
    }
    // A static member, so the constructor can call it while the object is still being built.
    static Row outcome(int id, const char* text, const char* code, int state) {
        return {{"iPosFinId", id}, {"sStaFinDettLDesc", text}, {"sStaFinDettSDesc", code}, {"iStaFinId", state}};
    }
    // Hands the folder path, with its trailing slash, and the bare file name to
    // fixture::writeTable.
    void write(const char* name, const QList<Row>& rows) const {
        fixture::writeTable(path, QString::fromUtf8(name), rows);
    }

    QTemporaryDir dir;
    QString path;
};

// A choice as "id text|short|extra".
QStringList shown(const QList<VoceSelettore>& voci) {
    // Empty fields leave the bars side by side. For example, a teacher with no short form or extra
    // becomes "2001 Pagano Francesca||".
    QStringList out;
    for (const VoceSelettore& v : voci)
        out << QStringLiteral("%1 %2|%3|%4").arg(v.id).arg(v.testo, v.breve, v.extra);
    return out;
}

// name becomes the test's name. iCmpScaId is the cell's scale, and 0 is used for the kinds that do
// not read levels.
struct ChoicesCase {
    const char* name;
    TipoSelettore tipo;
    int iCmpScaId;
    QStringList expected;
};

// A scale with no rows (7) and the kinds that have no list both expect an empty result rather than
// an error.
const ChoicesCase kChoices[] = {
    {"GradeLevelsOfTheCellsScaleOnly", selLivelloVoti, 1, {"101 sei|6|", "102 sette|7|"}},
    {"GradeLevelsLeaveTheTaxonomiesOfTheSameScaleOut", selLivelloVoti, 2, {"201 ottimo|A|"}},
    {"TaxonomyLevelsLeaveTheGradesOfTheSameScaleOut", selLivelloTassonomie, 2, {"291 buono|BU|"}},
    {"TaxonomyLevelsOfAnotherScale", selLivelloTassonomie, 9, {"901 scarso|SC|"}},
    {"ProposalLevelsFromTheirOwnFile", selLivelloProposte, 2, {"302 otto|8|", "303 sei+|6+|"}},
    {"AScaleWithoutLevels", selLivelloVoti, 7, {}},
    // Pagano for a second subject goes; the same id under another spelling stays.
    {"ClassTeachersOnceEach",
     selDocenteNota,
     0,
     {"2001 Pagano Francesca||", "2002 Bassi Pietro||", "2001 PAGANO Francesca||"}},
    {"SchoolTeachersOnceEach",
     selDocenteNotaIst,
     0,
     {"2001 Pagano Francesca||", "2002 Bassi Pietro||", "2003 Altri Carla||", "2004 Zeta Ugo||"}},
    {"DebtTeachersOfTheClass",
     selDocenteDebitoAttr,
     0,
     {"2001 Pagano Francesca||", "2002 Bassi Pietro||", "2001 PAGANO Francesca||"}},
    {"DebtTeachersOfTheSchool",
     selDocenteDebitoVerIst,
     0,
     {"2001 Pagano Francesca||", "2002 Bassi Pietro||", "2003 Altri Carla||", "2004 Zeta Ugo||"}},
    {"OutcomesWithTheirFinalState",
     selEsito,
     0,
     {"1 AMMESSO|Ammesso|1", "2 NON AMMESSO|Non ammesso|2", "3 SOSPENSIONE DEL GIUDIZIO|Sospeso|11"}},
    {"DebtTypes", selTipoDebito, 0, {"1 Carenza lieve|CARENZA LIEVE|"}},
    {"DebtOutcomes", selEsitoDebito, 0, {"2 Non superato|NON SUPERATO|"}},
    {"Commendations", selEncomio, 0, {"1 Encomio per il profitto|Profitto|"}},
    {"ACalendarHasNoList", selDataNota, 0, {}},
    {"ATextBoxHasNoList", selGiudizio, 0, {}},
};

class PickerChoices : public ::testing::TestWithParam<ChoicesCase> {};

// Each case builds its own folder, so no case sees files that another case changed.
TEST_P(PickerChoices, AreTheRowsOfTheKindInFileOrder) {
    const ChoicesCase& c = GetParam();
    PickerFolder folder;
    // The pointer is null for a kind with no entry, so a case naming such a kind stops at the next
    // check instead of dereferencing it.
    const DatiSelettore* dati = DatiDelSelettore(c.tipo);
    ASSERT_NE(dati, nullptr);
    // Class 5 is always passed, so the teacher cases leave out Altri's class 6 row. The level
    // kinds use only iCmpScaId.
    EXPECT_EQ(shown(CaricaScelte(*dati, folder.path, {.iCmpScaId = c.iCmpScaId, .iClsId = 5})), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Board, PickerChoices, ::testing::ValuesIn(kChoices),
                         [](const auto& p) { return std::string(p.param.name); });

// Rewrites Esi_Esito with the same fields minus iStaFinId, and checks that the choice is still
// read and its extra comes out empty instead of failing.
TEST(PickerChoicesOutcomes, WithoutAFinalStateFieldHaveNoExtra) {
    PickerFolder folder;
    dpk::Table t = classdata::emptyWorkTable(QStringLiteral("Esi_Esito.xml"));
    std::vector<dpk::FieldDef> fields;
    // The name is compared ignoring case, so the state field is dropped whatever its spelling in
    // the schema.
    for (const dpk::FieldDef& f : t.fields())
        if (f.name.compare(QLatin1String("iStaFinId"), Qt::CaseInsensitive) != 0)
            fields.push_back(f);
    dpk::Table withoutState(fields);
    // append opens a new row, the set calls fill it, and post stores it. Row 4 is the only row in
    // the new table.
    withoutState.append();
    withoutState.field(u"iPosFinId").setInt(4);
    withoutState.field(u"sStaFinDettLDesc").setString(QStringLiteral("AMMESSO ALL'ESAME"));
    withoutState.field(u"sStaFinDettSDesc").setString(QStringLiteral("Esame"));
    withoutState.post();
    // Overwrites the file the folder wrote, so the three outcomes from the constructor no longer
    // appear.
    withoutState.saveToFile(classdata::workFilePath(folder.path, QStringLiteral("Esi_Esito.xml")));
    // Empty parameters are enough here, since the outcomes do not depend on the scale or the
    // class.
    EXPECT_EQ(shown(CaricaScelte(*DatiDelSelettore(selEsito), folder.path, {})),
              QStringList{QStringLiteral("4 AMMESSO ALL'ESAME|Esame|")});
}

// With no DocCls.xml in the folder, the load must throw a dpk::Error whose message names the
// missing file.
TEST(PickerChoicesFiles, AMissingFileIsAnErrorThatNamesIt) {
    QTemporaryDir empty;
    try {
        CaricaScelte(*DatiDelSelettore(selDocenteNota), empty.path() + QLatin1Char('/'), {.iClsId = 5});
        // Reached only if CaricaScelte returned normally. FAIL records the failure and leaves the
        // test.
        FAIL() << "no error";
    } catch (const dpk::Error& e) {
        // The message is decoded from UTF-8 before the search, and it is printed as well if the
        // check fails.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("DocCls.xml"))) << e.what();
    }
}

// --- The facts of each kind ----------------------------------------------------------------

struct KindCase {
    TipoSelettore tipo;
    const char* titolo;
    EditorSelettore editor;
    const char* colonne;  // "caption:width;caption:width", empty without a list
    bool istituto;        // "Doc. istituto" shows
    TipoSelettore scuola; // what "Doc. istituto" turns the kind into
};

// The order of these rows must match TipiSelettore exactly, as the last test compares the two
// lists. Captions are compared character for character, "Seziona data" included.
const KindCase kKinds[] = {
    {selLivelloVoti, "Seleziona Livello", EditorSelettore::Lista, "Descrizione lunga:170;Descrizione breve:100", false,
     selNessuno},
    {selLivelloProposte, "Seleziona Livello", EditorSelettore::Lista, "Descrizione lunga:170;Descrizione breve:100",
     false, selNessuno},
    {selLivelloTassonomie, "Seleziona Livello", EditorSelettore::Lista, "Descrizione lunga:170;Descrizione breve:100",
     false, selNessuno},
    {selDocenteNota, "Seleziona docente", EditorSelettore::Lista, "Nominativo:250", true, selDocenteNotaIst},
    {selDocenteNotaIst, "Seleziona docente", EditorSelettore::Lista, "Nominativo:250", true, selNessuno},
    {selDataNota, "Seziona data", EditorSelettore::Calendario, "", false, selNessuno},
    {selDataDebitoAttr, "Seziona data", EditorSelettore::Calendario, "", false, selNessuno},
    {selDataDebitoVer, "Seziona data", EditorSelettore::Calendario, "", false, selNessuno},
    {selTestoNota, "Inserisci nota", EditorSelettore::Testo, "", false, selNessuno},
    {selTipoDebito, "Tipo debito", EditorSelettore::Lista, "Descrizione:170;Stato:100", false, selNessuno},
    {selEsitoDebito, "Esito debito", EditorSelettore::Lista, "Descrizione:170;Stato:100", false, selNessuno},
    {selDocenteDebitoAttr, "Seleziona docente", EditorSelettore::Lista, "Nominativo:250", true,
     selDocenteDebitoAttrIst},
    {selDocenteDebitoVer, "Seleziona docente", EditorSelettore::Lista, "Nominativo:250", true, selDocenteDebitoVerIst},
    {selDocenteDebitoAttrIst, "Seleziona docente", EditorSelettore::Lista, "Nominativo:250", true, selNessuno},
    {selDocenteDebitoVerIst, "Seleziona docente", EditorSelettore::Lista, "Nominativo:250", true, selNessuno},
    {selNotaDebito, "Inserisci nota", EditorSelettore::Testo, "", false, selNessuno},
    {selEncomio, "Encomio", EditorSelettore::Lista, "Descrizione lunga:170;Descrizione breve:100", false, selNessuno},
    {selNotaCredito, "Inserisci nota", EditorSelettore::Testo, "", false, selNessuno},
    {selGiudizio, "Inserisci nota", EditorSelettore::Testo, "", false, selNessuno},
    {selEsito, "Esito", EditorSelettore::Lista, "Descrizione lunga:170;Descrizione breve:100", false, selNessuno},
};

class PickerKinds : public ::testing::TestWithParam<KindCase> {};

// Each kind's entry must give the caption, editor type, visible columns and the school-teacher
// button exactly as listed in its row.
TEST_P(PickerKinds, HaveTheirCaptionEditorColumnsAndSchoolButton) {
    const KindCase& c = GetParam();
    const DatiSelettore* d = DatiDelSelettore(c.tipo);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titolo.toString(), QString::fromUtf8(c.titolo));
    EXPECT_EQ(d->editor, c.editor);
    QStringList colonne;
    // Columns with an empty caption are skipped, so kinds with no list must come out as an empty
    // string. Two columns join as, for example, "Descrizione:170;Stato:100".
    for (const ColonnaSelettore& col : d->colonne)
        if (!col.titolo.isEmpty())
            colonne << QStringLiteral("%1:%2").arg(col.titolo.toString()).arg(col.larghezza);
    EXPECT_EQ(colonne.join(QLatin1Char(';')), QString::fromUtf8(c.colonne));
    // Only the teacher kinds show the button. The class-level teacher kinds name the school-level
    // kind they switch to, while the school-level kinds name selNessuno.
    EXPECT_EQ(d->bottoneIstituto, c.istituto);
    EXPECT_EQ(d->istituto, c.scuola);
}

// Each test is named by the numeric value of its kind.
INSTANTIATE_TEST_SUITE_P(Board, PickerKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& p) { return std::to_string(int(p.param.tipo)); });

// Adding a kind to the picker needs a row in kKinds at the same position. Otherwise this
// comparison fails and the new kind's facts go unchecked.
TEST(PickerKindsTable, HasEveryKindOnceAndNoOther) {
    QList<TipoSelettore> expected;
    for (const KindCase& c : kKinds)
        expected << c.tipo;
    EXPECT_EQ(TipiSelettore(), expected);
    // selNessuno has no entry, and neither does the value 24 cast to a kind.
    EXPECT_EQ(DatiDelSelettore(selNessuno), nullptr);
    EXPECT_EQ(DatiDelSelettore(TipoSelettore(24)), nullptr);
}

} // namespace
