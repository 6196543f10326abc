/*
 * Builds the class booklet print from the data folder's general and subjects files and shows it in
 * a preview. The constructor binds the activation module's booklet command to StampaFascicolo.
 * StampaFascicolo builds the document through Fascicolo under a wait cursor and hands it to the
 * preview window. Fascicolo warns and returns nothing when the general file is missing, and lets
 * read errors pass up to StampaFascicolo's handler.
 */
#include "tav/app/dmTavStampe.h"

#include "tav/app/dmTavAttivazioni.h"
#include "tav/app/fmTavAnteprima.h"
#include "tav/app/tavGlobals.h"
#include "tav/app/tavPrints.h"
#include "tav/core/tavfiles.h"

#include "framework/commands/KrAttCommands.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrWaitCursor.h"

TdmTavStampe::TdmTavStampe(TdmTavAttivazioni* activations, QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("dmTavStampe"));
    // With a null module no command is bound, and StampaFascicolo can only be called directly.
    if (activations)
        activations->xacFascicolo->OnExecute = [this](TKrCustomAtt*) { StampaFascicolo(); };
}

std::optional<rpt::Document> TdmTavStampe::Fascicolo(const rpt::RenderOptions& options) {
    const QString folder = TavDataFolder();
    if (!tav::hasDataFile(folder, tav::generalFileName())) {
        KrMsgDlg(QStringLiteral("File non caricato correttamente. Controllare i parametri impostati."), kmAvviso);
        return std::nullopt;
    }
    // Errors from reading either file are not caught here; they reach StampaFascicolo's handler.
    const std::vector<tav::GeneralRow> general = tav::readGeneral(tav::dataFilePath(folder, tav::generalFileName()));
    // Without the subjects file the name it would have is the one the error gives.
    const QString subjectsPath = tav::hasDataFile(folder, tav::subjectsFileName())
                                     ? tav::dataFilePath(folder, tav::subjectsFileName())
                                     : folder + QLatin1Char('/') + tav::subjectsFileName();
    const std::vector<tav::SubjectRow> subjects = tav::readSubjects(subjectsPath);
    return TavBookletPrint(general, subjects, options);
}

void TdmTavStampe::StampaFascicolo() {
    std::optional<rpt::Document> doc;
    try {
        // The wait object is scoped to the try block, so it is gone before the error box or the
        // preview appears.
        const KrWaitCursor wait;
        doc = Fascicolo();
    } catch (const std::exception& e) {
        KrMsgDlg(QStringLiteral("Stampa del fascicolo non riuscita.\r\r%1").arg(QString::fromUtf8(e.what())), kmErrore);
        return;
    }
    if (doc)
        TavShowPreview(std::move(*doc));
}
