/*
 * Keeps the pages sorted by Order and turns them into widgets. Build walks the pages in that
 * order, asks the subclass for a page control and then for one control per command, binds each
 * control to its item and calls the module's callbacks. TearDown deletes those controls. m_built
 * guards both and is cleared when the host widget is destroyed, since the host's children go with
 * it. The side-bar subclass makes one group per page and one button per command that shows the
 * command's action, and it filters the buttons' tool-tip events.
 */
#include "framework/commands/KrWoalCont.h"

#include "framework/commands/KrAttControls.h"
#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/fmKrVuota.h"

#include "platform/widgets/sidebar.h"

#include <QEvent>
#include <QVariant>

namespace {
// Name of the property under which Bind stores the item in its control, read back by ItemOf.
constexpr char kItemProperty[] = "KrAttItem";
}

TKrCustomWoalCont::TKrCustomWoalCont(QObject* owner) : QObject(owner) {}

// Each page's container pointer is cleared, so a page destroyed later does not call forgetPage on
// this freed object.
TKrCustomWoalCont::~TKrCustomWoalCont() {
    if (m_built)
        TearDown();
    disconnect(m_hostGone);
    for (TKrCustomApg* page : std::as_const(m_pages))
        page->m_container = nullptr;
}

QList<TKrCustomApg*> TKrCustomWoalCont::Pages() const { return m_pages; }

void TKrCustomWoalCont::SetRealControl(QWidget* host) {
    // The previous host's connection is dropped first, so its later destruction cannot clear
    // m_built for the new host.
    disconnect(m_hostGone);
    m_host = host;
    if (host)
        // The host takes the controls with it: forget them so a tear-down frees nothing twice.
        m_hostGone = connect(host, &QObject::destroyed, this, [this] { m_built = false; });
}

void TKrCustomWoalCont::AddPage(TKrCustomApg* page) {
    // A page that is already listed is ignored. Otherwise: with orders 1, 5, 5, 9, a new page of
    // order 5 is inserted at index 1.
    if (m_pages.contains(page))
        return;
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i]->Order() >= page->Order()) {
            m_pages.insert(i, page);
            return;
        }
    }
    m_pages.append(page);
}

void TKrCustomWoalCont::RemovePage(TKrCustomApg* page) {
    if (!m_pages.removeOne(page))
        throw EKrInternalError(QStringLiteral("La pagina non esiste: impossibile cancellarla"));
}

// Called from the page's destructor: unlike RemovePage it never throws, and it deletes the page's
// control as well.
void TKrCustomWoalCont::forgetPage(TKrCustomApg* page) {
    m_pages.removeOne(page);
    if (QWidget* control = page->Control())
        delete control;
}

void TKrCustomWoalCont::Build(const std::function<void(TKrCustomApg*, QWidget*)>& onPage,
                              const std::function<void(TKrCustomApg*, TKrCustomAtt*)>& onCommand) {
    // A second Build does nothing until TearDown has run. onPage is called before the commands of
    // that page, so onCommand can rely on the state onPage leaves. A command that gets no control
    // still reaches onCommand.
    if (m_built)
        return;
    for (TKrCustomApg* page : std::as_const(m_pages)) {
        QWidget* pageControl = CreatePageControl(page);
        Bind(page, pageControl);
        if (onPage)
            onPage(page, pageControl);
        for (TKrCustomAtt* command : page->Commands()) {
            if (QWidget* control = CreateCommandControl(command, pageControl))
                Bind(command, control);
            if (onCommand)
                onCommand(page, command);
        }
    }
    m_built = true;
}

void TKrCustomWoalCont::TearDown() {
    for (TKrCustomApg* page : std::as_const(m_pages)) {
        // Commands() skips destroyed commands. Each control pointer is cleared after the delete,
        // so a later tear-down frees nothing twice.
        for (TKrCustomAtt* command : page->Commands()) {
            delete command->Control();
            command->SetControl(nullptr);
        }
        delete page->Control();
        page->SetControl(nullptr);
    }
    m_built = false;
}

void TKrCustomWoalCont::Bind(TKrAttControls* item, QWidget* control) {
    // When the subclass made no control, the item is left unbound.
    if (!control)
        return;
    item->SetControl(control);
    control->setProperty(kItemProperty, QVariant::fromValue(static_cast<QObject*>(item)));
    control->setToolTip(item->Hint());
    KrSetHelpContext(control, item->HelpContext());
    control->setEnabled(item->Enabled());
    control->setVisible(item->Visible());
}

TKrAttControls* TKrCustomWoalCont::ItemOf(const QWidget* control) {
    // Gives nullptr when the control has no stored item or the item is not a TKrAttControls.
    return control ? qobject_cast<TKrAttControls*>(control->property(kItemProperty).value<QObject*>()) : nullptr;
}

QWidget* TKrOLWoalCont::CreatePageControl(TKrCustomApg* page) {
    auto* bar = qobject_cast<widgets::SideBar*>(RealControl());
    // No group is made when the host is not a SideBar.
    return bar ? bar->addGroup(page->Caption()) : nullptr;
}

QWidget* TKrOLWoalCont::CreateCommandControl(TKrCustomAtt* command, QWidget* pageControl) {
    auto* group = qobject_cast<widgets::SideBarGroup*>(pageControl);
    // Only TKrAttObj commands get a button; others get no side-bar control.
    if (!group || !qobject_cast<TKrAttObj*>(command))
        return nullptr;
    // The button shows the command's own action: clicking it triggers the action, which runs
    // the command.
    QToolButton* button = group->addButton(command->Action(), command->ImageIndex());
    button->installEventFilter(this);
    return button;
}

bool TKrOLWoalCont::eventFilter(QObject* watched, QEvent* event) {
    // A command without a hint shows no tool tip (an action would offer its caption).
    if (event->type() == QEvent::ToolTip)
        if (const TKrAttControls* item = ItemOf(qobject_cast<QWidget*>(watched)); item && item->Hint().isEmpty())
            return true;
    return TKrCustomWoalCont::eventFilter(watched, event);
}

void TKrOLWoalCont::ShowPage(TKrCustomApg* page) {
    auto* bar = qobject_cast<widgets::SideBar*>(RealControl());
    // Works only after a build, when the page's control is its side-bar group.
    auto* group = qobject_cast<widgets::SideBarGroup*>(page->Control());
    if (bar && group)
        bar->setActiveGroup(group);
}
