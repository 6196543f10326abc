#pragma once

// "Impostazioni cartelle/file": edits the folder index and the print index of the print
// catalogue in two grids. OK checks both indexes (naming the row at fault) and writes both
// files together in the binary data-packet form.

#include "framework/forms/fmKrDialog.h"

class QLabel;
class QTableView;

namespace prints {
class FolderRowsProxy;
class IndexTableModel;
} // namespace prints

class TfmHlpSetFolderFile : public TfmKrOkCancDlg {
    Q_OBJECT
public:
    TfmHlpSetFolderFile(QWidget* owner, const QString& catalogueFolder, const QString& folderFile,
                        const QString& printFile);

    QLabel* lbCartelle;
    QTableView* grdCartelle;
    QLabel* lbFile;
    QTableView* grdFile;

    // Loads both files; false (after saying why) when one cannot be read.
    bool LoadFiles();
    bool Saved() const { return m_saved; }

    prints::IndexTableModel* Folders() const { return m_folders; }
    prints::IndexTableModel* Prints() const { return m_prints; }
    prints::FolderRowsProxy* PrintsShown() const { return m_shown; }

public slots:
    void accept() override;

private:
    void FolderClicked(const QModelIndex& index);
    void AddRow(QTableView* grid);
    void RemoveRow(QTableView* grid);

    QString m_catalogue;
    QString m_folderFile;
    QString m_printFile;
    prints::IndexTableModel* m_folders;
    prints::IndexTableModel* m_prints;
    prints::FolderRowsProxy* m_shown;
    bool m_saved = false;
};

// Shows the dialog over the two index files of `folder`; returns whether they were saved.
bool GevCatalogueMaintenance(QWidget* parent, const QString& folder,
                             const QString& folderFile = QStringLiteral("cartelle.cds"),
                             const QString& printFile = QStringLiteral("stampe.cds"));
