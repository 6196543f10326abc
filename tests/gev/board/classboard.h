#pragma once

// A small class in a temporary work folder, made for the class board, and the board opened on
// it the way the command "Intera classe" opens it.
//
// Session 100 of class 5 (school year 2024). Subjects in study-plan order:
//   ITA 11: written "S" (component 1, weight 2) and oral "O" (component 2, weight 1)
//   MAT 12: oral "O" (component 2)          REL 13 (RELIGIONE): oral "O" (component 2)
// Students in register order: 1 Rossi Mario (iSitId 7), 2 Bianchi Anna (123), 3 Verdi Luca (5);
// Verdi does not take MAT, so his MAT cell is read-only.
// Levels of components 1 and 2: "4" "5" (insufficient) "6" "7" "8" "9" and "A" (value 10),
// ids 200 + value. Proposal levels "5" "6" "7" "8" and "7/8" (value 7.5, standing for "8"),
// ids 300 + value (375 for "7/8").
// Stored grades: Rossi ITA S 6, ITA O 7, MAT O 8; Bianchi ITA S 5; Verdi ITA S 9; and a REL
// grade of Rossi in another session (99), which the board never shows nor touches.
// Stored proposals: Rossi ITA S 7 and MAT O 8, Bianchi ITA S 6 and ITA O 6. Absences: Rossi
// ITA 3 hours.

#include "../../framework/KrTestSupport.h"
#include "fixture.h" // tests/gev/classdata: fixture::writeTable

#include "framework/forms/KrPageControl.h"
#include "framework/params/KrRootFolder.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/fmdunCarCls.h"
#include "gev/board/fmdunCarSave.h"
#include "gev/board/frdunCarVot.h"
#include "gev/board/frdunEsMeCr.h"
#include "gev/classdata/dmdunDataSets.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace boardtest {

