/*
 * Builds the student summary frame: three in-memory tables (subjects, last year's debts, credit
 * items) each feed a grid through their own data source, with name, average and outcome labels
 * above and the credit total under the credit grid. The constructor defines the tables' fields,
 * binds each table to its source and grid, and installs colour callbacks. Show then empties and
 * refills all three tables from a judgements::Summary and notifies the sources so the grids
 * redraw. DebtBackground and DebtText are static, so the debt grid's callback maps iSanato through
 * the same functions any caller can use.
 */
#include "gev/judgements/frGevRiepGdz.h"

#include "gev/judgements/judgementdata.h"

#include "framework/dataforms/KrDBGrid.h"
#include "framework/dataforms/KrDataSource.h"
#include "framework/dataforms/KrTableModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Shared set-up for the three grids: no row header, and the last column stretches to fill the
// width; grMaterie turns the stretch off again after adding its columns.
TKrDBGrid* makeGrid(QWidget* parent, const char* name, TKrDataSource* source) {
    auto* grid = new TKrDBGrid(parent);
    grid->setObjectName(QString::fromUtf8(name));
    grid->SetDataSource(source);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Copies the label's current font so that only its weight changes, keeping its family and size.
void boldLabel(QLabel* l) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
}

} // namespace

// The field lists fix the indexes Show and the colour callback use. In m_materie: 0 subject, 1
// proposal, 2 grade, 3 absences (an int field), 4 debt. In m_debiti: 0 subject, 1 iSanato. Debito
// and iSanato are filled, but no grid column shows them.
TfrGevRiepGdz::TfrGevRiepGdz(QWidget* parent)
    : TfrKrVuoto(parent), laNome(new QLabel(this)), laMedia(new QLabel(QStringLiteral("Media: "), this)),
      laEsito(new QLabel(this)), laTotCrediti(new QLabel(QStringLiteral("Totale Crediti: "), this)),
      m_materie({dpk::stringField(QStringLiteral("Materie"), 50), dpk::stringField(QStringLiteral("V.P."), 5),
                 dpk::stringField(QStringLiteral("Voti"), 5), dpk::intField(QStringLiteral("Assenze")),
                 dpk::stringField(QStringLiteral("Debito"), 20)}),
      m_debiti(
          {dpk::stringField(QStringLiteral("Debiti Anno Precedente"), 50), dpk::intField(QStringLiteral("iSanato"))}),
      m_crediti({dpk::stringField(QStringLiteral("Crediti"), 60)}), m_dsMaterie(new TKrDataSource(this)),
      m_dsDebiti(new TKrDataSource(this)), m_dsCrediti(new TKrDataSource(this)) {
    setObjectName(QStringLiteral("frGevRiepGdz"));
    laNome->setObjectName(QStringLiteral("laNome"));
    laMedia->setObjectName(QStringLiteral("laMedia"));
    laEsito->setObjectName(QStringLiteral("laEsito"));
    laTotCrediti->setObjectName(QStringLiteral("laTotCrediti"));
    boldLabel(laNome);
    boldLabel(laMedia);
    boldLabel(laEsito);
    // Binds each source to its member table; Show changes only the tables and then calls
    // NotifyDataChanged on these sources.
    m_dsMaterie->SetDataSet(&m_materie);
    m_dsDebiti->SetDataSet(&m_debiti);
    m_dsCrediti->SetDataSet(&m_crediti);

    grMaterie = makeGrid(this, "grMaterie", m_dsMaterie);
    grMaterie->AddColumn(QStringLiteral("Materie"), QStringLiteral("Materie"), 260);
    grMaterie->AddColumn(QStringLiteral("V.P."), QStringLiteral("V.P."), 60);
    grMaterie->AddColumn(QStringLiteral("Voti"), QStringLiteral("Voti"), 60);
    grMaterie->AddColumn(QStringLiteral("Assenze"), QStringLiteral("Assenze"), 70);
    // The subject grid keeps its fixed widths (260+60+60+70 = 450 pixels) instead of stretching
    // Assenze.
    grMaterie->horizontalHeader()->setStretchLastSection(false);

    grDebiti = makeGrid(this, "grDebiti", m_dsDebiti);
    grDebiti->AddColumn(QStringLiteral("Debiti Anno Precedente"), QStringLiteral("Debiti Anno Precedente"));
    // Colours every cell of a debt row by its iSanato, column 1. A null value counts as -1, so a
    // debt with no outcome is black on silver. A value of 1 gives white on green, and 0 gives
    // white on red. Any other role gets an empty QVariant.
    grDebiti->Model()->CellRole = [this](int row, int, int role) -> QVariant {
        const int sanato = int(m_debiti.valueAt(row, 1).isNull() ? -1 : m_debiti.valueAt(row, 1).toInteger());
        if (role == Qt::BackgroundRole)
            return DebtBackground(sanato);
        if (role == Qt::ForegroundRole)
            return DebtText(sanato);
        return {};
    };

    grCrediti = makeGrid(this, "grCrediti", m_dsCrediti);
    grCrediti->AddColumn(QStringLiteral("Crediti"), QStringLiteral("Crediti"));
    // Every credit cell is black on yellow, whatever its row or column.
    grCrediti->Model()->CellRole = [](int, int, int role) -> QVariant {
        if (role == Qt::BackgroundRole)
            return QColor(Qt::yellow);
        if (role == Qt::ForegroundRole)
            return QColor(Qt::black);
        return {};
    };

    // The header row shares its width 2:1:2 among name, average and outcome. The grid row shares
    // its width 3:2:2, with the credit column stacking its grid over the total label. The grid row
    // takes all spare height through stretch 1.
    auto* head = new QHBoxLayout;
    head->addWidget(laNome, 2);
    head->addWidget(laMedia, 1);
    head->addWidget(laEsito, 2);
    auto* credits = new QVBoxLayout;
    credits->addWidget(grCrediti, 1);
    credits->addWidget(laTotCrediti);
    auto* grids = new QHBoxLayout;
    grids->addWidget(grMaterie, 3);
    grids->addWidget(grDebiti, 2);
    grids->addLayout(credits, 2);
    m_layout->addLayout(head);
    m_layout->addLayout(grids, 1);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(4);
}

