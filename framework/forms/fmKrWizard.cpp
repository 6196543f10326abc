/*
 * Lays out a wizard as a page control with its tabs hidden, a bold caption above it, and Indietro
 * and Avanti buttons beside Fine. Every move goes through GoToPage and ends in UpdateButtons,
 * which sets the buttons and the caption from the current index. Each show of the window starts
 * again from the first page.
 */
#include "framework/forms/fmKrWizard.h"

#include "framework/forms/KrPageControl.h"
#include "framework/forms/frKrVuoto.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

TfmKrWizard::TfmKrWizard(QWidget* parent)
    : TfmKrOkCancDlg(parent), pcWizard(new TKrPageControl(paMain)), lbPage(new QLabel(paMain)),
      bbBack(new QPushButton(QStringLiteral("< Indietro"), paBottom)),
      bbNext(new QPushButton(QStringLiteral("Avanti >"), paBottom)) {
    pcWizard->setObjectName(QStringLiteral("pcWizard"));
    lbPage->setObjectName(QStringLiteral("lbPage"));
    bbBack->setObjectName(QStringLiteral("bbBack"));
    bbNext->setObjectName(QStringLiteral("bbNext"));
    bbOk->setText(QStringLiteral("Fine"));
    // With the tabs hidden, the buttons are the only way to move between pages.
    pcWizard->tabBar()->hide();
    pcWizard->setDocumentMode(true);
    QFont bold = lbPage->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    lbPage->setFont(bold);
    auto* layout = new QVBoxLayout(paMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lbPage);
    layout->addWidget(pcWizard, 1);
    // Buttons: < Indietro, Avanti >, Fine, Annulla.
    m_buttons->insertWidget(1, bbBack);
    m_buttons->insertWidget(2, bbNext);
    // Enter moves to the next page instead of finishing the wizard.
    bbNext->setDefault(true);
    bbOk->setDefault(false);
    connect(bbBack, &QPushButton::clicked, this, [this] { GoToPage(pcWizard->currentIndex() - 1); });
    connect(bbNext, &QPushButton::clicked, this, [this] { GoToPage(pcWizard->currentIndex() + 1); });
    connect(pcWizard, &QTabWidget::currentChanged, this, [this] { UpdateButtons(); });
    UpdateButtons();
}

int TfmKrWizard::AddPage(QWidget* page, const QString& caption) {
    const int index = pcWizard->addTab(page, caption);
    // Adding the first page to an empty page control makes it current, so the buttons and the
    // caption must follow.
    UpdateButtons();
    return index;
}

bool TfmKrWizard::GoToPage(int index) {
    const bool moved = pcWizard->SelectPage(index);
    // This runs even when the move is vetoed, because currentChanged fires only on a real move.
    UpdateButtons();
    return moved;
}

void TfmKrWizard::UpdateButtons() {
    const int count = pcWizard->count();
    const int at = pcWizard->currentIndex();
    // Example with three pages, on the middle one: Fine is off, Indietro and Avanti are on, and
    // the caption is the middle tab's text.
    bbOk->setEnabled(count > 0 && at == count - 1);
    bbBack->setEnabled(count > 0 && at > 0);
    bbNext->setEnabled(count > 0 && at < count - 1);
    lbPage->setText(count > 0 ? pcWizard->tabText(at) : QString());
}

void TfmKrWizard::showEvent(QShowEvent* event) {
    TfmKrOkCancDlg::showEvent(event);
    // Each show starts again from the first page.
    if (pcWizard->count() > 0 && pcWizard->currentIndex() != 0)
        GoToPage(0);
    for (TfrKrVuoto* frame : findChildren<TfrKrVuoto*>())
        frame->RefreshContextBar();
    UpdateButtons();
}

void TfmKrWizard::changeEvent(QEvent* event) {
    TfmKrOkCancDlg::changeEvent(event);
    // Reruns UpdateButtons, which a subclass may narrow, whenever the window becomes active again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        UpdateButtons();
}
