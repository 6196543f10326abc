#pragma once

// Dialog bases. TfmKrDialog: a client panel and a bottom panel with "Chiudi" (default, result
// OK), F1 for help; it frees itself on close unless FreeOnClose is switched off.
// TfmKrOkCancDlg: "OK" and "Annulla". TfmKrOkCancApplyDlg: adds "Applica", which calls Apply
// and then disables itself; "OK" also calls Apply.

#include "framework/forms/fmKrVuota.h"

#include <QDialog>

class QAction;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

class TfmKrDialog : public QDialog, public TfmKrVuota {
    Q_OBJECT
public:
    explicit TfmKrDialog(QWidget* parent = nullptr);

    QWidget* paMain;
    QWidget* paBottom;
    QPushButton* bbOk;
    QAction* actHelp;

    bool FreeOnClose() const { return testAttribute(Qt::WA_DeleteOnClose); }
    void SetFreeOnClose(bool on) { setAttribute(Qt::WA_DeleteOnClose, on); }

protected:
    void showEvent(QShowEvent* event) override;

    QVBoxLayout* m_layout;
    QHBoxLayout* m_buttons;
};

class TfmKrOkCancDlg : public TfmKrDialog {
    Q_OBJECT
public:
    explicit TfmKrOkCancDlg(QWidget* parent = nullptr);

    QPushButton* bbCancel;
};

class TfmKrOkCancApplyDlg : public TfmKrOkCancDlg {
    Q_OBJECT
public:
    explicit TfmKrOkCancApplyDlg(QWidget* parent = nullptr);

    QPushButton* bbApply;

    // Enables "Applica" again (call when the user changes something).
    void EnableApply();

protected:
    virtual void Apply() {}
};

// Shows the help of `form` (its help file, else the main window's) at the first non-zero
// help context from `focus` (or the form) upwards, or the help index without one.
void KrInvokeHelp(QWidget* form, QWidget* focus);
