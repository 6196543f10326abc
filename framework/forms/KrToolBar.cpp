/*
 * A fixed tool bar whose pop-up menu offers two checkable actions kept in step with its state:
 * Visualizza toggles visibility and Mostra Testo toggles the button captions. The actions drive
 * the bar through their toggled signals. The bar feeds changes made by other routes back into
 * their checks.
 */
#include "framework/forms/KrToolBar.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

TKrToolBar::TKrToolBar(const QString& caption, QWidget* parent)
    : QToolBar(caption, parent), m_visualizza(new QAction(QStringLiteral("Visualizza"), this)),
      m_separator(new QAction(this)), m_mostraTesto(new QAction(QStringLiteral("Mostra Testo"), this)) {
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(16, 16));
    m_separator->setSeparator(true);
    m_visualizza->setCheckable(true);
    m_visualizza->setChecked(true);
    m_mostraTesto->setCheckable(true);
    m_mostraTesto->setChecked(true);
    connect(m_visualizza, &QAction::toggled, this, &QWidget::setVisible);
    connect(m_mostraTesto, &QAction::toggled, this, &TKrToolBar::SetShowCaptions);
}

QList<QAction*> TKrToolBar::PopupActions() const { return {m_visualizza, m_separator, m_mostraTesto}; }

// Any style other than icons only counts as showing captions.
bool TKrToolBar::ShowCaptions() const { return toolButtonStyle() != Qt::ToolButtonIconOnly; }

void TKrToolBar::SetShowCaptions(bool show) {
    setToolButtonStyle(show ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    // When called from the action's own toggled signal the check already matches, so no second
    // signal is emitted.
    m_mostraTesto->setChecked(show);
}

void TKrToolBar::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addActions(PopupActions());
    menu.exec(event->globalPos());
}

bool TKrToolBar::event(QEvent* event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        m_visualizza->setChecked(event->type() == QEvent::ShowToParent);
    return QToolBar::event(event);
}
