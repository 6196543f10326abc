/*
 * Opens local files through a replaceable opener, and starts or splits program command lines.
 * KrShowDocument checks that the file exists and reports failures with a warning. It leaves the
 * opening to KrOpenDocument, which builds a file URL and hands it to the installed opener or, when
 * none is installed, to the desktop. The opener lives in one function-local static shared by every
 * call.
 */
#include "framework/forms/KrShell.h"

#include "framework/forms/KrMessages.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace {

// Function-local static, so the slot is built on first use and starts as an empty std::function,
// which selects the desktop viewer.
KrDocumentOpener& openerSlot() {
    static KrDocumentOpener opener;
    return opener;
}

} // namespace

KrDocumentOpener KrSetDocumentOpener(KrDocumentOpener opener) {
    KrDocumentOpener previous = std::move(openerSlot());
    openerSlot() = std::move(opener);
    return previous;
}

bool KrOpenDocument(const QString& path, const QString& fragment) {
    QUrl url = QUrl::fromLocalFile(path);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    const KrDocumentOpener& opener = openerSlot();
    // An empty std::function tests false, so the desktop handles the URL until a non-empty opener
    // is installed.
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

bool KrShowDocument(const QString& path, const QString& fragment) {
    if (!QFileInfo(path).isFile()) {
        KrMsgDlg(QStringLiteral("Il file \"%1\" non è stato trovato.").arg(path), kmAvviso);
        return false;
    }
    if (!KrOpenDocument(path, fragment)) {
        KrMsgDlg(QStringLiteral("Impossibile aprire il file \"%1\": nessun programma installato "
                                "è in grado di mostrarlo.")
                     .arg(path),
                 kmAvviso);
        return false;
    }
    return true;
}

bool KrStartProgram(const QString& program, const QStringList& arguments, const QString& workingDirectory, bool wait) {
    if (!wait)
        return QProcess::startDetached(program, arguments, workingDirectory);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    // The child's output and errors go to this process's own channels rather than being captured.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1))
        return false;
    // The exit code is not checked: once the process has started, the result is true however it
    // ended.
    process.waitForFinished(-1);
    return true;
}

// Example: a "b c" "" gives a, b c and an empty argument. Quotes are dropped, and `any` lets a
// bare pair of quotes produce that empty argument. A quote inside a word joins it to the next, so
// x"y z" gives xy z.
QStringList KrSplitParameters(const QString& parameters) {
    QStringList result;
    QString current;
    bool quoted = false;
    bool any = false;
    for (const QChar c : parameters) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c.isSpace() && !quoted) {
            if (any)
                result.append(current);
            current.clear();
            any = false;
        } else {
            current.append(c);
            any = true;
        }
    }
    if (any)
        result.append(current);
    return result;
}
