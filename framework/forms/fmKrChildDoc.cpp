/*
 * Asks before closing a document window that has changes, and decides whether a database window is
 * modified from its data sources.
 */
#include "framework/forms/fmKrChildDoc.h"

#include "framework/forms/KrMessages.h"

TfmKrChildDoc::TfmKrChildDoc(QWidget* owner) : TfmKrChildBase(owner) {}

bool TfmKrChildDoc::CanClose() {
    if (!IsModified())
        return true;
    // Any answer other than Yes or No, such as Cancel, keeps the window open.
    switch (KrAppMsgBox(windowTitle(), QStringLiteral("Salvare le modifiche prima di chiudere ?"),
                        MB_YESNOCANCEL | MB_ICONWARNING)) {
    case mrYes:
        // A save that fails keeps the window, and the edits in it, open.
        try {
            SaveChanges();
        } catch (const std::exception& e) {
            KrShowException(e);
            return false;
        }
        return true;
    // No discards the edits through CancelChanges and lets the window close.
    case mrNo: CancelChanges(); return true;
    default: return false;
    }
}

TfmKrChildDB::TfmKrChildDB(QWidget* owner) : TfmKrChildDoc(owner) {}

QList<KrEditStateSource*> TfmKrChildDB::DataSources() const {
    QList<KrEditStateSource*> sources;
    // findChildren searches the whole tree below the window; dynamic_cast is needed because
    // KrEditStateSource is not a QObject.
    for (QObject* o : findChildren<QObject*>())
        if (auto* s = dynamic_cast<KrEditStateSource*>(o))
            sources.append(s);
    return sources;
}

bool TfmKrChildDB::IsModified() {
    for (const KrEditStateSource* s : DataSources())
        if (s->IsEditing())
            return true;
    return false;
}
