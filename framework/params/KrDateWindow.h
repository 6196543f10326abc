#pragma once

// The two-digit-year window: a year written with two digits is placed in the 100-year span
// that starts KrTwoDigitYearWindow() years before the current year.

int KrTwoDigitYearWindow();
void KrSetTwoDigitYearWindow(int years);
// The four-digit year of `twoDigits` (0–99) seen from `currentYear`.
int KrExpandTwoDigitYear(int twoDigits, int currentYear);
