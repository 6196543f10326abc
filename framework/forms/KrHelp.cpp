/*
 * Holds the application help file's full path in a static slot and opens its topics through the
 * shell. When no file is set, it tells the user instead.
 */
#include "framework/forms/KrHelp.h"

#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrShell.h"
#include "framework/params/KrRootFolder.h"

#include "platform/files/paths.h"

namespace {

QString& helpFileSlot() {
    static QString file;
    return file;
}

} // namespace

void KrSetApplicationHelpFile(const QString& name) {
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        throw EKrInternalError(QStringLiteral("nella propietà HelpFile non bisogna specificare il percorso!"));
    // The stored value is the full path HelpFolder() + name, so later calls need only resolve it.
    helpFileSlot() = name.isEmpty() ? QString() : HelpFolder() + name;
}

QString KrApplicationHelpFile() { return helpFileSlot(); }

void KrShowHelpContext(int context) {
    if (helpFileSlot().isEmpty()) {
        KrMsgDlg(QStringLiteral("Per questa finestra non è disponibile una guida in linea."), kmInformazione);
        return;
    }
    // A positive context is passed as its decimal text, so 42 gives "42". A context of 0 or less
    // passes an empty topic, which is how KrShowHelpIndex opens the index.
    KrShowDocument(files::resolvePath(helpFileSlot()), context > 0 ? QString::number(context) : QString());
}

void KrShowHelpIndex() { KrShowHelpContext(0); }
