/*
 * Builds the two tables that tav reads from a class work folder and saves them. extractTavData
 * binds a TdmdunDataSets to the folder to get the session, school year, class, students and grade
 * subjects. It then reads each saved XML table once into lookup hashes keyed by iSitId, iAnaId or
 * subject id. A final loop over the students joins those hashes into one general row per student
 * and one subject row per student and subject. writeTavData only saves the tables that
 * extractTavData returned, the subjects table first.
 */
#include "tools/lup/lupextract.h"

#include "gev/classdata/averages.h"
#include "gev/classdata/dmdunDataSets.h"
#include "gev/classdata/workfolder.h"
#include "tav/core/tavfiles.h"

#include "platform/files/paths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace lup {

namespace {

// A work-folder table, or an empty one with its declared fields when the folder lacks the
// file (a session without debts, outcomes or credits has none of those files).
dpk::Table openOrEmpty(const QString& folder, const QString& name) {
    const QString path = classdata::workFilePath(folder, name);
    if (!QFileInfo(path).isFile())
        return classdata::emptyWorkTable(name);
    dpk::Table t;
    t.loadFromFile(path);
    return t;
}

// A missing field reads as 0 or an empty string, so a table without that column yields defaults
// instead of a field lookup.
int intOf(const dpk::Table& t, QStringView field) { return t.hasField(field) ? int(t.field(field).asInt()) : 0; }
QString textOf(const dpk::Table& t, QStringView field) {
    return t.hasField(field) ? t.field(field).asString() : QString();
}
// A row belongs to the session when the table has no iClsSesId column, the value is null, or it
// equals the session; the AluMat, ClsVot and ClsAss loops skip every other row.
bool isSession(const dpk::Table& t, int session) {
    return !t.hasField(u"iClsSesId") || t.field(u"iClsSesId").isNull() || intOf(t, u"iClsSesId") == session;
}

// Subjects with these codes are written under the code itself, never count as insufficient and
// never get the distinguishing suffix.
bool excludedCode(const QString& code) {
    return code == QLatin1String("RELIGIONE") || code == QLatin1String("CONDOTTA");
}

// One output subject: its class-session subject id, the iMatId that debts and teachers are keyed
// by, the description written into materie.cds and the national code.
struct Subject {
    int iClsSesMatId = 0;
    int iMatId = 0;
    QString sMatLDesc; // as written into the file
    QString sMatCodCorvex;
};

// The latest row of a debt per subject: the later insertion, then the higher id, decides.
struct Debt {
    QDateTime inserted;
    int id = 0;
    bool cleared = false;
    QString kind;
};
using DebtsBySubject = QHash<int, Debt>; // iMatId

// The stored debt is replaced only when (inserted, id) compares greater. For example, two rows
// inserted at the same moment with ids 7 and 9 keep 9, and an identical pair keeps the row read
// first.
void keepLatest(DebtsBySubject& debts, int iMatId, const Debt& d) {
    auto it = debts.find(iMatId);
    if (it == debts.end() || std::tie(d.inserted, d.id) > std::tie(it->inserted, it->id))
        debts.insert(iMatId, d);
}

// An empty average stays empty, which later sets the NC flag of the row.
std::optional<double> rounded(const std::optional<double>& v) {
    // The double nearest the two-decimal text, as a reader of the file expects it.
    return v ? std::optional<double>(QString::number(roundTwoDecimals(*v), 'f', 2).toDouble()) : std::nullopt;
}

// A missing value becomes a null field rather than 0, so an absent average stays distinct from a
// zero one.
void setOptional(dpk::Table& t, QStringView field, const std::optional<double>& v) {
    if (v)
        t.field(field).setFloat(*v);
    else
        t.field(field).setNull();
}

// Text is cut to the field's declared width when that width is positive. For example, a
// 40-character name in a width-30 field keeps its first 30 characters.
void setText(dpk::Table& t, QStringView field, const QString& text) {
    const int f = t.requireField(field);
    const int width = t.fields()[std::size_t(f)].width;
    t.field(f).setString(width > 0 ? text.left(width) : text);
}

} // namespace

