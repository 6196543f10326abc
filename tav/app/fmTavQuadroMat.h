#pragma once

// "Quadro Materie": the board of one subject chosen from the list, on the assigned or the
// proposed grades; its print, and the charts of the subject in a window of their own.

#include "tav/core/subjectboard.h"

#include "framework/forms/fmKrChildGen.h"

#include "platform/report/document.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class TfmTavMaterieGrafici;

// The subject board as a table model: the cells' texts, colours and alignment.
class TavSubjectModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetBoard(tav::SubjectBoard board);
    const tav::SubjectBoard& Board() const { return m_board; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    tav::SubjectBoard m_board;
};

class TfmTavQuadroMat : public TfmKrChildBase {
    Q_OBJECT
public:
    explicit TfmTavQuadroMat(QWidget* owner = nullptr);

    QLabel* lbTitolo;
    QLabel* lbMateria;
    QComboBox* cbMaterie; // the subjects; "---------------------" until one is chosen
    QLabel* lbRiferimento;
    QComboBox* cbRiferimento; // "Calcola sui Voti Assegnati", "Calcola sui Voti Proposti"
    QTableView* grGrid;
    QPushButton* sbGrafici; // "Visualizza i grafici della materia selezionata"
    QAction* actStampa;

    TavSubjectModel* Model() const { return m_model; }
    // The chosen subject (empty while none is).
    QString Subject() const;
    tav::ScoreBasis Basis() const;

    // Rebuilds the board of the chosen subject on the chosen basis (nothing without one).
    void Redraw();
    // Opens the charts of the chosen subject, modal, freed when closed; nullptr without a
    // subject.
    TfmTavMaterieGrafici* ShowCharts();

    // The board's print laid out; nothing without a subject.
    std::optional<rpt::Document> BoardPrint() const;
    void Print();

protected:
    void Creating() override;

private:
    TavSubjectModel* m_model;
    std::vector<tav::SubjectRow> m_rows;
    std::vector<tav::GeneralRow> m_general;
};
