#pragma once

// The dialog that copies a catalogue template under a new name ("Duplica"): the copy is a
// custom print, never a print of the index.

#include "framework/forms/fmKrDialog.h"

class QLabel;
class QLineEdit;

class TfmHlpReportCopy : public TfmKrOkCancDlg {
    Q_OBJECT
public:
    // `sourceName` is the template's name in the index, `sourcePath` its file.
    TfmHlpReportCopy(const QString& catalogueFolder, const QString& sourceName, const QString& sourcePath,
                     QWidget* parent = nullptr);

    QLabel* lbNome;
    QLineEdit* edNome;

    // The file written by the last accepted copy.
    const QString& CopiedPath() const { return m_copied; }

protected:
    void accept() override;

private:
    QString m_folder;
    QString m_sourceName;
    QString m_sourcePath;
    QString m_copied;
};
