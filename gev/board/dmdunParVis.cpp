/*
 * Keeps the board's visualisation parameters as children of one object, all bound to a single INI
 * file whose location comes from SettingFile. The constructor builds each parameter through the
 * parameter helper with its object name and key, then points the file at its path and fallback and
 * asks it to write at once. ImpostaSezione must run before values are read: it moves every
 * parameter to the section named after the data kind and layout kind, sets their defaults, and
 * reads the three colours into m_colori and the process-wide ColoreInsufficienze, ColoreDebiti and
 * ColoreTraccia.
 */
#include "gev/board/dmdunParVis.h"

#include "framework/forms/KrExceptions.h"
#include "framework/params/KrColor.h"
#include "gev/classdata/dunUSGConst.h"

namespace {

// Creates a parameter with owner as its parent, so ImpostaSezione finds it through findChildren
// and it is destroyed with the owner; name becomes the object name and ident the key inside the
// section.
template <typename Par> Par* parameter(QObject* owner, TKrCFGFile* file, const char* name, const char* ident) {
    auto* p = new Par(owner);
    p->setObjectName(QLatin1String(name));
    p->SetIdent(QLatin1String(ident));
    p->SetCFGFile(file);
    return p;
}

} // namespace

KrSettingFileLocation TdmdunParVis::SettingFile() { return KrSettingFile(QStringLiteral("gevParVis.ini")); }

// xifParVis is declared first in the class, so it is built before the parameters below that
// receive it; reordering the declarations would hand them an unset pointer.
TdmdunParVis::TdmdunParVis(QObject* owner)
    : QObject(owner), xifParVis(new TKrINIFile(this)),
      xpiFCol(parameter<TKrParInteger>(this, xifParVis, "xpiFCol", "FCol")),
      xpiCol(parameter<TKrParInteger>(this, xifParVis, "xpiCol", "Col")),
      xpiRow(parameter<TKrParInteger>(this, xifParVis, "xpiRow", "Row")),
      xpbScorr(parameter<TKrParBool>(this, xifParVis, "xpbScorr", "Scorr")),
      xpfFont(parameter<TKrParFont>(this, xifParVis, "xpfFont", "Font")),
      xpiDesMat(parameter<TKrParInteger>(this, xifParVis, "xpiDesMat", "DesMat")),
      xpiDesCmp(parameter<TKrParInteger>(this, xifParVis, "xpiDesCmp", "DesCmp")),
      xpbEvRowCol(parameter<TKrParBool>(this, xifParVis, "xpbEvRowCol", "EvRowCol")),
      xpbEvInsuff(parameter<TKrParBool>(this, xifParVis, "xpbEvInsuff", "EvInsuff")),
      xpbEvContr(parameter<TKrParBool>(this, xifParVis, "xpbEvContr", "EvContr")),
      xpbEvMatDeb(parameter<TKrParBool>(this, xifParVis, "xpbEvMatDeb", "EvMatDeb")),
      xpsColorInsuf(parameter<TKrParString>(this, xifParVis, "xpsColorInsuf", "ColorInsuf")),
      xpsColorDebiti(parameter<TKrParString>(this, xifParVis, "xpsColorDebiti", "ColorDebiti")),
      xpsColorTraccia(parameter<TKrParString>(this, xifParVis, "xpsColorTraccia", "ColorTraccia")) {
    setObjectName(QStringLiteral("dmdunParVis"));
    xifParVis->setObjectName(QStringLiteral("xifParVis"));
    const KrSettingFileLocation file = SettingFile();
    xifParVis->SetFileName(file.fileName);
    xifParVis->SetFallbackFileName(file.fallback);
    xifParVis->SetScriviSempre(true);
    // The font default does not depend on the section, so it is set once here rather than in
    // ImpostaSezione.
    xpfFont->Default = DefaultFont();
    xpfFont->DefaultColor = clWindowText;
}

QFont TdmdunParVis::DefaultFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}

// tipoCar 1 is the single-student layout; for example tdNote gives 120 there and 20 on any other
// layout, while tdGiudizio and tdEsitoFinale ignore the layout and unknown kinds get 20.
int TdmdunParVis::DefaultCol(TdunTipoDati tipoDati, int tipoCar) {
    const bool single = tipoCar == 1;
    switch (tipoDati) {
    case tdVoti:
    case tdVotiProposti:
    case tdTassonomie:
    case tdAssenze:
    case tdAiuti: return single ? 70 : 20;
    case tdNote: return single ? 120 : 20;
    case tdCrediti: return single ? 55 : 60;
    case tdDebiti: return single ? 60 : 50;
    case tdGiudizio: return 400;
    case tdEsitoFinale: return 300;
    default: return 20;
    }
}

int TdmdunParVis::DefaultFCol(TdunTipoDati tipoDati, int tipoCar) {
    // Only credits on the single-student layout narrow column 0 to 80; every other pair of kinds
    // gets 200.
    return tipoDati == tdCrediti && tipoCar == 1 ? 80 : 200;
}

// The error text names the colour text, the key, m_section and the file, so the section must
// already be chosen, as ImpostaSezione does before calling this.
std::int32_t TdmdunParVis::readColour(TKrParString* parameter) {
    const QString text = parameter->AsString();
    bool ok = false;
    const std::int32_t colour = KrColorFromText(text, &ok);
    if (!ok)
        throw EKrError(QStringLiteral("Il colore \"%1\" della chiave \"%2\" (sezione \"%3\" di %4) non è valido.")
                           .arg(text, parameter->Ident(), m_section, xifParVis->FileName()));
    return colour;
}

void TdmdunParVis::ImpostaSezione(TdunTipoDati tipoDati, int tipoCar) {
    // The enum's integer value and the layout kind joined by an underscore: data kind 6 with
    // tipoCar 1 gives "6_1".
    m_section = QString::number(int(tipoDati)) + QLatin1Char('_') + QString::number(tipoCar);
    // Every parameter is a direct child of this object, so all of them switch to the new section.
    for (TKrPar* p : findChildren<TKrPar*>(Qt::FindDirectChildrenOnly))
        p->SetSection(m_section);

    // The defaults are set after the section switch, so the reads that follow fall back to the
    // values of this data kind and layout kind.
    xpbEvRowCol->Default = false;
    xpbEvInsuff->Default = false;
    xpbEvContr->Default = false;
    xpbEvMatDeb->Default = false;
    xpsColorInsuf->Default = QStringLiteral("clRed");
    xpsColorDebiti->Default = QStringLiteral("clYellow");
    xpsColorTraccia->Default = QStringLiteral("clAqua");
    xpiFCol->Default = DefaultFCol(tipoDati, tipoCar);
    xpiRow->Default = 18;
    xpbScorr->Default = true;
    xpiCol->Default = DefaultCol(tipoDati, tipoCar);
    xpiDesMat->Default = 1;
    xpiDesCmp->Default = 1;

    // All three colours are read before the assignment, so if one raises EKrError, m_colori and
    // the three globals keep their earlier values while the section has already changed.
    m_colori = {readColour(xpsColorInsuf), readColour(xpsColorDebiti), readColour(xpsColorTraccia)};
    ColoreInsufficienze = m_colori.Insufficienze;
    ColoreDebiti = m_colori.Debiti;
    ColoreTraccia = m_colori.Traccia;
}
