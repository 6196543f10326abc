#pragma once

// The minutes of the final meeting ("outfin"): conduct and outcome decided by unanimity or
// majority with their votes, the outcome lists, credits of the last three years, debts, help.

#include "gev/minutes/minutesdocument.h"

namespace minutes {

class FinalMinutes : public MinutesDocument {
public:
    explicit FinalMinutes(TdmgevVrbFinDs& data) : MinutesDocument(data), m_fin(data) {}
    int MaxGroup() const override { return 4; }
    QStringList SaveWarnings() const override;

    // A decision of the current row: `prefix` "C" (conduct) or "E" (outcome). Majority needs
    // valid votes (see MajorityVotesProblem): an error text when they are not, and nothing
    // changes; unanimity keeps the stored counts.
    QString SetDecision(const QString& prefix, bool majority, const QString& favour, const QString& against);
    // Double-click on "A": an admitted student is admitted without help; nothing for the others.
    void MarkAdmittedWithoutHelp();

protected:
    dpk::Table buildSummary() override;
    QStringList markFields() const override;
    QStringList figureFields() const override;
    std::vector<std::pair<int, QString>> workingComponents() const override;
    void writeReportFiles(FileSet& files) override;
    void resetForRecompose() override;
    void afterMarksKept(const dpk::Table& stored) override;

private:
    std::vector<std::pair<int, QString>> printComponents() const;
    TdmgevVrbFinDs& m_fin;
};

} // namespace minutes
