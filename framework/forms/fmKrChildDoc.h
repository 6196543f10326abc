#pragma once

#include "framework/forms/fmKrChildGen.h"

// A child window holding a document: when it has unsaved changes, closing asks
// "Salvare le modifiche prima di chiudere ?" (Yes saves, No drops them, Cancel stays open).
// A SaveChanges that throws is reported and the window stays open with its edits.
class TfmKrChildDoc : public TfmKrChildBase {
    Q_OBJECT
public:
    explicit TfmKrChildDoc(QWidget* owner = nullptr);

protected:
    virtual bool IsModified() { return false; }
    virtual void SaveChanges() {}
    virtual void CancelChanges() {}

    bool CanClose() override;
};

// A data source whose pending edits keep a database child window from closing silently.
class KrEditStateSource {
public:
    virtual ~KrEditStateSource() = default;
    // True while the source is inserting or editing a record.
    virtual bool IsEditing() const = 0;
};

// A child window over data sources: modified while any source found in the window (and its
// frames) is editing.
class TfmKrChildDB : public TfmKrChildDoc {
    Q_OBJECT
public:
    explicit TfmKrChildDB(QWidget* owner = nullptr);

    QList<KrEditStateSource*> DataSources() const;

protected:
    bool IsModified() override;
};
