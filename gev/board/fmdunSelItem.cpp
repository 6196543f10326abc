#include "gev/board/fmdunSelItem.h"

#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrWaitCursor.h"
#include "gev/board/credits.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/frdunCarBs.h"
#include "gev/board/frdunEsMeCr.h"
#include "platform/datapacket/daynumber.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace board;

namespace {

// The program's picker.
QPointer<TfmdunSelItem> g_aperto;

constexpr int kRuoloId = Qt::UserRole;
constexpr int kRuoloExtra = Qt::UserRole + 1;

bool livelli(TipoSelettore tipo) { return tipo >= selLivelloVoti && tipo <= selLivelloTassonomie; }

// The picker stays above the window that holds the boards.
QWidget* finestraDi(QWidget* w) {
    if (QWidget* main = KrMainForm())
        return main;
    return w ? w->window() : nullptr;
}

} // namespace

TfmdunSelItem::TfmdunSelItem(const QString& folder, int iClsId, QWidget* parent)
    : TfmKrDialog(parent), tbPicker(new QToolBar(paMain)), cbTuttaColonna(new QCheckBox(paMain)),
      lvItems(new QTreeWidget(paMain)), mcData(new QCalendarWidget(paMain)), meTesto(new QPlainTextEdit(paMain)),
      paCerca(new QWidget(paMain)), edCerca(new QLineEdit(paCerca)), bbAssegna(new QPushButton(paBottom)),
      bbDocIst(new QPushButton(paBottom)), m_cartella(folder), m_iClsId(iClsId) {
    setObjectName(QStringLiteral("fmdunSelItem"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    // Shown or followed while the user works on a board: the board keeps the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);

    tbPicker->setObjectName(QStringLiteral("tbPicker"));
    tbPicker->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    aPrecedente = tbPicker->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Precedente"));
    aPrecedente->setObjectName(QStringLiteral("aPrecedente"));
    aPrecedente->setToolTip(QStringLiteral("Cella precedente"));
    aSuccessiva = tbPicker->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Successiva"));
    aSuccessiva->setObjectName(QStringLiteral("aSuccessiva"));
    aSuccessiva->setToolTip(QStringLiteral("Cella successiva"));
    cbTuttaColonna->setObjectName(QStringLiteral("cbTuttaColonna"));
    cbTuttaColonna->setText(QStringLiteral("Applica a tutta la colonna"));
    cbTuttaColonna->hide();

    lvItems->setObjectName(QStringLiteral("lvItems"));
    lvItems->setRootIsDecorated(false);
    lvItems->setItemsExpandable(false);
    lvItems->setUniformRowHeights(true);
    lvItems->setAllColumnsShowFocus(true);
    lvItems->setSelectionMode(QAbstractItemView::SingleSelection);
    lvItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvItems->installEventFilter(this);
    mcData->setObjectName(QStringLiteral("mcData"));
    mcData->setGridVisible(true);
    meTesto->setObjectName(QStringLiteral("meTesto"));
    paCerca->setObjectName(QStringLiteral("paCerca"));
    edCerca->setObjectName(QStringLiteral("edCerca"));
    auto* cercaLayout = new QHBoxLayout(paCerca);
    cercaLayout->setContentsMargins(0, 0, 0, 0);
    auto* laCerca = new QLabel(QStringLiteral("Cerca"), paCerca);
    laCerca->setBuddy(edCerca);
    cercaLayout->addWidget(laCerca);
    cercaLayout->addWidget(edCerca, 1);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(tbPicker);
    top->addWidget(cbTuttaColonna);
    top->addStretch(1);
    auto* main = new QVBoxLayout(paMain);
    main->setContentsMargins(0, 0, 0, 0);
    main->addLayout(top);
    main->addWidget(lvItems, 1);
    main->addWidget(mcData, 1);
    main->addWidget(meTesto, 1);
    main->addWidget(paCerca);
    lvItems->hide();
    mcData->hide();
    meTesto->hide();
    paCerca->hide();

    // "Doc. istituto" at the left, "Assegna" beside "Chiudi".
    bbDocIst->setObjectName(QStringLiteral("bbDocIst"));
    bbDocIst->setText(QStringLiteral("Doc. istituto"));
    bbDocIst->setToolTip(QStringLiteral("Carica i docneti dell'istituto"));
    bbDocIst->setAutoDefault(false);
    bbDocIst->hide();
    bbAssegna->setObjectName(QStringLiteral("bbAssegna"));
    bbAssegna->setText(QStringLiteral("Assegna"));
    bbAssegna->setEnabled(false);
    m_buttons->insertWidget(0, bbDocIst);
    m_buttons->insertWidget(m_buttons->indexOf(bbOk), bbAssegna);
    // Enter in the search line assigns; it never closes the window.
    bbOk->setDefault(false);
    bbOk->setAutoDefault(false);
    bbAssegna->setDefault(true);

    connect(aPrecedente, &QAction::triggered, this, [this] { Sposta(false); });
    connect(aSuccessiva, &QAction::triggered, this, [this] { Sposta(true); });
    connect(bbAssegna, &QPushButton::clicked, this, [this] { Assegna(); });
    connect(bbDocIst, &QPushButton::clicked, this, [this] { docIstituto(); });
    connect(lvItems, &QTreeWidget::itemSelectionChanged, this, [this] { aggiornaAssegna(); });
    connect(lvItems, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->isSelected())
            Assegna();
    });
    connect(mcData, &QCalendarWidget::activated, this, [this] { Assegna(); });
    connect(meTesto, &QPlainTextEdit::textChanged, this, [this] { aggiornaAssegna(); });
    connect(edCerca, &QLineEdit::textChanged, this, [this](const QString& text) { cerca(text); });
    // Closed by "Chiudi", the close box or Escape: the window goes, and with it the program's
    // picker when it was that one.
    connect(this, &QDialog::finished, this, [this] {
        if (g_aperto == this)
            g_aperto = nullptr;
        deleteLater();
    });
    resize(460, 380);
}

