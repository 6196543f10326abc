/*
 * Describes each kind of value picker in one table, finds a kind's entry and reads a list kind's
 * choices from its work file. Each row of kSelettori gives a kind's title, editor, source file,
 * row filter, the fields read for id, long text, short text and extra value, two list columns,
 * whether it lists teachers, another kind named in its "istituto" column (or selNessuno) and a
 * button flag. DatiDelSelettore and TipiSelettore only read the table. CaricaScelte filters the
 * file's rows through rigaScelta with the caller's scope.
 */
#include "gev/board/pickerchoices.h"

#include "gev/classdata/workfolder.h"
#include "platform/datapacket/table.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace board {

namespace {

using E = EditorSelettore;
using R = RigheScelte;

// A default-built column fills a slot of a pair that has no column; teacher lists use only their
// first slot, and non-list kinds use neither.
constexpr ColonnaSelettore kNessuna{};
// Each list kind shows two columns, in the order of its pair.
constexpr std::array<ColonnaSelettore, 2> kLivelli{{{u"Descrizione lunga", 170}, {u"Descrizione breve", 100}}};
constexpr std::array<ColonnaSelettore, 2> kDocenti{{{u"Nominativo", 250}, kNessuna}};
constexpr std::array<ColonnaSelettore, 2> kStati{{{u"Descrizione", 170}, {u"Stato", 100}}};
constexpr std::array<ColonnaSelettore, 2> kEsiti{{{u"Descrizione lunga", 170}, {u"Descrizione breve", 100}}};
constexpr std::array<ColonnaSelettore, 2> kSenzaLista{{kNessuna, kNessuna}};

// clang-format off
constexpr DatiSelettore kSelettori[] = {
    // tipo                   titolo                 editor         file                  righe                 testo                breve                  id             extra         colonne      docenti istituto                  bottone
    {selLivelloVoti,          u"Seleziona Livello",  E::Lista,      u"LivVot_Tas.xml",    R::LivelliVoti,       u"sValLDesc",        u"sValSDesc",          u"iValId",     u"",          kLivelli,    false,  selNessuno,               false},
    {selLivelloProposte,      u"Seleziona Livello",  E::Lista,      u"LivVtp.xml",        R::LivelliScala,      u"sValLDesc",        u"sValSDesc",          u"iValId",     u"",          kLivelli,    false,  selNessuno,               false},
    {selLivelloTassonomie,    u"Seleziona Livello",  E::Lista,      u"LivVot_Tas.xml",    R::LivelliTassonomie, u"sValLDesc",        u"sValSDesc",          u"iValId",     u"",          kLivelli,    false,  selNessuno,               false},
    {selDocenteNota,          u"Seleziona docente",  E::Lista,      u"DocCls.xml",        R::DocentiClasse,     u"sDocNome",         u"",                   u"iAnaId",     u"",          kDocenti,    true,   selDocenteNotaIst,        true},
    {selDocenteNotaIst,       u"Seleziona docente",  E::Lista,      u"DocIst.xml",        R::Tutte,             u"sDocNome",         u"",                   u"iAnaId",     u"",          kDocenti,    true,   selNessuno,               true},
    {selDataNota,             u"Seziona data",       E::Calendario, u"",                  R::Tutte,             u"",                 u"",                   u"",           u"",          kSenzaLista, false,  selNessuno,               false},
    {selDataDebitoAttr,       u"Seziona data",       E::Calendario, u"",                  R::Tutte,             u"",                 u"",                   u"",           u"",          kSenzaLista, false,  selNessuno,               false},
    {selDataDebitoVer,        u"Seziona data",       E::Calendario, u"",                  R::Tutte,             u"",                 u"",                   u"",           u"",          kSenzaLista, false,  selNessuno,               false},
    {selTestoNota,            u"Inserisci nota",     E::Testo,      u"",                  R::Tutte,             u"",                 u"",                   u"",           u"",          kSenzaLista, false,  selNessuno,               false},
    {selTipoDebito,           u"Tipo debito",        E::Lista,      u"DebTip.xml",        R::Tutte,             u"sDtdLDesc",        u"sDtpLDescCorvex",    u"iDtpDtdId",  u"",          kStati,      false,  selNessuno,               false},
    {selEsitoDebito,          u"Esito debito",       E::Lista,      u"DebEsi.xml",        R::Tutte,             u"sDedLDesc",        u"sDesLDescCorvex",    u"iDesDedId",  u"",          kStati,      false,  selNessuno,               false},
    {selDocenteDebitoAttr,    u"Seleziona docente",  E::Lista,      u"DocCls.xml",        R::DocentiClasse,     u"sDocNome",         u"",                   u"iAnaId",     u"",          kDocenti,    true,   selDocenteDebitoAttrIst,  true},
    {selDocenteDebitoVer,     u"Seleziona docente",  E::Lista,      u"DocCls.xml",        R::DocentiClasse,     u"sDocNome",         u"",                   u"iAnaId",     u"",          kDocenti,    true,   selDocenteDebitoVerIst,   true},
    {selDocenteDebitoAttrIst, u"Seleziona docente",  E::Lista,      u"DocIst.xml",        R::Tutte,             u"sDocNome",         u"",                   u"iAnaId",     u"",          kDocenti,    true,   selNessuno,               true},
    {selDocenteDebitoVerIst,  u"Seleziona docente",  E::Lista,      u"DocIst.xml",        R::Tutte,             u"sDocNome",         u"",                   u"iAnaId",     u"",          kDocenti,    true,   selNessuno,               true},
    {selNotaDebito,           u"Inserisci nota",     E::Testo,      u"",                  R::Tutte,             u"",                 u"",                   u"",           u"",          kSenzaLista, false,  selNessuno,               false},
    {selEncomio,              u"Encomio",            E::Lista,      u"Enc_Encomio.xml",   R::Tutte,             u"sEncLDesc",        u"sEncSDesc",          u"iEncId",     u"",          kLivelli,    false,  selNessuno,               false},
    {selNotaCredito,          u"Inserisci nota",     E::Testo,      u"",                  R::Tutte,             u"",                 u"",                   u"",           u"",          kSenzaLista, false,  selNessuno,               false},
    {selGiudizio,             u"Inserisci nota",     E::Testo,      u"",                  R::Tutte,             u"",                 u"",                   u"",           u"",          kSenzaLista, false,  selNessuno,               false},
    {selEsito,                u"Esito",              E::Lista,      u"Esi_Esito.xml",     R::Tutte,             u"sStaFinDettLDesc", u"sStaFinDettSDesc",   u"iPosFinId",  u"iStaFinId", kEsiti,      false,  selNessuno,               false},
};
// clang-format on

// Whether the current row of `t` is one of the kind's choices.
bool rigaScelta(const dpk::Table& t, RigheScelte righe, const AmbitoScelte& ambito) {
    // Reads a field of the row the table currently stands on as an integer.
    auto num = [&t](QStringView field) { return t.field(field).asInt(); };
    // Only the filter named by `righe` is tested. For example, a row with iCmpScaTass 1 and
    // iCmpScaId 4 passes LivelliTassonomie when the scope's iCmpScaId is 4 but fails LivelliVoti,
    // while LivelliScala ignores iCmpScaTass.
    switch (righe) {
    case R::Tutte: return true;
    case R::LivelliVoti: return num(u"iCmpScaTass") == 0 && num(u"iCmpScaId") == ambito.iCmpScaId;
    case R::LivelliTassonomie: return num(u"iCmpScaTass") == 1 && num(u"iCmpScaId") == ambito.iCmpScaId;
    case R::LivelliScala: return num(u"iCmpScaId") == ambito.iCmpScaId;
    case R::DocentiClasse: return num(u"iClsId") == ambito.iClsId;
    }
    // Reached only when `righe` holds a value outside the named cases; such a row is not a choice.
    return false;
}

} // namespace

