#pragma once

// tav's prints: the layouts of the general board, the subject boards, the debt table and the
// booklet's cover, and the laying out of each on the data of the current folder. The booklet
// joins them in one document (dmTavStampe).

#include "tav/core/debttable.h"
#include "tav/core/generalboard.h"
#include "tav/core/subjectboard.h"

#include "platform/report/document.h"
#include "platform/report/engine.h"

#include <QString>

#include <vector>

// The class line and the term and year the prints head their pages with (from the general
// file's first row; empty without one).
struct TavPrintHeading {
    QString classText;   // sClasseIndirizzo
    QString sessionText; // sSess + " " + sAns
};
TavPrintHeading TavHeadingOf(const std::vector<tav::GeneralRow>& rows);

// The layouts, by the part they print.
enum class TavPrintPart { Cover, GeneralBoard, SubjectBoards, DebtTable };
// The template's text and its name.
QByteArray TavPrintTemplate(TavPrintPart part);
QString TavPrintTemplateName(TavPrintPart part);

// The general board's print ("Quadro generale alunni"); with `shortOutcome` only the first
// three characters of each outcome are printed.
rpt::Document TavGeneralBoardPrint(const tav::GeneralBoard& board, const TavPrintHeading& heading,
                                   bool shortOutcome = false, const rpt::RenderOptions& options = {});
// The subject board's print: one block headed by the subject.
rpt::Document TavSubjectBoardPrint(const tav::SubjectBoard& board, const TavPrintHeading& heading,
                                   const rpt::RenderOptions& options = {});

// Widths of the debt table's texts: the debt print's and the booklet's.
struct TavDebtWidths {
    int name = 50;
    int heading = 100;
};
// "Quadro dei debiti": a line per student, a column per subject, "S" / "N" in the cells.
rpt::Document TavDebtPrint(const tav::DebtTable& table, const TavPrintHeading& heading,
                           const TavDebtWidths& widths = {}, const rpt::RenderOptions& options = {});

// The booklet's parts laid out as one document, pages numbered throughout: the cover, the
// general board on the assigned grades, a block per subject, the debt table.
rpt::Document TavBookletPrint(const std::vector<tav::GeneralRow>& general, const std::vector<tav::SubjectRow>& subjects,
                              const rpt::RenderOptions& options = {});