// Any value other than 0 or 1 falls to silver, not only -1.
QColor TfrGevRiepGdz::DebtBackground(int iSanato) {
    if (iSanato == 1)
        return QColor(Qt::green);
    if (iSanato == 0)
        return QColor(Qt::red);
    return QColor(0xC0, 0xC0, 0xC0); // silver
}

// Only -1 gives black text. Every other value gives white, including values such as 2 that
// DebtBackground draws silver.
QColor TfrGevRiepGdz::DebtText(int iSanato) { return iSanato == -1 ? QColor(Qt::black) : QColor(Qt::white); }

// Runs for each student shown. The labels are set first. Then each table is emptied and rebuilt
// row by row with append, field writes and post. The outcome label gets its text even when it is
// hidden.
void TfrGevRiepGdz::Show(const QString& name, const judgements::Summary& summary, bool showOutcome) {
    laNome->setText(name);
    laMedia->setText(QStringLiteral("Media: ") + summary.average);
    laEsito->setText(summary.outcome);
    laEsito->setVisible(showOutcome);

    m_materie.emptyTable();
    for (const judgements::SubjectRow& r : summary.subjects) {
        m_materie.append();
        m_materie.field(0).setString(r.materia);
        m_materie.field(1).setString(r.proposta);
        m_materie.field(2).setString(r.voto);
        // Assenze is an int field, so an empty string is skipped and the field stays null instead
        // of being set from "".
        if (!r.assenze.isEmpty())
            m_materie.field(3).setString(r.assenze);
        m_materie.field(4).setString(r.debito);
        m_materie.post();
    }
    m_debiti.emptyTable();
    for (const judgements::PreviousDebt& d : summary.debts) {
        m_debiti.append();
        m_debiti.field(0).setString(d.materia);
        m_debiti.field(1).setInt(d.iSanato);
        m_debiti.post();
    }
    m_crediti.emptyTable();
    for (const QString& c : summary.credits) {
        m_crediti.append();
        m_crediti.field(0).setString(c);
        m_crediti.post();
    }
    // Each table's change log is merged once all its rows are posted, before the grids are told of
    // the change.
    for (dpk::Table* t : {&m_materie, &m_debiti, &m_crediti})
        t->mergeChangeLog();
    // Without a credit row, creditTotal is empty and the label shows only the prefix; a total of 0
    // still shows as "0".
    laTotCrediti->setText(QStringLiteral("Totale Crediti: ") +
                          (summary.creditTotal ? QString::number(*summary.creditTotal) : QString()));
    m_dsMaterie->NotifyDataChanged();
    m_dsDebiti->NotifyDataChanged();
    m_dsCrediti->NotifyDataChanged();
}
