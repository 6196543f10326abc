/*
 * Builds the data frames in layers. TfrKrDB creates the data source xdsMain and fills the frame's
 * image list. It then creates the record actions bound to that source and adds the "&Record" menu.
 * TfrKrDBRW puts the navigation and editing actions on the xoaCustom tool bar and builds a page
 * control with a grid page and a detail page. TfrKrDBRWGrid places a grid bound to the same source
 * on the grid page, and TfrKrDBROGrid hides and locks the editing actions. The "Archivio corrente"
 * submenu mirrors the tool bar, so constructors that change the buttons call RebuildRecordMenu,
 * and FrameEntered calls it again.
 */
#include "framework/dataforms/frKrDB.h"

#include "framework/dataforms/KrDBActions.h"
#include "framework/dataforms/KrDBGrid.h"
#include "framework/dataforms/KrDataSource.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrPageControl.h"
#include "framework/forms/KrToolBar.h"

#include "platform/widgets/imagelist.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Creates an action of type A owned by the frame and binds it to xdsMain. It takes its icon from
// ilFrame at the index image, so fillImages and xdsMain must both be ready before the first call.
// The hint serves as both tool tip and status tip.
template <class A>
A* recordAction(TfrKrDB* frame, const char* name, const char* caption, const char* hint, int image,
                const QKeySequence& shortcut) {
    auto* action = new A(frame);
    action->setObjectName(QString::fromUtf8(name));
    action->setText(QString::fromUtf8(caption));
    action->setToolTip(QString::fromUtf8(hint));
    action->setStatusTip(QString::fromUtf8(hint));
    action->setIcon(frame->ilFrame->icon(image));
    action->SetDataSource(frame->xdsMain);
    // The shortcut is the frame's, replacing any other, set before the frame registers it.
    action->setShortcut(shortcut);
    // Registering through AddAction makes alFrame follow the order in which the constructor
    // creates the actions.
    frame->AddAction(action);
    return action;
}

// The record images, at the indexes the actions name.
void fillImages(widgets::ImageList* images) {
    // The position in this array is the image index the actions ask for: 0 is SP_MediaSkipBackward
    // for First, 5 is SP_FileIcon for Insert and 10 is SP_BrowserReload for Refresh.
    const QStyle* style = QApplication::style();
    const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                              QStyle::SP_MediaSeekForward,  QStyle::SP_MediaSkipForward,
                                              QStyle::SP_CustomBase,        QStyle::SP_FileIcon,
                                              QStyle::SP_TrashIcon,         QStyle::SP_FileDialogDetailedView,
                                              QStyle::SP_DialogApplyButton, QStyle::SP_DialogCancelButton,
                                              QStyle::SP_BrowserReload};
    // Clearing first makes the indexes start at 0 even if the list already held images.
    images->clear();
    // SP_CustomBase is not a style icon, so slot 4 gets a plain pixmap of the list's size instead;
    // no record action asks for index 4.
    for (QStyle::StandardPixmap p : pixmaps)
        images->add(p == QStyle::SP_CustomBase ? QPixmap(images->size())
                                               : style->standardIcon(p).pixmap(images->size()));
}

} // namespace

// xdsMain is built in the initializer list so that every recordAction call below can bind its
// action to it.
TfrKrDB::TfrKrDB(QWidget* parent) : TfrKrBase(parent), xdsMain(new TKrDataSource(this)) {
    xdsMain->setObjectName(QStringLiteral("xdsMain"));
    fillImages(ilFrame);
    xacFirst = recordAction<TKrDataSetFirst>(this, "xacFirst", "&Primo", "Primo elemento", 0,
                                             QKeySequence(Qt::CTRL | Qt::Key_Home));
    xacPrior = recordAction<TKrDataSetPrior>(this, "xacPrior", "Pre&cedente", "Elemento precedente", 1,
                                             QKeySequence(Qt::CTRL | Qt::Key_Up));
    xacNext = recordAction<TKrDataSetNext>(this, "xacNext", "&Successivo", "Elemento successivo", 2,
                                           QKeySequence(Qt::CTRL | Qt::Key_Down));
    xacLast = recordAction<TKrDataSetLast>(this, "xacLast", "&Ultimo", "Ultimo elemento", 3,
                                           QKeySequence(Qt::CTRL | Qt::Key_End));
    xacInsert = recordAction<TKrDataSetInsert>(this, "xacInsert", "&Inserisci", "Nuovo elemento", 5,
                                               QKeySequence(Qt::CTRL | Qt::Key_Insert));
    xacDelete = recordAction<TKrDataSetDelete>(this, "xacDelete", "C&ancella", "Cancella elemento", 6,
                                               QKeySequence(Qt::CTRL | Qt::Key_Delete));
    xacEdit =
        recordAction<TKrDataSetEdit>(this, "xacEdit", "&Modifica", "Modifica elemento", 7, QKeySequence(Qt::Key_F2));
    xacPost = recordAction<TKrDataSetPost>(this, "xacPost", "C&onferma", "Conferma modifiche", 8,
                                           QKeySequence(Qt::CTRL | Qt::Key_Return));
    xacCancel = recordAction<TKrDataSetCancel>(this, "xacCancel", "A&nnulla", "Annulla modifiche", 9,
                                               QKeySequence(Qt::CTRL | Qt::Key_Z));
    xacRefresh =
        recordAction<TKrDataSetRefresh>(this, "xacRefresh", "Aggi&orna", "Aggiorna dati", 10, QKeySequence(Qt::Key_F5));
    // Trash reuses Delete's caption and image 6 but has no shortcut; neither it nor SetDisable is
    // placed on the tool bar by the frames here.
    xacTrash = recordAction<TKrDataSetTrash>(this, "xacTrash", "C&ancella", "Cancella elemento", 6, QKeySequence());
    xacSetDisable =
        recordAction<TKrDataSetDisable>(this, "xacSetDisable", "Storicizza", "Storicizza elemento", -1, QKeySequence());

    miRecord = mmFrame->addMenu(QStringLiteral("&Record"));
    miRecord->setObjectName(QStringLiteral("miRecord"));
    miArchivioCorrente = miRecord->addMenu(QStringLiteral("Archivio corrente"));
    miArchivioCorrente->setObjectName(QStringLiteral("miArchivioCorrente"));
    // The xoaCustom bar shows its buttons without captions.
    xoaCustom->SetShowCaptions(false);
}

