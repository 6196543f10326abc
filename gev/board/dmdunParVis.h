#pragma once

// The visualisation settings of the board pages, one section of root + "ETC/gevParVis.ini"
// per data kind and layout kind ("0_0" the class board's grades, "6_1" the single-student
// credits). Every parameter points at the selected section; ImpostaSezione selects one, sets
// its defaults and reloads the process-wide colours from it. Values set are written at once,
// into the user's own copy of the file when the root folder cannot be written.

#include "framework/params/KrCPar.h"
#include "framework/params/KrINIFile.h"
#include "framework/params/KrSettingFiles.h"
#include "gev/board/datakinds.h"
#include "gev/classdata/dunUSGConst.h"

#include <QObject>

class TdmdunParVis : public QObject {
    Q_OBJECT
public:
    explicit TdmdunParVis(QObject* owner = nullptr);

    TKrINIFile* xifParVis;
    TKrParInteger* xpiFCol;        // "FCol": width of column 0
    TKrParInteger* xpiCol;         // "Col": width of the data columns
    TKrParInteger* xpiRow;         // "Row": height of the rows
    TKrParBool* xpbScorr;          // "Scorr": Enter moves along the row
    TKrParFont* xpfFont;           // "Font": the grid font
    TKrParInteger* xpiDesMat;      // "DesMat": subject heading text
    TKrParInteger* xpiDesCmp;      // "DesCmp": component heading text
    TKrParBool* xpbEvRowCol;       // "EvRowCol": frame the selected row and column
    TKrParBool* xpbEvInsuff;       // "EvInsuff": colour insufficient grades
    TKrParBool* xpbEvContr;        // "EvContr": grade/proposal contrast
    TKrParBool* xpbEvMatDeb;       // "EvMatDeb": subjects with a debt
    TKrParString* xpsColorInsuf;   // "ColorInsuf"
    TKrParString* xpsColorDebiti;  // "ColorDebiti"
    TKrParString* xpsColorTraccia; // "ColorTraccia"

    // Selects the section of (data kind, layout kind), sets the defaults and reloads
    // ColoreInsufficienze, ColoreDebiti and ColoreTraccia from it. A colour text that names no
    // colour raises EKrError.
    void ImpostaSezione(TdunTipoDati tipoDati, int tipoCar);
    const QString& Sezione() const { return m_section; }
    // The colours of the selected section.
    const TdunColori& Colori() const { return m_colori; }

    // Default of "Col" for a data kind and layout kind.
    static int DefaultCol(TdunTipoDati tipoDati, int tipoCar);
    // Default of "FCol".
    static int DefaultFCol(TdunTipoDati tipoDati, int tipoCar);
    // The default grid font: "MS Sans Serif", 8 points, no style.
    static QFont DefaultFont();

    // The settings file "gevParVis.ini": root + "ETC/", or the user's own copy when the root
    // folder cannot be written (KrSettingFile).
    static KrSettingFileLocation SettingFile();

private:
    std::int32_t readColour(TKrParString* parameter);

    QString m_section;
    TdunColori m_colori;
};
