/*
 * Keeps the program's version block in a process-wide optional, which TKrLink reads lazily. From
 * it TKrLink builds the about box's caption and version line; it also picks the logo by area and
 * locates the manual. KrSetVersionBlock must run before a link's first VersionInfo call, because
 * each link copies the block once and keeps that copy.
 */
#include "framework/forms/KrLink.h"

#include "framework/forms/KrExceptions.h"
#include "framework/forms/fmKrAbout.h"
#include "framework/params/KrRootFolder.h"

#include "platform/files/paths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

std::optional<KrVersionBlock>& blockSlot() {
    static std::optional<KrVersionBlock> block;
    return block;
}

} // namespace

void KrSetVersionBlock(const KrVersionBlock& block) { blockSlot() = block; }

void KrClearVersionBlock() { blockSlot().reset(); }

TKrLink::TKrLink(QObject* owner) : QObject(owner) {}

const KrVersionBlock& TKrLink::VersionInfo() {
    if (!m_info) {
        if (!blockSlot())
            throw EKrError(QStringLiteral("Informazioni sul prodotto non inserite"));
        // The copy is kept, so a later KrSetVersionBlock or KrClearVersionBlock does not affect
        // this link.
        m_info = blockSlot();
    }
    return *m_info;
}

QString TKrLink::AboutCaption() { return QStringLiteral("Informazioni su ") + VersionInfo().ProductName; }

QString TKrLink::VersionText() {
    QString version = VersionInfo().FileVersion;
    const int lastDot = static_cast<int>(version.lastIndexOf(QLatin1Char('.')));
    if (lastDot >= 0)
        version.truncate(lastDot);
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return version + QStringLiteral(" - ") + exe.lastModified().toString(QStringLiteral("dd/MM/yyyy"));
}

QString TKrLink::AboutLogoName() const {
    switch (AreaType) {
    case xayAlunni: return QStringLiteral("KRABOUTLOGO_ALUNNI");
    case xayPersonale: return QStringLiteral("KRABOUTLOGO_PERSONALE");
    case xayRisorse: return QStringLiteral("KRABOUTLOGO_RISORSE");
    case xayOrganizzazione: return QStringLiteral("KRABOUTLOGO_ORGANIZZAZIONE");
    case xayNone: break;
    }
    return QString();
}

QString TKrLink::ManualPath() const {
    // A name holding either kind of separator is taken as a path of its own and only resolved.
    if (ManualFileName.contains(QLatin1Char('/')) || ManualFileName.contains(QLatin1Char('\\')))
        return files::resolvePath(ManualFileName);
    return files::resolvePath(DocFolder() + QStringLiteral("MAN/") + ManualFileName);
}

void TKrLink::Execute(QWidget* parent) {
    TfmKrAbout about(this, parent);
    // The dialog lives on the stack, so it must not delete itself when closed.
    about.SetFreeOnClose(false);
    about.exec();
}
