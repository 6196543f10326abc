/*
 * Builds the previous-year debt grid from subject rows. It keeps a map from (student id, subject)
 * to each cell's debt state and description, plus the students and subjects that have something to
 * show, both sorted for display. mark() turns a cell's state into "S", "N" or empty. The two table
 * functions flatten the axes into datapacket tables for the debt print.
 */
#include "tav/core/debttable.h"

#include "tav/core/chartdata.h"

#include "platform/datapacket/table.h"

#include <algorithm>

namespace tav {

// A pair not in the map gives a default-constructed Cell.
DebtTable::Cell DebtTable::cell(qint64 student, const QString& subject) const {
    return cells.value({student, subject});
}

QString DebtTable::mark(qint64 student, const QString& subject) const {
    switch (cell(student, subject).debitiP) {
    case 1: return QStringLiteral("S");
    case 0: return QStringLiteral("N");
    default: return QString();
    }
}

DebtTable buildDebtTable(const std::vector<SubjectRow>& rows) {
    DebtTable t;
    QHash<qint64, QString> names;
    for (const SubjectRow& r : rows) {
        // The first row of a student in a subject is the one that counts.
        const QPair<qint64, QString> key{r.iidAlunno, r.sMatLDesc};
        if (!t.cells.contains(key))
            t.cells.insert(key, {r.DebitiP, r.sDtdLDesc});
        // Rows with no debt state (-1) and no description still fill their cell but add no student
        // or subject, so the axes list only rows with something to show.
        if (r.DebitiP == -1 && r.sDtdLDesc.isEmpty())
            continue;
        if (!names.contains(r.iidAlunno)) {
            names.insert(r.iidAlunno, r.sCognomeNome);
            t.students.push_back({r.iidAlunno, r.sCognomeNome});
        }
        // Religion and conduct never become columns, although their cells are kept.
        if (!excludedSubjectName(r.sMatLDesc) && !t.subjects.contains(r.sMatLDesc))
            t.subjects << r.sMatLDesc;
    }
    // Students with equal names fall back to id order, so namesakes keep a fixed order.
    std::stable_sort(t.students.begin(), t.students.end(),
                     [](const DebtTable::Student& a, const DebtTable::Student& b) {
                         if (a.name != b.name)
                             return nameBefore(a.name, b.name);
                         return a.id < b.id;
                     });
    std::sort(t.subjects.begin(), t.subjects.end(), nameBefore);
    return t;
}

dpk::Table debtStudentsTable(const DebtTable& table, int nameWidth) {
    dpk::Table t(
        {dpk::intField(QStringLiteral("iidalunno")), dpk::stringField(QStringLiteral("sCognomeNome"), nameWidth)});
    for (const DebtTable::Student& s : table.students) {
        t.append();
        t.field(0).setInt(s.id);
        // Names longer than nameWidth are cut to the field's declared width.
        t.field(1).setString(s.name.left(nameWidth));
        t.post();
    }
    t.mergeChangeLog();
    return t;
}

dpk::Table debtSubjectsTable(const DebtTable& table, int headingWidth) {
    // The key field is as wide as the longest subject, and at least 1. Full names therefore stay
    // uncut and match DEBITO's lookup, while only the heading is cut to headingWidth.
    int width = 1;
    for (const QString& s : table.subjects)
        width = std::max(width, int(s.size()));
    dpk::Table t({dpk::stringField(QStringLiteral("sMatLDesc"), width),
                  dpk::stringField(QStringLiteral("sIntestazione"), headingWidth)});
    for (const QString& s : table.subjects) {
        t.append();
        t.field(0).setString(s);
        t.field(1).setString(s.left(headingWidth));
        t.post();
    }
    t.mergeChangeLog();
    return t;
}

} // namespace tav
