/*
 * Builds the about dialog from a link's version block, logo, caption and version text, plus a
 * dialog that lists the library folder. TfmKrAbout places its labels in paMain and adds two
 * buttons at the front of the button row. Versioni opens a TfmKrVersioni filled from LibFolder,
 * and Dettagli reports an error. TfmKrVersioni groups the folder's files in a two-level tree by
 * the start of their names.
 */
#include "framework/forms/fmKrAbout.h"

#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrImageLibrary.h"
#include "framework/forms/KrLink.h"
#include "framework/forms/KrMessages.h"
#include "framework/params/KrRootFolder.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfmKrAbout::TfmKrAbout(TKrLink* link, QWidget* parent)
    : TfmKrDialog(parent), imLogo(new QLabel(paMain)), lbProduct(new QLabel(paMain)), lbVersion(new QLabel(paMain)),
      lbDatabase(new QLabel(paMain)), bbVersioni(new QPushButton(QStringLiteral("&Versioni..."), paBottom)),
      bbDettagli(new QPushButton(QStringLiteral("&Dettagli..."), paBottom)) {
    setObjectName(QStringLiteral("fmKrAbout"));
    const KrVersionBlock& info = link->VersionInfo();
    setWindowTitle(link->AboutCaption());
    imLogo->setObjectName(QStringLiteral("imLogo"));
    lbProduct->setObjectName(QStringLiteral("lbProduct"));
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    lbDatabase->setObjectName(QStringLiteral("lbDatabase"));
    bbVersioni->setObjectName(QStringLiteral("bbVersioni"));
    bbDettagli->setObjectName(QStringLiteral("bbDettagli"));

    // The logo label stays empty when no bitmap with that name is found.
    const QPixmap logo = KrLibraryBitmap(link->AboutLogoName());
    if (!logo.isNull())
        imLogo->setPixmap(logo);
    QFont big = lbProduct->font();
    big.setBold(true);
    // The product name is bold and four points larger than the label's default font.
    big.setPointSize(big.pointSize() + 4);
    lbProduct->setFont(big);
    lbProduct->setText(info.ProductName);
    lbVersion->setText(QStringLiteral("Versione: ") + link->VersionText());
    // The database line is fixed text; the dialog makes no database query.
    lbDatabase->setText(QStringLiteral("Versione del database: Non connesso al database"));
    auto* text = new QVBoxLayout;
    text->addWidget(lbProduct);
    text->addWidget(lbVersion);
    text->addWidget(lbDatabase);
    if (!info.LegalCopyright.isEmpty())
        text->addWidget(new QLabel(info.LegalCopyright, paMain));
    text->addStretch(1);
    auto* layout = new QHBoxLayout(paMain);
    layout->addWidget(imLogo, 0, Qt::AlignTop);
    layout->addLayout(text, 1);

    // Inserted at positions 0 and 1, so both come before the buttons the base dialog already
    // placed in the row.
    m_buttons->insertWidget(0, bbVersioni);
    m_buttons->insertWidget(1, bbDettagli);
    connect(bbVersioni, &QPushButton::clicked, this, [this] {
        // The dialog lives on the lambda's stack and runs modally, filled before it is shown.
        TfmKrVersioni versions(this);
        versions.SetFreeOnClose(false);
        versions.Fill(LibFolder());
        versions.exec();
    });
    connect(bbDettagli, &QPushButton::clicked, this, &TfmKrAbout::ShowDetails);
}

void TfmKrAbout::ShowDetails() {
    // Always reports the error through KrShowException; no details are read.
    KrShowException(EKrError(QStringLiteral("Impossibile leggere i dettagli: nessuna connessione al database.")));
}

TfmKrVersioni::TfmKrVersioni(QWidget* parent) : TfmKrDialog(parent), tvLibrerie(new QTreeWidget(paMain)) {
    setObjectName(QStringLiteral("fmKrVersioni"));
    setWindowTitle(QStringLiteral("Versione delle librerie"));
    tvLibrerie->setObjectName(QStringLiteral("tvLibrerie"));
    tvLibrerie->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Tipo"), QStringLiteral("Versione"),
                                 QStringLiteral("Descrizione"), QStringLiteral("Sede di produzione")});
    auto* layout = new QVBoxLayout(paMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tvLibrerie);
    resize(640, 360);
}

void TfmKrVersioni::Fill(const QString& folder) {
    tvLibrerie->clear();
    // Lists only files, sorted by name without regard to case.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QHash<QString, QTreeWidgetItem*> groups;
    for (const QFileInfo& file : entries) {
        QString name = file.fileName();
        int cut = static_cast<int>(name.size());
        // The group is the name up to the first - or the first dot. For example, core-utils.so
        // cuts at 4 and gives core, Icons.rcc gives Icons, and a name with neither is its own
        // group.
        for (const QChar sep : {QLatin1Char('-'), QLatin1Char('.')}) {
            const int at = static_cast<int>(name.indexOf(sep));
            if (at >= 0)
                cut = std::min(cut, at);
        }
        const QString group = name.left(cut);
        // Keyed in lower case, so Core.so and core-x.so share one group, captioned by the first
        // file seen. The reference lets the hash slot be filled in place.
        QTreeWidgetItem*& parentItem = groups[group.toLower()];
        if (!parentItem) {
            parentItem = new QTreeWidgetItem(tvLibrerie, {group});
            parentItem->setExpanded(true);
        }
        // suffix() is the text after the last dot, so libx.so.1 has suffix 1 and is typed as File.
        const QString suffix = file.suffix().toLower();
        const QString type = suffix == QLatin1String("rcc")  ? QStringLiteral("Libreria di immagini")
                             : suffix == QLatin1String("so") ? QStringLiteral("Libreria")
                                                             : QStringLiteral("File");
        // The version, description and production-site columns are left empty.
        new QTreeWidgetItem(parentItem, {name, type, QString(), QString(), QString()});
    }
    tvLibrerie->header()->resizeSections(QHeaderView::ResizeToContents);
}
