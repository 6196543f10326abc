#pragma once

// The value picker: a small tool window that stays on top of the boards while the user works.
// It follows the current cell of a board page, offers the choices that fit it (a list of
// levels, teachers or outcomes, a calendar or a text box), hands the chosen value to the page
// ("Assegna") and moves on. The program has at most one; each page's "Selezione dati..."
// makes it or makes it follow that page. The page is asked for its current cell at every
// action, so a page reloaded in place or moved by the keyboard is never out of step.
//
// TfmdunSelItemEsito, the outcome picker of the class board's side summary, is the same window
// over the summary's rows instead of a page's cells.

#include "framework/forms/fmKrDialog.h"
#include "gev/board/pickerchoices.h"
#include "gev/board/pickervalue.h"

#include <QPointer>

class QAction;
class QCalendarWidget;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TdmdunActivations;
class TfrdunCarBs;
class TfrdunEsMeCr;

class TfmdunSelItem : public TfmKrDialog {
    Q_OBJECT
public:
    // "Selezione dati..." of a page: the program's picker, made when none is open, follows the
    // page's current cell and shows (and takes the keyboard when `attiva`).
    static TfmdunSelItem* SelezioneDati(TfrdunCarBs* page, bool attiva = true);
    // The program's picker; nullptr when none is open.
    static TfmdunSelItem* Aperto();
    // Closes the program's picker when one is open (the closing of a board).
    static void Chiudi();
    // While the picker is open: a mouse button released on a page's grid makes it follow the
    // page; the focus entering a page shows it and makes it follow the page, or hides it for
    // a page that offers nothing to choose.
    static void RilascioMouse(TfrdunCarBs* page);
    static void PaginaEntrata(TfrdunCarBs* page);

    QToolBar* tbPicker;
    QAction* aPrecedente;      // "Precedente"
    QAction* aSuccessiva;      // "Successiva"
    QCheckBox* cbTuttaColonna; // "Applica a tutta la colonna"
    QTreeWidget* lvItems;      // the list of choices
    QCalendarWidget* mcData;   // the calendar
    QPlainTextEdit* meTesto;   // the text box
    QWidget* paCerca;          // "Cerca" and its line
    QLineEdit* edCerca;
    QPushButton* bbAssegna; // "Assegna"; bbOk is "Chiudi"
    QPushButton* bbDocIst;  // "Doc. istituto"

    board::TipoSelettore Tipo() const { return m_tipo; }
    TfrdunCarBs* Pagina() const;
    // Prepares the window for a kind: the list is built again only for another kind, or for
    // levels of another scale (`iScaId`); the current value is selected in it.
    void ImpostaTipo(board::TipoSelettore tipo, int iScaId = 0);

    // "Assegna": the choice goes into the page's current cell, then the selection moves on.
    virtual void Assegna();
    // "Successiva", "Precedente": the selection only moves.
    virtual void Sposta(bool avanti);

protected:
    TfmdunSelItem(const QString& folder, int iClsId, QWidget* parent);

    // The choice shown now; kind selNessuno when there is none.
    board::SceltaSelettore SceltaCorrente() const;
    // The list gets a hidden third column "staFin" with each item's extra value.
    void SetColonnaStato(bool on) { m_colonnaStato = on; }
    // Places the window beside the boards, at its first showing.
    void mettiAccanto();

private:
    void segui(TfrdunCarBs* page);
    void mostraValore(const board::ValoreSelettore& valore, bool dopoSpostamento);
    bool serve(const board::ValoreSelettore& valore) const;
    void ricostruisci(board::TipoSelettore tipo);
    void selezionaValore();
    void aggiornaAssegna();
    void cerca(const QString& text);
    void docIstituto();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<TfrdunCarBs> m_pagina;
    QString m_cartella;
    int m_iClsId = 0;
    board::TipoSelettore m_tipo = board::selNessuno;
    int m_scala = 0;  // the scale the level list was built for
    int m_cmpSca = 0; // the component scale whose levels it lists
    int m_valore = 0; // the id to select in the list
    double m_data = 0;
    QString m_testo;
    bool m_colonnaStato = false;
};

class TfmdunSelItemEsito : public TfmdunSelItem {
    Q_OBJECT
public:
    // The side summary's double-click: opens the summary's outcome picker over the outcomes
    // of `folder`, unless it has one open already. nullptr when none was opened.
    static TfmdunSelItemEsito* Apri(TfrdunEsMeCr* summary, const QString& folder);

    TfrdunEsMeCr* Riepilogo() const;

    // For the summary's selected student, or every student with "Applica a tutta la colonna":
    // the outcome goes to whoever holds the final outcomes; one student done, the next is
    // selected.
    void Assegna() override;
    // The next or previous student, round the ends.
    void Sposta(bool avanti) override;

private:
    TfmdunSelItemEsito(TfrdunEsMeCr* summary, const QString& folder, QWidget* parent);

    QPointer<TfrdunEsMeCr> m_riepilogo;
};
