/*
 * A small window that produces the debt print once it is on screen. Creating queues Elabora.
 * Elabora calls DebtPrint, which reads both data files, builds the debt table from the subjects
 * rows and the heading from the general rows, and lays out the document. The document goes to the
 * preview and the window closes. When a file is missing or reading throws, the label and a message
 * report it and the window stays open until Chiudi is pressed.
 */
#include "tav/app/fmTavStampaDeb.h"

#include "tav/app/fmTavAnteprima.h"
#include "tav/app/tavGlobals.h"
#include "tav/app/tavPrints.h"
#include "tav/core/tavfiles.h"

#include "framework/forms/KrMessages.h"
#include "framework/forms/KrWaitCursor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfmTavStampaDeb::TfmTavStampaDeb(QWidget* owner)
    : TfmKrChildGen(owner), lbStato(new QLabel(paMain)), sbChiudi(new QPushButton(paMain)) {
    setObjectName(QStringLiteral("fmTavStampaDeb"));
    setWindowTitle(QStringLiteral("Stampa debiti"));
    lbStato->setObjectName(QStringLiteral("lbStato"));
    lbStato->setText(QStringLiteral("Elaborazione delle stampe in corso...."));
    sbChiudi->setObjectName(QStringLiteral("sbChiudi"));
    sbChiudi->setText(QStringLiteral("Chiudi"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sbChiudi);
    auto* layout = new QVBoxLayout(paMain);
    layout->addWidget(lbStato);
    layout->addStretch(1);
    layout->addLayout(buttons);
    connect(sbChiudi, &QPushButton::clicked, this, [this] { CloseWindow(); });
    // The window's starting size in pixels.
    resize(420, 140);
}

void TfmTavStampaDeb::Creating() {
    // Once the window is on screen, so that it shows what it is doing.
    QTimer::singleShot(0, this, &TfmTavStampaDeb::Elabora);
}

std::optional<rpt::Document> TfmTavStampaDeb::DebtPrint() {
    const QString folder = TavDataFolder();
    // Both files must exist, although the general rows supply only the print's heading.
    if (!tav::hasDataFile(folder, tav::generalFileName()) || !tav::hasDataFile(folder, tav::subjectsFileName()))
        return std::nullopt;
    // Read errors are not caught here; they reach Elabora as exceptions.
    std::vector<tav::GeneralRow> general = tav::readGeneral(tav::dataFilePath(folder, tav::generalFileName()));
    const std::vector<tav::SubjectRow> subjects = tav::readSubjects(tav::dataFilePath(folder, tav::subjectsFileName()));
    return TavDebtPrint(tav::buildDebtTable(subjects), TavHeadingOf(general));
}

void TfmTavStampaDeb::Elabora() {
    // m_done is set before any work, so even a failed attempt is never repeated by a second call.
    if (m_done)
        return;
    m_done = true;
    std::optional<rpt::Document> doc;
    try {
        const KrWaitCursor wait;
        doc = DebtPrint();
    } catch (const std::exception& e) {
        lbStato->setText(QStringLiteral("Impossibile caricare le stampe"));
        KrMsgDlg(QStringLiteral("Impossibile avviare la stampa. Controllare le impostazioni.\r\r%1")
                     .arg(QString::fromUtf8(e.what())),
                 kmErrore);
        return;
    }
    if (!doc) {
        lbStato->setText(QStringLiteral("Impossibile caricare le stampe"));
        KrMsgDlg(QStringLiteral("Impossibile avviare la stampa. Controllare le impostazioni."), kmAvviso);
        return;
    }
    TavShowPreview(std::move(*doc));
    lbStato->setText(QStringLiteral("Elaborazione delle stampe terminata."));
    // Reached only after a document was handed to the preview.
    CloseWindow();
}
