/*
 * Adds the side bar and the task bar to the MDI main window. TfmKrMDIOLBar puts the side bar left
 * of the MDI area in the splitter and puts the "Principale" tool bar first in orMain, with a
 * checkable action that shows or hides the side bar. TfmKrMDITaskBar adds a task bar below the
 * splitter and keeps its small image list filled from the side bar's large images. Both rely on
 * the base constructors having built m_splitter, m_client, orMain and miBarraStrumenti.
 */
#include "framework/forms/fmKrMDIOLBar.h"

#include "framework/forms/KrTaskBar.h"
#include "framework/forms/KrToolBar.h"

#include "platform/widgets/imagelist.h"
#include "platform/widgets/sidebar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

TfmKrMDIOLBar::TfmKrMDIOLBar(QWidget* parent)
    : TfmKrMDIBase(parent), olbMain(new widgets::SideBar), ilLargeImages(new widgets::ImageList(QSize(32, 32), this)),
      tbPrincipale(new TKrToolBar(QStringLiteral("Principale"), orMain)),
      acBarraMenu(new QAction(QStringLiteral("Barra Menù"), this)) {
    olbMain->setObjectName(QStringLiteral("olbMain"));
    olbMain->setAccessibleName(QStringLiteral("Barra dei Menù"));
    ilLargeImages->setObjectName(QStringLiteral("ilLargeImages"));
    tbPrincipale->setObjectName(QStringLiteral("tbPrincipale"));
    acBarraMenu->setObjectName(QStringLiteral("acBarraMenu"));

    olbMain->setHeaderHeight(22);
    olbMain->setImages(ilLargeImages);
    m_splitter->insertWidget(0, olbMain);
    m_splitter->setHandleWidth(2);
    // Only the MDI area takes extra width when the window is resized; the side bar keeps its size.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({89, 800});

    // The cast relies on TfmKrMDIBase having given orMain a QHBoxLayout; index 0 puts this tool
    // bar before the others and the stretch.
    static_cast<QHBoxLayout*>(orMain->layout())->insertWidget(0, tbPrincipale);
    acBarraMenu->setCheckable(true);
    acBarraMenu->setChecked(true);
    connect(acBarraMenu, &QAction::toggled, olbMain, &QWidget::setVisible);
    tbPrincipale->addAction(acBarraMenu);
    miVisualizza->insertAction(miBarraStrumenti->menuAction(), acBarraMenu);
}

TfmKrMDITaskBar::TfmKrMDITaskBar(QWidget* parent)
    : TfmKrMDIOLBar(parent), xtbMain(new TKrTaskBar(this)), ilSmallImages(new widgets::ImageList(QSize(16, 16), this)),
      acBarraApplicazioni(new QAction(QStringLiteral("Barra delle Applicazioni"), this)) {
    xtbMain->setObjectName(QStringLiteral("xtbMain"));
    ilSmallImages->setObjectName(QStringLiteral("ilSmallImages"));
    acBarraApplicazioni->setObjectName(QStringLiteral("acBarraApplicazioni"));
    xtbMain->SetBorderWidth(4);
    xtbMain->SetButtonWidth(120);
    xtbMain->SetImages(ilSmallImages);
    // Hidden at first; acBarraApplicazioni's SetShowed governs it from here on.
    xtbMain->hide();
    m_client->addWidget(xtbMain);

    auto refill = [this] {
        // Signals are blocked so that listeners see one changed signal after the refill, not one
        // per image.
        ilSmallImages->blockSignals(true);
        ilSmallImages->clear();
        for (int i = 0; i < ilLargeImages->count(); ++i)
            ilSmallImages->add(ilLargeImages->pixmap(i));
        ilSmallImages->blockSignals(false);
        emit ilSmallImages->changed();
    };
    // Filled once now and again on each change of the large list, so the two lists stay the same
    // length and order.
    refill();
    connect(ilLargeImages, &widgets::ImageList::changed, this, refill);

    acBarraApplicazioni->setCheckable(true);
    acBarraApplicazioni->setChecked(true);
    connect(acBarraApplicazioni, &QAction::toggled, xtbMain, &TKrTaskBar::SetShowed);
    miVisualizza->addAction(acBarraApplicazioni);
}

void TfmKrMDITaskBar::resizeEvent(QResizeEvent* event) {
    TfmKrMDIOLBar::resizeEvent(event);
    xtbMain->Relayout();
}