using fixture::Row;

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ClassBoardFolder {
public:
    // The grade levels of components 1 and 2: "4" … "9" and "A" (value 10), ids 200 + value.
    static QList<Row> gradeLevels() {
        QList<Row> levels;
        for (int cmp : {1, 2})
            for (int v = 4; v <= 10; ++v)
                levels << Row{{"iCmpScaId", cmp},
                              {"iCmpScaTass", 0},
                              {"iValId", 200 + v},
                              {"sValSDesc", v == 10 ? QStringLiteral("A") : QString::number(v)},
                              {"sValLDesc", QStringLiteral("Livello %1").arg(v)},
                              {"iValDato", v},
                              {"bValSuff", v >= 6 ? 1 : 0},
                              {"bValInMed", 1}};
        return levels;
    }

    explicit ClassBoardFolder(bool withTaxonomies = false) {
        EXPECT_TRUE(dir.isValid());
        path = dir.path() + QStringLiteral("/classe/");
        const QString root = dir.path() + QStringLiteral("/root/");
        QDir().mkpath(path);
        QDir().mkpath(root + QStringLiteral("ETC"));
        const QString registry = dir.path() + QStringLiteral("/registry.ini");
        QFile f(registry);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SOFTWARE\\CorvexLumbra]\r\nMainDir=" + root.toUtf8() + "\r\n");
        f.close();
        KrSetRegistryFile(registry);

        Row session{{"iClsSesId", 100},
                    {"iClsId", 5},
                    {"iAnsSesDwgId", 7},
                    {"iAnsId", 2024},
                    {"iAcsId", 5},
                    {"iAcsAnnoCorso", 5},
                    {"iSfiId", 2},
                    {"sClsDesc", "5A"},
                    {"sSesDesc", "Scrutinio finale"},
                    {"sAnnoScol", "2024/2025"},
                    {"iClsSesVot", 1},
                    {"iClsSesVtp", 1},
                    {"iClsSesAss", 1},
                    {"iClsSesAiu", 1},
                    {"iClsSesTas", withTaxonomies ? 1 : 0},
                    {"iAnsFreDwgId", 1}};
        write("ClsSes.xml", {session});

        QList<Row> clsMat;
        auto mat = [&](int id, int rma, int order, const char* code, const char* corvex, int cmp, const char* cmpCode,
                       int tass = 0) {
            clsMat << Row{{"iClsSesMatId", id},
                          {"iMatId", id - 10},
                          {"iMatRmaId", rma},
                          {"iMatRmaPstOrdine", order},
                          {"sMatCodUser", code},
                          {"sMatSDesc", code},
                          {"sMatLDesc", QStringLiteral("Materia %1").arg(QString::fromUtf8(code))},
                          {"sMatCodCorvex", corvex},
                          {"iCmpScaId", cmp},
                          {"iScaId", 40 + cmp},
                          {"sCmpSDesc", cmpCode},
                          {"sCmpLDesc", QStringLiteral("Componente %1").arg(QString::fromUtf8(cmpCode))},
                          {"sScaDesc", "Decimi"},
                          {"iCmpScaTass", tass},
                          {"iCmpScaInMedia", tass ? 0 : 1},
                          {"iClsId", 5},
                          {"iAnsSesDwgId", 7},
                          {"iClsSesId", 100},
                          {"iCmpScaOrdine", cmp}};
        };
        mat(11, 101, 1, "ITA", "ITA", 1, "S");
        mat(11, 101, 1, "ITA", "ITA", 2, "O");
        mat(12, 102, 2, "MAT", "MAT", 2, "O");
        mat(13, 103, 3, "REL", "RELIGIONE", 2, "O");
        mat(11, 101, 1, "ITA", "ITA", 9, "T", 1);
        write("ClsMat.xml", clsMat);

        write("MatRmaPst.xml", {{{"iMatRmaId", 101}, {"iPstId", 1}, {"iMatRmaPstInMedia", 1}},
                                {{"iMatRmaId", 102}, {"iPstId", 1}, {"iMatRmaPstInMedia", 1}},
                                {{"iMatRmaId", 103}, {"iPstId", 1}, {"iMatRmaPstInMedia", 1}}});
        write("CmpSca.xml", {{{"iCmpScaId", 1}, {"iCmpPeso", 2}},
                             {{"iCmpScaId", 2}, {"iCmpPeso", 1}},
                             {{"iCmpScaId", 9}, {"iCmpPeso", 1}}});
        write("ClsAlu.xml", {student(1, "Rossi", "Mario", 70, 7), student(2, "Bianchi", "Anna", 1230, 123),
                             student(3, "Verdi", "Luca", 50, 5)});
        QList<Row> aluMat;
        for (const auto& [ana, sit] : {std::pair{70, 7}, {1230, 123}, {50, 5}})
            for (const Row& m : clsMat) {
                if (sit == 5 && m.value("iClsSesMatId").toInt() == 12)
                    continue;
                Row r = m;
                r.insert("iAnaId", ana);
                r.insert("iSitId", sit);
                r.insert("iAnsId", 2024);
                r.insert("iMatInMedia", 1);
                r.remove("sMatCodCorvex");
                r.remove("iAnsSesDwgId");
                aluMat << r;
            }
        write("AluMat.xml", aluMat);
        write("Ans.xml", {{{"iAnsId", 2024},
                           {"sAnnoScol", "2024/2025"},
                           {"dAnsCorvexInizio", QDate(2024, 9, 1)},
                           {"dAnsCorvexFine", QDate(2025, 8, 31)}}});

        QList<Row> levels = gradeLevels();
        levels << Row{{"iCmpScaId", 9},       {"iCmpScaTass", 1}, {"iValId", 290}, {"sValSDesc", "B"},
                      {"sValLDesc", "Buono"}, {"iValDato", 0},    {"bValSuff", 1}, {"bValInMed", 0}};
        write("LivVot_Tas.xml", levels);
        QList<Row> proposalLevels;
        for (int cmp : {1, 2}) {
            for (int v = 5; v <= 8; ++v)
                proposalLevels << proposalLevel(cmp, 300 + v, QString::number(v), v, 200 + v);
            proposalLevels << proposalLevel(cmp, 375, QStringLiteral("7/8"), 7.5, 208);
        }
        write("LivVtp.xml", proposalLevels);

        write("ClsVot.xml", {value(1, 7, 11, 1, 206, "6", 6), value(2, 7, 11, 2, 207, "7", 7),
                             value(3, 7, 12, 2, 208, "8", 8), value(4, 123, 11, 1, 205, "5", 5, false),
                             value(5, 5, 11, 1, 209, "9", 9), value(9, 7, 13, 2, 204, "4", 4, false, 99)});
        write("ClsVtp.xml", {value(1, 7, 11, 1, 307, "7", 7), value(2, 7, 12, 2, 308, "8", 8),
                             value(3, 123, 11, 1, 306, "6", 6), value(4, 123, 11, 2, 306, "6", 6)});
        write("ClsAss.xml", {hours(1, 7, 11, "3")});
        write("ClsAiu.xml", {});
        write("ClsTas.xml", {});
    }

    static Row student(int reg, const char* surname, const char* name, int ana, int sit) {
        return {{"iSitPosReg", reg}, {"sAnaCognome", surname}, {"sAnaNome", name},
                {"iAnaId", ana},     {"iSitId", sit},          {"iPstId", 1},
                {"iClsId", 5}};
    }
    static Row proposalLevel(int cmp, int id, const QString& code, double value, int scaleLevel) {
        return {{"iCmpScaId", cmp},
                {"iCmpScaTass", 0},
                {"iValId", id},
                {"sValSDesc", code},
                {"sValLDesc", QStringLiteral("Proposta %1").arg(code)},
                {"iValDato", value},
                {"bValSuff", value >= 6 ? 1 : 0},
                {"bValInMed", 1},
                {"iScaLivId", scaleLevel},
                {"sLivSDesc", QString::number(scaleLevel - 200)},
                {"sLivLDesc", QStringLiteral("Livello %1").arg(scaleLevel - 200)}};
    }
    static Row value(int pk, int sit, int mat, int cmp, int level, const char* code, double v, bool suff = true,
                     int session = 100) {
        return {{"iPKId", pk},
                {"iSitId", sit},
                {"iClsId", 5},
                {"iValId", level},
                {"sValSDesc", code},
                {"sValLDesc", QStringLiteral("Livello %1").arg(QString::fromUtf8(code))},
                {"bValSuff", suff ? 1 : 0},
                {"bValInMed", 1},
                {"iValDato", v},
                {"iCmpScaId", cmp},
                {"iClsSesMatId", mat},
                {"iClsSesId", session}};
    }
    static Row hours(int pk, int sit, int mat, const char* text) {
        return {{"iPKId", pk},         {"iSitId", sit},
                {"iClsId", 5},         {"iValId", QString::fromUtf8(text).toInt()},
                {"sValSDesc", text},   {"sValLDesc", text},
                {"iClsSesMatId", mat}, {"iClsSesId", 100}};
    }

    ~ClassBoardFolder() { KrSetRegistryFile(dir.path() + QStringLiteral("/nessuno.ini")); }
    ClassBoardFolder(const ClassBoardFolder&) = delete;
    ClassBoardFolder& operator=(const ClassBoardFolder&) = delete;

    void write(const char* name, const QList<Row>& rows) const {
        fixture::writeTable(path, QString::fromUtf8(name), rows);
    }
    QString file(const char* name) const { return path + QString::fromUtf8(name); }

    // The stored rows of a file as "iSitId/iClsSesMatId/iCmpScaId=sValSDesc", sorted.
    QStringList stored(const char* name) const {
        dpk::Table t;
        t.open(file(name));
        QStringList rows;
        for (t.first(); !t.eof(); t.next()) {
            QString key = QStringLiteral("%1/%2").arg(t.field(u"iSitId").asInt()).arg(t.field(u"iClsSesMatId").asInt());
            if (t.hasField(u"iCmpScaId"))
                key += QStringLiteral("/%1").arg(t.field(u"iCmpScaId").asInt());
            if (t.field(u"iClsSesId").asInt() != 100)
                key += QStringLiteral("@%1").arg(t.field(u"iClsSesId").asInt());
            rows << key + QLatin1Char('=') + t.field(u"sValSDesc").asString();
        }
        rows.sort();
        return rows;
    }

    QTemporaryDir dir;
    QString path; // the work folder, with a trailing '/'
};

