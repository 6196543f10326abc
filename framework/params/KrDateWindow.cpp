/*
 * Stores the two-digit-year window atomically and expands two-digit years against it.
 */
#include "framework/params/KrDateWindow.h"

#include <atomic>

namespace {
std::atomic<int> g_window{90};
}

int KrTwoDigitYearWindow() { return g_window.load(); }

void KrSetTwoDigitYearWindow(int years) { g_window.store(years); }

int KrExpandTwoDigitYear(int twoDigits, int currentYear) {
    const int start = currentYear - g_window.load();
    // For example, with 2024 and a window of 90, start is 1934, so 50 gives 1950, and 20 gives
    // 1920, which moves on to 2020.
    int year = start - start % 100 + twoDigits;
    if (year < start)
        year += 100;
    return year;
}
