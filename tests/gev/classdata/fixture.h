/*
 * Builds a small work folder for one class inside a fresh temporary folder, so tests can read it
 * back through the classdata table code. writeTable turns a list of field-to-value maps into one
 * saved table file. The ClassFolder constructor calls it once per file, in a fixed order, so every
 * file exists once the object is built. The subject rows built for ClsMat.xml are reused to derive
 * AluMat.xml, so those two files agree on their ids. grade() only returns a row; writing it is
 * left to the caller, through writeTable and path.
 */
#pragma once

// A small class written into a temporary work folder with the catalogue's declared fields.

#include "gev/classdata/workfolder.h"
#include "platform/datapacket/error.h"
#include "qtprinters.h"

#include <QMap>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

namespace fixture {

using Row = QMap<QString, QVariant>;

// Starts from the empty table classdata gives for `name`, so the file keeps that table's field
// list, and each map sets only the fields it names. Each row is appended, filled and posted before
// the next one starts. The whole table is saved once at the end, under the path workFilePath
// builds from folder and name. An empty list still writes a file, with no rows.
inline void writeTable(const QString& folder, const QString& name, const QList<Row>& rows) {
    dpk::Table t = classdata::emptyWorkTable(name);
    for (const Row& row : rows) {
        t.append();
        for (auto it = row.begin(); it != row.end(); ++it)
            t.field(it.key()).setVariant(it.value());
        t.post();
    }
    t.saveToFile(classdata::workFilePath(folder, name));
}

// Session 100 of class 5 (session of the year 7, school year 2024, course year 5).
//   ITA 11 (plan order 1): written 1 (weight 2), oral 2 (weight 1), taxonomy 9
//   MAT 12 (order 2): oral 2 · REL 13 (order 3, RELIGIONE): oral 2 · CON 14 (order 4,
//   CONDOTTA): single 3 · SCI 16 (order 5, not in the average): oral 2 · ZER 17 (order 6):
//   component 4 of weight 0 · ART 15: outside every study plan (no order).
//   Another session of the class (6) has FIS 21.
// Students: 7 Rossi Mario (register 7), 123 Bianchi Anna (register 123), 5 Verdi Luca (register 5).
class ClassFolder {
public:
    ClassFolder() {
        // EXPECT_TRUE is not fatal, so with an invalid temporary folder the constructor still goes
        // on writing into whatever path it got.
        EXPECT_TRUE(dir.isValid());
        // The trailing '/' stays in path, which is the folder every writeTable call below
        // receives.
        path = dir.path() + QLatin1Char('/');
        // Two sessions of class 5: row 99 (session 6) sets only five fields, while row 100
        // (session 7) sets the year, course, descriptions and flags that the subject and student
        // rows below point to.
        writeTable(path, QStringLiteral("ClsSes.xml"),
                   {{{"iClsSesId", 99},
                     {"iClsId", 5},
                     {"iAnsSesDwgId", 6},
                     {"sSesDesc", "Primo periodo"},
                     {"iAnsFreDwgId", 1}},
                    {{"iClsSesId", 100},
                     {"iClsId", 5},
                     {"iAnsSesDwgId", 7},
                     {"iAnsId", 2024},
                     {"iAcsId", 55},
                     {"iAcsAnnoCorso", 5},
                     {"iSfiId", 2},
                     {"sClsDesc", "5A"},
                     {"sSesDesc", "Scrutinio finale"},
                     {"sAnnoScol", "2024/2025"},
                     {"iClsSesVot", 1},
                     {"iClsSesVtp", 1},
                     {"iClsSesTas", 1},
                     {"iClsSesCre", 1},
                     {"iAnsFreDwgId", 1}}});
        QList<Row> clsMat;
        // Appends one ClsMat.xml row per subject component. iScaId is 40 + cmp, iCmpScaInMedia is
        // 0 exactly when tass is non-zero, and iClsSesId is 100 for session 7 and 99 otherwise.
        // For example, mat(11, 1, 101, 1, "ITA", "ITA", 9, "T", 1) gives iScaId 49, iCmpScaTass 1,
        // iCmpScaInMedia 0, iClsSesId 100 and sMatLDesc "Materia ITA".
        auto mat = [&](int id, int matId, int rma, QVariant order, const char* code, const char* corvex, int cmp,
                       const char* cmpCode, int tass = 0, int session = 7) {
            clsMat << Row{{"iClsSesMatId", id},
                          {"iMatId", matId},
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
                          {"iCmpScaTass", tass},
                          {"iCmpScaInMedia", tass ? 0 : 1},
                          {"iClsId", 5},
                          {"iAnsSesDwgId", session},
                          {"iClsSesId", session == 7 ? 100 : 99},
                          {"iCmpScaOrdine", cmp}};
        };
        // File order differs from study-plan order on purpose.
        mat(12, 2, 102, 2, "MAT", "MAT", 2, "O");
        mat(11, 1, 101, 1, "ITA", "ITA", 2, "O");
        mat(11, 1, 101, 1, "ITA", "ITA", 1, "S");
        mat(11, 1, 101, 1, "ITA", "ITA", 9, "T", 1);
        // The null order, QVariant(), is what the AluMat.xml loop below tests to skip this
        // subject.
        mat(15, 8, 105, QVariant(), "ART", "ART", 2, "O");
        mat(13, 3, 103, 3, "REL", "RELIGIONE", 2, "O");
        mat(14, 4, 104, 4, "CON", "CONDOTTA", 3, "U");
        mat(16, 5, 106, 5, "SCI", "SCI", 2, "O");
        mat(17, 6, 107, 6, "ZER", "ZER", 4, "Z");
        // Session 6 maps to class session 99, so this row belongs to the other session and never
        // reaches AluMat.xml.
        mat(21, 9, 109, 7, "FIS", "FIS", 2, "O", 0, 6);
        // The AluMat.xml loop below copies this duplicate as well, since it does not drop repeats.
        mat(12, 2, 102, 2, "MAT", "MAT", 2, "O"); // a repeated row adds nothing
        writeTable(path, QStringLiteral("ClsMat.xml"), clsMat);

        // Plan 1 lists subjects 101 to 104, 106 and 107. Subject 106 (SCI) is out of the average
        // in plan 1 and in it in plan 2, so whether it counts depends on the student's plan.
        // Subjects 105 (ART) and 109 (FIS) are in no plan.
        writeTable(path, QStringLiteral("MatRmaPst.xml"),
                   {{{"iMatRmaId", 101}, {"iPstId", 1}, {"iMatRmaPstInMedia", 1}},
                    {{"iMatRmaId", 102}, {"iPstId", 1}, {"iMatRmaPstInMedia", 1}},
                    {{"iMatRmaId", 103}, {"iPstId", 1}, {"iMatRmaPstInMedia", 1}},
                    {{"iMatRmaId", 104}, {"iPstId", 1}, {"iMatRmaPstInMedia", 1}},
                    {{"iMatRmaId", 106}, {"iPstId", 1}, {"iMatRmaPstInMedia", 0}},
                    {{"iMatRmaId", 106}, {"iPstId", 2}, {"iMatRmaPstInMedia", 1}},
                    {{"iMatRmaId", 107}, {"iPstId", 1}, {"iMatRmaPstInMedia", 1}}});
        // Weights by component id: component 9, the taxonomy component of ITA, carries 999, and
        // component 4 (ZER) carries 0.
        writeTable(path, QStringLiteral("CmpSca.xml"),
                   {{{"iCmpScaId", 1}, {"iCmpPeso", 2}},
                    {{"iCmpScaId", 2}, {"iCmpPeso", 1}},
                    {{"iCmpScaId", 3}, {"iCmpPeso", 1}},
                    {{"iCmpScaId", 4}, {"iCmpPeso", 0}},
                    {{"iCmpScaId", 9}, {"iCmpPeso", 999}}});
        // Three students of class 5, all in plan 1, plus one student of class 6 that a filter on
        // iClsId 5 drops.
        writeTable(path, QStringLiteral("ClsAlu.xml"),
                   {{{"iSitPosReg", 7},
                     {"sAnaCognome", "Rossi"},
                     {"sAnaNome", "Mario"},
                     {"iAnaId", 70},
                     {"iSitId", 7},
                     {"iPstId", 1},
                     {"iClsId", 5}},
                    {{"iSitPosReg", 123},
                     {"sAnaCognome", "Bianchi"},
                     {"sAnaNome", "Anna"},
                     {"iAnaId", 1230},
                     {"iSitId", 123},
                     {"iPstId", 1},
                     {"iClsId", 5}},
                    {{"iSitPosReg", 5},
                     {"sAnaCognome", "Verdi"},
                     {"sAnaNome", "Luca"},
                     {"iAnaId", 50},
                     {"iSitId", 5},
                     {"iPstId", 1},
                     {"iClsId", 5}},
                    {{"iSitPosReg", 1},
                     {"sAnaCognome", "Altra"},
                     {"sAnaNome", "Classe"},
                     {"iAnaId", 10},
                     {"iSitId", 1},
                     {"iPstId", 1},
                     {"iClsId", 6}}});
        // Derives the subjects of student iSitId 7 from the session-100 ClsMat rows that have a
        // plan order. ART (null order) and FIS (session 99) are skipped and the duplicate MAT row
        // is kept, which leaves nine rows.
        QList<Row> aluMat;
        for (const Row& m : clsMat) {
            if (m.value("iClsSesId").toInt() != 100 || m.value("iMatRmaPstOrdine").isNull())
                continue;
            Row r = m;
            r.insert("iAnaId", 70);
            r.insert("iSitId", 7);
            r.insert("iAnsId", 2024);
            // iMatInMedia is 0 only for subject 106 (SCI), matching its plan-1 entry in
            // MatRmaPst.xml.
            r.insert("iMatInMedia", m.value("iMatRmaId").toInt() == 106 ? 0 : 1);
            r.remove("iMatRmaPstOrdine");
            r.insert("iMatRmaPstOrdine", m.value("iMatRmaPstOrdine"));
            r.remove("sMatCodCorvex");
            r.remove("iAnsSesDwgId");
            aluMat << r;
        }
        // The same student's subject of an earlier year.
        aluMat << Row{{"iClsSesMatId", 3}, {"iMatId", 30},     {"sMatLDesc", "Latino"}, {"sMatCodUser", "LAT"},
                      {"iCmpScaId", 2},    {"iCmpScaTass", 0}, {"iAnaId", 70},          {"iSitId", 6},
                      {"iAnsId", 2023},    {"iClsId", 4},      {"iClsSesId", 50}};
        writeTable(path, QStringLiteral("AluMat.xml"), aluMat);
        // Year 2023 sets no dAnsCorvexFine, while 2024 sets both bounds.
        writeTable(path, QStringLiteral("Ans.xml"),
                   {{{"iAnsId", 2023}, {"sAnnoScol", "2023/2024"}, {"dAnsCorvexInizio", QDate(2023, 9, 1)}},
                    {{"iAnsId", 2024},
                     {"sAnnoScol", "2024/2025"},
                     {"dAnsCorvexInizio", QDate(2024, 9, 1)},
                     {"dAnsCorvexFine", QDate(2025, 8, 31)}}});
    }

    // Builds one grade row without writing it. iValId is 200 plus the truncated value, and
    // sValSDesc is the value as text, so grade(1, 7, 11, 2, 6.5) gives iValId 206 and sValSDesc
    // "6.5". iClsId is always 5, and the session defaults to 100.
    static Row grade(int pk, int sit, int mat, int cmp, double value, int session = 100) {
        return {{"iPKId", pk},
                {"iSitId", sit},
                {"iClsSesMatId", mat},
                {"iCmpScaId", cmp},
                {"iValDato", value},
                {"iValId", 200 + int(value)},
                {"sValSDesc", QString::number(value)},
                {"iClsSesId", session},
                {"iClsId", 5}};
    }

    // QTemporaryDir by default removes the folder and its contents when destroyed, so each
    // ClassFolder writes into a folder of its own.
    QTemporaryDir dir;
    QString path; // with a trailing '/'
};

} // namespace fixture
