#include "framework/commands/KrAttControls.h"

#include "framework/forms/KrWaitCursor.h"

#include "framework/commands/KrWoalCont.h"

#include <QApplication>
#include <QGuiApplication>

TKrAttControls::TKrAttControls(QObject* owner) : QObject(owner) {}

TKrCustomApg::TKrCustomApg(QObject* owner) : TKrAttControls(owner) {}

TKrCustomApg::~TKrCustomApg() {
    if (m_container)
        m_container->forgetPage(this);
    for (const QPointer<TKrCustomAtt>& c : std::as_const(m_commands))
        if (c && c->ParentPage() == this)
            c->TKrAttControls::SetParentPage(nullptr);
}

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
    m_commands.removeIf([command](const QPointer<TKrCustomAtt>& c) { return c == command || !c; });
}

TKrCustomAtt::TKrCustomAtt(QObject* owner) : TKrAttControls(owner) { m_helpContext = -1; }

TKrCustomAtt::~TKrCustomAtt() {
    if (m_parentPage)
        m_parentPage->detach(this);
}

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
    DoBeforeExecute(canContinue);
    if (!canContinue)
        return;
    DoExecute();
    DoAfterExecute();
}

void TKrCustomAtt::DoBeforeExecute(bool& canContinue) {
    canContinue = true;
    if (BeforeExecute)
        BeforeExecute(this, canContinue);
}

void TKrCustomAtt::DoAfterExecute() {
    if (AfterExecute)
        AfterExecute(this);
}
