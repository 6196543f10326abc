#pragma once

// tav's command module: the side-bar pages and commands of the statistics program.

#include "framework/commands/dmKrAttivazioni.h"

class TKrApgPage;
class TKrAttComponent;
class TKrAttForm;
class TKrAttShell;

class TdmTavAttivazioni : public TdmKrAttivazioni {
    Q_OBJECT
public:
    explicit TdmTavAttivazioni(QObject* owner = nullptr);

    TKrApgPage* xpgQuadroGen;
    TKrApgPage* xpgQuadriMat;
    TKrApgPage* xpgQuadriDeb;
    TKrApgPage* xpgStampe;
    TKrApgPage* xpgStrumenti;

    TKrAttForm* xafQuadro;
    TKrAttForm* xafGrafici;
    TKrAttForm* xafQuadri;
    TKrAttForm* xafDebitiP;
    TKrAttForm* xafStampaDeb;
    TKrAttComponent* xacFascicolo;
    TKrAttForm* xafParametri;
    TKrAttShell* xasEstrazione;
    TKrAttShell* xasAggiorna;

    // Whether a window of the program is open.
    static bool AnyChildWindowOpen();
};