// --- The program's picker --------------------------------------------------------------------

TfmdunSelItem* TfmdunSelItem::Aperto() { return g_aperto; }

TfrdunCarBs* TfmdunSelItem::Pagina() const { return m_pagina; }

TfmdunSelItem* TfmdunSelItem::SelezioneDati(TfrdunCarBs* page, bool attiva) {
    if (!page)
        return g_aperto;
    if (!g_aperto) {
        TdmdunActivations& act = page->Activations();
        g_aperto = new TfmdunSelItem(page->Cartella(), page->DataSets().ClsId, finestraDi(page));
        g_aperto->mettiAccanto();
        act.ValuePickerOpen = true;
        connect(g_aperto, &QDialog::finished, &act, [&act] { act.ValuePickerOpen = false; });
    }
    TfmdunSelItem* picker = g_aperto;
    picker->segui(page);
    picker->show();
    if (attiva) {
        picker->raise();
        picker->activateWindow();
    }
    return picker;
}

void TfmdunSelItem::Chiudi() {
    if (TfmdunSelItem* picker = g_aperto)
        picker->done(QDialog::Accepted);
}

void TfmdunSelItem::RilascioMouse(TfrdunCarBs* page) {
    if (!g_aperto || !page)
        return;
    // A single student's credits offer choices only in the commendation and note columns.
    if (page->TipoCar() == tcAlunno && page->TipoDati() == tdCrediti &&
        !board::credits::SingleStudentKind(page->grGrid->Col())) {
        g_aperto->hide();
        return;
    }
    SelezioneDati(page, false);
}

void TfmdunSelItem::PaginaEntrata(TfrdunCarBs* page) {
    if (!g_aperto || !page)
        return;
    // A single student's judgement and outcome are written in the page's own box and list.
    const bool proprio =
        page->TipoCar() == tcAlunno && (page->TipoDati() == tdGiudizio || page->TipoDati() == tdEsitoFinale);
    if (proprio || !DatiDelTipo(page->TipoDati()).selezione || page->grGrid->ColCount() <= 1) {
        g_aperto->hide();
        return;
    }
    SelezioneDati(page, false);
}

// At first the window stands at the right of the window it serves, over the side of the
// boards rather than their first columns.
void TfmdunSelItem::mettiAccanto() {
    const QWidget* owner = parentWidget();
    if (!owner)
        return;
    const QRect area = owner->geometry();
    move(std::max(area.left(), area.right() - width() - 16), area.top() + 80);
}

