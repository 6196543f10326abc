// The rules of the minutes without a window: the subject test, the minutes average, the
// remedial join, vote counts, the rows of a student, and the save of a set of files.
#include "gev/classdata/workfolder.h"
#include "gev/minutes/minutesfiles.h"
#include "gev/minutes/minutesrules.h"
#include "platform/datapacket/error.h"
#include "platform/files/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace minutes;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Merges the change log before writing, as the other helpers do before saveToFile, and joins
// folder and name with a slash because the fixtures pass a folder without one.
void save(const QString& folder, const char* name, dpk::Table& t) {
    t.mergeChangeLog();
    t.saveToFile(folder + QLatin1Char('/') + QString::fromLatin1(name));
}

} // namespace

// The cases show three ways to find a kind: by code, by long name, or by short name. Matching
// ignores case and the trailing space in "condotta ". The alternative activity stays Other even
// though it stands in for religion.
TEST(MinutesSubjectKind, ConductReligionAndPhysicalEducationByCodeOrName) {
    struct Case {
        const char* code;
        const char* ldesc;
        const char* sdesc;
        SubjectKind kind;
    } const cases[] = {
        {"CONDOTTA", "Comportamento", "Comportamento", SubjectKind::Conduct}, // the demo's conduct: by code
        {"", "CONDOTTA", "Cond.", SubjectKind::Conduct},                      // by long name
        {"X", "Voto", "condotta ", SubjectKind::Conduct},                     // short name, any case
        {"RELIGIONE", "Religione cattolica", "Religione", SubjectKind::Religion},
        {"", "Religione cattolica", "RELIGIONE", SubjectKind::Religion},
        {"SCIENZE MOTORIE", "Scienze motorie e sportive", "Sc. motorie", SubjectKind::PhysicalEducation},
        {"", "EDUCAZIONE FISICA", "Ed. fisica", SubjectKind::PhysicalEducation},
        {"SCIENZE", "Scienze naturali (biologia, chimica, scienze della Terra)", "Scienze", SubjectKind::Other},
        {"ALTERNATIVA", "Attività alternativa", "Att. alternativa", SubjectKind::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubjectKindOf(QString::fromUtf8(c.code), QString::fromUtf8(c.ldesc), QString::fromUtf8(c.sdesc)),
                  c.kind)
            << c.code << " / " << c.ldesc;
}

// ParseVoteCount accepts only a non-negative whole number of plain digits, with surrounding spaces
// trimmed. It refuses the empty text, either sign, fractions, trailing letters and the
// Arabic-Indic digit. Any refusal comes back as nullopt.
TEST(MinutesVotes, WholeNumbersAndAMajorityThatCanStand) {
    struct Parse {
        const char* text;
        std::optional<int> value;
    } const parses[] = {{"7", 7},
                        {" 0 ", 0},
                        {"", std::nullopt},
                        {"-1", std::nullopt},
                        {"2.5", std::nullopt},
                        {"3a", std::nullopt},
                        {"+4", std::nullopt},
                        {"١", std::nullopt}};
    for (const Parse& p : parses)
        EXPECT_EQ(ParseVoteCount(QString::fromUtf8(p.text)), p.value) << p.text;
    // A majority stands only when both counts are present and favour exceeds against. So 1 to 0
    // passes, while 5 to 5, 0 to 0 and any missing count fail.
    struct Majority {
        std::optional<int> favour, against;
        bool fine;
    } const majorities[] = {{7, 3, true},
                            {1, 0, true},
                            {5, 5, false},
                            {3, 7, false},
                            {0, 0, false},
                            {std::nullopt, 2, false},
                            {6, std::nullopt, false}};
    for (const Majority& m : majorities)
        EXPECT_EQ(MajorityVotesProblem(m.favour, m.against).isEmpty(), m.fine)
            << m.favour.value_or(-1) << " " << m.against.value_or(-1);
}

// The key field is left unset for sit 0, so the table holds one row with a null iSitId besides 12,
// 12 and 13. A null, zero or empty key must match none of the rows, not even that one.
TEST(MinutesRows, AnEmptyKeyShowsNoRowsNeverTheOthers) {
    dpk::Table t(classdata::FieldList("iSitId:i, Materia:s100"));
    for (int sit : {0, 12, 12, 13}) {
        t.append();
        if (sit != 0)
            t.field(u"iSitId").setInt(sit);
        t.field(u"Materia").setString(QStringLiteral("M%1").arg(sit));
        t.post();
    }
    // Two rows carry 12, so the filter keeps duplicates rather than stopping at the first match.
    EXPECT_EQ(RowsOf(t, QStringLiteral("iSitId"), 12).recordCount(), 2);
    EXPECT_EQ(RowsOf(t, QStringLiteral("iSitId"), 13).recordCount(), 1);
    EXPECT_EQ(RowsOf(t, QStringLiteral("iSitId"), QVariant()).recordCount(), 0);
    EXPECT_EQ(RowsOf(t, QStringLiteral("iSitId"), 0).recordCount(), 0);
    EXPECT_EQ(RowsOf(t, QStringLiteral("iSitId"), QString()).recordCount(), 0);
}

// The subject table holds three subjects of session 50, and only 1 and 2 have iMatInMedia set. The
// grades table starts as an empty ClsVot.xml work table and is filled per test through grade().
class MinutesAverageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        dpk::Table mat = classdata::emptyWorkTable(QStringLiteral("ClsMat.xml"));
        // 1 and 2 count, 3 does not.
        for (auto [id, inAverage] : {std::pair{1, 1}, {2, 1}, {3, 0}}) {
            mat.append();
            mat.field(u"iClsSesMatId").setInt(id);
            mat.field(u"iClsSesId").setInt(50);
            mat.field(u"iMatInMedia").setInt(inAverage);
            mat.post();
        }
        save(dir.path(), "ClsMat.xml", mat);
        grades = classdata::emptyWorkTable(QStringLiteral("ClsVot.xml"));
    }
    // By default a grade counts toward the average (bValInMed 1) and belongs to session 50, the
    // session the subject table uses.
    void grade(int sit, int subject, double value, int inMed = 1, int session = 50) {
        grades.append();
        grades.field(u"iSitId").setInt(sit);
        grades.field(u"iClsSesMatId").setInt(subject);
        grades.field(u"iValDato").setFloat(value);
        grades.field(u"bValInMed").setInt(inMed);
        grades.field(u"iClsSesId").setInt(session);
        grades.post();
    }
    QTemporaryDir dir;
    dpk::Table grades;
};

