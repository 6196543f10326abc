#pragma once

// Values of the running gev shared by its windows: the work folder, the remedial phase the
// prints use and the remedial phase whose outcomes the user wants to enter. The command
// module and the work-folder dialog set them; boards, remedial windows, minutes and prints
// read them.

#include <QString>

#include <optional>

// A remedial phase of "FasiRec.xml".
struct TgevPhase {
    int iAnsFreDwgId = 0;
    QString sFreSDesc;
    friend bool operator==(const TgevPhase&, const TgevPhase&) = default;
};

// The print phase while the work folder names none.
constexpr int kgevNoPrintPhase = 9;

// The work folder, with a trailing '/' (empty while none is chosen).
QString GevWorkFolder();
void SetGevWorkFolder(const QString& folder);

// The remedial phase used by prints (an iAnsFreDwgId; kgevNoPrintPhase at start).
int GevPrintPhase();
void SetGevPrintPhase(int iAnsFreDwgId);

// The phase whose outcomes the user wants to enter (none at start).
const std::optional<TgevPhase>& GevOutcomePhase();
void SetGevOutcomePhase(const std::optional<TgevPhase>& phase);

// The print catalogue window as the "Stampe" command prepares it when it opens: the
// catalogue folder and the names of its folder list and print list; the window then builds
// its tree.
class TgevStampeSetup {
public:
    virtual ~TgevStampeSetup() = default;
    virtual void SetCatalogue(const QString& folder, const QString& folderListFile, const QString& printListFile) = 0;
};
