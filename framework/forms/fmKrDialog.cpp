/*
 * Builds the dialog bases. TfmKrDialog lays out a stretching client panel above a bottom button
 * row and binds F1 to KrInvokeHelp. Each subclass constructor then extends the row its base left
 * in m_buttons. TfmKrOkCancDlg adds a rejecting "Annulla". TfmKrOkCancApplyDlg adds "Applica" and
 * reroutes OK so that the overridable Apply runs before accept. Each level relies on paBottom,
 * bbOk and m_buttons already being built by its base.
 */
#include "framework/forms/fmKrDialog.h"

#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/KrHelp.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

void KrInvokeHelp(QWidget* form, QWidget* focus) {
    QString name;
    if (const auto* v = dynamic_cast<const TfmKrVuota*>(form))
        name = v->HelpFile;
    // An empty HelpFile on the form, or a form that is not a TfmKrVuota, falls back to the main
    // form's file.
    if (name.isEmpty())
        if (const auto* m = dynamic_cast<const TfmKrVuota*>(KrMainForm()))
            name = m->HelpFile;
    KrSetApplicationHelpFile(name);
    // A context of 0 means nothing on the chain has one, so the index is shown instead.
    const int context = KrHelpContextOf(focus ? focus : form);
    if (context != 0)
        KrShowHelpContext(context);
    else
        KrShowHelpIndex();
}

TfmKrDialog::TfmKrDialog(QWidget* parent)
    : QDialog(parent), TfmKrVuota(this), paMain(new QWidget(this)), paBottom(new QWidget(this)),
      bbOk(new QPushButton(QStringLiteral("Chiudi"), paBottom)),
      actHelp(new QAction(QStringLiteral("Guida in Linea"), this)), m_layout(new QVBoxLayout(this)),
      m_buttons(new QHBoxLayout(paBottom)) {
    // Freed on close by default; SetFreeOnClose(false) is needed to keep the object after exec()
    // returns.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    paMain->setObjectName(QStringLiteral("paMain"));
    paBottom->setObjectName(QStringLiteral("paBottom"));
    bbOk->setObjectName(QStringLiteral("bbOk"));
    actHelp->setObjectName(QStringLiteral("actHelp"));
    // The stretch factor 1 gives paMain all extra height, so paBottom keeps its natural height.
    m_layout->addWidget(paMain, 1);
    m_layout->addWidget(paBottom);
    m_buttons->setContentsMargins(0, 0, 0, 0);
    // The leading stretch pushes the buttons, including any a subclass appends later, to the right
    // edge.
    m_buttons->addStretch(1);
    m_buttons->addWidget(bbOk);
    bbOk->setDefault(true);
    connect(bbOk, &QPushButton::clicked, this, &QDialog::accept);
    actHelp->setShortcut(QKeySequence(Qt::Key_F1));
    // WindowShortcut keeps F1 local to this dialog, so it does not clash with the main window's F1
    // action.
    actHelp->setShortcutContext(Qt::WindowShortcut);
    addAction(actHelp);
    connect(actHelp, &QAction::triggered, this, [this] { KrInvokeHelp(this, QApplication::focusWidget()); });
}

void TfmKrDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FirstShow();
}

TfmKrOkCancDlg::TfmKrOkCancDlg(QWidget* parent)
    : TfmKrDialog(parent), bbCancel(new QPushButton(QStringLiteral("Annulla"), paBottom)) {
    // The same button that closed the plain dialog now reads "OK" and still accepts.
    bbOk->setText(QStringLiteral("OK"));
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    m_buttons->addWidget(bbCancel);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfmKrOkCancApplyDlg::TfmKrOkCancApplyDlg(QWidget* parent)
    : TfmKrOkCancDlg(parent), bbApply(new QPushButton(QStringLiteral("Applica"), paBottom)) {
    bbApply->setObjectName(QStringLiteral("bbApply"));
    m_buttons->addWidget(bbApply);
    connect(bbApply, &QPushButton::clicked, this, [this] {
        Apply();
        bbApply->setEnabled(false);
    });
    // Without this disconnect, clicking OK would accept before the new handler could call Apply.
    disconnect(bbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbOk, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
}

void TfmKrOkCancApplyDlg::EnableApply() { bbApply->setEnabled(true); }
