#pragma once

// "Quadro generale": a line per student with averages, scores, debts, outcome, conduct,
// absences and credit, and the class line; the basis of the scores is chosen in a list. The
// print previews the board through the report engine.

#include "tav/core/generalboard.h"

#include "framework/forms/fmKrChildGen.h"

#include "platform/report/document.h"

#include <QAbstractTableModel>

#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QTableView;

// The board as a table model: the cells' texts, colours and alignment.
class TavBoardModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetBoard(tav::GeneralBoard board);
    const tav::GeneralBoard& Board() const { return m_board; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    tav::GeneralBoard m_board;
};

class TfmTavQuadroGen : public TfmKrChildBase {
    Q_OBJECT
public:
    explicit TfmTavQuadroGen(QWidget* owner = nullptr);

    QLabel* lbTitolo;
    QLabel* lbRiferimento;
    QComboBox* cbRiferimento; // "Calcola sui Voti Assegnati", "Calcola sui Voti Proposti"
    QTableView* grGrid;
    QAction* actStampa;

    TavBoardModel* Model() const { return m_model; }

    // Reads "generale.cds" again and rebuilds the board on the chosen basis.
    void Redraw();

    // The board's print laid out; nothing when the folder lacks either data file.
    std::optional<rpt::Document> BoardPrint();
    // Previews the board's print in a window of its own.
    void Print();

protected:
    // The window takes the whole area of the main window.
    void Creating() override;

private:
    TavBoardModel* m_model;
    bool m_loaded = false;
};