// --- Following a page ------------------------------------------------------------------------

void TfmdunSelItem::segui(TfrdunCarBs* page) {
    m_pagina = page;
    m_cartella = page->Cartella();
    m_iClsId = page->DataSets().ClsId;
    mostraValore(page->SelezioneCorrente(), false);
}

// The cell's value becomes the current one and the window takes the cell's kind. After a move
// of the picker's own, the school's teachers stay the list when the cell asks for the class's,
// and a level list of the same scale keeps the choice made in it.
void TfmdunSelItem::mostraValore(const ValoreSelettore& valore, bool dopoSpostamento) {
    if (valore.tipo == selNessuno)
        return; // nothing to choose here: the window stays as it is
    TipoSelettore tipo = valore.tipo;
    if (dopoSpostamento)
        if (const DatiSelettore* d = DatiDelSelettore(tipo); d && d->istituto == m_tipo)
            tipo = m_tipo;
    const bool stessaLista = livelli(tipo) && tipo == m_tipo && valore.iScaId == m_scala;
    if (!(dopoSpostamento && stessaLista))
        m_valore = valore.id;
    else if (const QList<QTreeWidgetItem*> scelti = lvItems->selectedItems(); !scelti.isEmpty())
        m_valore = scelti.first()->data(0, kRuoloId).toInt(); // the level chosen serves the next cell too
    m_data = valore.data;
    m_testo = valore.testo;
    m_cmpSca = valore.iCmpScaId;
    ImpostaTipo(tipo, valore.iScaId);
}

// Whether the window, as it is, serves the cell: its kind (or the school's list of the cell's
// teachers) and, for levels, the scale its list was built for.
bool TfmdunSelItem::serve(const ValoreSelettore& valore) const {
    if (valore.tipo == selNessuno)
        return false;
    const DatiSelettore* d = DatiDelSelettore(valore.tipo);
    if (valore.tipo != m_tipo && !(d && d->istituto == m_tipo))
        return false;
    return !livelli(valore.tipo) || valore.iScaId == m_scala;
}

void TfmdunSelItem::ImpostaTipo(TipoSelettore tipo, int iScaId) {
    const bool ricostruire = livelli(tipo) ? !(tipo == m_tipo && iScaId == m_scala) : tipo != m_tipo;
    if (livelli(tipo))
        m_scala = iScaId;
    if (ricostruire)
        ricostruisci(tipo);
    if (lvItems->isVisibleTo(this))
        selezionaValore();
    if (mcData->isVisibleTo(this)) {
        const QDate date = m_data != 0 ? dpk::dayNumberToDate(std::int64_t(m_data)) : QDate::currentDate();
        mcData->setSelectedDate(date);
    }
    if (meTesto->isVisibleTo(this) && meTesto->toPlainText() != m_testo)
        meTesto->setPlainText(m_testo);
    aggiornaAssegna();
}

void TfmdunSelItem::ricostruisci(TipoSelettore tipo) {
    bbAssegna->setEnabled(false);
    m_tipo = tipo;
    lvItems->clear();
    const DatiSelettore* d = DatiDelSelettore(tipo);
    if (!d)
        return;
    const bool lista = d->editor == EditorSelettore::Lista;
    lvItems->setVisible(lista);
    paCerca->setVisible(lista);
    mcData->setVisible(d->editor == EditorSelettore::Calendario);
    meTesto->setVisible(d->editor == EditorSelettore::Testo);
    bbDocIst->setVisible(d->bottoneIstituto);
    // Only the class board's final outcomes are given to a whole column at once.
    cbTuttaColonna->setVisible(tipo == selEsito && (!m_pagina || m_pagina->TipoCar() == tcClasse));
    if (!cbTuttaColonna->isVisibleTo(this))
        cbTuttaColonna->setChecked(false);
    setWindowTitle(d->titolo.toString());
    if (!lista)
        return;

    QStringList titles;
    for (const ColonnaSelettore& c : d->colonne)
        if (!c.titolo.isEmpty())
            titles << c.titolo.toString();
    if (m_colonnaStato)
        titles << QStringLiteral("staFin");
    lvItems->setColumnCount(int(titles.size()));
    lvItems->setHeaderLabels(titles);
    for (int c = 0; c < int(d->colonne.size()); ++c)
        if (!d->colonne[c].titolo.isEmpty())
            lvItems->setColumnWidth(c, d->colonne[c].larghezza);
    if (m_colonnaStato)
        lvItems->setColumnHidden(int(titles.size()) - 1, true);

    QList<VoceSelettore> voci;
    try {
        const KrWaitCursor wait;
        voci = CaricaScelte(*d, m_cartella, {.iCmpScaId = m_cmpSca, .iClsId = m_iClsId});
    } catch (const std::exception& e) {
        KrShowException(e);
    }
    QList<QTreeWidgetItem*> items;
    for (const VoceSelettore& v : voci) {
        QStringList texts{v.testo};
        if (!d->campoBreve.isEmpty())
            texts << v.breve;
        if (m_colonnaStato)
            texts << v.extra;
        auto* item = new QTreeWidgetItem(texts);
        item->setData(0, kRuoloId, v.id);
        item->setData(0, kRuoloExtra, v.extra);
        items << item;
    }
    lvItems->addTopLevelItems(items);
}

