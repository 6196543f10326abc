#pragma once

// TfmKrMDIOLBar: the side bar of commands at the left (with its 32×32 image list
// `ilLargeImages`), the tool bar "Principale" and the action "Barra Menù" that shows or hides
// the side bar. TfmKrMDITaskBar: the task bar `xtbMain` of open child windows.

#include "framework/forms/fmKrMDIGen.h"

class TKrTaskBar;
class TKrToolBar;

namespace widgets {
class SideBar;
}

class TfmKrMDIOLBar : public TfmKrMDIBase {
    Q_OBJECT
public:
    explicit TfmKrMDIOLBar(QWidget* parent = nullptr);

    widgets::SideBar* olbMain;
    widgets::ImageList* ilLargeImages;
    TKrToolBar* tbPrincipale;
    QAction* acBarraMenu;
};

class TfmKrMDITaskBar : public TfmKrMDIOLBar {
    Q_OBJECT
public:
    explicit TfmKrMDITaskBar(QWidget* parent = nullptr);

    TKrTaskBar* xtbMain;
    // One 16×16 image per image of ilLargeImages, kept in step with it.
    widgets::ImageList* ilSmallImages;
    QAction* acBarraApplicazioni;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
