#pragma once

// Renderers of command pages into a host control: TKrCustomWoalCont keeps the pages it
// renders sorted by Order and builds / tears down their controls; TKrOLWoalCont renders into
// the side bar (one group per page, one large-icon button per command).

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class TKrAttControls;
class TKrCustomApg;
class TKrCustomAtt;

class TKrCustomWoalCont : public QObject {
    Q_OBJECT
public:
    explicit TKrCustomWoalCont(QObject* owner = nullptr);
    ~TKrCustomWoalCont() override;

    QList<TKrCustomApg*> Pages() const;
    bool Built() const { return m_built; }

    QWidget* RealControl() const { return m_host; }
    void SetRealControl(QWidget* host);

    // Inserts `page` before the first page of equal or higher Order (nothing when listed).
    void AddPage(TKrCustomApg* page);
    // Raises EKrInternalError "La pagina non esiste: impossibile cancellarla" when the page
    // is not listed.
    void RemovePage(TKrCustomApg* page);

    // Creates the controls of every page and command and binds them (nothing when built).
    // Menu items are added by the command module through `onPage` / `onCommand`.
    void Build(const std::function<void(TKrCustomApg*, QWidget*)>& onPage,
               const std::function<void(TKrCustomApg*, TKrCustomAtt*)>& onCommand);
    // Frees every control made by the last build.
    void TearDown();

    virtual QWidget* CreateCommandControl(TKrCustomAtt* command, QWidget* pageControl) = 0;
    virtual QWidget* CreatePageControl(TKrCustomApg* page) = 0;
    virtual void ShowPage(TKrCustomApg* page) = 0;

    // Stores `control` in `item` and gives it the item's hint, help context, enabled state
    // and visibility.
    static void Bind(TKrAttControls* item, QWidget* control);
    // The page or command a control was made for.
    static TKrAttControls* ItemOf(const QWidget* control);

private:
    friend class TKrCustomApg;
    void forgetPage(TKrCustomApg* page);

    QList<TKrCustomApg*> m_pages;
    QPointer<QWidget> m_host;
    QMetaObject::Connection m_hostGone;
    bool m_built = false;
};

class TKrOLWoalCont : public TKrCustomWoalCont {
    Q_OBJECT
public:
    explicit TKrOLWoalCont(QObject* owner = nullptr) : TKrCustomWoalCont(owner) {}

    // A button showing the command's action.
    QWidget* CreateCommandControl(TKrCustomAtt* command, QWidget* pageControl) override;
    QWidget* CreatePageControl(TKrCustomApg* page) override;
    void ShowPage(TKrCustomApg* page) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
