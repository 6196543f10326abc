/*
 * Opens a student's history page, found in the work folder's "storico" folder under the student's
 * id, or tells the user which file is missing.
 */
#include "gev/board/studenthistory.h"

#include "gev/classdata/workfolder.h"

#include "framework/forms/KrMessages.h"
#include "framework/forms/KrShell.h"

#include <QFileInfo>

void dunShowStudentHistory(const QString& workFolder, int iSitId) {
    // An id of 0 names no student, so nothing is shown.
    if (iSitId == 0)
        return;
    const QString folder = classdata::workFilePath(workFolder, QStringLiteral("storico/%1/").arg(iSitId));
    const QString page = classdata::workFilePath(folder, QStringLiteral("main.html"));
    if (!QFileInfo::exists(page)) {
        KrMsgDlg(QStringLiteral("Lo storico dell'alunno non è disponibile.\r\rManca il file %1.").arg(page),
                 kmInformazione);
        return;
    }
    KrShowDocument(page);
}