// A linear scan of the table. The pointer refers to the static table, so it stays valid for the
// whole run. A kind with no row, such as selNessuno, gives nullptr.
const DatiSelettore* DatiDelSelettore(TipoSelettore tipo) {
    for (const DatiSelettore& d : kSelettori)
        if (d.tipo == tipo)
            return &d;
    return nullptr;
}

// All 20 kinds of the table, in table order.
QList<TipoSelettore> TipiSelettore() {
    QList<TipoSelettore> kinds;
    for (const DatiSelettore& d : kSelettori)
        kinds << d.tipo;
    return kinds;
}

QList<VoceSelettore> CaricaScelte(const DatiSelettore& dati, const QString& folder, const AmbitoScelte& ambito) {
    QList<VoceSelettore> voci;
    // Calendar and text kinds have no file, so they get no choices.
    if (dati.editor != EditorSelettore::Lista)
        return voci;
    dpk::Table t;
    t.open(classdata::workFilePath(folder, dati.file.toString()));
    // Teacher kinds name no short field, so their entries keep an empty short text.
    const bool conBreve = !dati.campoBreve.isEmpty();
    // The extra value is read only when the kind names a field and the file has that column; only
    // selEsito names one (iStaFinId). A null value in that column gives an empty extra.
    const bool conExtra = !dati.campoExtra.isEmpty() && t.hasField(dati.campoExtra);
    // Teacher entries already taken, keyed by id and name together.
    QSet<std::pair<int, QString>> visti;
    for (t.first(); !t.eof(); t.next()) {
        if (!rigaScelta(t, dati.righe, ambito))
            continue;
        VoceSelettore v{.id = int(t.field(dati.campoId).asInt()),
                        .testo = t.field(dati.campoTesto).asString(),
                        .breve = conBreve ? t.field(dati.campoBreve).asString() : QString(),
                        .extra = conExtra && !t.field(dati.campoExtra).isNull() ? t.field(dati.campoExtra).asString()
                                                                                : QString()};
        // For teacher kinds, a row repeating an id and name already listed is skipped, so a
        // teacher in several rows appears once. The same id with a different name is kept as a
        // separate entry.
        if (dati.docenti) {
            const std::pair<int, QString> chiave{v.id, v.testo};
            if (visti.contains(chiave))
                continue;
            visti.insert(chiave);
        }
        // Entries keep the file's row order.
        voci << std::move(v);
    }
    return voci;
}

} // namespace board
