#pragma once

// "Importa ed esporta stampe personalizzate": imports a print package (through the one
// install routine) or a single template into the print catalogue folder, or exports the
// catalogue to a new "GevStampe.zip" in a folder outside it.

#include "framework/forms/fmKrDialog.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

class TfmHlpImpExp : public TfmKrOkCancDlg {
    Q_OBJECT
public:
    TfmHlpImpExp(QWidget* owner, const QString& catalogueFolder);

    QGroupBox* gbImporta;
    QLabel* lbImporta;
    QRadioButton* rbImporta;
    QLineEdit* edImporta;
    QToolButton* sbImporta;
    QGroupBox* gbEsporta;
    QLabel* lbEsporta;
    QRadioButton* rbEsporta;
    QLineEdit* edEsporta;
    QToolButton* sbEsporta;

    // Whether an import changed the catalogue.
    bool Changed() const { return m_changed; }

    static QString FileFilter();

public slots:
    void accept() override;

private:
    void UpdateFields();
    bool Import();
    bool ImportTemplate(const QString& file);
    bool ImportPackage(const QString& file);
    bool Export();

    QString m_catalogue;
    QButtonGroup* m_choice;
    bool m_changed = false;
};

// Shows the dialog over `folder`; returns whether the catalogue changed.
bool GevImportExport(QWidget* parent, const QString& folder);
