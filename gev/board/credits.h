#pragma once

// The rules of the school credits, without widgets: the band of an average for a course year,
// the credit by average inside the band, the extra point or the suspended point, the awarded
// credit, the state of a student's debts, the yearly computation for one student, and the
// next free credit id of the work folder. The credits page, the whole-class computation of the
// grades page and "gevctl crediti" all work through these.

#include "gev/classdata/dunUSGConst.h"

#include <QString>

#include <optional>
#include <vector>

namespace board::credits {

// A row of "Bnd_Bande.xml": an average range of a course year and the credits it gives.
struct Band {
    int iBndId = 0;
    int iAcsId = 0;
    QString sBndDesc, sBndMed, sBndCre;
    int iBndMedMin = 0, iBndMedMax = 0; // average bounds
    int iBndCreMin = 0, iBndCreMax = 0; // credit bounds
};

// The bands of the work folder in file order (none when the file is missing).
std::vector<Band> LoadBands(const QString& folder);

// The credits a band allows; 0-0 without a band.
struct Range {
    int min = 0;
    int max = 0;
};

// The band of an average for a course year. Only the bands of that course year count (all of
// them when none is the course year's). The average is taken in hundredths: below 1 there is
// no band; a whole average takes first the band whose bounds both equal it; otherwise the band
// with min < average ≤ max, the last of them when several match.
const Band* BandOf(double average, int iAcsId, const std::vector<Band>& bands);

// Stores the average (two decimals) in the record and gives it the band of its course year:
// its id and texts, or none of them when no band matches. The band's credit range.
Range ApplyBand(TRecCre& rec, double average, const std::vector<Band>& bands);

// The credit by average inside the range: 0 becomes the minimum; below the minimum or not below
// the maximum it becomes the minimum and the band counts as changed. True when it changed so.
bool CreditByAverage(TRecCre& rec, Range range);

// The awarded credit: the credit by average plus the extra point.
void Award(TRecCre& rec);

// The extra point and the suspended point: without activities neither; with an unremedied debt
// the point is suspended; otherwise it is given. The awarded credit follows.
void ApplyActivities(TRecCre& rec, bool activities, int debtState);

// Every credit amount of the record to 0 (a student who is not admitted).
void Zero(TRecCre& rec);

// The state of a student's debts ("ClsDeb.xml" of the folder, by iSitId): 0 none, 1 at least
// one whose outcome is not sufficient (0 or empty), 2 all remedied.
int DebtState(const QString& folder, int iSitId);

// What the yearly computation did with a student.
enum class Outcome { Computed, Zeroed, Untouched };

// The current year's credit of one student by the final state of the outcome ("1" admitted;
// "2" not admitted and "11" suspended judgement give 0; any other, no outcome included, leaves
// the record as it is): band, credit by average, points, awarded credit. `bandChanged` tells
// whether the credit by average had to move into the band.
Outcome ComputeYear(TRecCre& rec, const QString& finalState, double average, const std::vector<Band>& bands,
                    bool activities, int debtState, bool* bandChanged = nullptr);

// The next credit id of the folder: after every iCreId of "ClsCre.xml", "ClsCreSco.xml" and
// "ClsCreFrm.xml", so a new credit never meets another student's activities.
int NextCreditId(const QString& folder);

} // namespace board::credits