// The action goes into alFrame, onto this widget so its shortcut works in the frame's window, and
// into the base frame's own registry.
void TfrKrDB::AddAction(QAction* action) {
    alFrame.append(action);
    addAction(action);
    AddFrameAction(action);
}

// The menu gets the same action objects as the tool bar, so enabled, visible and checked state is
// shared with the buttons. clear() deletes only the separators the menu created itself, not the
// frame-owned actions.
void TfrKrDB::RebuildRecordMenu() {
    miArchivioCorrente->clear();
    for (QAction* button : xoaCustom->actions()) {
        if (button->isSeparator())
            miArchivioCorrente->addSeparator()->setVisible(button->isVisible());
        else
            miArchivioCorrente->addAction(button);
    }
}

// The rebuild runs after the base handling so the menu reflects button changes made since
// construction.
void TfrKrDB::FrameEntered() {
    TfrKrBase::FrameEntered();
    RebuildRecordMenu();
}

// The order of these calls fixes the button order and, through RebuildRecordMenu, the order in
// "Archivio corrente". sep1 and sep2 are kept so subclasses can hide a group's separator.
TfrKrDBRW::TfrKrDBRW(QWidget* parent) : TfrKrDB(parent) {
    xoaCustom->addAction(xacFirst);
    xoaCustom->addAction(xacPrior);
    xoaCustom->addAction(xacNext);
    xoaCustom->addAction(xacLast);
    sep1 = xoaCustom->addSeparator();
    xoaCustom->addAction(xacInsert);
    xoaCustom->addAction(xacDelete);
    xoaCustom->addAction(xacEdit);
    sep2 = xoaCustom->addSeparator();
    xoaCustom->addAction(xacPost);
    xoaCustom->addAction(xacCancel);
    xoaCustom->addAction(xacRefresh);

    // The page control fills paMain and never takes focus, so keys stay with the page contents.
    pcMain = new TKrPageControl(paMain);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setFocusPolicy(Qt::NoFocus);
    tsGrid = new QWidget;
    tsGrid->setObjectName(QStringLiteral("tsGrid"));
    tsDetail = new QWidget;
    tsDetail->setObjectName(QStringLiteral("tsDetail"));
    pcMain->addTab(tsGrid, QStringLiteral("Griglia"));
    pcMain->addTab(tsDetail, QStringLiteral("Dettaglio"));
    pcMain->setCurrentIndex(0);
    auto* layout = new QVBoxLayout(paMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcMain);
    SetCurrentTabSheet(tsGrid);
    // The base constructor leaves the submenu empty; it is filled here once the buttons exist.
    RebuildRecordMenu();
}

TKrPageControl* TfrKrDBRW::PageControl() const { return pcMain; }

TfrKrDBRWGrid::TfrKrDBRWGrid(QWidget* parent) : TfrKrDBRW(parent), grFrame(new TKrDBGrid(tsGrid)) {
    grFrame->setObjectName(QStringLiteral("grFrame"));
    grFrame->SetDataSource(xdsMain);
    auto* layout = new QVBoxLayout(tsGrid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grFrame);
    connect(grFrame, &TKrDBGrid::EnterPressed, this, &TfrKrDBRWGrid::EnterInGrid);
    // The grid page is made current again, now that the grid exists on it.
    SetCurrentTabSheet(tsGrid);
}

void TfrKrDBRWGrid::EnterInGrid() {
    // Enabled state is refreshed from the data source before testing it, so the decision does not
    // rest on a stale flag.
    xacEdit->UpdateEnabled();
    if (xacEdit->isEnabled())
        xacEdit->trigger();
    else
        KrMsgDlg(QStringLiteral("Modifica non permessa"), kmAvviso);
}

TfrKrDBROGrid::TfrKrDBROGrid(QWidget* parent) : TfrKrDBRWGrid(parent) {
    // Locked and hidden, so neither the tool bar nor the rebuilt menu shows these actions.
    for (TKrDataSetAction* a : {xacInsert, xacDelete, xacEdit, xacPost, xacCancel}) {
        a->SetLocked(true);
        a->setVisible(false);
    }
    for (TKrDataSetAction* a : {xacTrash, xacSetDisable}) {
        a->SetLocked(true); // hidden and never enabled
        a->setVisible(false);
    }
    // With Insert, Delete and Edit hidden, sep1 and sep2 would sit side by side. Hiding sep2
    // leaves First, Prior, Next, Last, a separator, then Refresh (Post and Cancel are hidden too).
    sep2->setVisible(false);
    // Turns auto-edit off on the source, so it matches the locked editing actions.
    xdsMain->SetAutoEdit(false);
    RebuildRecordMenu();
}
