/*
 * Keeps a form's help context in a dynamic widget property and, at the first show, stretches a
 * Scaled form from a 640×480 design to its screen through KrScaleForScreen; KrHelpContextOf reads
 * the same property up the parent chain.
 */
#include "framework/forms/fmKrVuota.h"

#include <QMdiSubWindow>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace {
constexpr char kHelpContext[] = "HelpContext";
}

void TfmKrVuota::SetHelpContext(int context) { KrSetHelpContext(m_self, context); }

int TfmKrVuota::HelpContext() const { return m_self->property(kHelpContext).toInt(); }

void TfmKrVuota::FirstShow() {
    if (m_shownOnce)
        return;
    // This is set before the checks, so a form skipped here is never scaled at a later show.
    m_shownOnce = true;
    const bool mdiChild = qobject_cast<QMdiSubWindow*>(m_self->parentWidget()) != nullptr;
    const bool sizeable = m_self->minimumSize() != m_self->maximumSize();
    if (!Scaled || mdiChild || !m_self->isWindow() || !sizeable || m_self->windowState() != Qt::WindowNoState)
        return;
    const QScreen* screen = m_self->screen();
    if (!screen)
        return;
    m_self->setGeometry(KrScaleForScreen(m_self->geometry(), screen->geometry().size()));
}

QRect KrScaleForScreen(const QRect& geometry, const QSize& screen) {
    QRect r = geometry;
    if (screen.width() != 640) {
        // Example: a form 320 wide at left 800 on a 1280 wide screen becomes 640 wide; 800 + 640 >
        // 1280, so it moves to left 640.
        r.setWidth(r.width() * screen.width() / 640);
        if (r.left() + r.width() > screen.width())
            r.moveLeft(std::max(0, screen.width() - r.width()));
    }
    if (screen.height() != 480) {
        r.setHeight(r.height() * screen.height() / 480);
        if (r.top() + r.height() > screen.height())
            r.moveTop(std::max(0, screen.height() - r.height()));
    }
    return r;
}

int KrHelpContextOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // A missing property converts to 0, so 0 counts as unset and the search goes on to the
        // parent.
        const int context = w->property(kHelpContext).toInt();
        if (context != 0)
            return context;
    }
    return 0;
}

void KrSetHelpContext(QWidget* widget, int context) { widget->setProperty(kHelpContext, context); }
