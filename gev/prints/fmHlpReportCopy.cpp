/*
 * A name prompt that duplicates a catalogue template. On OK it reloads the catalogue and has
 * CheckTemplateCopy judge the typed name, asks before an overwrite, copies the file, and records
 * the written path for CopiedPath.
 */
#include "gev/prints/fmHlpReportCopy.h"

#include "framework/forms/KrMessages.h"
#include "gev/prints/printcatalogue.h"
#include "gev/prints/templatecopy.h"

#include "platform/files/messageerror.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfmHlpReportCopy::TfmHlpReportCopy(const QString& catalogueFolder, const QString& sourceName, const QString& sourcePath,
                                   QWidget* parent)
    : TfmKrOkCancDlg(parent), m_folder(catalogueFolder), m_sourceName(sourceName), m_sourcePath(sourcePath) {
    setObjectName(QStringLiteral("fmHlpReportCopy"));
    // The dialog is not freed on close, so the caller can read CopiedPath() after exec().
    SetFreeOnClose(false);
    setWindowTitle(QStringLiteral("Selezione nome file"));
    lbNome = new QLabel(QStringLiteral("Scegliere un nome per il file."), paMain);
    lbNome->setObjectName(QStringLiteral("lbNome"));
    edNome = new QLineEdit(sourceName, paMain);
    edNome->setObjectName(QStringLiteral("edNome"));
    edNome->setMaxLength(50);
    lbNome->setBuddy(edNome);
    auto* layout = new QVBoxLayout(paMain);
    layout->addWidget(lbNome);
    layout->addWidget(edNome);
    layout->addStretch(1);
    resize(360, 140);
}

void TfmHlpReportCopy::accept() {
    const prints::PrintCatalogue catalogue = prints::PrintCatalogue::Load(m_folder);
    const prints::CopyCheck check = prints::CheckTemplateCopy(catalogue, m_sourceName, edNome->text());
    // The field shows the name as checked, even when the copy is refused.
    edNome->setText(check.targetName);
    switch (check.outcome) {
    case prints::CopyCheck::Ready: break;
    case prints::CopyCheck::Overwrite:
        // The overwrite question defaults to No; declining keeps the dialog open.
        if (KrMsgDlg(check.message, kmConferma, mbYes | mbNo, mbNo) != mrYes)
            return;
        break;
    // Any other outcome shows the check's message and keeps the dialog open.
    default: KrMsgDlg(check.message, kmAvviso); return;
    }
    try {
        prints::CopyTemplate(m_sourcePath, check.targetPath);
    } catch (const files::MessageError& e) {
        KrMsgDlg(QStringLiteral("Impossibile duplicare la stampa.\r\r%1").arg(e.message()), kmErrore);
        return;
    }
    m_copied = check.targetPath;
    TfmKrOkCancDlg::accept();
}
