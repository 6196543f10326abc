#pragma once

// The page of the five grade-like kinds: grades, proposals, taxonomies, absences and aids.
// It decides which cells a student may have, checks every value against the levels of the
// cell's grade component, keeps the working copies "TmpClsVot.xml" and "TmpClsVtp.xml" in
// step with every accepted edit (the averages are computed from them), records which grade
// cells were changed, and saves to the work folder.

#include "gev/board/frdunCarBs.h"

#include <QHash>
#include <QMap>
#include <QPair>

#include <deque>
#include <optional>
#include <vector>

class TfrdunEsMeCr;

// One entry of the modification log: a grade cell whose level was changed.
struct TdunModifica {
    int dsRiga = 0;
    int dsColonna = 0;
    int dsModifica = 1; // 1 = changed
    int dsiValId = 0;   // the level the cell had when it was loaded
    int dsiCmpScaId = 0;
};

class TfrdunCarVot : public TfrdunCarBs {
    Q_OBJECT
public:
    TfrdunCarVot(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent = nullptr);
    ~TfrdunCarVot() override;

    QAction* aPass;     // "Passaggio voti proposti a voti", handled by the window
    QAction* tbDebiti;  // "Calcola i crediti"
    QAction* tbTraccia; // "Tracciabilità"
    TfrdunEsMeCr* frdunEsMeCr1;
    // The working copy of the grades or proposals file (class board), indexed on iPkId.
    dpk::Table cdsTmp;
    // Grade cells changed since the class board was created, by (row, column).
    QMap<QPair<int, int>, TdunModifica> cdsModifiche;
    // Off while the credit computation runs the closing checks without closing.
    bool PermessoChiusura = true;

    void Inizializza(int tipoDati) override;
    void Carica() override;
    // Writes the page to its file in one step: when anything fails the file stays as it was.
    // On the class board the working copy is then made again from the saved file.
    void SalvaFile() override;
    void SolaLettura(bool on) override;

    // Makes the working copy again from the saved file and loads it (grades and proposals).
    // The new copy is written beside the old one and takes its place in one step, so a copy
    // that fails leaves the old one as it was; a damaged saved file is reported by its name.
    void RinnovaCopiaDiLavoro();
    // Writes the row student's average into the side summary.
    void AggiornaRiepilogo(int row);
    // The same for every student row.
    void AggiornaRiepiloghi();

    // The working copy's file for a data kind ("TmpClsVot.xml", "TmpClsVtp.xml"); empty for
    // the kinds without one.
    static QString FileCopia(int tipoDati);
    // The working-copy key of a cell that has no stored row yet: negative, so it never meets
    // a stored key, and different for every cell.
    static qint64 ChiaveProvvisoria(int col, int row) { return -(qint64(row) * 65536 + col) - 1; }

protected:
    void SelezioneCella(int col, int row, bool& canSelect) override;
    std::optional<double> MediaStudente(const TRecAna& student) override;

private:
    // A value the working copy holds and the saved file does not (level 0: a cleared cell).
    struct ValoreNonSalvato {
        int iSitId, iClsSesMatId, iCmpScaId;
        TRecVot valore;
    };
    struct Livello {
        int iValId = 0;
        QString sValSDesc;
        QString sValLDesc;
        double iValDato = 0;
        bool bValSuff = false;
        bool bValInMed = false;
    };
    dpk::Table copiaDalFile(QByteArray& bytes) const;
    std::vector<ValoreNonSalvato> valoriNonSalvati() const;
    void recuperaValori(const std::vector<ValoreNonSalvato>& valori);
    // The value of a cell before its edit began: it comes back when the text does (Escape,
    // or the same text typed again).
    struct PrimaDellaModifica {
        int col = -1;
        int row = -1;
        TRecVot rec;
    };
    void caricaLivelli();
    const Livello* livello(int iCmpScaId, const QString& text) const;
    void impostaGriglia();
    // Checks the text of a cell being left and, when it is valid, fills the cell's record; on
    // a refusal `motivo` tells why.
    bool controllaCella(int col, int row, QString* motivo = nullptr);
    void testoModificato(int col, int row, const QString& text);
    void dopoModifica(int col, int row);
    bool sincronizzaCopia(int col, int row);
    void tastoRilasciato(int key);
    void cambiaTracciabilita(bool on);
    void scegliAlunno(int summaryRow);

    std::deque<TRecVot> m_records;
    bool m_scritturaRinviata = false;               // the working copy is written once, by whoever set this
    QHash<int, QList<Livello>> m_livelli;           // each component's levels, in the file's order
    QHash<QPair<int, int>, int> m_livelliOriginali; // level of each cell when loaded
    std::optional<PrimaDellaModifica> m_prima;
    int m_larghezza = 0; // characters of a value the page's file keeps; 0 when it does not say
    // Working-copy rows taken out while their cell was blank, by key: they come back as they
    // were (dates included) when the cell has a value again.
    QHash<qint64, std::vector<dpk::Value>> m_righeTolte;
};
