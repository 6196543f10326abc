#pragma once

// The table of debts printed by "Stampa i debiti" and in the booklet: a line per student with
// a previous-year or current-year debt in any subject, a column per subject in which any
// student has one ("RELIGIONE" and "CONDOTTA" never a column), each cell the student's
// previous-year debt in the subject. Students and subjects in name order; cells found by
// comparing ids and full subject names.

#include "tav/core/tavfiles.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

namespace dpk {
class Table;
}

namespace tav {

struct DebtTable {
    struct Student {
        qint64 id = 0;
        QString name;
    };
    std::vector<Student> students; // by name, then by id
    QStringList subjects;          // full names, by name

    struct Cell {
        qint64 debitiP = -1;
        QString debitoC; // the kind of current-year debt; empty for none
    };
    // The student's debts in the subject (−1 and empty when the file has no row for them).
    Cell cell(qint64 student, const QString& subject) const;
    // "S" for a previous-year debt cleared, "N" for one not cleared, else empty.
    QString mark(qint64 student, const QString& subject) const;

    QHash<QPair<qint64, QString>, Cell> cells;
};

DebtTable buildDebtTable(const std::vector<SubjectRow>& rows);

// The table as the prints read it. Students: fields iidalunno, sCognomeNome (names cut to
// `nameWidth`). Subjects: sMatLDesc (the full name, the column's key) and sIntestazione (the
// heading, cut to `headingWidth`).
dpk::Table debtStudentsTable(const DebtTable& table, int nameWidth);
dpk::Table debtSubjectsTable(const DebtTable& table, int headingWidth);

} // namespace tav
