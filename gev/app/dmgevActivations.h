#pragma once

// gev's command module: the side-bar pages and commands of the program, the settings file
// "gevPerc.ini" with the work folder, and the grade-board modules it creates and owns.

#include "framework/commands/dmKrAttivazioni.h"

#include <QString>

#include <memory>
#include <optional>

class TKrApgPage;
class TKrAttForm;
class TKrAttShell;
class TKrCustomAtt;
class TKrINIFile;
class TKrParString;
class TdmdunActivations;
class TdmdunDataSets;

// The first row of the work folder's "ClsSes.xml", as far as the program's shell needs it.
struct TgevClassSession {
    QString sClsDesc;
    QString sSesDesc;
    QString sAnnoScol;
    QString sPstLDesc;
    int iSfiId = 0;
    std::optional<int> iAnsFreDwgId; // none when the file does not declare the field
};

// The first row of `folder` + "ClsSes.xml"; nothing when the file does not exist or has no
// row. Throws dpk::Error when the file cannot be read.
std::optional<TgevClassSession> GevReadClassSession(const QString& folder);

// The print phase a class session asks for: its iAnsFreDwgId when positive, else
// kgevNoPrintPhase.
int GevPrintPhaseOf(const TgevClassSession& session);

class TdmgevActivations : public TdmKrAttivazioni {
    Q_OBJECT
public:
    explicit TdmgevActivations(QObject* owner = nullptr);
    ~TdmgevActivations() override;

    // Settings: root + "ETC/gevPerc.ini" (or the user's own copy when the root folder cannot
    // be written, KrSettingFile), section and key "Percorso".
    TKrINIFile* xifPerc;
    TKrParString* xpsWDir;
    // The work folder's "Info.ini".
    TKrINIFile* xIniFile;

    TKrApgPage* xpgVal;
    TKrApgPage* xpgControlli;
    TKrApgPage* xpgRicognizione;
    TKrApgPage* xpgVerbali;
    TKrApgPage* xpgStatistiche;
    TKrApgPage* xpgStampe;
    TKrApgPage* xpgUtil;

    TKrAttForm* xafGiudizi;
    TKrAttForm* xafRecuperi;
    TKrAttForm* xafSngRec;
    TKrAttForm* xafEsiti;
    TKrAttForm* xafRicognizione;
    TKrAttForm* xafPrepVerbali;
    TKrAttForm* xafWizVerbale;
    TKrAttShell* xasStatistiche;
    TKrAttForm* xafStampe;
    TKrAttForm* xafWDir;

    TdmdunActivations& dunActivations() const { return *m_dunActivations; }
    TdmdunDataSets& dunDataSets() const { return *m_dunDataSets; }

    // The work folder in use (with a trailing '/'; empty while none is chosen): read from
    // "gevPerc.ini" once, then changed only by SetWorkFolder.
    QString WorkFolder();
    // Stores `folder` (made absolute, with a trailing '/') in "gevPerc.ini" at once, then
    // ApplyWorkFolder.
    void SetWorkFolder(const QString& folder);
    // Points xIniFile at the work folder's "Info.ini" and hands the folder to the grade-board
    // modules.
    void ApplyWorkFolder();

    // The command-line text that starts tav on `workFolder`: the folder without its trailing
    // '/' ("/" stays), in double quotes; empty without a folder.
    static QString TavParameter(const QString& workFolder);

private:
    void RefuseWithOpenWindows(const QString& message, bool& canContinue);
    void ChooseMinutesForm();
    void PrepareStatistics(bool& canContinue);

    std::unique_ptr<TdmdunActivations> m_dunActivations;
    std::unique_ptr<TdmdunDataSets> m_dunDataSets;
};
