#pragma once

// The minutes of a term meeting ("out"): conduct decided by unanimity or majority per student,
// the students with and without insufficient grades, last year's debts.

#include "gev/minutes/minutesdocument.h"

namespace minutes {

class TermMinutes : public MinutesDocument {
public:
    explicit TermMinutes(TdmgevVrbDs& data) : MinutesDocument(data) {}
    int MaxGroup() const override { return 3; }
    QStringList SaveWarnings() const override;

    // Double-click on a mark of the summary's current row: "U", "M", "Insuff.".
    void ToggleMark(const QString& field);
    // Typed vote counts of the current row ("F", "C"): an error text for a value that is not a
    // whole number of zero or more, else "" (the value is stored, empty clears it).
    QString SetVotes(const QString& field, const QString& value);

protected:
    dpk::Table buildSummary() override;
    QStringList markFields() const override;
    QStringList figureFields() const override;
    std::vector<std::pair<int, QString>> workingComponents() const override;
    void writeReportFiles(FileSet& files) override;
    void resetForRecompose() override;
    void afterMarksKept(const dpk::Table& stored) override;
};

} // namespace minutes
