/*
 * Computes a student's grade average. BuildAverageInput scans the grades for one student and
 * session into a flat table, adding to each grade whether it counts, its component weight and its
 * subject code, all looked up in three files of the work folder. SubjectAverage takes a weighted
 * mean per subject and then the plain mean of those subject means. StudentAverage chains both and
 * rounds the result to two decimals. Grades whose subject or component the lookups do not know are
 * left out.
 */
#include "gev/classdata/averages.h"

#include "gev/classdata/dunUSGConst.h"
#include "platform/datapacket/tableguard.h"
#include "platform/files/paths.h"

#include <QHash>
#include <QPair>

namespace classdata {

namespace {

// The three look-ups of the average input, read from the work folder on every call: the
// files are small, and another export may replace them at any time.
class AverageLookups {
public:
    struct Subject {
        int iMatRmaId = 0;
        QString sMatCodCorvex;
    };

    // Each file is scanned once into hashes, and only the first row for a key is kept, so later
    // duplicate rows in a file have no effect.
    explicit AverageLookups(const QString& workFolder) {
        const QString folder = files::withTrailingSeparator(workFolder);
        dpk::Table t;
        t.open(files::resolvePath(folder + QStringLiteral("ClsMat.xml")));
        const int fId = t.requireField(u"iClsSesMatId");
        const int fRma = t.requireField(u"iMatRmaId");
        const int fCode = t.requireField(u"sMatCodCorvex");
        for (t.first(); !t.eof(); t.next()) {
            const int id = int(t.field(fId).asInt());
            if (!m_subjects.contains(id)) // the first row of a subject decides
                m_subjects.insert(id, {int(t.field(fRma).asInt()), t.field(fCode).asString()});
        }
        t.open(files::resolvePath(folder + QStringLiteral("MatRmaPst.xml")));
        const int fPstRma = t.requireField(u"iMatRmaId");
        const int fPst = t.requireField(u"iPstId");
        const int fPstInMedia = t.requireField(u"iMatRmaPstInMedia");
        for (t.first(); !t.eof(); t.next()) {
            const int rma = int(t.field(fPstRma).asInt());
            const int inMedia = int(t.field(fPstInMedia).asInt());
            const QPair<int, int> key(rma, int(t.field(fPst).asInt()));
            // m_planInMedia keeps the first flag for each (subject, plan) pair; m_firstInMedia
            // keeps the first flag for each subject across all plans and serves as the fallback.
            if (!m_planInMedia.contains(key))
                m_planInMedia.insert(key, inMedia);
            if (!m_firstInMedia.contains(rma))
                m_firstInMedia.insert(rma, inMedia);
        }
        t.open(files::resolvePath(folder + QStringLiteral("CmpSca.xml")));
        const int fCmp = t.requireField(u"iCmpScaId");
        const int fWeight = t.requireField(u"iCmpPeso");
        for (t.first(); !t.eof(); t.next()) {
            const int id = int(t.field(fCmp).asInt());
            if (!m_weights.contains(id))
                m_weights.insert(id, int(t.field(fWeight).asInt()));
        }
    }

