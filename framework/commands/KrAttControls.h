#pragma once

// Command pages and commands. A page (TKrApgPage) groups commands; a command opens a form
// registered by name (TKrAttForm), starts a program (TKrAttShell) or calls a handler
// (TKrAttComponent). Pages and commands are rendered into the side bar and the menu by their
// command module (TdmKrAttivazioni). A command owns one action that its side-bar button and its
// menu item both show: a change of its caption, hint, shortcut, enabled state or visibility
// reaches both at once. Other changes (order, page, image, a page's properties) take effect at
// the next build.

#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class TKrCustomApg;
class TKrCustomAtt;
class TKrCustomWoalCont;

class TKrAttControls : public QObject {
    Q_OBJECT
public:
    explicit TKrAttControls(QObject* owner = nullptr);

    const QString& Caption() const { return m_caption; }
    virtual void SetCaption(const QString& caption) { m_caption = caption; }
    bool Enabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    int HelpContext() const { return m_helpContext; }
    virtual void SetHelpContext(int context) { m_helpContext = context; }
    const QString& Hint() const { return m_hint; }
    virtual void SetHint(const QString& hint) { m_hint = hint; }
    int ImageIndex() const { return m_imageIndex; }
    virtual void SetImageIndex(int index) { m_imageIndex = index; }
    int Order() const { return m_order; }
    virtual void SetOrder(int order) { m_order = order; }
    TKrCustomApg* ParentPage() const { return m_parentPage; }
    virtual void SetParentPage(TKrCustomApg* page) { m_parentPage = page; }
    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool visible) { m_visible = visible; }

    // The control created for the item by the last build (not owned).
    QWidget* Control() const { return m_control; }
    void SetControl(QWidget* control) { m_control = control; }

protected:
    QPointer<TKrCustomApg> m_parentPage;
    int m_helpContext = 0;

private:
    QString m_caption;
    QString m_hint;
    bool m_enabled = true;
    bool m_visible = true;
    int m_imageIndex = -1;
    int m_order = 0;
    QPointer<QWidget> m_control;
};

class TKrCustomApg : public TKrAttControls {
    Q_OBJECT
public:
    explicit TKrCustomApg(QObject* owner = nullptr);
    ~TKrCustomApg() override;

    // The commands of the page, in side-bar order.
    QList<TKrCustomAtt*> Commands() const;

    bool InMenu() const { return m_inMenu; }
    void SetInMenu(bool on) { m_inMenu = on; }
    // New commands of a sorted page go before the first command of equal or higher Order.
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool on) { m_sorted = on; }

    TKrCustomWoalCont* WoalContainer() const { return m_container; }
    void SetWoalContainer(TKrCustomWoalCont* container);

    // The menu under which the page's submenu is created (set by the command module).
    QMenu* MenuParent() const { return m_menuParent; }
    void SetMenuParent(QMenu* menu) { m_menuParent = menu; }

private:
    friend class TKrCustomAtt;
    friend class TKrCustomWoalCont;
    void attach(TKrCustomAtt* command);
    void detach(TKrCustomAtt* command);

    QList<QPointer<TKrCustomAtt>> m_commands;
    bool m_inMenu = true;
    bool m_sorted = false;
    TKrCustomWoalCont* m_container = nullptr;
    QPointer<QMenu> m_menuParent;
};

class TKrApgPage : public TKrCustomApg {
    Q_OBJECT
public:
    explicit TKrApgPage(QObject* owner = nullptr) : TKrCustomApg(owner) {}
};

class TKrCustomAtt : public TKrAttControls {
    Q_OBJECT
public:
    explicit TKrCustomAtt(QObject* owner = nullptr);
    ~TKrCustomAtt() override;

    // Moves the command to `page`'s list (see TKrCustomApg::Sorted).
    void SetParentPage(TKrCustomApg* page) override;

    // Kept in step with the command's action.
    void SetCaption(const QString& caption) override;
    void SetEnabled(bool enabled) override;
    void SetHint(const QString& hint) override;
    void SetVisible(bool visible) override;

    // The command's action, shown by its side-bar button and its menu item. Triggering it
    // runs Execute once; a failure is shown to the user. Made on first use (it needs the
    // application).
    QAction* Action();

    // Runs before the command; setting canContinue to false stops it.
    std::function<void(TKrCustomAtt* sender, bool& canContinue)> BeforeExecute;
    std::function<void(TKrCustomAtt* sender)> AfterExecute;

    const QKeySequence& ShortCut() const { return m_shortCut; }
    virtual void SetShortCut(const QKeySequence& key);
    bool MultipleInstance() const { return m_multipleInstance; }
    virtual void SetMultipleInstance(bool on) { m_multipleInstance = on; }
    const QString& HelpFile() const { return m_helpFile; }
    virtual void SetHelpFile(const QString& file) { m_helpFile = file; }

    // The hourglass, the before handler, the command's work, the after handler; the cursor
    // is restored on every path, exceptions included.
    void Execute();

    virtual int InstanceCount() const = 0;

protected:
    virtual void DoExecute() = 0;
    virtual void DoBeforeExecute(bool& canContinue);
    virtual void DoAfterExecute();

private:
    QAction* m_action = nullptr;
    QKeySequence m_shortCut;
    bool m_multipleInstance = false;
    QString m_helpFile;
};

// A command shown as a side-bar button.
class TKrAttObj : public TKrCustomAtt {
    Q_OBJECT
public:
    explicit TKrAttObj(QObject* owner = nullptr) : TKrCustomAtt(owner) {}
};
