#pragma once

// tav's main window: the side bar of the command module, and the start-up on the data folder
// of the command line, running lup when the data files are missing or older than the work
// folder's files.

#include "framework/forms/fmKrMDIMain.h"

class TdmTavAttivazioni;

// What one run of lup gave: whether it ran and ended with status 0, and what went wrong.
struct TavLupOutcome {
    bool ok = false;
    QString message; // Italian, for the user; empty when ok
};

class TfmTavMain : public TfmKrMDIMain {
    Q_OBJECT
public:
    explicit TfmTavMain(TdmTavAttivazioni* activations, int secSleep = 2, QWidget* parent = nullptr);
    ~TfmTavMain() override;

    // The folder of the command line (empty: none), used by the first activation.
    QString StartFolder;
    // The extraction program; by default "lup" beside the running program.
    QString LupProgram;

    // The current data folder (empty while none is set).
    QString DataFolder() const;
    void SetDataFolder(const QString& folder);

    // Runs lup on `folder` and waits for it to end.
    TavLupOutcome RunLup(const QString& folder) const;

    void Activate() override;

private:
    void StartUp();

    TdmTavAttivazioni* m_activations;
    bool m_firstActivation = true;
};