    const Subject* subject(int iClsSesMatId) const {
        auto it = m_subjects.constFind(iClsSesMatId);
        return it == m_subjects.constEnd() ? nullptr : &*it;
    }
    // The study plan's own row decides; without one, the subject's first row of the file.
    int inMedia(int iMatRmaId, int iPstId) const {
        auto it = m_planInMedia.constFind(qMakePair(iMatRmaId, iPstId));
        // Example: subject 5 has rows for plans 2 and 3; asked for plan 4, it gets the flag of
        // subject 5's first row in the file. A subject absent from the file gives 0, which
        // SubjectAverage does not count.
        return it != m_planInMedia.constEnd() ? *it : m_firstInMedia.value(iMatRmaId, 0);
    }
    // Returns a pointer so that an unknown component can be told apart from one that weighs 0; an
    // unknown component drops the grade.
    const int* weight(int iCmpScaId) const {
        auto it = m_weights.constFind(iCmpScaId);
        return it == m_weights.constEnd() ? nullptr : &*it;
    }

private:
    QHash<int, Subject> m_subjects;
    QHash<QPair<int, int>, int> m_planInMedia; // (iMatRmaId, iPstId)
    QHash<int, int> m_firstInMedia;            // iMatRmaId
    QHash<int, int> m_weights;
};

// Grades in subjects with these codes never enter an average, whatever their flag says.
bool excludedSubject(const QString& code) {
    return code == QLatin1String("RELIGIONE") || code == QLatin1String("CONDOTTA");
}

} // namespace

dpk::Table BuildAverageInput(const AverageScope& scope, dpk::Table& grades, const QString& workFolder) {
    // The rows are filled by field index 0 to 4 below, so this order must stay in line with those
    // indexes.
    dpk::Table input({dpk::intField(QStringLiteral("iClsSesMatId")), dpk::floatField(QStringLiteral("iValDato")),
                      dpk::intField(QStringLiteral("bValInMedia")), dpk::intField(QStringLiteral("iCmpPeso")),
                      dpk::stringField(QStringLiteral("sMatCodCorvex"), 20)});
    const AverageLookups lk(workFolder);

    // The grades are often a board's working copy, positioned on the cell being edited.
    const dpk::TableGuard keepGrades(grades);
    const int gSit = grades.requireField(u"iSitId");
    const int gMat = grades.requireField(u"iClsSesMatId");
    const int gCmp = grades.requireField(u"iCmpScaId");
    const int gVal = grades.requireField(u"iValDato");
    const int gSession = grades.fieldIndex(u"iClsSesId"); // -1: every row is of the session
    const int gLevel = grades.fieldIndex(u"iValId");      // -1: the value alone makes the grade
    for (grades.first(); !grades.eof(); grades.next()) {
        if (grades.field(gSit).asInt() != scope.iSitId)
            continue;
        // The board keeps the rows of other sessions of the class in the same file.
        if (gSession >= 0 && grades.field(gSession).asInt() != scope.iClsSesId)
            continue;
        // A row without a value or without a level is no grade.
        if (grades.field(gVal).isNull() || (gLevel >= 0 && grades.field(gLevel).asInt() == 0))
            continue;
        // A grade whose subject or component is missing from the lookups is skipped rather than
        // counted with made-up defaults.
        const int mat = int(grades.field(gMat).asInt());
        const AverageLookups::Subject* subject = lk.subject(mat);
        if (!subject)
            continue;
        const int* weight = lk.weight(int(grades.field(gCmp).asInt()));
        if (!weight)
            continue;
        input.append();
        input.field(0).setInt(mat);
        input.field(1).setFloat(grades.field(gVal).asFloat());
        // Whether a grade counts is decided by the student's study plan in the scope, not by the
        // grade row.
        input.field(2).setInt(lk.inMedia(subject->iMatRmaId, scope.iPstId));
        input.field(3).setInt(*weight);
        input.field(4).setString(subject->sMatCodCorvex);
        input.post();
    }
    input.mergeChangeLog();
    return input;
}

std::optional<double> SubjectAverage(dpk::Table& input, int subject) {
    // Dropping the filter and indexing by subject puts every row in view, with each subject's rows
    // next to each other, which the grouping loop below depends on.
    const dpk::TableGuard keepInput(input);
    input.setFiltered(false);
    input.setIndexFieldNames(QStringLiteral("iClsSesMatId"));
    const int fMat = input.requireField(u"iClsSesMatId");
    const int fVal = input.requireField(u"iValDato");
    const int fIn = input.requireField(u"bValInMedia");
    const int fWeight = input.requireField(u"iCmpPeso");
    const int fCode = input.requireField(u"sMatCodCorvex");

    double total = 0;
    int subjects = 0;
    input.first();
    // Each pass of the outer loop handles one subject group. The inner loop always runs to the
    // group's end, skipped rows included, so the outer loop keeps moving forward.
    while (!input.eof()) {
        const qint64 group = input.field(fMat).asInt();
        double sum = 0;
        double weights = 0;
        for (; !input.eof() && input.field(fMat).asInt() == group; input.next()) {
            // With subject > 0, other subjects' groups end with zero weight and add nothing, so
            // the result is that subject's average alone; 0 takes every subject.
            if (subject > 0 && group != subject)
                continue;
            if (input.field(fIn).asInt() != 1 || excludedSubject(input.field(fCode).asString()))
                continue;
            // Example: grades 6 (weight 1) and 8 (weight 3) give (6 + 24) / 4 = 7.5 for the
            // subject; subject averages 7.5 and 6.5 then give 7.
            const double w = double(input.field(fWeight).asInt());
            sum += input.field(fVal).asFloat() * w;
            weights += w;
        }
        // A subject whose counted components all weigh nothing has no average, and counting
        // it would pull the student's average down.
        if (weights > 0) {
            total += sum / weights;
            ++subjects;
        }
    }
    // With no subject counted, the result is no average rather than 0.
    if (subjects == 0)
        return std::nullopt;
    return total / subjects;
}

std::optional<double> StudentAverage(const AverageScope& scope, dpk::Table& grades, const QString& workFolder) {
    dpk::Table input = BuildAverageInput(scope, grades, workFolder);
    // Passing 0 averages over every subject; the mean is rounded to two decimals only after this.
    const std::optional<double> average = SubjectAverage(input, 0);
    if (!average)
        return std::nullopt;
    return roundTwoDecimals(*average);
}

// A missing average is shown as an empty text.
QString AverageText(std::optional<double> average) { return average ? twoDecimalsText(*average) : QString(); }

} // namespace classdata