TavData extractTavData(const QString& workFolder) {
    // The separator is added so that file names can be joined directly to the folder.
    const QString folder = files::withTrailingSeparator(workFolder);
    TdmdunDataSets ds;
    ds.BindFiles(folder);
    ds.LoadClassSession(0, TdmdunDataSets::SkipTaxonomies);
    // This session id, not one read from ClsSes.xml, filters every per-session table below.
    const int session = ds.ClsSesId;

    dpk::Table ses = openOrEmpty(folder, QStringLiteral("ClsSes.xml"));
    // Only the first ClsSes row is used. Class "3B" with branch "X" gives "3B - X", and an empty
    // branch leaves "3B".
    ses.first();
    QString classText = textOf(ses, u"sClsDesc");
    if (const QString branch = textOf(ses, u"sPstLDesc"); !branch.isEmpty())
        classText += QStringLiteral(" - ") + branch;
    const QString sessionText = textOf(ses, u"sSesDesc");
    const QString yearText = textOf(ses, u"sAnnoScol");

    // The session's subjects in study-plan order, with their national code and subject id.
    QHash<int, QPair<QString, int>> codes; // iClsSesMatId → (sMatCodCorvex, iMatId)
    {
        dpk::Table m = openOrEmpty(folder, QStringLiteral("ClsMat.xml"));
        for (m.first(); !m.eof(); m.next()) {
            const int id = intOf(m, u"iClsSesMatId");
            // The first row of each iClsSesMatId wins, so a repeated row cannot override its code
            // or subject id.
            if (!codes.contains(id))
                codes.insert(id, {textOf(m, u"sMatCodCorvex"), intOf(m, u"iMatId")});
        }
    }
    std::vector<Subject> subjects;
    QHash<QString, int> descriptions;
    // The loop starts at index 1, as the students' loop below does.
    for (int i = 1; i < ds.ClassGradeSubjects.count(); ++i) {
        const TRecMat* m = ds.ClassGradeSubjects.record(i);
        // The list holds a subject once per component.
        if (std::any_of(subjects.begin(), subjects.end(), [&](const Subject& s) { return s.iClsSesMatId == m->id; }))
            continue;
        // A subject absent from ClsMat.xml gets an empty code and subject id 0 from the default
        // pair.
        Subject s{m->id, codes.value(m->id).second, m->sMatLDesc, codes.value(m->id).first};
        if (excludedCode(s.sMatCodCorvex))
            s.sMatLDesc = s.sMatCodCorvex;
        // Descriptions are counted upper-cased, so they match regardless of case, and the count
        // runs after excluded subjects have taken their code as description.
        ++descriptions[s.sMatLDesc.toUpper()];
        subjects.push_back(s);
    }
    // tav tells subjects apart by description: two with one get their codes.
    for (Subject& s : subjects)
        if (!excludedCode(s.sMatCodCorvex) && descriptions.value(s.sMatLDesc.toUpper()) > 1) {
            const TRecMat* m = nullptr;
            for (int i = 1; i < ds.ClassGradeSubjects.count() && !m; ++i)
                if (ds.ClassGradeSubjects.record(i)->id == s.iClsSesMatId)
                    m = ds.ClassGradeSubjects.record(i);
            // Every subject sharing the description gets a suffix, the first one included: the
            // record's user code, or else its class-session id. For example, two "FISICA" subjects
            // become "FISICA (F1)" and "FISICA (F2)", or "FISICA (2305)" when a code is empty.
            const QString code = m && !m->sMatCodUser.isEmpty() ? m->sMatCodUser : QString::number(s.iClsSesMatId);
            s.sMatLDesc += QStringLiteral(" (%1)").arg(code);
        }

    // The student's own subjects of the session.
    QHash<int, QSet<int>> ownSubjects; // iSitId → iClsSesMatId
    {
        dpk::Table a = openOrEmpty(folder, QStringLiteral("AluMat.xml"));
        for (a.first(); !a.eof(); a.next())
            if (isSession(a, session))
                ownSubjects[intOf(a, u"iSitId")].insert(intOf(a, u"iClsSesMatId"));
    }

    // Both tables stay open for the student loop, where BuildAverageInput derives each student's
    // averages from them.
    dpk::Table grades = openOrEmpty(folder, QStringLiteral("ClsVot.xml"));
    dpk::Table proposals = openOrEmpty(folder, QStringLiteral("ClsVtp.xml"));

    // Per student: subjects with an insufficient grade, the conduct grade.
    QHash<int, QSet<int>> insufficient;
    QHash<int, int> conduct;
    for (grades.first(); !grades.eof(); grades.next()) {
        // A row without a level holds no grade; a level without a value ("NC") is a grade.
        if (!isSession(grades, session) || intOf(grades, u"iValId") == 0)
            continue;
        const int sit = intOf(grades, u"iSitId");
        const int mat = intOf(grades, u"iClsSesMatId");
        const QString code = codes.value(mat).first;
        // Conduct is recognised by its national code. Only the first valued row per student is
        // kept, rounded to the nearest integer; under the default rounding mode 8.5 gives 8 and
        // 8.6 gives 9.
        if (code == QLatin1String("CONDOTTA")) {
            if (!conduct.contains(sit) && !grades.field(u"iValDato").isNull())
                conduct.insert(sit, int(std::nearbyint(grades.field(u"iValDato").asFloat())));
        } else if (!excludedCode(code) && grades.hasField(u"bValSuff") && !grades.field(u"bValSuff").isNull() &&
                   intOf(grades, u"bValSuff") == 0) {
            insufficient[sit].insert(mat);
        }
    }

    // Hours of absence per student and subject.
    QHash<QPair<int, int>, qint64> hours;
    {
        dpk::Table ass = openOrEmpty(folder, QStringLiteral("ClsAss.xml"));
        for (ass.first(); !ass.eof(); ass.next())
            if (isSession(ass, session))
                hours[{intOf(ass, u"iSitId"), intOf(ass, u"iClsSesMatId")}] += intOf(ass, u"iValId");
    }

    // The previous school year: the latest before the session's.
    int previousYear = 0;
    {
        dpk::Table ans = openOrEmpty(folder, QStringLiteral("Ans.xml"));
        for (ans.first(); !ans.eof(); ans.next())
            if (const int y = intOf(ans, u"iAnsId"); y < ds.AnsId && y > previousYear)
                previousYear = y;
    }
    QHash<int, DebtsBySubject> currentDebts, previousDebts; // iAnaId → subject → debt
    {
        dpk::Table deb = openOrEmpty(folder, QStringLiteral("ClsDeb.xml"));
        for (deb.first(); !deb.eof(); deb.next()) {
            const int year = intOf(deb, u"iAnsId");
            // Rows of the current year are always kept. Rows of the previous year are kept only
            // when such a year exists, so with previousYear 0 only current rows pass.
            if (year != ds.AnsId && (previousYear == 0 || year != previousYear))
                continue;
            // A debt counts as cleared only when iDesSufficiente is 1. The kind text is what
            // materie.cds shows for an open debt.
            const Debt d{deb.field(u"dInsert").asDateTime(), intOf(deb, u"iDebId"), intOf(deb, u"iDesSufficiente") == 1,
                         textOf(deb, u"sDtdLDesc")};
            // Debts are keyed by iAnaId and then iMatId, not by class-session ids, because they
            // span two school years.
            keepLatest(year == ds.AnsId ? currentDebts[intOf(deb, u"iAnaId")] : previousDebts[intOf(deb, u"iAnaId")],
                       intOf(deb, u"iMatId"), d);
        }
    }

    QHash<int, QString> outcomeTexts; // iPosFinId
    {
        dpk::Table esi = openOrEmpty(folder, QStringLiteral("Esi_Esito.xml"));
        for (esi.first(); !esi.eof(); esi.next())
            outcomeTexts.insert(intOf(esi, u"iPosFinId"), textOf(esi, u"sStaFinDettLDesc"));
    }
    QHash<int, QString> outcomes; // iSitId
    {
        dpk::Table fin = openOrEmpty(folder, QStringLiteral("ClsFin.xml"));
        for (fin.first(); !fin.eof(); fin.next())
            if (!fin.field(u"iPosFinId").isNull())
                outcomes.insert(intOf(fin, u"iSitId"), outcomeTexts.value(intOf(fin, u"iPosFinId")));
    }
    QHash<int, std::optional<qint64>> credits; // iSitId
    {
        dpk::Table cre = openOrEmpty(folder, QStringLiteral("ClsCre.xml"));
        for (cre.first(); !cre.eof(); cre.next())
            if (intOf(cre, u"iAnsId") == ds.AnsId)
                credits.insert(intOf(cre, u"iSitId"), cre.field(u"iCreCredito").isNull()
                                                          ? std::nullopt
                                                          : std::optional<qint64>(cre.field(u"iCreCredito").asInt()));
    }
    QHash<int, QString> teachers; // iMatId
    {
        dpk::Table doc = openOrEmpty(folder, QStringLiteral("DocCls.xml"));
        for (doc.first(); !doc.eof(); doc.next()) {
            const int mat = intOf(doc, u"iMatId");
            // The first teacher per subject id is taken among rows of this class or rows with no
            // class.
            if (!teachers.contains(mat) && (intOf(doc, u"iClsId") == ds.ClsId || doc.field(u"iClsId").isNull()))
                teachers.insert(mat, textOf(doc, u"sDocNome"));
        }
    }
    QHash<int, QString> sexes; // iSitId
    {
        dpk::Table alu = openOrEmpty(folder, QStringLiteral("ClsAlu.xml"));
        for (alu.first(); !alu.eof(); alu.next())
            sexes.insert(intOf(alu, u"iSitId"), textOf(alu, u"sSexSDesc"));
    }

    TavData data{dpk::Table(tav::generalFields()), dpk::Table(tav::subjectFields())};
    dpk::Table& g = data.general;
    dpk::Table& m = data.subjects;
    for (int i = 1; i < ds.Students.count(); ++i) {
        const TRecAna* a = ds.Students.record(i);
        // Averages are scoped to the student's iSitId and iPstId and to the session.
        const classdata::AverageScope scope{.iSitId = a->iSitId, .iPstId = a->iPstId, .iClsSesId = session};
        dpk::Table votInput = classdata::BuildAverageInput(scope, grades, folder);
        dpk::Table vtpInput = classdata::BuildAverageInput(scope, proposals, folder);
        const QString name = a->sAnaCognome + QLatin1Char(' ') + a->sAnaNome;
        const QSet<int> own = ownSubjects.value(a->iSitId);
        const DebtsBySubject current = currentDebts.value(a->iAnaId);
        const DebtsBySubject previous = previousDebts.value(a->iAnaId);

        int openDebts = 0;
        for (const Subject& s : subjects) {
            // An empty set gives the student every subject; otherwise only the listed ones get a
            // row.
            if (!own.isEmpty() && !own.contains(s.iClsSesMatId))
                continue;
            const std::optional<double> vot = rounded(classdata::SubjectAverage(votInput, s.iClsSesMatId));
            const std::optional<double> vtp = rounded(classdata::SubjectAverage(vtpInput, s.iClsSesMatId));
            const auto debt = current.constFind(s.iMatId);
            // A debt is open when the current year has an uncleared one for this iMatId. Only open
            // debts fill sDtdLDesc and count in iDebAnnoC.
            const bool open = debt != current.constEnd() && !debt->cleared;
            openDebts += open ? 1 : 0;
            const auto earlier = previous.constFind(s.iMatId);
            m.append();
            m.field(u"iidAlunno").setInt(a->iSitId);
            setText(m, u"sCognomeNome", name);
            setText(m, u"sMatLDesc", s.sMatLDesc);
            setOptional(m, u"fMediaVtp", vtp);
            setOptional(m, u"fMediaVot", vot);
            setText(m, u"sDtdLDesc", open ? debt->kind : QString());
            m.field(u"iOreAss").setInt(hours.value({a->iSitId, s.iClsSesMatId}));
            setText(m, u"sDocNome", teachers.value(s.iMatId));
            // The value is -1 with no previous-year debt for the subject, 1 when that debt was
            // cleared, and 0 when it is still due.
            m.field(u"DebitiP").setInt(earlier == previous.constEnd() ? -1 : earlier->cleared ? 1 : 0);
            m.field(u"NC").setInt(vot ? 0 : 1);
            m.post();
        }

        int cleared = 0;
        // Previous-year debts are counted over all subjects, not only those written for the
        // student. For example, 3 debts with 2 cleared give iDebAnnoP 3 and iDebSanati 2.
        for (const Debt& d : previous)
            cleared += d.cleared ? 1 : 0;
        qint64 studentHours = 0;
        // The total scans every key, so it includes hours of subjects that got no row for this
        // student.
        for (auto it = hours.cbegin(); it != hours.cend(); ++it)
            if (it.key().first == a->iSitId)
                studentHours += it.value();
        // The general row's averages ask SubjectAverage for subject id 0 from the same inputs.
        const std::optional<double> vot = rounded(classdata::SubjectAverage(votInput, 0));
        g.append();
        g.field(u"iidAlunno").setInt(a->iSitId);
        setText(g, u"sClasseIndirizzo", classText);
        setText(g, u"sCognomeNome", name);
        setOptional(g, u"fMediaVtp", rounded(classdata::SubjectAverage(vtpInput, 0)));
        setOptional(g, u"fMediaVot", vot);
        g.field(u"iInsufficienze").setInt(insufficient.value(a->iSitId).size());
        g.field(u"iDebAnnoP").setInt(previous.size());
        g.field(u"iDebSanati").setInt(cleared);
        g.field(u"iDebAnnoC").setInt(openDebts);
        setText(g, u"sEsito", outcomes.value(a->iSitId));
        // iCondotta and iCredito are written only when a value is known, and are otherwise left
        // unset.
        if (conduct.contains(a->iSitId))
            g.field(u"iCondotta").setInt(conduct.value(a->iSitId));
        g.field(u"iOreAss").setInt(studentHours);
        if (const std::optional<qint64> c = credits.value(a->iSitId))
            g.field(u"iCredito").setInt(*c);
        setText(g, u"sAns", yearText);
        setText(g, u"sSess", sessionText);
        setText(g, u"sSexLDesc", sexes.value(a->iSitId));
        g.field(u"NC").setInt(vot ? 0 : 1);
        g.post();
    }
    // Both tables merge their change logs before they are handed to writeTavData.
    g.mergeChangeLog();
    m.mergeChangeLog();
    return data;
}

void writeTavData(const QString& workFolder, TavData& data) {
    const QString folder = files::withTrailingSeparator(workFolder);
    data.subjects.saveToFile(files::resolvePath(folder + tav::subjectsFileName()));
    data.general.saveToFile(files::resolvePath(folder + tav::generalFileName()));
}

} // namespace lup
