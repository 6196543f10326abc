/*
 * Keeps the shared values in one function-local static Globals, which the getters and setters read
 * and write directly.
 */
#include "gev/app/gevUGlobals.h"

#include "platform/files/paths.h"

namespace {

struct Globals {
    QString workFolder;
    int printPhase = kgevNoPrintPhase;
    std::optional<TgevPhase> outcomePhase;
};

// The static is built on first use, so a getter called before any setter returns the defaults.
Globals& globals() {
    static Globals g;
    return g;
}

} // namespace

QString GevWorkFolder() { return globals().workFolder; }

void SetGevWorkFolder(const QString& folder) { globals().workFolder = files::withTrailingSeparator(folder); }

int GevPrintPhase() { return globals().printPhase; }

void SetGevPrintPhase(int iAnsFreDwgId) { globals().printPhase = iAnsFreDwgId; }

const std::optional<TgevPhase>& GevOutcomePhase() { return globals().outcomePhase; }

void SetGevOutcomePhase(const std::optional<TgevPhase>& phase) { globals().outcomePhase = phase; }