// Subject 1 averages (6+7+8)/3 = 7. Subject 2 averages 5, since its 10 has bValInMed 0 and its 1
// belongs to session 49. Subject 3 is outside the average, so student 7 gets (7+5)/2 = 6. Student
// 8 has only the 9.
TEST_F(MinutesAverageTest, PlainMeanOfPlainSubjectMeans) {
    grade(7, 1, 6);
    grade(7, 1, 7);
    grade(7, 1, 8);
    grade(7, 2, 5);
    grade(7, 3, 10);       // a subject outside the average
    grade(7, 2, 10, 0);    // a grade that does not count
    grade(7, 2, 1, 1, 49); // another session's grade
    grade(8, 1, 9);        // another student
    EXPECT_DOUBLE_EQ(MinutesAverage(grades, 7, 50, dir.path()), 6.0);
    EXPECT_DOUBLE_EQ(MinutesAverage(grades, 8, 50, dir.path()), 9.0);
}

// Each case yields 0.0 rather than an error. The last case shows that a missing ClsMat.xml zeroes
// the average even when a counting grade exists.
TEST_F(MinutesAverageTest, ZeroInsteadOfAFailure) {
    EXPECT_DOUBLE_EQ(MinutesAverage(grades, 7, 50, dir.path()), 0.0); // no grades at all
    grade(7, 3, 9);
    EXPECT_DOUBLE_EQ(MinutesAverage(grades, 7, 50, dir.path()), 0.0); // only outside the average
    grade(7, 1, 9);
    QFile::remove(dir.path() + QStringLiteral("/ClsMat.xml"));
    EXPECT_DOUBLE_EQ(MinutesAverage(grades, 7, 50, dir.path()), 0.0); // no subject file
}

