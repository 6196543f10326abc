/*
 * A modal dialog that edits how one board grid is shown. The constructor builds the controls. load
 * then fills them from the parameter section chosen by the grid's data kind and layout, and
 * disables the controls that kind does not use. Only user edits made after that enable "Applica".
 * The font and colour buttons keep their choices in members, not in controls. Apply pushes
 * everything onto the grid, records the window switches and class flags for the getters, and emits
 * Applied. writeSection, called only from accept, stores the same values back into the section
 * before the dialog closes.
 */
#include "gev/board/fmdunParVis.h"

#include "framework/forms/KrChooser.h"
#include "framework/params/KrColor.h"
#include "gev/board/dmdunParVis.h"
#include "gev/board/dunUSGGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A size from 10 to 400 pixels, typed or changed with the arrows; a typed number outside
// the range is brought to the nearest end when the box is left.
class SizeBox : public QSpinBox {
public:
    explicit SizeBox(QWidget* parent) : QSpinBox(parent) {
        setRange(10, 400);
        setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }
};

// Sets the object name and hands back the same pointer, so creating, naming and storing a widget
// fit one expression. At the spin boxes W is given as QSpinBox so the result matches the member's
// type.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// The grid is not owned. The parameter object is held by reference, so it must outlive the dialog.
// The two flags are shown by load and come back through AnnoFinale and CreditiPrecedenti.
TfmdunParVis::TfmdunParVis(TvikStringGrid* grid, TdmdunParVis& parVis, bool annoFinale, bool creditiPrecedenti,
                           QWidget* parent)
    : TfmKrOkCancApplyDlg(parent), m_grid(grid), m_parVis(parVis), m_annoFinale(annoFinale),
      m_creditiPrecedenti(creditiPrecedenti) {
    setObjectName(QStringLiteral("fmdunParVis"));
    setWindowTitle(QStringLiteral("Parametri visualizzazione"));
    setModal(true);

    auto* layout = new QVBoxLayout(paMain);

    auto* descr = new QFormLayout;
    cbDesMat = named(new QComboBox(paMain), "cbDesMat");
    // The index, not the text, is what is stored and applied. load clamps it to 0..2, so
    // reordering these items changes the meaning of saved values.
    cbDesMat->addItems({QStringLiteral("Codice utente"), QStringLiteral("Sigla"), QStringLiteral("Descrizione ")});
    descr->addRow(QStringLiteral("Descrizione materie:"), cbDesMat);
    laDesCmp = named(new QLabel(QStringLiteral("Descrizione componenti:"), paMain), "laDesCmp");
    cbDesCmp = named(new QComboBox(paMain), "cbDesCmp");
    // As above, but with two items, so load clamps the stored value to 0..1.
    cbDesCmp->addItems({QStringLiteral("Sigla"), QStringLiteral("Descrizione ")});
    descr->addRow(laDesCmp, cbDesCmp);
    layout->addLayout(descr);

    auto* middle = new QHBoxLayout;
    auto* sizes = named(new QGroupBox(QStringLiteral("Dimensione colonne - righe "), paMain), "gbDimensioni");
    auto* sizesLayout = new QFormLayout(sizes);
    seFCol = named<QSpinBox>(new SizeBox(sizes), "seFCol");
    seCol = named<QSpinBox>(new SizeBox(sizes), "seCol");
    seRow = named<QSpinBox>(new SizeBox(sizes), "seRow");
    sizesLayout->addRow(QStringLiteral("Dimensione prima colonna:"), seFCol);
    sizesLayout->addRow(QStringLiteral("Dimensione colonne:"), seCol);
    sizesLayout->addRow(QStringLiteral("Dimensione righe:"), seRow);
    middle->addWidget(sizes);

    auto* right = new QVBoxLayout;
    auto* scroll = named(new QGroupBox(QStringLiteral("Scorrimento "), paMain), "gbScorrimento");
    auto* scrollLayout = new QVBoxLayout(scroll);
    rbOrizzontale = named(new QRadioButton(QStringLiteral("Orizzontale"), scroll), "rbOrizzontale");
    rbVerticale = named(new QRadioButton(QStringLiteral("Verticale"), scroll), "rbVerticale");
    // The group belongs to the dialog and keeps the two scroll directions exclusive.
    auto* scrollGroup = new QButtonGroup(this);
    scrollGroup->addButton(rbOrizzontale);
    scrollGroup->addButton(rbVerticale);
    scrollLayout->addWidget(rbOrizzontale);
    scrollLayout->addWidget(rbVerticale);
    right->addWidget(scroll);
    bbFont = named(new QPushButton(QStringLiteral("Carattere"), paMain), "bbFont");
    right->addWidget(bbFont);
    right->addStretch(1);
    middle->addLayout(right);
    layout->addLayout(middle);

    auto* bottom = new QHBoxLayout;
    auto* highlight = named(new QGroupBox(QStringLiteral("Evidenzia "), paMain), "gbEvidenzia");
    auto* highlightLayout = new QVBoxLayout(highlight);
    cbEvRowCol = named(new QCheckBox(QStringLiteral("Riga - colonna"), highlight), "cbEvRowCol");
    cbEvInsuff = named(new QCheckBox(QStringLiteral("Insufficienze"), highlight), "cbEvInsuff");
    cbEvContr = named(new QCheckBox(QStringLiteral("Contrasto voti - voti proposti"), highlight), "cbEvContr");
    cbEvMatDeb = named(new QCheckBox(QStringLiteral("Materie con debito"), highlight), "cbEvMatDeb");
    for (QCheckBox* box : {cbEvRowCol, cbEvInsuff, cbEvContr, cbEvMatDeb})
        highlightLayout->addWidget(box);
    bottom->addWidget(highlight);

    auto* colours = named(new QGroupBox(QStringLiteral("Colori"), paMain), "gbColori");
    auto* coloursLayout = new QGridLayout(colours);
    // Builds one row: a caption, a framed sample and a "Cambia" button. The created widgets are
    // written back through the reference parameters into the members. Auto-filled background lets
    // showSample colour the sample through its palette.
    auto addColour = [&](int row, const QString& caption, QLabel*& sample, QPushButton*& button, const char* sampleName,
                         const char* buttonName) {
        coloursLayout->addWidget(new QLabel(caption, colours), row, 0);
        sample = named(new QLabel(colours), sampleName);
        sample->setFixedSize(40, 18);
        sample->setFrameShape(QFrame::Box);
        sample->setAutoFillBackground(true);
        coloursLayout->addWidget(sample, row, 1);
        button = named(new QPushButton(QStringLiteral("Cambia"), colours), buttonName);
        coloursLayout->addWidget(button, row, 2);
    };
    addColour(0, QStringLiteral("Insufficienze"), shInsuf, bbInsuf, "shInsuf", "bbInsuf");
    addColour(1, QStringLiteral("Debiti"), shDebiti, bbDebiti, "shDebiti", "bbDebiti");
    addColour(2, QStringLiteral("Tracciabilità"), shTraccia, bbTraccia, "shTraccia", "bbTraccia");
    bottom->addWidget(colours);
    layout->addLayout(bottom);

    cbAnnoFinale = named(new QCheckBox(QStringLiteral("Anno Finale"), paMain), "cbAnnoFinale");
    cbCreditiPrecedenti =
        named(new QCheckBox(QStringLiteral("Abilita modifica crediti precedenti"), paMain), "cbCreditiPrecedenti");
    layout->addWidget(cbAnnoFinale);
    layout->addWidget(cbCreditiPrecedenti);

    // The controls are filled before any signal is connected, so filling them does not enable
    // "Applica".
    load();
    bbApply->setEnabled(false);

    // Changes to what Apply sets enable "Applica".
    for (QSpinBox* box : {seFCol, seCol, seRow})
        connect(box, &QSpinBox::valueChanged, this, &TfmdunParVis::EnableApply);
    for (QComboBox* box : {cbDesMat, cbDesCmp})
        connect(box, &QComboBox::currentIndexChanged, this, &TfmdunParVis::EnableApply);
    // clicked fires only on user action, not on setChecked from code, so load never triggers it.
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{rbOrizzontale, rbVerticale, cbEvRowCol, cbEvInsuff, cbEvContr,
                                                 cbEvMatDeb, cbAnnoFinale, cbCreditiPrecedenti})
        connect(button, &QAbstractButton::clicked, this, &TfmdunParVis::EnableApply);
    connect(bbFont, &QPushButton::clicked, this, [this] {
        const QColor current = KrColorToQColor(m_fontColor);
        // A cancelled chooser returns nothing, and the font and colour stay as they were.
        if (const auto choice = KrChoose().FontAndColor(this, m_font, current, QStringLiteral("Carattere"))) {
            m_font = choice->font;
            // An unchanged colour keeps its notation (a system colour stays one).
            if (choice->color != current)
                m_fontColor = KrColorFromQColor(choice->color);
            EnableApply();
        }
    });
    // Each button edits its own colour member and repaints its own sample.
    connect(bbInsuf, &QPushButton::clicked, this, [this] { changeColour(m_colorInsuf, shInsuf); });
    connect(bbDebiti, &QPushButton::clicked, this, [this] { changeColour(m_colorDebiti, shDebiti); });
    connect(bbTraccia, &QPushButton::clicked, this, [this] { changeColour(m_colorTraccia, shTraccia); });
}

