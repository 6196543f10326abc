/*
 * A three-step modal wizard for building minutes. Step one picks one main print, step two picks
 * one or more attachments, and step three reorders them; "Fine" then loads each chosen template
 * from the catalogue folder and renders them together as one document shown in a preview.
 * SetCatalogue loads the catalogue and fills the first two lists, and a list is refilled whenever
 * its Standard/Personalizzate choice switches. m_selectionOrder remembers the order in which
 * attachments were picked. Entering step three rebuilds m_sequence from the choices, and Su/Giù
 * reorder it. Rendering and preview go through the replaceable Renderer and Previewer members.
 */
#include "gev/prints/fmGevWizVerbale.h"

#include "gev/prints/dmgevReport.h"
#include "gev/prints/fmGevStampe.h"
#include "gev/prints/templatename.h"
#include "gev/remedial/remedialdata.h"

#include "framework/forms/KrMessages.h"
#include "framework/forms/KrPageControl.h"
#include "framework/forms/KrWaitCursor.h"
#include "framework/report/fmKrAnteprima.h"

#include "platform/files/messageerror.h"
#include "platform/report/error.h"
#include "platform/report/templatereader.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Item data role that holds a template's file name in both choice lists, while column 0 shows its
// title; every reader of the choices gets the file name back through this role.
constexpr int kFileRole = Qt::UserRole;

// Default Renderer: hands the templates, in sequence order, to the report module together with the
// work folder.
rpt::Document renderWithReportModule(const std::vector<const rpt::Template*>& parts, const QString& workFolder) {
    return dmgevReport()->Render(parts, workFolder);
}

// Default Previewer: passes the rendered document to KrShowPreview under the window name
// "fmGevWizAnteprima".
void showPreview(rpt::Document doc) { KrShowPreview(std::move(doc), QStringLiteral("fmGevWizAnteprima")); }

QRadioButton* makeRadio(QWidget* parent, const QString& name, const QString& text) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(name);
    return radio;
}

} // namespace