// Record 1 finds a row in every look-up table. Record 2 points at type 9, which TipoRec.xml lacks,
// while its phase, outcome and test ids do resolve.
class RemedialJoinTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        // Values are set by field position, so each row's list must follow the order of its field
        // list.
        auto table = [&](const char* name, const char* fields, std::initializer_list<QVariantList> rows) {
            dpk::Table t(classdata::FieldList(fields));
            for (const QVariantList& r : rows) {
                t.append();
                for (int i = 0; i < r.size(); ++i)
                    t.field(i).setVariant(r[i]);
                t.post();
            }
            save(dir.path(), name, t);
        };
        table("Rec.xml", "iRecId, iTreId, iEreId, iMatId, iSitId, iAnsFreDwgId, iPvrId",
              {{1, 2, 3, 107, 90001, 241, 1}, {2, 9, 3, 106, 90002, 241, 1}});
        table("TipoRec.xml", "iTreId, sTreLDesc, sTreSDesc:s10",
              {{2, QStringLiteral("Studio individuale"), QStringLiteral("SI")}});
        table("FasiRec.xml", "iAnsFreDwgId, sFreSDesc, iAnsId", {{241, QStringLiteral("1Q"), 24}});
        table("EsitoRec.xml", "iEreId, sEreLDesc", {{3, QStringLiteral("Superato")}});
        table("ProvaRec.xml", "iPvrId, sPvrLDesc", {{1, QStringLiteral("Scritta")}});
    }
    QTemporaryDir dir;
    QString folder;
};

// The join keeps every field of Rec.xml first. It then appends the non-key fields of type, phase,
// outcome and test in that order, without repeating the ids. A record whose type is missing is
// kept, with only the type columns empty.
TEST_F(RemedialJoinTest, EveryRecordWithWhatItsKeysFindAndAMissingTypeLeftEmpty) {
    const dpk::Table join = BuildRemedialJoin(folder);
    QStringList names;
    for (const dpk::FieldDef& f : join.fields())
        names << f.name;
    EXPECT_EQ(names.join(QLatin1Char(',')),
              QStringLiteral("iRecId,iTreId,iEreId,iMatId,iSitId,iAnsFreDwgId,iPvrId,sTreLDesc,sTreSDesc,sFreSDesc,"
                             "iAnsId,sEreLDesc,sPvrLDesc"));
    ASSERT_EQ(join.recordCount(), 2);
    auto at = [&](int row, const char16_t* f) { return join.stringAt(row, join.requireField(f)); };
    EXPECT_EQ(at(0, u"sTreLDesc"), QStringLiteral("Studio individuale"));
    EXPECT_EQ(at(0, u"sEreLDesc"), QStringLiteral("Superato"));
    // No type 9: its own fields and those of the other look-ups only.
    EXPECT_EQ(at(1, u"iTreId"), QStringLiteral("9"));
    EXPECT_EQ(at(1, u"sTreLDesc"), QString());
    EXPECT_EQ(at(1, u"sFreSDesc"), QStringLiteral("1Q"));
    EXPECT_EQ(at(1, u"sPvrLDesc"), QStringLiteral("Scritta"));
}

