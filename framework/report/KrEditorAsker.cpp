/*
 * Routes the template editor's questions and error messages to KrMsgDlg, through one adapter made
 * on first use and kept for the whole run.
 */
#include "framework/report/KrEditorAsker.h"

#include "framework/forms/KrMessages.h"

rpt::EditorAsker::Answer TKrEditorAsker::ask(QWidget*, const QString& question, bool withCancel) {
    const int result = KrMsgDlg(question, kmConferma, mbYes | mbNo | (withCancel ? mbCancel : 0), mbYes);
    if (result == mrYes)
        return Answer::Yes;
    if (result == mrNo)
        return Answer::No;
    // Any other result, such as the dialog being closed, counts as Cancel only when Cancel was
    // offered, and as No otherwise.
    return withCancel ? Answer::Cancel : Answer::No;
}

void TKrEditorAsker::showError(QWidget*, const QString& message) { KrMsgDlg(message, kmErrore, mbOK); }

rpt::EditorAsker& KrEditorAsker() {
    static TKrEditorAsker asker;
    return asker;
}
