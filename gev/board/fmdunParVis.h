#pragma once

// "Parametri visualizzazione": the look of one board page. Opens on the section of the page's
// grid, applies to the grid on "Applica" and "OK" (sizes, headings, scrolling, font and its
// colour, highlights and the three colours), and writes the section on "OK" only. The
// window's switches (grade/proposal contrast, subjects with a debt) and the two class flags
// are the caller's: it reads them from the getters when Applied is emitted.

#include "framework/forms/fmKrDialog.h"

#include <QFont>

#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class TdmdunParVis;
class TvikStringGrid;

class TfmdunParVis : public TfmKrOkCancApplyDlg {
    Q_OBJECT
public:
    // `annoFinale`: the final-year flag; `creditiPrecedenti`: credits of earlier years may be
    // changed.
    TfmdunParVis(TvikStringGrid* grid, TdmdunParVis& parVis, bool annoFinale, bool creditiPrecedenti,
                 QWidget* parent = nullptr);

    QComboBox* cbDesMat;
    QLabel* laDesCmp;
    QComboBox* cbDesCmp;
    QSpinBox* seFCol;
    QSpinBox* seCol;
    QSpinBox* seRow;
    QRadioButton* rbOrizzontale;
    QRadioButton* rbVerticale;
    QPushButton* bbFont;
    QCheckBox* cbEvRowCol;
    QCheckBox* cbEvInsuff;
    QCheckBox* cbEvContr;
    QCheckBox* cbEvMatDeb;
    QLabel* shInsuf;
    QLabel* shDebiti;
    QLabel* shTraccia;
    QPushButton* bbInsuf;
    QPushButton* bbDebiti;
    QPushButton* bbTraccia;
    QCheckBox* cbAnnoFinale;
    QCheckBox* cbCreditiPrecedenti;

    // What the last Apply set, for the window of the grid and the class flags. A window
    // switch is given only by a page that offers its box (nothing otherwise).
    std::optional<bool> Contrasto() const;
    std::optional<bool> MaterieConDebito() const;
    bool AnnoFinale() const { return m_annoFinale; }
    bool CreditiPrecedenti() const { return m_creditiPrecedenti; }

    // The font and colours the dialog holds now (samples included).
    QFont GridFont() const { return m_font; }
    std::int32_t FontColor() const { return m_fontColor; }
    std::int32_t ColorInsuf() const { return m_colorInsuf; }
    std::int32_t ColorDebiti() const { return m_colorDebiti; }
    std::int32_t ColorTraccia() const { return m_colorTraccia; }

signals:
    // Emitted at the end of every Apply ("Applica" and "OK").
    void Applied();

public slots:
    void accept() override;

protected:
    void Apply() override;

private:
    void load();
    void changeColour(std::int32_t& colour, QLabel* sample);
    void showSample(QLabel* sample, std::int32_t colour);
    void writeSection();

    TvikStringGrid* m_grid;
    TdmdunParVis& m_parVis;
    QFont m_font;
    std::int32_t m_fontColor = 0;
    std::int32_t m_colorInsuf = 0;
    std::int32_t m_colorDebiti = 0;
    std::int32_t m_colorTraccia = 0;
    bool m_contrasto = false;
    bool m_materieConDebito = false;
    bool m_annoFinale = false;
    bool m_creditiPrecedenti = false;
};