// The controls take the values of the grid's section.
void TfmdunParVis::load() {
    // The section is selected first, so the keys read below belong to this kind and layout.
    const TdunTipoDati kind = m_grid->TipoDati();
    const int layout = m_grid->TipoCar();
    m_parVis.ImpostaSezione(kind, layout);

    seFCol->setValue(m_parVis.xpiFCol->AsInteger());
    seCol->setValue(m_parVis.xpiCol->AsInteger());
    seRow->setValue(m_parVis.xpiRow->AsInteger());
    (m_parVis.xpbScorr->AsBoolean() ? rbOrizzontale : rbVerticale)->setChecked(true);
    m_font = m_parVis.xpfFont->Font();
    m_fontColor = m_parVis.xpfFont->Color();
    // Clamping keeps a stored value in range, for example 5 shows index 2 and -1 shows index 0.
    cbDesMat->setCurrentIndex(std::clamp(m_parVis.xpiDesMat->AsInteger(), 0, 2));
    cbDesCmp->setCurrentIndex(std::clamp(m_parVis.xpiDesCmp->AsInteger(), 0, 1));
    cbEvRowCol->setChecked(m_parVis.xpbEvRowCol->AsBoolean());
    cbEvInsuff->setChecked(m_parVis.xpbEvInsuff->AsBoolean());
    cbEvContr->setChecked(m_parVis.xpbEvContr->AsBoolean());
    cbEvMatDeb->setChecked(m_parVis.xpbEvMatDeb->AsBoolean());
    m_colorInsuf = m_parVis.Colori().Insufficienze;
    m_colorDebiti = m_parVis.Colori().Debiti;
    m_colorTraccia = m_parVis.Colori().Traccia;
    showSample(shInsuf, m_colorInsuf);
    showSample(shDebiti, m_colorDebiti);
    showSample(shTraccia, m_colorTraccia);
    // These two come from the constructor arguments, not from the section.
    cbAnnoFinale->setChecked(m_annoFinale);
    cbCreditiPrecedenti->setChecked(m_creditiPrecedenti);
    // Seeds the values the getters return, so they give the saved state even before any Apply.
    m_contrasto = cbEvContr->isChecked();
    m_materieConDebito = cbEvMatDeb->isChecked();

    // A disabled box keeps its checked state. Apply and writeSection still read it.
    const bool grades = DatiDelTipo(kind).livelli;
    laDesCmp->setEnabled(grades);
    cbDesCmp->setEnabled(grades);
    cbEvInsuff->setEnabled(grades);
    cbEvContr->setEnabled(kind == tdVoti);
    // Offered only on a debts page of class layout.
    cbEvMatDeb->setEnabled(kind == tdDebiti && layout == tcClasse);
}

