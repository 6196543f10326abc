#pragma once

// The data frames. TfrKrDB: the data source xdsMain, the twelve record actions bound to it and
// the frame menu "&Record" with the submenu "Archivio corrente", rebuilt from the tool bar
// whenever the frame is entered. TfrKrDBRW: the record buttons on the tool bar and the pages
// "Griglia" and "Dettaglio". TfrKrDBRWGrid: the grid grFrame on the grid page (Enter edits
// the row, or says that it cannot). TfrKrDBROGrid: the read-only grid frame, with the editing
// actions hidden and locked.

#include "framework/forms/frKrVuoto.h"

class QMenu;
class TKrDBGrid;
class TKrDataSetAction;
class TKrDataSource;
class TKrPageControl;

class TfrKrDB : public TfrKrBase {
    Q_OBJECT
public:
    explicit TfrKrDB(QWidget* parent = nullptr);

    TKrDataSource* xdsMain;

    TKrDataSetAction* xacFirst;
    TKrDataSetAction* xacPrior;
    TKrDataSetAction* xacNext;
    TKrDataSetAction* xacLast;
    TKrDataSetAction* xacInsert;
    TKrDataSetAction* xacDelete;
    TKrDataSetAction* xacEdit;
    TKrDataSetAction* xacPost;
    TKrDataSetAction* xacCancel;
    TKrDataSetAction* xacRefresh;
    TKrDataSetAction* xacTrash;
    TKrDataSetAction* xacSetDisable;

    // The frame's actions, in order (the record actions first; a concrete frame adds its own).
    QList<QAction*> alFrame;
    void AddAction(QAction* action);

    QMenu* miRecord;
    QMenu* miArchivioCorrente;
    // Rebuilds "Archivio corrente" from the tool bar's buttons, in order.
    void RebuildRecordMenu();

    void FrameEntered() override;
};

class TfrKrDBRW : public TfrKrDB {
    Q_OBJECT
public:
    explicit TfrKrDBRW(QWidget* parent = nullptr);

    QAction* sep1;
    QAction* sep2;
    TKrPageControl* pcMain;
    QWidget* tsGrid;
    QWidget* tsDetail;

    TKrPageControl* PageControl() const override;
};

class TfrKrDBRWGrid : public TfrKrDBRW {
    Q_OBJECT
public:
    explicit TfrKrDBRWGrid(QWidget* parent = nullptr);

    TKrDBGrid* grFrame;

    // Enter in the grid: edits the row when the Edit action is enabled, else says it cannot.
    void EnterInGrid();
};

class TfrKrDBROGrid : public TfrKrDBRWGrid {
    Q_OBJECT
public:
    explicit TfrKrDBROGrid(QWidget* parent = nullptr);
};
