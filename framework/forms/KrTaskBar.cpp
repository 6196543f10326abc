/*
 * Keeps one checkable tool button per registered window, with at most one pressed, and lays them
 * out side by side. AddTask creates a button and connects the window's title, activation and
 * destruction signals to it; RemoveTask cuts those connections and deletes the button. Clicking a
 * button activates its window, and a child window's Activated signal presses its button back
 * through PressButtonOf. The bar is visible only while it is switched on and holds at least one
 * button.
 */
#include "framework/forms/KrTaskBar.h"

#include "framework/forms/fmKrChildGen.h"

#include "platform/widgets/imagelist.h"

#include <QToolButton>

TKrTaskBar::TKrTaskBar(QWidget* parent) : QWidget(parent) {
    // Hidden until the first task arrives; updateVisibility shows it then.
    fixHeight();
    hide();
}

TKrTaskBar::~TKrTaskBar() {
    // Cuts the links to the windows so that none of their signals reaches the bar once it is gone.
    for (const Entry& e : std::as_const(m_entries)) {
        disconnect(e.activation);
        disconnect(e.caption);
        disconnect(e.gone);
    }
}

void TKrTaskBar::SetShowed(bool showed) {
    m_showed = showed;
    updateVisibility();
}

void TKrTaskBar::SetButtonHeight(int h) {
    m_buttonHeight = h;
    fixHeight();
    Relayout();
}

void TKrTaskBar::SetBorderWidth(int w) {
    m_borderWidth = w;
    fixHeight();
    Relayout();
}

void TKrTaskBar::fixHeight() { setFixedHeight(m_buttonHeight + 2 * m_borderWidth); }

void TKrTaskBar::updateVisibility() { setVisible(m_showed && !m_entries.isEmpty()); }

void TKrTaskBar::AddTask(QWidget* form, int imageIndex) {
    // Null windows and windows that already have a button are ignored, so each window has one
    // button.
    if (!form || ButtonOf(form))
        return;
    auto* button = new QToolButton(this);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (m_images && imageIndex >= 0) {
        button->setIcon(m_images->icon(imageIndex));
        button->setIconSize(m_images->size());
    }
    button->setText(form->windowTitle());
    // The new window becomes the pressed one.
    for (const Entry& e : std::as_const(m_entries))
        e.button->setChecked(false);
    button->setChecked(true);
    button->show();
    connect(button, &QToolButton::clicked, this, [this, button] { buttonClicked(button); });

    Entry entry{form, button, {}, {}, {}};
    if (auto* child = qobject_cast<TfmKrChildGen*>(form))
        entry.activation = connect(child, &TfmKrChildGen::Activated, this, [this, child] { PressButtonOf(child); });
    entry.caption = connect(form, &QWidget::windowTitleChanged, button, &QToolButton::setText);
    // A window freed without closing (or by its owner) loses its button too.
    entry.gone = connect(form, &QObject::destroyed, this, [this, form] { RemoveTask(form); });
    m_entries.append(entry);
    updateVisibility();
    Relayout();
}

void TKrTaskBar::RemoveTask(QWidget* form) {
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // An entry whose window pointer has already turned null also matches, so the entry of a
        // destroyed window is removed; only the first match is removed.
        if (m_entries[i].form != form && m_entries[i].form)
            continue;
        disconnect(m_entries[i].activation);
        disconnect(m_entries[i].caption);
        disconnect(m_entries[i].gone);
        delete m_entries[i].button;
        m_entries.removeAt(i);
        break;
    }
    updateVisibility();
    Relayout();
}

void TKrTaskBar::Relayout() {
    const int count = Count();
    if (count == 0)
        return;
    int w = m_buttonWidth;
    // Buttons shrink only when the bar is too narrow. For example, 4 buttons of 150 in a bar 500
    // wide get 125 each, placed at x = i*125 + 5 and 120 wide with the default spacing of 5.
    if (count * m_buttonWidth > width())
        w = width() / count;
    // With autosize the height follows the bar minus its two borders; otherwise it is the fixed
    // button height.
    const int h = m_buttonAutosize ? height() - 2 * m_borderWidth : m_buttonHeight;
    for (int i = 0; i < count; ++i) {
        const Entry& e = m_entries[i];
        e.button->setGeometry(i * w + m_buttonSpacing, m_borderWidth, w - m_buttonSpacing, h);
        if (e.form)
            e.button->setText(e.form->windowTitle());
    }
}

QToolButton* TKrTaskBar::ButtonOf(const QWidget* form) const {
    for (const Entry& e : m_entries)
        if (e.form == form)
            return e.button;
    return nullptr;
}

QList<QToolButton*> TKrTaskBar::Buttons() const {
    QList<QToolButton*> list;
    for (const Entry& e : m_entries)
        list.append(e.button);
    return list;
}

void TKrTaskBar::PressButtonOf(const QWidget* form) {
    for (const Entry& e : std::as_const(m_entries))
        e.button->setChecked(e.form == form);
}

void TKrTaskBar::buttonClicked(QToolButton* button) {
    for (const Entry& e : std::as_const(m_entries)) {
        // Re-checks the clicked button, since a click on a pressed checkable button would
        // otherwise release it.
        e.button->setChecked(e.button == button);
        if (e.button != button || !e.form)
            continue;
        // Child windows activate through their own method, which also handles the MDI sub-window
        // and emits Activated; other windows are restored, raised and activated here.
        if (auto* child = qobject_cast<TfmKrChildGen*>(e.form.data())) {
            child->ActivateWindow();
        } else {
            QWidget* w = e.form;
            if (w->isMinimized())
                w->showNormal();
            w->raise();
            w->activateWindow();
        }
    }
}

void TKrTaskBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}