// Enabled state is set only in load, so this returns nullopt for every page that is not a grades
// page.
std::optional<bool> TfmdunParVis::Contrasto() const {
    return cbEvContr->isEnabled() ? std::optional<bool>(m_contrasto) : std::nullopt;
}

std::optional<bool> TfmdunParVis::MaterieConDebito() const {
    return cbEvMatDeb->isEnabled() ? std::optional<bool>(m_materieConDebito) : std::nullopt;
}

// The Window role becomes visible because the sample fills its background.
void TfmdunParVis::showSample(QLabel* sample, std::int32_t colour) {
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Window, KrColorToQColor(colour));
    sample->setPalette(palette);
}

// colour refers to one of the colour members. A cancelled chooser leaves it and the sample
// unchanged.
void TfmdunParVis::changeColour(std::int32_t& colour, QLabel* sample) {
    if (const auto chosen = KrChoose().Color(this, KrColorToQColor(colour), QStringLiteral("Colori"))) {
        colour = KrColorFromQColor(*chosen);
        showSample(sample, colour);
        EnableApply(); // the colours are applied to the page too
    }
}

// Pushes the controls' values and the held font and colours onto the grid. The section is not
// written here.
void TfmdunParVis::Apply() {
    m_grid->SetnNomeDim(seFCol->value());
    m_grid->SetnColDim(seCol->value());
    m_grid->SetnRowDim(seRow->value());
    m_grid->SetScorrOrizz(rbOrizzontale->isChecked());
    m_grid->setFont(m_font);
    m_grid->SetFontColor(KrColorToQColor(m_fontColor));
    m_grid->SetDescrRow1(cbDesMat->currentIndex());
    m_grid->SetDescrRow2(cbDesCmp->currentIndex());
    m_grid->SetEvRowCol(cbEvRowCol->isChecked());
    m_grid->SetEvInsuff(cbEvInsuff->isChecked());
    m_grid->SetColori({m_colorInsuf, m_colorDebiti, m_colorTraccia});

    m_contrasto = cbEvContr->isChecked();
    m_materieConDebito = cbEvMatDeb->isChecked();
    // On a class grades page the final-year box is locked after the first apply, yet its checked
    // state is still recorded below.
    if (m_grid->TipoCar() == tcClasse && m_grid->TipoDati() == tdVoti)
        cbAnnoFinale->setEnabled(false);
    m_annoFinale = cbAnnoFinale->isChecked();
    m_creditiPrecedenti = cbCreditiPrecedenti->isChecked();
    // Repaints the grid so the new sizes, colours and highlights appear at once.
    m_grid->viewport()->update();
    // Emitted last, so receivers that call the getters see the values just recorded.
    emit Applied();
}

