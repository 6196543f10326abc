// The rules of remedial work without widgets: digits and colours, one record per student and
// subject, the phases offered, and on the demo class the proposal, the conversion of taxonomy
// values and the import of outcomes.
#include "gev/remedial/remedialdata.h"

#include "gev/classdata/workfolder.h"
#include "platform/datapacket/error.h"
#include "platform/datapacket/table.h"
#include "tools/mkclass/democlass.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using namespace remedial;

TEST(RemedialRules, DigitKeysFromTheKeypadAndTheTopRow) {
    struct Case {
        int key;
        bool keypad;
        std::optional<int> digit;
    };
    const std::vector<Case> cases = {
        {Qt::Key_9, true, 9},
        {Qt::Key_9, false, 9},
        {Qt::Key_0, true, 0},
        {Qt::Key_0, false, 0},
        {Qt::Key_A, false, std::nullopt},
        {Qt::Key_Plus, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DigitOfKey(c.key, c.keypad), c.digit) << c.key << " " << c.keypad;
}

TEST(RemedialRules, ADigitFindsTheTypeOfItsWeightAndANullWeightNever) {
    const QList<RecType> types = {{1, QStringLiteral("Corso"), 1},
                                  {5, QStringLiteral("Senza peso"), std::nullopt},
                                  {4, QStringLiteral("In itinere"), 9},
                                  {2, QStringLiteral("Studio"), 0}};
    const std::vector<std::pair<int, int>> cases = {{1, 1}, {9, 4}, {0, 2}, {3, 0}, {5, 0}};
    for (const auto& [digit, type] : cases) {
        const RecType* t = TypeOfDigit(types, digit);
        EXPECT_EQ(t ? t->iTreId : 0, type) << digit;
    }
}

TEST(RemedialRules, Colours) {
    const QColor silver(0xc0, 0xc0, 0xc0);
    const std::vector<std::tuple<std::optional<int>, QColor, QColor>> cases = {
        // weight, remedial type colour, outcome colour
        {0, QColor(Qt::yellow), QColor(Qt::red)},
        {1, QColor(Qt::cyan), QColor(Qt::green)},
        {2, silver, QColor(Qt::yellow)},
        {9, QColor(Qt::magenta), QColor(Qt::yellow)},
        {-1, silver, silver},
        {std::nullopt, silver, silver},
    };
    for (const auto& [weight, type, outcome] : cases) {
        EXPECT_EQ(TypeColour(weight), type) << weight.value_or(-99);
        EXPECT_EQ(OutcomeColour(weight), outcome) << weight.value_or(-99);
    }
}

TEST(RemedialRules, OneRecordPerStudentAndSubjectOfTheSmallestWeight) {
    const QDate today(2025, 2, 1);
    const QList<Candidate> candidates = {
        {1, 101, 1, 1},
        {1, 101, 2, 0}, // two components: the weight-0 type
        {1, 102, 7, std::nullopt},
        {1, 102, 1, 1}, // a weight beats none
        {2, 101, 1, 1},
        {2, 101, 3, 1}, // a tie keeps the first
    };
    QList<std::tuple<int, int, int>> got;
    for (const RecRecord& r : OneRecordPerSubject(candidates, today)) {
        got.append({r.iSitId, r.iMatId, r.iTreId.value_or(0)});
        EXPECT_EQ(r.dRecAttr, today);
        EXPECT_FALSE(r.iEreId);
    }
    EXPECT_EQ(got, (QList<std::tuple<int, int, int>>{{1, 101, 2}, {1, 102, 1}, {2, 101, 1}}));
}

TEST(RemedialRules, ThePhasesOfTheSession) {
    const QList<Phase> all = {{241, QStringLiteral("a")}, {242, QStringLiteral("b")}};
    auto ids = [](const QList<Phase>& p) {
        QList<int> out;
        for (const Phase& x : p)
            out.append(x.iAnsFreDwgId);
        return out;
    };
    EXPECT_EQ(ids(SessionPhases(all, 242)), QList<int>{242});
    EXPECT_EQ(ids(SessionPhases(all, 0)), (QList<int>{241, 242}));
    EXPECT_EQ(ids(SessionPhases(all, 243)), QList<int>{}); // the window opens read-only
}

// --- On the demo class ---------------------------------------------------------------------

using Triple = QString; // "student/subject/type"

// "student/subject" of every record (of the phase).
QSet<QString> pairs(const QList<RecRecord>& records, int phase = -1) {
    QSet<QString> out;
    for (const RecRecord& r : records)
        if (phase < 0 || r.iAnsFreDwgId == phase)
            out.insert(QStringLiteral("%1/%2").arg(r.iSitId).arg(r.iMatId));
    return out;
}

QSet<Triple> triples(const QList<RecRecord>& records, int phase = -1) {
    QSet<Triple> out;
    for (const RecRecord& r : records)
        if ((phase < 0 || r.iAnsFreDwgId == phase) && r.iTreId)
            out.insert(QStringLiteral("%1/%2/%3").arg(r.iSitId).arg(r.iMatId).arg(*r.iTreId));
    return out;
}

void expectSame(const QSet<QString>& got, const QSet<QString>& expected) {
    for (const QString& t : got - expected)
        ADD_FAILURE() << "unexpected " << t.toStdString();
    for (const QString& t : expected - got)
        ADD_FAILURE() << "missing " << t.toStdString();
}

class DemoRemedial : public ::testing::Test {
protected:
    void make(mkclass::Session session, int year = 5) {
        folder = dir.path() + QStringLiteral("/c%1%2/").arg(int(session)).arg(year);
        QDir().mkpath(folder);
        mkclass::writeDemoClass(folder, {.session = session, .courseYear = year});
        info = ReadSessionInfo(folder);
        store = std::make_unique<RecStore>(folder);
        store->Load();
    }
    QTemporaryDir dir;
    QString folder;
    SessionInfo info;
    std::unique_ptr<RecStore> store;
};

TEST_F(DemoRemedial, TheProposalGivesOneRecordPerExportedShortfall) {
    make(mkclass::Session::Intermedia);
    const QList<RecRecord> proposed = ProposeRecords(folder, info, false, QDate(2025, 2, 1));
    ASSERT_FALSE(proposed.isEmpty());
    // The office's records of the phase are the shortfalls, one per subject; the type may
    // differ, since the proposal takes the lightest of the subject's components.
    expectSame(pairs(proposed), pairs(store->Records(), mkclass::kPhaseFirstTerm));
    QSet<QPair<int, int>> keys;
    for (const RecRecord& r : proposed)
        keys.insert({r.iSitId, r.iMatId});
    EXPECT_EQ(keys.size(), proposed.size()); // one per student and subject
}

TEST_F(DemoRemedial, InTheFinalSessionOnlySuspendedStudentsGetProposals) {
    make(mkclass::Session::Finale, 4);
    const QList<RecRecord> proposed = ProposeRecords(folder, info, false, QDate(2025, 6, 20));
    QSet<int> students;
    for (const RecRecord& r : proposed)
        students.insert(r.iSitId);
    EXPECT_TRUE(students.contains(mkclass::studentSitId(mkclass::kRegInsufficient)));
    EXPECT_TRUE(students.contains(mkclass::studentSitId(mkclass::kRegWeak)));
    // The summer records of the office are the suspended subjects (one of each student left out).
    const QSet<QString> exported = pairs(store->Records(), mkclass::kPhaseSummer);
    EXPECT_TRUE((exported - pairs(proposed)).isEmpty());
}

TEST_F(DemoRemedial, TheConversionGivesTheExportedSetAndCountsWhatItSkips) {
    make(mkclass::Session::Intermedia);
    const QList<RecType> types = ReadTypes(folder);
    const Conversion c = ConvertTaxonomies(folder, info, types, QDate(2025, 2, 1));
    EXPECT_EQ(c.skipped, 0);
    // The type proposed for each first-term shortfall, as the office's records have it (its
    // one record without a type aside).
    expectSame(pairs(c.records), pairs(store->Records(), mkclass::kPhaseFirstTerm));
    EXPECT_TRUE((triples(store->Records(), mkclass::kPhaseFirstTerm) - triples(c.records)).isEmpty());
    // A value that no type has as its weight is skipped and counted, a type without weight
    // matching nothing.
    QList<RecType> noCourse;
    for (RecType t : types) {
        if (t.iTrePeso == 1)
            t.iTrePeso.reset();
        noCourse.append(t);
    }
    const Conversion partial = ConvertTaxonomies(folder, info, noCourse, QDate(2025, 2, 1));
    EXPECT_GT(partial.skipped, 0);
    EXPECT_EQ(partial.records.size() + partial.skipped, c.records.size());
    // Without the taxonomy file: the message, nothing computed.
    QFile::remove(classdata::workFilePath(folder, QStringLiteral("ClsTas.xml")));
    try {
        ConvertTaxonomies(folder, info, types, QDate());
        ADD_FAILURE() << "no error";
    } catch (const dpk::Error& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Non sono presenti tassonomie per la classe attuale. Impossibile continuare."));
    }
}

TEST_F(DemoRemedial, TheOutcomeImportChangesTheRecordsAndCountsTheRest) {
    make(mkclass::Session::Finale, 4);
    // The outcomes of the first term's remedial work are in June's taxonomy values.
    const QList<OutcomeValue> values = ReadOutcomeValues(folder, info, mkclass::kPhaseFirstTerm);
    ASSERT_FALSE(values.isEmpty());
    // Clear the outcomes first, so that every matched value changes its record.
    store->ChangeEach([](RecRecord& r) {
        r.iEreId.reset();
        return true;
    });
    const QList<Outcome> outcomes = ReadOutcomes(folder);
    const OutcomeImport result = ImportOutcomes(*store, values, outcomes);
    int withOutcome = 0;
    for (const RecRecord& r : store->Records())
        if (r.iAnsFreDwgId == mkclass::kPhaseFirstTerm && r.iEreId)
            ++withOutcome;
    EXPECT_GT(result.changed, 0);
    EXPECT_EQ(result.changed, withOutcome);
    EXPECT_EQ(result.changed + result.skipped, values.size());
    // Outcomes without weights: every value is skipped and nothing is written.
    QList<Outcome> unweighted = outcomes;
    for (Outcome& o : unweighted)
        o.iPesoRec.reset();
    const quint64 revision = store->Revision();
    const OutcomeImport none = ImportOutcomes(*store, values, unweighted);
    EXPECT_EQ(none.changed, 0);
    EXPECT_EQ(none.skipped, values.size());
    EXPECT_EQ(store->Revision(), revision);
}

TEST_F(DemoRemedial, GridsAndSubjectLists) {
    make(mkclass::Session::Intermedia);
    const ClassGrid g = BuildClassGrid(folder, info, mkclass::kPhaseFirstTerm, false, *store);
    ASSERT_EQ(g.cells.size(), g.students.size());
    int withWork = 0;
    for (qsizetype s = 0; s < g.students.size(); ++s)
        for (qsizetype c = 0; c < g.subjects.size(); ++c) {
            const GridCell& cell = g.cells[s][c];
            if (cell.iRecId > 0) {
                ++withWork;
                EXPECT_TRUE(cell.taken);
                EXPECT_EQ(store->Find({g.students[s].iSitId, g.subjects[c].iMatId, mkclass::kPhaseFirstTerm})->iRecId,
                          cell.iRecId);
            }
        }
    int ofPhase = 0;
    for (const RecRecord& r : store->Records())
        ofPhase += r.iAnsFreDwgId == mkclass::kPhaseFirstTerm;
    EXPECT_EQ(withWork, ofPhase);
    // The student of the other study plan does not take religion: that cell cannot be assigned.
    int religionCells = 0;
    for (qsizetype s = 0; s < g.students.size(); ++s) {
        if (g.students[s].iSitPosReg != mkclass::kRegOtherStudyPlan)
            continue;
        for (qsizetype c = 0; c < g.subjects.size(); ++c) {
            if (!g.subjects[c].sMatSDesc.contains(QStringLiteral("Religione"), Qt::CaseInsensitive))
                continue;
            ++religionCells;
            EXPECT_FALSE(g.cells[s][c].taken);
        }
    }
    EXPECT_EQ(religionCells, 1);
    // Outcome columns: one per subject, without religion and conduct.
    QSet<int> seen;
    for (const OutcomeColumn& c : OutcomeColumns(folder)) {
        EXPECT_FALSE(seen.contains(c.iMatId));
        seen.insert(c.iMatId);
        EXPECT_NE(c.iMatId, mkclass::kMatIdConduct);
    }
    // A student's subjects: each once.
    const QList<StudentSubject> subjects = StudentSubjects(folder, mkclass::studentSitId(1));
    QSet<int> matIds;
    for (const StudentSubject& s : subjects)
        matIds.insert(s.iMatId);
    EXPECT_EQ(matIds.size(), subjects.size());
    EXPECT_GT(subjects.size(), 5);
}

} // namespace