// The final meeting writes outfin/Recuperi.cds. A second run with a damaged EsitoRec.xml must
// raise a dpk::Error naming that file. It must also leave the first output byte for byte and no
// other file in outfin.
TEST_F(RemedialJoinTest, WrittenOnlyWhenCompleteAFailureSaysWhyAndLeavesTheOldFile) {
    WriteRemedialJoin(folder, Meeting::Final);
    const QString file = folder + QStringLiteral("outfin/Recuperi.cds");
    const QByteArray before = bytesOf(file);
    ASSERT_FALSE(before.isEmpty());
    // Overwrites the outcome table with text that is not a complete datapacket, so reading it
    // fails during the join.
    writeBytes(folder + QStringLiteral("EsitoRec.xml"), "<DATAPACKET non chiuso");
    try {
        WriteRemedialJoin(folder, Meeting::Final);
        FAIL() << "a broken remedial file must stop the join";
    } catch (const dpk::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("EsitoRec.xml"))) << e.message().toStdString();
    }
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(QDir(folder + QStringLiteral("outfin")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Recuperi.cds")});
}

// b.cds is a directory, so writing the third entry fails after a.cds and new.cds were already
// queued. The whole set must roll back: a and c keep their old bytes, new.cds never appears, and
// nothing else is left beside them.
TEST(FilesTogether, AFailureInTheMiddleLeavesEveryFileAsItWas) {
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    writeBytes(d + QStringLiteral("a.cds"), "vecchio a");
    writeBytes(d + QStringLiteral("c.cds"), "vecchio c");
    ASSERT_TRUE(QDir().mkdir(d + QStringLiteral("b.cds"))); // cannot be replaced by a file
    const QList<files::FileContent> set = {{d + QStringLiteral("a.cds"), "nuovo a"},
                                           {d + QStringLiteral("new.cds"), "nuovo"},
                                           {d + QStringLiteral("b.cds"), "nuovo b"},
                                           {d + QStringLiteral("c.cds"), "nuovo c"}};
    EXPECT_THROW(files::writeFilesTogether(set), files::WriteError);
    EXPECT_EQ(bytesOf(d + QStringLiteral("a.cds")), QByteArray("vecchio a"));
    EXPECT_EQ(bytesOf(d + QStringLiteral("c.cds")), QByteArray("vecchio c"));
    EXPECT_FALSE(QFile::exists(d + QStringLiteral("new.cds")));
    // Listing hidden files too checks that no temporary or partial file survives the failure.
    EXPECT_EQ(QDir(d).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(',')), QStringLiteral("a.cds,c.cds"));

    // With the directory removed, the same set succeeds. All four paths hold their new bytes, and
    // exactly four files exist.
    QDir(d + QStringLiteral("b.cds")).removeRecursively();
    files::writeFilesTogether(set);
    for (const files::FileContent& f : set)
        EXPECT_EQ(bytesOf(f.path), f.data);
    EXPECT_EQ(QDir(d).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// For each meeting, every output name appears once regardless of case. A name ending in .xml is
// written as XML, and any other name as binary. Each file either declares fields or takes them
// from its sources.
TEST(MinutesContract, EveryFileDeclaredOnceWithWideGradeAndOutcomeFields) {
    for (Meeting m : {Meeting::Term, Meeting::Final}) {
        QStringList seen;
        for (const OutputFile& f : OutputContract(m)) {
            EXPECT_FALSE(seen.contains(f.name.toLower())) << f.name.toStdString();
            seen << f.name.toLower();
            EXPECT_EQ(f.form(), f.name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ? dpk::FileForm::Xml
                                                                                            : dpk::FileForm::Binary);
            EXPECT_TRUE(f.fieldsFromSources || !f.fields.empty()) << f.name.toStdString();
            // A wide field is conduct grade, outcome, VotoPro, VotoAss, or a four-character Cmp
            // field such as Cmp3 (not Cmp3Desc). Each must be at least 100 wide in every file
            // except DUNAluRiep.xml.
            for (const dpk::FieldDef& fd : f.fields) {
                const bool wide = fd.name == QLatin1String("Voto Condotta") || fd.name == QLatin1String("Esito") ||
                                  fd.name == QLatin1String("VotoPro") || fd.name == QLatin1String("VotoAss") ||
                                  (fd.name.size() == 4 && fd.name.startsWith(QLatin1String("Cmp")));
                if (wide && f.name != QLatin1String("DUNAluRiep.xml")) {
                    EXPECT_GE(fd.width, 100) << f.name.toStdString() << " " << fd.name.toStdString();
                }
            }
        }
    }
    // Work group 4 only in the final meeting; the report names the templates use.
    EXPECT_EQ(FindOutputFile(Meeting::Term, QStringLiteral("gruppo4.cds")), nullptr);
    // The lookup ignores case, so the upper-case name finds the same file as gruppo4.cds.
    ASSERT_NE(FindOutputFile(Meeting::Final, QStringLiteral("GRUPPO4.CDS")), nullptr);
    EXPECT_EQ(FindOutputFile(Meeting::Final, QStringLiteral("gruppo4.cds"))->datasets.first().first,
              QStringLiteral("frGruppo4"));
    EXPECT_EQ(FindOutputFile(Meeting::Term, QStringLiteral("alusuf.cds"))->datasets.first(),
              (QPair<QString, QString>(QStringLiteral("frdalusuff"), QStringLiteral("CDSAlusuff"))));
    // The same datigen.cds has an Ora field 20 wide in the term meeting and 8 wide in the final
    // one. A name outside the contract, such as esito.cds, makes EmptyOutputTable throw.
    EXPECT_EQ(EmptyOutputTable(Meeting::Term, QStringLiteral("datigen.cds")).field(u"Ora").def().width, 20);
    EXPECT_EQ(EmptyOutputTable(Meeting::Final, QStringLiteral("datigen.cds")).field(u"Ora").def().width, 8);
    EXPECT_THROW(EmptyOutputTable(Meeting::Term, QStringLiteral("esito.cds")), dpk::Error);
}
