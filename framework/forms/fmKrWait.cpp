/*
 * Builds a frameless wait dialog with a bold title, a status line and a progress bar stacked in
 * the main panel. The caller drives it from inside long work through SetRange, Step and SetStatus.
 */
#include "framework/forms/fmKrWait.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TfmKrWait::TfmKrWait(QWidget* parent)
    : TfmKrDialog(parent), lbTitle(new QLabel(QStringLiteral("Operazione in corso. Attendere..."), paMain)),
      lbStatus(new QLabel(paMain)), pbProgress(new QProgressBar(paMain)) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("fmKrWait"));
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    // The wait window has no buttons, so the bottom panel stays hidden.
    paBottom->hide();
    QFont bold = lbTitle->font();
    bold.setBold(true);
    lbTitle->setFont(bold);
    auto* layout = new QVBoxLayout(paMain);
    layout->addWidget(lbTitle);
    layout->addWidget(lbStatus);
    layout->addWidget(pbProgress);
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    pbProgress->setTextVisible(false);
    setMinimumWidth(360);
}

void TfmKrWait::SetRange(int min, int max) {
    pbProgress->setRange(min, max);
    pbProgress->setValue(0);
}

void TfmKrWait::Step(int delta) {
    // The value is clamped only at the top: with value 98 and maximum 100, Step(5) gives 100.
    // processEvents then repaints the bar while the caller still holds the thread.
    pbProgress->setValue(std::min(pbProgress->value() + delta, pbProgress->maximum()));
    QCoreApplication::processEvents();
}

void TfmKrWait::SetStatus(const QString& text) { lbStatus->setText(text); }