// Renderer and Previewer start as the module defaults, so a caller can replace either before
// "Fine" is pressed.
TfmGevWizVerbale::TfmGevWizVerbale(QWidget* owner)
    : TfmKrWizard(owner), Renderer(renderWithReportModule), Previewer(showPreview) {
    setObjectName(QStringLiteral("fmGevWizVerbale"));
    setWindowTitle(QStringLiteral("Creazione guidata verbale"));
    setModal(true);

    // makeChoicePage sets the radio and list members through reference parameters, so their object
    // names can only be assigned after it returns. Step one allows a single selection; step two
    // allows extended selection.
    AddPage(makeChoicePage(QStringLiteral("Scegliere la stampa:"), rbPrincipaleStandard, rbPrincipalePersonalizzate,
                           lvPrincipale, false),
            QStringLiteral("Fase 1: Scelta corpo principale della stampa."));
    rbPrincipaleStandard->setObjectName(QStringLiteral("rbPrincipaleStandard"));
    rbPrincipalePersonalizzate->setObjectName(QStringLiteral("rbPrincipalePersonalizzate"));
    lvPrincipale->setObjectName(QStringLiteral("lvPrincipale"));
    AddPage(makeChoicePage(QStringLiteral("Scegliere gli allegati (E' possibile selezionare più allegati tenendo "
                                          "premuto il tasto CTRL):"),
                           rbAllegatiStandard, rbAllegatiPersonalizzate, lvAllegati, true),
            QStringLiteral("Fase 2: Scelta allegati."));
    rbAllegatiStandard->setObjectName(QStringLiteral("rbAllegatiStandard"));
    rbAllegatiPersonalizzate->setObjectName(QStringLiteral("rbAllegatiPersonalizzate"));
    lvAllegati->setObjectName(QStringLiteral("lvAllegati"));

    auto* order = new QWidget(pcWizard);
    auto* orderLayout = new QVBoxLayout(order);
    orderLayout->addWidget(new QLabel(QStringLiteral("Selezionare l'ordine delle stampe"), order));
    auto* orderRow = new QHBoxLayout;
    lbOrdine = new QListWidget(order);
    lbOrdine->setObjectName(QStringLiteral("lbOrdine"));
    orderRow->addWidget(lbOrdine, 1);
    auto* moves = new QVBoxLayout;
    sbSu = new QPushButton(QStringLiteral("Su"), order);
    sbSu->setObjectName(QStringLiteral("sbSu"));
    sbSu->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    // With autoDefault off, giving focus to an arrow button does not make it the dialog's default
    // button.
    sbSu->setAutoDefault(false);
    sbGiu = new QPushButton(QStringLiteral("Giù"), order);
    sbGiu->setObjectName(QStringLiteral("sbGiu"));
    sbGiu->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    sbGiu->setAutoDefault(false);
    moves->addStretch(1);
    moves->addWidget(sbSu);
    moves->addWidget(sbGiu);
    moves->addStretch(1);
    orderRow->addLayout(moves);
    orderLayout->addLayout(orderRow, 1);
    AddPage(order, QStringLiteral("Fase 3: Riepilogo e ordine."));

    connect(sbSu, &QPushButton::clicked, this, [this] { move(-1); });
    connect(sbGiu, &QPushButton::clicked, this, [this] { move(1); });
    connect(lbOrdine, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(lvPrincipale, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // Attachments go through attachmentsSelectionChanged so that the order of selection is
    // recorded; the main list only needs its buttons refreshed.
    connect(lvAllegati, &QTreeWidget::itemSelectionChanged, this, [this] { attachmentsSelectionChanged(); });
    // Only the Personalizzate radio is connected. Both radios share one group box and are
    // auto-exclusive, so every switch toggles it, and isChecked() then selects custom or standard
    // offers.
    const auto refill = [this](QTreeWidget* list, QRadioButton* custom, int folderId) {
        connect(custom, &QRadioButton::toggled, this,
                [this, list, custom, folderId] { fillList(list, custom->isChecked(), folderId); });
    };
    refill(lvPrincipale, rbPrincipalePersonalizzate, prints::kWizMainFolderId);
    refill(lvAllegati, rbAllegatiPersonalizzate, prints::kWizAttachmentFolderId);

    // Forward only with the page's choice (also for the page control's own keys); the
    // summary is rebuilt from the choices every time it is reached.
    pcWizard->OnChanging = [this](int newIndex, bool& allow) {
        const int at = pcWizard->currentIndex();
        // Moving forward needs the current page's choice; moving backward is never held up by it.
        if (newIndex > at && !canLeave(at))
            allow = false;
        // Example: from page 0, a jump straight to page 2 is refused even when a main print is
        // chosen, while a return to page 0 from any page is allowed.
        if (newIndex > at + 1 || (newIndex < at - 1 && newIndex != 0))
            allow = false;
    };
    pcWizard->OnChange = [this] {
        // Index 2 is the order page. The sequence is rebuilt from the current choices and its
        // first row is selected, so earlier reordering is lost if steps one or two are revisited.
        if (pcWizard->currentIndex() == 2) {
            m_sequence.Rebuild(chosenMain(), chosenAttachments());
            showSequence(0);
        }
    };
    resize(560, 420);
}

TfmGevWizVerbale::~TfmGevWizVerbale() = default;

// Builds one choice page and hands back its radios and list through the reference parameters.
// Standard starts checked, so the first fill shows the standard offers. The radios get empty
// object names here because the caller names them.
QWidget* TfmGevWizVerbale::makeChoicePage(const QString& prompt, QRadioButton*& standard, QRadioButton*& custom,
                                          QTreeWidget*& list, bool multi) {
    auto* page = new QWidget(pcWizard);
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(prompt, page);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* kind = new QGroupBox(QStringLiteral("Tipo stampe"), page);
    auto* kindLayout = new QHBoxLayout(kind);
    standard = makeRadio(kind, QString(), QStringLiteral("Standard"));
    custom = makeRadio(kind, QString(), QStringLiteral("Personalizzate"));
    standard->setChecked(true);
    kindLayout->addWidget(standard);
    kindLayout->addWidget(custom);
    kindLayout->addStretch(1);
    layout->addWidget(kind);
    list = new QTreeWidget(page);
    list->setRootIsDecorated(false);
    list->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(list, 1);
    return page;
}

void TfmGevWizVerbale::SetCatalogue(const QString& folder, const QString& folderListFile,
                                    const QString& printListFile) {
    // Load's result replaces any earlier catalogue. The meeting kind is read before the lists are
    // filled because WizOffers takes it. An unusable catalogue only raises a warning; the lists
    // are still filled from it.
    m_catalogue.emplace(prints::PrintCatalogue::Load(folder, folderListFile, printListFile));
    m_iSfiId = GevMeetingKind();
    if (!m_catalogue->IsUsable())
        KrMsgDlg(m_catalogue->Problem(), kmAvviso);
    fillList(lvPrincipale, rbPrincipalePersonalizzate->isChecked(), prints::kWizMainFolderId);
    fillList(lvAllegati, rbAllegatiPersonalizzate->isChecked(), prints::kWizAttachmentFolderId);
}

void TfmGevWizVerbale::fillList(QTreeWidget* list, bool custom, int folderId) {
    // Blocking signals keeps clear() and the refill from firing selection handlers partway
    // through. The selection state is resynchronised explicitly at the end of this method.
    const QSignalBlocker block(list);
    list->clear();
    // Custom offers show only a title column; standard offers also show their description in a
    // second column.
    if (custom)
        list->setHeaderLabels({QStringLiteral("Stampa personalizzata")});
    else
        list->setHeaderLabels({QStringLiteral("Titolo"), QStringLiteral("Descrizione")});
    if (m_catalogue) {
        for (const prints::PrintLine& line : prints::WizOffers(*m_catalogue, folderId, custom, m_iSfiId)) {
            auto* item = new QTreeWidgetItem(list);
            item->setText(0, line.title);
            if (!custom)
                item->setText(1, line.description);
            item->setData(0, kFileRole, line.fileName);
        }
    }
    list->header()->setSectionResizeMode(0, custom ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    // Refilling the attachments drops their selection, and with signals blocked
    // attachmentsSelectionChanged does not run, so the remembered order is cleared here.
    if (list == lvAllegati)
        m_selectionOrder.clear();
    UpdateButtons();
}

// Example: selecting A, then C, then B gives A, C, B; deselecting C gives A, B; selecting C again
// gives A, B, C. Rows newly selected in a single change are appended in list order, top to bottom.
void TfmGevWizVerbale::attachmentsSelectionChanged() {
    QStringList selected;
    for (const QTreeWidgetItem* item : lvAllegati->selectedItems())
        selected << item->data(0, kFileRole).toString();
    // Keep the order in which the rows were selected: drop the ones no longer selected,
    // then add the new ones.
    QStringList order;
    for (const QString& name : std::as_const(m_selectionOrder))
        if (selected.contains(name))
            order << name;
    for (int i = 0; i < lvAllegati->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvAllegati->topLevelItem(i);
        const QString name = item->data(0, kFileRole).toString();
        if (item->isSelected() && !order.contains(name))
            order << name;
    }
    m_selectionOrder = order;
    UpdateButtons();
}

// Page 0 needs a main print and page 1 needs at least one attachment, so no minutes can be built
// without an attachment. The order page has no condition.
bool TfmGevWizVerbale::canLeave(int page) const {
    if (page == 0)
        return chosenMain().has_value();
    if (page == 1)
        return !chosenAttachments().empty();
    return true;
}

// The list allows a single selection, so the front item is the only one. The result carries its
// file name and its shown title.
std::optional<prints::TgevWizPrint> TfmGevWizVerbale::chosenMain() const {
    const QList<QTreeWidgetItem*> selected = lvPrincipale->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return prints::TgevWizPrint{selected.front()->data(0, kFileRole).toString(), selected.front()->text(0)};
}

// Walks the names in selection order and matches each one to the currently selected rows by file
// name. If two selected rows share a file name, both are added for that name.
std::vector<prints::TgevWizPrint> TfmGevWizVerbale::chosenAttachments() const {
    std::vector<prints::TgevWizPrint> chosen;
    for (const QString& name : m_selectionOrder)
        for (int i = 0; i < lvAllegati->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = lvAllegati->topLevelItem(i);
            if (item->isSelected() && item->data(0, kFileRole).toString() == name)
                chosen.push_back({name, item->text(0)});
        }
    return chosen;
}

void TfmGevWizVerbale::UpdateButtons() {
    // The base decides the buttons first; this override can only disable "Avanti >" further, never
    // enable it.
    TfmKrWizard::UpdateButtons();
    // Called by the base before this window's pages exist.
    if (!lvAllegati || pcWizard->count() < 3)
        return;
    if (bbNext->isEnabled() && !canLeave(pcWizard->currentIndex()))
        bbNext->setEnabled(false);
    // Su is enabled from the second row on, and Giù up to the second-to-last row. With no current
    // row (-1), both are disabled.
    const int row = lbOrdine->currentRow();
    sbSu->setEnabled(row > 0);
    sbGiu->setEnabled(row >= 0 && row < lbOrdine->count() - 1);
}

// Reloads the titles from m_sequence and selects row `select` only when it is in range; otherwise
// no row is current and both arrows are disabled.
void TfmGevWizVerbale::showSequence(int select) {
    lbOrdine->clear();
    lbOrdine->addItems(m_sequence.Titles());
    if (select >= 0 && select < lbOrdine->count())
        lbOrdine->setCurrentRow(select);
    UpdateButtons();
}

void TfmGevWizVerbale::move(int step) {
    const int row = lbOrdine->currentRow();
    if (row < 0)
        return;
    // MoveUp and MoveDown report whether the entry moved. The selection follows the entry: for
    // example, Su on row 2 reloads the list and selects row 1.
    const bool moved = step < 0 ? m_sequence.MoveUp(row) : m_sequence.MoveDown(row);
    if (moved)
        showSequence(row + step);
}

void TfmGevWizVerbale::accept() {
    // With no catalogue or an empty sequence, "Fine" does nothing and the wizard stays open.
    if (!m_catalogue || m_sequence.Count() == 0)
        return;
    // `loaded` owns the parsed templates and `parts` holds raw pointers into them; both stay alive
    // until Renderer has returned.
    std::vector<std::unique_ptr<rpt::Template>> loaded;
    std::vector<const rpt::Template*> parts;
    std::optional<rpt::Document> doc;
    try {
        // The wait cursor lives inside the try block, so it is restored before the error message
        // is shown.
        const KrWaitCursor wait;
        for (const prints::TgevWizSequence::Entry& e : m_sequence.Entries()) {
            // Each entry's file name is resolved inside the catalogue folder using the template
            // extensions; a name that does not resolve stops the whole print.
            const std::optional<QString> path =
                prints::PathInFolder(m_catalogue->Folder(), e.print.fileName, prints::TemplateExtensions());
            if (!path)
                throw rpt::Error(QStringLiteral("Il modello \"%1\" non si trova nella cartella delle stampe.")
                                     .arg(e.print.fileName));
            loaded.push_back(rpt::loadTemplate(*path, &TdmgevReport::TemplateFunctions()));
            parts.push_back(loaded.back().get());
        }
        doc = Renderer(parts, GevWorkFolder());
    } catch (const files::MessageError& e) {
        KrMsgDlg(QStringLiteral("Impossibile stampare il verbale.\r\r%1").arg(e.message()), kmErrore);
        return;
    }
    // When the renderer leaves the title empty, the document takes the title of the first print in
    // the sequence.
    if (doc->title.isEmpty())
        doc->title = m_sequence.Entries().front().print.title;
    // The wizard may free itself once closed.
    const std::function<void(rpt::Document)> preview = Previewer;
    TfmKrWizard::accept();
    // The preview is shown only after the wizard has closed.
    preview(std::move(*doc));
}
