#pragma once

// "Selezione cartella": a folder tree; on OK, says which of the two data files the chosen
// folder holds and makes it the current data folder when it holds at least one.

#include "framework/forms/fmKrDialog.h"

class QFileSystemModel;
class QLabel;
class QTreeView;

class TfmTavParametri : public TfmKrOkCancDlg {
    Q_OBJECT
public:
    explicit TfmTavParametri(QWidget* owner = nullptr);

    QLabel* lbCartella;
    QTreeView* tvCartelle;

    // The folder selected in the tree (empty when none).
    QString SelectedFolder() const;
    void SetSelectedFolder(const QString& folder);

    // What OK reports for `folder`, and whether it makes the folder current.
    static QString FolderReport(const QString& folder, bool* usable = nullptr);

    void accept() override;

private:
    QFileSystemModel* m_model;
};
