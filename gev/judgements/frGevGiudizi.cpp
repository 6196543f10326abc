/*
 * Builds the judgement-editing frame. A left panel, closed by default, picks a ready text and
 * previews it; the editable judgement sits in the middle; a grid of the student's notes by subject
 * is on the right. Fill loads the choices, the notes and the judgement, then marks the editor
 * unmodified. CopyChoice and CopyNote append text to the editor and mark it modified. The editor
 * document's modification flag is the frame's only change state: IsModified reads it,
 * SetUnmodified clears it, and each rise emits Modified. m_texts runs parallel to the combo's
 * items, index for index.
 */
#include "gev/judgements/frGevGiudizi.h"

#include "gev/judgements/judgementdata.h"

#include "framework/dataforms/KrDBGrid.h"
#include "framework/dataforms/KrDataSource.h"
#include "framework/dataforms/KrTableModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrGevGiudizi::TfrGevGiudizi(QWidget* parent)
    : TfrKrVuoto(parent), laTitolo(new QLabel(QStringLiteral("GIUDIZIO"), this)), paSinistra(new QWidget(this)),
      cbGiudizi(new QComboBox(paSinistra)), sbCopiaGiudizio(new QPushButton(QStringLiteral("Copia >>"), paSinistra)),
      mmAnteprima(new QPlainTextEdit(paSinistra)), sbEspandi(new QToolButton(this)),
      mmGiudizio(new QPlainTextEdit(this)), grNote(new TKrDBGrid(this)),
      sbCopiaNota(new QPushButton(QStringLiteral("<< Copia"), this)),
      m_note({dpk::stringField(QStringLiteral("Materia"), 50), dpk::memoField(QStringLiteral("bNota"))}),
      m_dsNote(new TKrDataSource(this)) {
    setObjectName(QStringLiteral("frGevGiudizi"));
    laTitolo->setObjectName(QStringLiteral("laTitolo"));
    paSinistra->setObjectName(QStringLiteral("paSinistra"));
    cbGiudizi->setObjectName(QStringLiteral("cbGiudizi"));
    sbCopiaGiudizio->setObjectName(QStringLiteral("sbCopiaGiudizio"));
    mmAnteprima->setObjectName(QStringLiteral("mmAnteprima"));
    sbEspandi->setObjectName(QStringLiteral("sbEspandi"));
    mmGiudizio->setObjectName(QStringLiteral("mmGiudizio"));
    grNote->setObjectName(QStringLiteral("grNote"));
    sbCopiaNota->setObjectName(QStringLiteral("sbCopiaNota"));

    QFont bold = laTitolo->font();
    bold.setBold(true);
    laTitolo->setFont(bold);
    laTitolo->setAlignment(Qt::AlignCenter);

    cbGiudizi->setPlaceholderText(QStringLiteral("(Scegli un giudizio)"));
    mmAnteprima->setReadOnly(true);
    auto* left = new QVBoxLayout(paSinistra);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(new QLabel(QStringLiteral("Giudizi disponibili"), paSinistra));
    left->addWidget(cbGiudizi);
    left->addWidget(sbCopiaGiudizio);
    left->addWidget(mmAnteprima, 1);
    paSinistra->setMinimumWidth(260);

    sbEspandi->setAutoRaise(true);
    sbEspandi->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    m_dsNote->SetDataSet(&m_note);
    grNote->SetDataSource(m_dsNote);
    grNote->AddColumn(QStringLiteral("Materia"), QStringLiteral("Materia"));
    grNote->verticalHeader()->hide();
    grNote->horizontalHeader()->setStretchLastSection(true);
    // Gives the row's note as the tooltip for any column. Every other role gets an empty value
    // from this hook.
    grNote->Model()->CellRole = [this](int row, int, int role) -> QVariant {
        if (role == Qt::ToolTipRole)
            return m_note.stringAt(row, 1);
        return {};
    };
    auto* right = new QVBoxLayout;
    right->addWidget(grNote, 1);
    right->addWidget(sbCopiaNota);

    auto* body = new QHBoxLayout;
    body->addWidget(paSinistra, 2);
    body->addWidget(sbEspandi);
    body->addWidget(mmGiudizio, 4);
    body->addLayout(right, 1);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->addWidget(laTitolo);
    m_layout->addLayout(body, 1);

    connect(sbEspandi, &QToolButton::clicked, this, [this] { SetPanelOpen(!PanelOpen()); });
    connect(cbGiudizi, &QComboBox::currentIndexChanged, this, &TfrGevGiudizi::choiceChanged);
    connect(sbCopiaGiudizio, &QPushButton::clicked, this, &TfrGevGiudizi::CopyChoice);
    connect(sbCopiaNota, &QPushButton::clicked, this, &TfrGevGiudizi::CopyNote);
    // modificationChanged fires only when the flag flips. Modified is therefore emitted once per
    // run of edits, not once per keystroke, and never when the flag is cleared.
    connect(mmGiudizio->document(), &QTextDocument::modificationChanged, this, [this](bool changed) {
        if (changed)
            emit Modified();
    });
    // The choice panel starts closed; sbEspandi toggles it.
    SetPanelOpen(false);
    updateButtons();
}