// The item of the current value; when none has it, the item selected before (the first when
// none was).
void TfmdunSelItem::selezionaValore() {
    for (int i = 0; i < lvItems->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvItems->topLevelItem(i);
        if (item->data(0, kRuoloId).toInt() == m_valore) {
            lvItems->setCurrentItem(item);
            lvItems->scrollToItem(item);
            return;
        }
    }
    if (lvItems->selectedItems().isEmpty() && lvItems->topLevelItemCount() > 0)
        lvItems->setCurrentItem(lvItems->topLevelItem(0));
}

// A choice exists: an item selected, a text that is not blank, or a calendar.
void TfmdunSelItem::aggiornaAssegna() {
    const DatiSelettore* d = DatiDelSelettore(m_tipo);
    bool on = false;
    if (d) {
        switch (d->editor) {
        case EditorSelettore::Lista: on = !lvItems->selectedItems().isEmpty(); break;
        case EditorSelettore::Calendario: on = true; break;
        case EditorSelettore::Testo: on = !meTesto->toPlainText().trimmed().isEmpty(); break;
        }
    }
    bbAssegna->setEnabled(on);
}

void TfmdunSelItem::cerca(const QString& text) {
    if (text.isEmpty())
        return;
    for (int i = 0; i < lvItems->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvItems->topLevelItem(i);
        if (item->text(0).startsWith(text, Qt::CaseInsensitive)) {
            lvItems->setCurrentItem(item);
            lvItems->scrollToItem(item);
            return;
        }
    }
}

void TfmdunSelItem::docIstituto() {
    const DatiSelettore* d = DatiDelSelettore(m_tipo);
    if (d && d->istituto != selNessuno)
        ImpostaTipo(d->istituto);
}

SceltaSelettore TfmdunSelItem::SceltaCorrente() const {
    const DatiSelettore* d = DatiDelSelettore(m_tipo);
    if (!d || !bbAssegna->isEnabled())
        return {};
    SceltaSelettore s;
    s.tipo = m_tipo;
    switch (d->editor) {
    case EditorSelettore::Lista: {
        const QList<QTreeWidgetItem*> selected = lvItems->selectedItems();
        if (selected.isEmpty())
            return {};
        const QTreeWidgetItem* item = selected.first();
        s.id = item->data(0, kRuoloId).toInt();
        s.testo = item->text(0).trimmed();
        s.breve = d->campoBreve.isEmpty() ? QString() : item->text(1).trimmed();
        s.extra = item->data(0, kRuoloExtra).toString();
        break;
    }
    case EditorSelettore::Calendario: s.data = double(dpk::dateToDayNumber(mcData->selectedDate())); break;
    case EditorSelettore::Testo: s.testo = meTesto->toPlainText(); break;
    }
    return s;
}

// --- Assigning and moving --------------------------------------------------------------------

