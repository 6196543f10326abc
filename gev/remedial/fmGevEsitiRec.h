#pragma once

// "Esiti dei recuperi": the outcome of every student's remedial work in one phase, a grid of
// students by subjects whose cells are filled with the colour of the outcome. A cell with
// remedial work shows its type and takes an outcome from the list; outcomes can also be taken
// from the taxonomy values. Editing is enabled while "Abilita modifiche fase selezionata" is
// ticked, which it is for the phase chosen for outcome entry.

#include "gev/remedial/recstore.h"
#include "gev/remedial/remedialdata.h"

#include "framework/forms/fmKrChildGen.h"
#include "platform/datapacket/table.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TKrDBGrid;
class TKrDataSource;

class TfmGevEsitiRec : public TfmKrChildGen {
    Q_OBJECT
public:
    explicit TfmGevEsitiRec(QWidget* owner = nullptr, const QString& workFolder = QString());
    ~TfmGevEsitiRec() override;

    QComboBox* cbFase;
    QCheckBox* cbAbilita;
    QLabel* laTipo;
    QComboBox* cbEsito;
    QPushButton* sbTassonomie;
    QPushButton* sbCancella;
    TKrDBGrid* grGriglia;

    // A cell of the grid: whether it has remedial work and the weight of its outcome (-1 none).
    struct CellValue {
        bool has = false;
        std::optional<int> weight;
    };
    CellValue Value(int row, int column) const;
    QColor Colour(int row, int column) const;

    void SelectPhase(int index);
    void ChooseOutcome(int index);
    void ClearOutcome();
    void ImportTaxonomies();
    void Rebuild();

protected:
    void Creating() override;

private:
    void load();
    void selectCell();
    void applyEnabled();
    std::optional<remedial::RecKey> currentKey() const;
    int phase() const;

    QString m_folder;
    remedial::RecStore m_store;
    remedial::SessionInfo m_session;
    QList<remedial::RecType> m_types;
    QList<remedial::Outcome> m_outcomes;
    QList<remedial::OutcomeColumn> m_columns;
    QList<remedial::Student> m_students;
    QList<QList<CellValue>> m_cells;
    dpk::Table m_rows;
    TKrDataSource* m_source;
    int m_outcomePhase = 0;
    bool m_building = false;
};
