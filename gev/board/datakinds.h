#pragma once

// The kinds of data the board pages edit and what each kind is: one row of facts per kind,
// read through DatiDelTipo. Widget-free.

#include <QString>
#include <QStringView>

#include <array>

// Data kinds (TipoDati). tdNessuno: a grid without cell records of its own.
enum TdunTipoDati {
    tdNessuno = -1,
    tdVoti = 0,
    tdVotiProposti = 1,
    tdTassonomie = 2,
    tdAssenze = 3,
    tdAiuti = 4,
    tdNote = 5,
    tdCrediti = 6,
    tdDebiti = 7,
    tdGiudizio = 8,
    tdEsitoFinale = 9,
};

// Layout kinds (TipoCar).
enum TdunTipoCar { tcClasse = 0, tcAlunno = 1 };

// The record type of a data cell of a kind.
enum class TdunRecordCella { Nessuno, Voto, Nota, Debito, Credito };

struct TdunDatiTipo {
    TdunTipoDati tipo;
    QStringView file;       // the page's file in the work folder
    QStringView copia;      // the working copy of the class board; empty: none
    QStringView titolo;     // the caption of the class board's page, for messages about its file
    QStringView domanda;    // the question before saving; empty: the page asks none yet
    TdunRecordCella record; // the record of a data cell
    bool livelli;           // values are levels of a component's scale; components head the columns
    bool controlla;         // a refused value holds the user before a save or a page change
    bool selezione;         // "Selezione dati..." (the value picker)
    bool intestaMaterie;    // the subject headings follow DescrRow1
    bool rigaAiuto;         // the grid shows a help line for a data cell
    bool larghezzePropri;   // the grid sizes its own columns (nColDim ignored)
};

namespace board::detail {
using R = TdunRecordCella;
// clang-format off
inline constexpr std::array<TdunDatiTipo, 10> kDatiTipo{{
    // tipo          file           copia            titolo           domanda                                        record      livel. contr. selez. intMat rigaAi largh.
    {tdVoti,         u"ClsVot.xml", u"TmpClsVot.xml", u"Voti",          u"Confermi il salvataggio dei voti?",          R::Voto,    true,  true,  true,  true,  true,  false},
    {tdVotiProposti, u"ClsVtp.xml", u"TmpClsVtp.xml", u"Voti proposti", u"Confermi il salvataggio dei voti proposti?", R::Voto,    true,  true,  true,  true,  true,  false},
    {tdTassonomie,   u"ClsTas.xml", u"",              u"Tassonomie",    u"Confermi il salvataggio delle tassonomie?",  R::Voto,    true,  true,  true,  true,  true,  false},
    {tdAssenze,      u"ClsAss.xml", u"",              u"Assenze",       u"Confermi il salvataggio delle assenze?",     R::Voto,    false, true,  false, true,  true,  false},
    {tdAiuti,        u"ClsAiu.xml", u"",              u"Aiuti",         u"Confermi il salvataggio degli aiuti?",       R::Voto,    false, true,  false, true,  true,  false},
    {tdNote,         u"ClsNot.xml", u"",              u"",              u"",                                           R::Nota,    false, false, true,  true,  true,  false},
    {tdCrediti,      u"ClsCre.xml", u"",              u"",              u"",                                           R::Credito, false, true,  true,  false, true,  false},
    {tdDebiti,       u"ClsDeb.xml", u"",              u"",              u"",                                           R::Debito,  false, false, true,  true,  true,  false},
    {tdGiudizio,     u"ClsGdz.xml", u"",              u"",              u"",                                           R::Nessuno, false, false, true,  false, false, true},
    {tdEsitoFinale,  u"ClsFin.xml", u"",              u"",              u"",                                           R::Nessuno, false, false, true,  false, false, false},
}};
// clang-format on
inline constexpr TdunDatiTipo kNessuno{tdNessuno, u"",   u"",   u"",  u"",   R::Nessuno,
                                       false,     false, false, true, false, false};

constexpr bool ordered() {
    for (std::size_t i = 0; i < kDatiTipo.size(); ++i)
        if (kDatiTipo[i].tipo != TdunTipoDati(i))
            return false;
    return true;
}
static_assert(ordered(), "one row per data kind, in the order of TdunTipoDati");
} // namespace board::detail

// The facts of a data kind; a kind outside the table (tdNessuno) has none of them.
constexpr const TdunDatiTipo& DatiDelTipo(TdunTipoDati tipo) {
    return tipo >= 0 && std::size_t(tipo) < board::detail::kDatiTipo.size()
               ? board::detail::kDatiTipo[std::size_t(tipo)]
               : board::detail::kNessuno;
}
