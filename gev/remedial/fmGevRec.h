#pragma once

// "Recuperi": the remedial work of the whole class in one phase, a grid of students by
// subjects whose cells show the grades and are coloured by the remedial type assigned. Cells
// are assigned by double click, "Assegna recupero" or a digit key (the type of that weight),
// and deleted one by one or all together; "Proponi" and "Converti" replace the phase's work
// with the proposal from the insufficient grades or with the taxonomy values. Every change
// goes through the remedial store; the grid changes only after the file was written.

#include "gev/remedial/recstore.h"
#include "gev/remedial/remedialdata.h"

#include "framework/forms/fmKrChildGen.h"
#include "framework/forms/frKrVuoto.h"
#include "platform/datapacket/table.h"

#include <optional>

class QComboBox;
class QPushButton;
class QToolButton;
class TKrDBDateEdit;
class TKrDBGrid;
class TKrDataSource;

// The assignment detail: the type, the date assigned and "Assegna recupero" (the outcome and
// the date of the check are kept hidden here).
class TfrGevDettRec : public TfrKrVuoto {
    Q_OBJECT
public:
    explicit TfrGevDettRec(QWidget* parent = nullptr);
    ~TfrGevDettRec() override;
    QComboBox* cbTipo;
    TKrDBDateEdit* edDataAttr;
    QComboBox* cbEsito;
    TKrDBDateEdit* edDataVer;
    QPushButton* sbAssegna;

    // Shows the dates of a record (none: today assigned, no check).
    void ShowDates(const QDate& assigned, const QDate& checked);

private:
    dpk::Table m_dates;
    TKrDataSource* m_source;
};

// The class grid.
class TfrGevGrigliaRec : public TfrKrVuoto {
    Q_OBJECT
public:
    explicit TfrGevGrigliaRec(QWidget* parent = nullptr);
    ~TfrGevGrigliaRec() override;
    TKrDBGrid* grGriglia;
    TKrDataSource* Source() const { return m_source; }
    dpk::Table& Rows() { return m_rows; }

private:
    dpk::Table m_rows;
    TKrDataSource* m_source;
};

class TfmGevRec : public TfmKrChildGen {
    Q_OBJECT
public:
    explicit TfmGevRec(QWidget* owner = nullptr, const QString& workFolder = QString());

    QComboBox* cbFase;
    QComboBox* cbMostra;
    QToolButton* sbProponi;
    QToolButton* sbConverti;
    QToolButton* sbCancella;
    QToolButton* sbCancellaTutti;
    TfrGevDettRec* frGevDettRec;
    TfrGevGrigliaRec* frGevGrigliaRec;

    // The cell under the cursor: student and subject indexes of the grid built.
    struct Cell {
        int student = -1;
        int subject = -1;
    };
    std::optional<Cell> CurrentCell() const;
    const remedial::ClassGrid& Grid() const { return m_grid; }
    // The grid column of a subject (-1 when hidden).
    int SubjectColumn(int subject) const { return int(m_columnSubject.indexOf(subject)); }
    // Whether the window may change anything now.
    bool CanEdit() const;

    // The operations, as their buttons and keys run them.
    void Assign();
    void AssignDigit(int digit);
    void DeleteSelected();
    void DeleteAll();
    void Propose();
    void Convert();
    // Builds the grid again from the file, keeping the cursor's cell.
    void Rebuild();

protected:
    void Creating() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    int phase() const;
    void fillRows();
    void refreshCell(const Cell& cell);
    void followCursor();
    void updateEnabled();
    QVariant cellRole(int row, int column, int role) const;

    QString m_folder;
    remedial::RecStore m_store;
    remedial::SessionInfo m_session;
    QList<remedial::RecType> m_types;
    remedial::ClassGrid m_grid;
    QList<int> m_columnSubject; // grid column → subject index (-1: the name)
    bool m_readOnly = false;
    bool m_building = false;
};
