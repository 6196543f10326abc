/*
 * Implements page membership and the command's shared action. A page keeps guarded pointers to its
 * commands, and a command's SetParentPage detaches it from its old page before attaching it to the
 * new one; each destructor undoes the link from its own side, so neither keeps a stale entry. A
 * command's QAction is made on first use, and its setters copy caption, hint, enabled state,
 * visibility and shortcut into it once it exists. Execute runs the before hook, the subclass work
 * and the after hook, in that order.
 */
#include "framework/commands/KrAttControls.h"

#include "framework/commands/KrWoalCont.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrWaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QVariant>

TKrAttControls::TKrAttControls(QObject* owner) : QObject(owner) {}

TKrCustomApg::TKrCustomApg(QObject* owner) : TKrAttControls(owner) {}

// The page first leaves its container, which also deletes the page's control. It then clears
// ParentPage in each live command that still points here, through the base setter, because the
// command's own SetParentPage would call detach and change m_commands while this loop walks it.
TKrCustomApg::~TKrCustomApg() {
    if (m_container)
        m_container->forgetPage(this);
    for (const QPointer<TKrCustomAtt>& c : std::as_const(m_commands))
        if (c && c->ParentPage() == this)
            c->TKrAttControls::SetParentPage(nullptr);
}

// Entries whose command has been destroyed are null and are skipped, so the list holds only live
// commands.
QList<TKrCustomAtt*> TKrCustomApg::Commands() const {
    QList<TKrCustomAtt*> list;
    for (const QPointer<TKrCustomAtt>& c : m_commands)
        if (c)
            list.append(c);
    return list;
}

void TKrCustomApg::SetWoalContainer(TKrCustomWoalCont* container) {
    if (container == m_container)
        return;
    if (m_container)
        m_container->RemovePage(this);
    m_container = container;
    if (container)
        container->AddPage(this);
}

// On a sorted page the command goes before the first live entry whose Order is equal or higher.
// Example: orders 10, 20, 20, 30 and a new command of order 20 lands at index 1, so among equal
// orders the newest comes first.
void TKrCustomApg::attach(TKrCustomAtt* command) {
    if (!m_sorted) {
        m_commands.append(command);
        return;
    }
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        if (m_commands[i] && m_commands[i]->Order() >= command->Order()) {
            m_commands.insert(i, command);
            return;
        }
    }
    m_commands.append(command);
}

void TKrCustomApg::detach(TKrCustomAtt* command) {
    // Also drops entries whose command is already destroyed.
    m_commands.removeIf([command](const QPointer<TKrCustomAtt>& c) { return c == command || !c; });
}

// Commands start with help context -1, where the base default is 0.
TKrCustomAtt::TKrCustomAtt(QObject* owner) : TKrAttControls(owner) { m_helpContext = -1; }

QAction* TKrCustomAtt::Action() {
    // Made on first use: a command exists before (and without) the application's windows.
    if (m_action)
        return m_action;
    m_action = new QAction(this);
    m_action->setText(Caption());
    m_action->setIconText(Caption()); // the button shows the caption as it is
    m_action->setToolTip(Hint());
    m_action->setShortcut(m_shortCut);
    m_action->setEnabled(Enabled());
    m_action->setVisible(Visible());
    // The button shows the side bar's image; a menu item has none.
    m_action->setIconVisibleInMenu(false);
    // The action carries its command, so code that only has the action can find the command.
    m_action->setData(QVariant::fromValue(static_cast<QObject*>(this)));
    // Exceptions derived from std::exception are shown to the user here instead of leaving the
    // slot.
    connect(m_action, &QAction::triggered, this, [this] {
        try {
            Execute();
        } catch (const std::exception& e) {
            KrShowException(e);
        }
    });
    return m_action;
}

// Before the action exists only the stored caption changes; Action() reads it when it creates the
// action.
void TKrCustomAtt::SetCaption(const QString& caption) {
    TKrAttControls::SetCaption(caption);
    if (m_action) {
        m_action->setText(caption);
        m_action->setIconText(caption);
    }
}

void TKrCustomAtt::SetEnabled(bool enabled) {
    TKrAttControls::SetEnabled(enabled);
    if (m_action)
        m_action->setEnabled(enabled);
}

void TKrCustomAtt::SetHint(const QString& hint) {
    TKrAttControls::SetHint(hint);
    if (m_action)
        m_action->setToolTip(hint);
}

void TKrCustomAtt::SetVisible(bool visible) {
    TKrAttControls::SetVisible(visible);
    if (m_action)
        m_action->setVisible(visible);
}

void TKrCustomAtt::SetShortCut(const QKeySequence& key) {
    m_shortCut = key;
    if (m_action)
        m_action->setShortcut(key);
}

TKrCustomAtt::~TKrCustomAtt() {
    if (m_parentPage)
        m_parentPage->detach(this);
}

// Setting the same page again detaches and reattaches the command, which on a sorted page places
// it again by its current Order.
void TKrCustomAtt::SetParentPage(TKrCustomApg* page) {
    if (m_parentPage)
        m_parentPage->detach(this);
    m_parentPage = page;
    if (page)
        page->attach(this);
}

void TKrCustomAtt::Execute() {
    // Restores the cursor however the command ends.
    const KrWaitCursor cursor;
    bool canContinue = true;
    // When the before step says stop, neither the work nor the after handler runs; if DoExecute
    // throws, DoAfterExecute is skipped too.
    DoBeforeExecute(canContinue);
    if (!canContinue)
        return;
    DoExecute();
    DoAfterExecute();
}

void TKrCustomAtt::DoBeforeExecute(bool& canContinue) {
    // Reset to true first, so without a BeforeExecute handler the command always runs.
    canContinue = true;
    if (BeforeExecute)
        BeforeExecute(this, canContinue);
}

void TKrCustomAtt::DoAfterExecute() {
    if (AfterExecute)
        AfterExecute(this);
}
