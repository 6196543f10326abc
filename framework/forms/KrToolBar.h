#pragma once

#include <QToolBar>

class QAction;

// A flat, list-style tool bar with its own pop-up menu: "Visualizza" (checked while the bar
// is visible) and "Mostra Testo" (checked while the button captions are shown).
class TKrToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit TKrToolBar(const QString& caption, QWidget* parent = nullptr);

    QAction* VisualizzaAction() const { return m_visualizza; }
    QAction* MostraTestoAction() const { return m_mostraTesto; }
    // The items of the pop-up menu, in order (a separator between the two).
    QList<QAction*> PopupActions() const;

    bool ShowCaptions() const;
    void SetShowCaptions(bool show);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    QAction* m_visualizza;
    QAction* m_separator;
    QAction* m_mostraTesto;
};
