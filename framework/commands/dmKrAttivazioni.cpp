/*
 * Builds the side bar and the main window's menu from the module's pages. BuildBar hands each
 * child page not yet in any container to the side-bar container with the menu, tears down an
 * earlier build and builds again. During the build, onPage and onCommand share local state: the
 * first page shown in the menu clears the menu once, and each such page gets a submenu that
 * receives its commands. Opening a submenu selects the page's group in the side bar.
 */
#include "framework/commands/dmKrAttivazioni.h"

#include "framework/commands/KrAttControls.h"
#include "framework/commands/KrWoalCont.h"
#include "framework/forms/KrExceptions.h"
#include "framework/forms/fmKrMDIGen.h"

#include <QAction>
#include <QMenu>

TdmKrAttivazioni::TdmKrAttivazioni(QObject* owner) : QObject(owner), m_container(std::make_unique<TKrOLWoalCont>()) {}

TdmKrAttivazioni::~TdmKrAttivazioni() = default;

void TdmKrAttivazioni::SetBarControl(QWidget* sideBar) { m_container->SetRealControl(sideBar); }

QMenu* TdmKrAttivazioni::MenuParent() const {
    QWidget* host = m_container->RealControl();
    // A menu is found only when the host's top-level window is a TfmKrMDIGen.
    auto* main = host ? qobject_cast<TfmKrMDIGen*>(host->window()) : nullptr;
    return main ? main->miBarraMenu : nullptr;
}

void TdmKrAttivazioni::BuildBar() {
    if (!m_container->RealControl())
        throw EKrInternalError(QStringLiteral("RealControl non specificato in ") + m_container->objectName());
    QMenu* menuParent = MenuParent();
    // Only direct children are looked at. Pages already in a container keep their container and
    // menu parent, so a second build does not reassign them.
    for (QObject* o : children()) {
        auto* page = qobject_cast<TKrCustomApg*>(o);
        if (!page || page->WoalContainer())
            continue;
        page->SetWoalContainer(m_container.get());
        page->SetMenuParent(menuParent);
        if (menuParent && !menuParent->isEnabled())
            menuParent->setEnabled(true);
    }
    if (m_container->Built())
        m_container->TearDown();

    // Shared across pages, so the menu is cleared only once per build, right before the first
    // submenu; a build with no page in the menu leaves the old items in place.
    bool cleared = false;
    QMenu* currentSubmenu = nullptr;
    const QPointer<TKrOLWoalCont> container(m_container.get());
    auto onPage = [&](TKrCustomApg* page, QWidget*) {
        // Reset for every page, so commands of a page left out of the menu are not added to the
        // previous page's submenu.
        currentSubmenu = nullptr;
        QMenu* parentMenu = page->MenuParent();
        if (!parentMenu || !page->InMenu())
            return;
        if (!cleared) {
            cleared = true;
            parentMenu->clear();
            for (QMenu* old : parentMenu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
                delete old;
        }
        currentSubmenu = parentMenu->addMenu(page->Caption());
        currentSubmenu->setEnabled(page->Enabled());
        currentSubmenu->menuAction()->setVisible(page->Visible());
        currentSubmenu->menuAction()->setData(QVariant::fromValue(static_cast<QObject*>(page)));
        // Guarded pointers: once the container or the page is gone, or the page has no control,
        // opening the submenu does nothing.
        QPointer<TKrCustomApg> target(page);
        connect(currentSubmenu, &QMenu::aboutToShow, currentSubmenu, [container, target] {
            if (container && target && target->Control())
                container->ShowPage(target);
        });
    };
    // The menu item is the command's own action, the one its side-bar button shows.
    auto onCommand = [&](TKrCustomApg*, TKrCustomAtt* command) {
        // Commands without a caption stay out of the menu but keep their side-bar button.
        if (currentSubmenu && !command->Caption().isEmpty())
            currentSubmenu->addAction(command->Action());
    };
    m_container->Build(onPage, onCommand);
}