void TfrGevGiudizi::Fill(const QList<judgements::ChoiceEntry>& choices, const QList<judgements::Note>& notes,
                         const QString& judgement) {
    // Each new student starts with the panel closed and no choice selected, so no preview from the
    // previous student remains.
    SetPanelOpen(false);
    m_texts.clear();
    cbGiudizi->clear();
    for (const judgements::ChoiceEntry& c : choices) {
        cbGiudizi->addItem(c.caption);
        m_texts.append(c.text);
    }
    // No choice is selected after a refill; the placeholder text shows instead.
    cbGiudizi->setCurrentIndex(-1);
    mmAnteprima->clear();

    // The notes table is rebuilt from scratch, one row appended and posted per note.
    m_note.emptyTable();
    for (const judgements::Note& n : notes) {
        m_note.append();
        m_note.field(0).setString(n.materia);
        m_note.field(1).setString(n.nota);
        m_note.post();
    }
    m_note.mergeChangeLog();
    m_dsNote->NotifyDataChanged();

    mmGiudizio->setPlainText(judgement);
    // The loaded judgement becomes the baseline against which IsModified compares.
    SetUnmodified();
    updateButtons();
}

QString TfrGevGiudizi::Judgement() const { return mmGiudizio->toPlainText(); }

bool TfrGevGiudizi::IsModified() const { return mmGiudizio->document()->isModified(); }

void TfrGevGiudizi::SetUnmodified() { mmGiudizio->document()->setModified(false); }

void TfrGevGiudizi::SetPanelOpen(bool open) {
    paSinistra->setVisible(open);
    sbEspandi->setText(open ? QStringLiteral("<<") : QStringLiteral(">>"));
}

// isHidden is used, not isVisible, so the answer holds even while the frame itself is not yet
// shown.
bool TfrGevGiudizi::PanelOpen() const { return !paSinistra->isHidden(); }

void TfrGevGiudizi::choiceChanged(int index) {
    // value() gives an empty string for index -1, which the combo reports after it is cleared.
    mmAnteprima->setPlainText(m_texts.value(index));
    updateButtons();
}

void TfrGevGiudizi::updateButtons() {
    sbCopiaGiudizio->setEnabled(cbGiudizi->currentIndex() >= 0);
    // Copying a note needs at least one row; CopyNote uses the data source's current row.
    sbCopiaNota->setEnabled(m_note.recordCount() > 0);
}

void TfrGevGiudizi::CopyChoice() {
    const int index = cbGiudizi->currentIndex();
    if (index < 0)
        return;
    const QString current = mmGiudizio->toPlainText();
    // An empty judgement takes the text as it is, without a leading empty line.
    mmGiudizio->setPlainText(current.isEmpty() ? m_texts[index] : current + QLatin1Char('\n') + m_texts[index]);
    // Raised explicitly so the copy counts as a change whatever setPlainText left in the flag.
    mmGiudizio->document()->setModified(true);
    // The panel closes after a choice is copied; CopyNote leaves it as it is.
    SetPanelOpen(false);
}

void TfrGevGiudizi::CopyNote() {
    const int row = m_dsNote->CurrentRow();
    if (row < 0)
        return;
    QString text = mmGiudizio->toPlainText();
    // A newline is added only when the text is not empty and does not already end in one. Worked:
    // "Buono" becomes "Buono\nItaliano:\n" followed by the note.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text += m_note.stringAt(row, 0) + QStringLiteral(":\n") + m_note.stringAt(row, 1);
    mmGiudizio->setPlainText(text);
    // The flag is set as in CopyChoice, so the appended note counts as an unsaved change.
    mmGiudizio->document()->setModified(true);
}
