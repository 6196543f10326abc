#include "gev/classdata/averages.h"

#include "gev/classdata/dunUSGConst.h"
#include "platform/files/paths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

namespace classdata {

namespace {

// The three lookups of the average input, read from the work folder and kept while the
// files stay as they were: the subject and component files are never written by the
// programs, but another export may replace them.
class AverageLookups {
public:
    struct Subject {
        int iMatRmaId = 0;
        QString sMatCodCorvex;
    };

    void refresh(const QString& workFolder) {
        const QString folder = files::withTrailingSeparator(workFolder);
        const QString clsMat = files::resolvePath(folder + QStringLiteral("ClsMat.xml"));
        const QString matRmaPst = files::resolvePath(folder + QStringLiteral("MatRmaPst.xml"));
        const QString cmpSca = files::resolvePath(folder + QStringLiteral("CmpSca.xml"));
        const QString stamp = QStringLiteral("%1|%2|%3|%4").arg(folder, stampOf(clsMat), stampOf(matRmaPst), stampOf(cmpSca));
        if (stamp == m_stamp)
            return;
        m_stamp.clear();
        m_subjects.clear();
        m_inMedia.clear();
        m_weights.clear();

        dpk::Table t;
        t.open(clsMat);
        const int fId = t.requireField(u"iClsSesMatId");
        const int fRma = t.requireField(u"iMatRmaId");
        const int fCode = t.requireField(u"sMatCodCorvex");
        for (t.first(); !t.eof(); t.next()) {
            const int id = int(t.field(fId).asInt());
            if (!m_subjects.contains(id)) // the first row of a subject decides
                m_subjects.insert(id, {int(t.field(fRma).asInt()), t.field(fCode).asString()});
        }
        t.open(matRmaPst);
        const int fPstRma = t.requireField(u"iMatRmaId");
        const int fPstInMedia = t.requireField(u"iMatRmaPstInMedia");
        for (t.first(); !t.eof(); t.next()) {
            const int id = int(t.field(fPstRma).asInt());
            if (!m_inMedia.contains(id)) // whatever the study plan, the first row decides
                m_inMedia.insert(id, int(t.field(fPstInMedia).asInt()));
        }
        t.open(cmpSca);
        const int fCmp = t.requireField(u"iCmpScaId");
        const int fWeight = t.requireField(u"iCmpPeso");
        for (t.first(); !t.eof(); t.next()) {
            const int id = int(t.field(fCmp).asInt());
            if (!m_weights.contains(id))
                m_weights.insert(id, int(t.field(fWeight).asInt()));
        }
        m_stamp = stamp;
    }

    const Subject* subject(int iClsSesMatId) const {
        auto it = m_subjects.constFind(iClsSesMatId);
        return it == m_subjects.constEnd() ? nullptr : &*it;
    }
    int inMedia(int iMatRmaId) const { return m_inMedia.value(iMatRmaId, 0); }
    const int* weight(int iCmpScaId) const {
        auto it = m_weights.constFind(iCmpScaId);
        return it == m_weights.constEnd() ? nullptr : &*it;
    }

private:
    static QString stampOf(const QString& path) {
        const QFileInfo info(path);
        return QStringLiteral("%1:%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }

    QString m_stamp;
    QHash<int, Subject> m_subjects;
    QHash<int, int> m_inMedia;
    QHash<int, int> m_weights;
};

AverageLookups& lookups() {
    static AverageLookups instance;
    return instance;
}

dpk::Table& inputTable() {
    static dpk::Table table({dpk::intField(QStringLiteral("iClsSesMatId")),
                             dpk::floatField(QStringLiteral("iValDato")),
                             dpk::intField(QStringLiteral("bValInMedia")),
                             dpk::intField(QStringLiteral("iCmpPeso")),
                             dpk::stringField(QStringLiteral("sMatCodCorvex"), 20)});
    return table;
}

bool excludedSubject(const QString& code) {
    return code == QLatin1String("RELIGIONE") || code == QLatin1String("CONDOTTA");
}

} // namespace

dpk::Table& BuildAverageInput(int iSitId, dpk::Table& grades, const QString& workFolder) {
    dpk::Table& input = inputTable();
    input.setFiltered(false);
    input.setIndexFieldNames(QString());
    input.emptyTable();
    input.mergeChangeLog();

    AverageLookups& lk = lookups();
    lk.refresh(workFolder);

    grades.setFilter(QStringLiteral("iSitId=%1").arg(iSitId));
    grades.setFiltered(true);
    const int gMat = grades.requireField(u"iClsSesMatId");
    const int gCmp = grades.requireField(u"iCmpScaId");
    const int gVal = grades.requireField(u"iValDato");
    for (grades.first(); !grades.eof(); grades.next()) {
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
        input.field(2).setInt(lk.inMedia(subject->iMatRmaId));
        input.field(3).setInt(*weight);
        input.field(4).setString(subject->sMatCodCorvex);
        input.post();
    }
    input.mergeChangeLog();
    return input;
}

double SubjectAverage(dpk::Table& input, int subject) {
    input.setFiltered(false);
    if (subject > 0) {
        input.setFilter(QStringLiteral("IClsSesMatId=%1").arg(subject));
        input.setFiltered(true);
    }
    input.setIndexFieldNames(QStringLiteral("iClsSesMatId"));
    const int fMat = input.requireField(u"iClsSesMatId");
    const int fVal = input.requireField(u"iValDato");
    const int fIn = input.requireField(u"bValInMedia");
    const int fWeight = input.requireField(u"iCmpPeso");
    const int fCode = input.requireField(u"sMatCodCorvex");

    double total = 0;
    int subjects = 0;
    input.first();
    while (!input.eof()) {
        const qint64 group = input.field(fMat).asInt();
        double sum = 0;
        double weights = 0;
        for (; !input.eof() && input.field(fMat).asInt() == group; input.next()) {
            if (input.field(fIn).asInt() != 1 || excludedSubject(input.field(fCode).asString()))
                continue;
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
    return subjects > 0 ? total / subjects : 0.0;
}

double StudentAverage(int iSitId, dpk::Table& grades, const QString& workFolder) {
    return roundTwoDecimals(SubjectAverage(BuildAverageInput(iSitId, grades, workFolder), 0));
}

} // namespace classdata