// Opens the class board on `folder` as "Intera classe" does: the session is loaded, the window
// shown and its pages loaded.
inline TfmdunCarCls* openClassBoard(TdmdunDataSets& ds, TdmdunActivations& act, const QString& folder, QSize size) {
    ds.BindFiles(folder);
    act.SetWorkFolder(folder);
    dunLoadClassSession(ds);
    auto* board = new TfmdunCarCls(ds, act);
    board->resize(size);
    board->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(board));
    board->CaricaDati();
    return board;
}

// The board opened on the folder: the session loaded, the window shown and loaded, the
// messages answered by a script (the default button unless told otherwise).
struct ClassBoard : WithKrApp {
    // `prepare` may change the folder before the board opens.
    // With taxonomies, `taxonomyAnswer` answers the question whether to load them.
    explicit ClassBoard(bool withTaxonomies = false, const std::function<void(ClassBoardFolder&)>& prepare = {},
                        int taxonomyAnswer = mrYes)
        : folder(withTaxonomies) {
        if (prepare)
            prepare(folder);
        if (withTaxonomies)
            responder.answers = {taxonomyAnswer};
        board = openClassBoard(ds, act, folder.path, QSize(1000, 600));
    }
    ~ClassBoard() {
        TfmdunCarSave::SetResponder({});
        delete board.data();
    }
    ClassBoard(const ClassBoard&) = delete;
    ClassBoard& operator=(const ClassBoard&) = delete;

    TfrdunCarVot& page(int pagina) const { return *static_cast<TfrdunCarVot*>(board->Frame(pagina)); }
    TvikStringGrid& grid(int pagina) const { return *page(pagina).grGrid; }

    // Shows the page (through the page control, as a click would).
    void show(int pagina) const { board->pcMain->SelectPage(pagina); }
    // Selects a cell with the mouse's path: through the grid's selection, with validation.
    bool select(int pagina, int col, int row) const { return grid(pagina).MoveTo(col, row); }
    // Types `text` into the current cell as the keyboard would (the first character opens the
    // editor on it).
    void type(int pagina, const QString& text) const {
        grid(pagina).setFocus();
        for (QChar ch : text)
            QTest::keyClicks(target(pagina), QString(ch));
    }
    void key(int pagina, Qt::Key k) const { QTest::keyClick(target(pagina), k); }
    // Types `text` and presses Enter.
    void enter(int pagina, const QString& text) const {
        type(pagina, text);
        key(pagina, Qt::Key_Return);
    }
    QWidget* target(int pagina) const {
        TvikStringGrid& g = grid(pagina);
        return g.EditorMode() ? static_cast<QWidget*>(g.InplaceEditor()) : &g;
    }
    QPoint current(int pagina) const { return {grid(pagina).Col(), grid(pagina).Row()}; }

    ScriptedResponder responder;
    ClassBoardFolder folder;
    TdmdunDataSets ds;
    TdmdunActivations act;
    QPointer<TfmdunCarCls> board;
};

} // namespace boardtest
