#pragma once

// Main-window bases. TfmKrMDIGen: the MDI area, the menus "File", "Visualizza", "Finestra"
// and "?", the status bar `ubMain` (a stretching first panel, the program's panels, the mini
// logo last) and the hooks the programs override. TfmKrMDIBase adds the control bar `orMain`
// for tool bars, the menu image list and "Visualizza" → "Barra degli Strumenti".

#include "framework/forms/fmKrVuota.h"

#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>

#include <functional>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QStatusBar;
class QVBoxLayout;

namespace widgets {
class ImageList;
}

class TfmKrMDIGen : public QMainWindow, public TfmKrVuota {
    Q_OBJECT
public:
    explicit TfmKrMDIGen(QWidget* parent = nullptr);
    ~TfmKrMDIGen() override;

    QMdiArea* mdiMain;
    QStatusBar* ubMain;

    QMenu* miFile;
    QMenu* miBarraMenu; // "Barra dei Menù": one submenu per command page
    QAction* acChiudi;
    QAction* acEsci;
    QMenu* miVisualizza;
    QAction* acBarraStato;
    QMenu* miFinestra;
    QAction* acSovrapponi;
    QMenu* miAffianca;
    QAction* acOrizzontalmente;
    QAction* acVerticalmente;
    QAction* acChiudiTutto;
    QMenu* miHelp;
    QAction* acGuida;
    QAction* acManuale;
    QAction* acManualeStampe;
    QAction* acInformazioni;

    // Status panels: the first (stretching), the added ones, the logo panel last.
    QList<QLabel*> StatusPanels() const { return m_panels; }
    // Inserts a text panel before the logo panel; width <= 0 means 50.
    QLabel* AddStatusPanel(int width);
    // Calls UpdateStatusPanel for every panel but the first and the last. A program may
    // override it to gather once what its panels show.
    virtual void UpdateStatusPanels();
    // Fills the text of a status panel (set by the program).
    std::function<void(QLabel* panel, int index)> StatusProvider;

    // Puts `child` into the MDI area (once) and shows it.
    QMdiSubWindow* AddChild(QWidget* child);
    // The child windows, in the order they were added.
    QList<QWidget*> ChildWindows() const;
    QWidget* ActiveChild() const;
    void CloseAllChildren();
    // Closes the child windows one by one, the first remaining each time, so each can ask
    // about its unsaved work; false as soon as one stays open.
    bool CloseChildren();
    void TileHorizontally();
    void TileVertically();

    const QPixmap& MiniLogo() const { return m_miniLogo; }

    // What activating the window does (also called when the window becomes active).
    virtual void Activate();
    // Rebuilds the window list of "Finestra" and applies the enabling rules.
    void RebuildWindowList();
    // F1: the help of the active form.
    void ShowHelp();

protected:
    virtual void About() {}
    virtual void Manual() {}
    virtual void ReportManual() {}
    virtual void UpdateStatusPanel(QLabel* panel);
    virtual void Closing() {}
    // Runs once, just before the first show.
    virtual void Creating() {}
    virtual void UpdateWindowActions();
    // Whether the window may close; the programs ask their own question here. Closing then
    // goes on to close every child window, and stops when one refuses.
    virtual bool CanClose() { return true; }

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Layout of the client area: top bar host, splitter (side bar | MDI area), bottom host.
    QVBoxLayout* m_client;
    QSplitter* m_splitter;

private:
    void Tile(Qt::Orientation direction);
    // Puts the menus of the active child's focused frame into the menu bar, before
    // "Finestra", and takes out those of the child that was active before.
    void MergeFrameMenu();

    QList<QLabel*> m_panels;
    QList<QAction*> m_windowItems;
    QList<QPointer<QAction>> m_mergedMenus;
    QPixmap m_miniLogo;
    bool m_created = false;
};

class TfmKrMDIBase : public TfmKrMDIGen {
    Q_OBJECT
public:
    explicit TfmKrMDIBase(QWidget* parent = nullptr);

    QWidget* orMain;
    widgets::ImageList* ilMenu;
    QMenu* miBarraStrumenti;

    void Activate() override;
    // Rebuilds "Barra degli Strumenti": one submenu for this window and one per child, each
    // with the pop-up items of every tool bar found inside (frames grouped by their caption).
    void RebuildToolBarMenu();
};