void TfmdunSelItem::Assegna() {
    TfrdunCarBs* page = m_pagina;
    if (!page)
        return;
    const ValoreSelettore valore = page->SelezioneCorrente();
    // The cell asks for another kind or scale (the keyboard moved, the page changed): the
    // window follows it, and nothing is written with a list meant for another cell.
    if (!serve(valore)) {
        mostraValore(valore, false);
        return;
    }
    SceltaSelettore scelta = SceltaCorrente();
    if (scelta.tipo == selNessuno)
        return;
    scelta.tipo = valore.tipo; // the kind the page asked for (the school's teachers serve the class's)
    // "Applica a tutta la colonna": every row of the page takes it, and the selection stays.
    if (cbTuttaColonna->isVisibleTo(this) && cbTuttaColonna->isChecked()) {
        scelta.tuttaLaColonna = true;
        page->AssegnaScelta(scelta);
        return;
    }
    // A refused write leaves everything where it is, the choice included.
    if (!page->AssegnaScelta(scelta))
        return;
    page->grGrid->CellaSuccessiva();
    page->SelezioneSpostata();
    if (m_pagina)
        mostraValore(m_pagina->SelezioneCorrente(), true);
}

void TfmdunSelItem::Sposta(bool avanti) {
    TfrdunCarBs* page = m_pagina;
    if (!page)
        return;
    if (!page->SolaLetturaAttiva())
        page->grGrid->SetModificato(true);
    if (avanti)
        page->grGrid->CellaSuccessiva();
    else
        page->grGrid->CellaPrecedente();
    page->SelezioneSpostata();
    if (m_pagina)
        mostraValore(m_pagina->SelezioneCorrente(), true);
}

// Enter in the list assigns.
bool TfmdunSelItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lvItems && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!lvItems->selectedItems().isEmpty())
                Assegna();
            return true;
        }
    }
    return TfmKrDialog::eventFilter(watched, event);
}

// --- The outcome picker ----------------------------------------------------------------------

TfmdunSelItemEsito::TfmdunSelItemEsito(TfrdunEsMeCr* summary, const QString& folder, QWidget* parent)
    : TfmdunSelItem(folder, 0, parent), m_riepilogo(summary) {
    setObjectName(QStringLiteral("fmdunSelItemEsito"));
    SetColonnaStato(true);
    ImpostaTipo(selEsito);
    bbDocIst->hide();
    setWindowTitle(QStringLiteral("Esito"));
}

TfmdunSelItemEsito* TfmdunSelItemEsito::Apri(TfrdunEsMeCr* summary, const QString& folder) {
    if (!summary || summary->SelettoreEsitoAperto)
        return nullptr;
    auto* picker = new TfmdunSelItemEsito(summary, folder, finestraDi(summary));
    // At the left of the summary, whose rows it follows.
    const QPoint corner = summary->mapToGlobal(QPoint(0, 0));
    picker->move(std::max(0, corner.x() - picker->width() - 8), corner.y());
    summary->SelettoreEsitoAperto = true;
    connect(picker, &QDialog::finished, summary, [summary] { summary->SelettoreEsitoAperto = false; });
    picker->show();
    picker->raise();
    picker->activateWindow();
    return picker;
}

TfrdunEsMeCr* TfmdunSelItemEsito::Riepilogo() const { return m_riepilogo; }

void TfmdunSelItemEsito::Assegna() {
    TfrdunEsMeCr* summary = m_riepilogo;
    if (!summary)
        return;
    SceltaSelettore scelta = SceltaCorrente();
    if (scelta.tipo == selNessuno)
        return;
    const int n = summary->Righe();
    if (cbTuttaColonna->isChecked()) {
        for (int r = 1; r <= n; ++r)
            summary->AssegnaEsito(r, scelta);
        return;
    }
    const int r = summary->grDettaglio->Row();
    if (r < 1 || r > n || !summary->AssegnaEsito(r, scelta))
        return;
    if (r + 1 <= n)
        summary->grDettaglio->MoveTo(TfrdunEsMeCr::colEsito, r + 1);
}

void TfmdunSelItemEsito::Sposta(bool avanti) {
    TfrdunEsMeCr* summary = m_riepilogo;
    if (!summary)
        return;
    const int n = summary->Righe();
    if (n < 1)
        return;
    const int r = summary->grDettaglio->Row();
    int next = avanti ? r + 1 : r - 1;
    if (next > n)
        next = 1;
    if (next < 1)
        next = n;
    summary->grDettaglio->MoveTo(TfrdunEsMeCr::colEsito, next);
}
