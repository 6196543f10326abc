#pragma once

// The work-folder dialog: the folder of the class to work on, checked as it is chosen (class
// and study course of a valid folder, its remedial phases), and the remedial phase whose
// outcomes the user wants to enter. OK stores only a valid folder.

#include "framework/forms/fmKrDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TdmgevActivations;

class TfmgevWDir : public TfmKrOkCancDlg {
    Q_OBJECT
public:
    TfmgevWDir(QWidget* owner, TdmgevActivations* activations);

    QLabel* lbPercorso;
    QLineEdit* edPercorso;
    QToolButton* sbSfoglia;
    QLabel* lbClasse;
    QLabel* lbCorso;
    QWidget* paFase;
    QLabel* lbFase;
    QComboBox* cboFase;
    QWidget* paFaseStampe;
    QLabel* lbFaseStampe;
    QLabel* lbFaseRecupero;
    QComboBox* cboFaseStampe;

    // Checks the folder in the edit and fills the labels and the phase lists from it; OK is
    // enabled only for a valid folder (and again as soon as another folder is typed).
    void Validate();
    // Whether the last Validate found a valid class folder.
    bool FolderValid() const { return m_valid; }
    // The print phase the folder in the edit asks for (as of the last Validate).
    int PendingPrintPhase() const { return m_printPhase; }

    static QString InvalidFolderText();

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Browse();
    void ShowInvalid();

    TdmgevActivations* m_activations;
    int m_printPhase;
    bool m_validated = false;
    bool m_valid = false;
};
