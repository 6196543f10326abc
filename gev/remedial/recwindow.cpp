/*
 * Connects a window to the process-wide revision signal, and wraps a store change so that a
 * failure is shown to the user and the store is read again.
 */
#include "gev/remedial/recwindow.h"

#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrMessages.h"

#include <QFileInfo>

namespace remedial {

void WatchRevisions(QObject* owner, RecStore& store, std::function<void()> rebuild) {
    QObject::connect(&RecRevisions::Instance(), &RecRevisions::Changed, owner,
                     [&store, rebuild = std::move(rebuild)](const QString& file, quint64 revision) {
                         // Paths are compared in the absolute form that Raise emits. A store's own
                         // write is skipped because transact already set its Revision to the
                         // raised value.
                         if (file == QFileInfo(store.FileName()).absoluteFilePath() && revision != store.Revision())
                             rebuild();
                     });
}

bool RunChange(RecStore& store, const std::function<void()>& change) {
    try {
        change();
        return true;
    } catch (const std::exception& e) {
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
    }
    try {
        store.Load();
    } catch (const std::exception& e) {
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
    }
    return false;
}

} // namespace remedial