// Every key of the grid's own section.
void TfmdunParVis::writeSection() {
    // Selects the section again, so the writes go to the grid's current kind and layout whatever
    // section the parameter object was on.
    m_parVis.ImpostaSezione(m_grid->TipoDati(), m_grid->TipoCar());
    m_parVis.xpiFCol->SetValue(seFCol->value());
    m_parVis.xpiCol->SetValue(seCol->value());
    m_parVis.xpiRow->SetValue(seRow->value());
    m_parVis.xpbScorr->SetValue(rbOrizzontale->isChecked());
    m_parVis.xpiDesMat->SetValue(cbDesMat->currentIndex());
    m_parVis.xpiDesCmp->SetValue(cbDesCmp->currentIndex());
    m_parVis.xpbEvRowCol->SetValue(cbEvRowCol->isChecked());
    m_parVis.xpbEvInsuff->SetValue(cbEvInsuff->isChecked());
    m_parVis.xpbEvContr->SetValue(cbEvContr->isChecked());
    m_parVis.xpbEvMatDeb->SetValue(cbEvMatDeb->isChecked());
    // Colours are stored as text, while the font is stored together with its colour.
    m_parVis.xpsColorInsuf->SetValue(KrColorToText(m_colorInsuf));
    m_parVis.xpsColorDebiti->SetValue(KrColorToText(m_colorDebiti));
    m_parVis.xpsColorTraccia->SetValue(KrColorToText(m_colorTraccia));
    m_parVis.xpfFont->SetFont(m_font, m_fontColor);
}

// "OK" has applied the settings; write the section, apply once more as "Applica" does, close.
void TfmdunParVis::accept() {
    // Writes the section from the controls before Apply, which pushes the same values to the grid
    // and emits Applied. "Applica" is then turned off before the base class closes the dialog.
    writeSection();
    Apply();
    bbApply->setEnabled(false);
    TfmKrOkCancApplyDlg::accept();
}
