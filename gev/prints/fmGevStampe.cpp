/*
 * Shows the print catalogue as a folder tree beside the list of the chosen folder's prints, and
 * prints, duplicates, edits, deletes or imports and exports them. SetCatalogue stores the
 * catalogue's files, builds the tree and, when a meeting kind is set, writes the remedial join
 * that the minutes prints read. Choosing a folder reloads the catalogue and refills the list.
 * Choosing a line enables the buttons from prints::ActionsFor and shows its description. Open
 * loads the template with the report module's function registry, renders it through Renderer over
 * the work folder and hands the document to the preview; the other actions refresh the list or
 * rebuild the tree afterwards.
 */
#include "gev/prints/fmGevStampe.h"

#include "gev/prints/fmHlpImpExp.h"
#include "gev/prints/fmHlpSetFolderFile.h"

#include "framework/forms/KrMessages.h"
#include "framework/forms/KrWaitCursor.h"
#include "framework/report/fmKrAnteprima.h"
#include "gev/minutes/minutesfiles.h"
#include "gev/minutes/minutesrules.h"
#include "gev/prints/dmgevReport.h"
#include "gev/prints/fmHlpImpExp.h"
#include "gev/prints/fmHlpReportCopy.h"
#include "gev/prints/fmHlpSetFolderFile.h"
#include "gev/prints/gevtemplateeditor.h"
#include "gev/remedial/remedialdata.h"

#include "platform/datapacket/error.h"
#include "platform/report/engine.h"
#include "platform/report/error.h"
#include "platform/report/templatereader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each tree item keeps its catalogue folder id here; selectedFolder and Rebuild read it back.
constexpr int kFolderIdRole = Qt::UserRole;
// Each list item keeps its index into m_lines here, so selectedLine can map the row back to its
// PrintLine.
constexpr int kLineRole = Qt::UserRole + 1;

// The program's report module prints the template over the work folder.
rpt::Document renderWithReportModule(const rpt::Template& t, const QString& workFolder) {
    // dmgevReport() is nullptr until MakeReportModule has run, so printing before that raises
    // rpt::Error instead of dereferencing null.
    if (!dmgevReport())
        throw rpt::Error(QStringLiteral("Il modulo delle stampe non è stato creato."));
    // A single-part document with the default render options.
    return dmgevReport()->Render({&t}, workFolder);
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, a focused button does not become the default button for the Enter key.
    button->setAutoDefault(false);
    return button;
}

// Recursive: a null parent puts the nodes at the top level of the tree, and each node's children
// go under its own item, all with a folder icon.
void addNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<prints::FolderNode>& nodes) {
    for (const prints::FolderNode& node : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, node.text);
        item->setData(0, kFolderIdRole, node.folderId);
        item->setIcon(0, tree->style()->standardIcon(QStyle::SP_DirIcon));
        addNodes(item, tree, node.children);
    }
}

} // namespace

// Renderer and Editor are stored callables; openPrint and editPrint go through them, so the report
// module and the template editor are used only by default.
TfmGevStampe::TfmGevStampe(QWidget* owner)
    : TfmKrChildGen(owner), Renderer(renderWithReportModule), Editor(GevEditTemplate) {
    setObjectName(QStringLiteral("fmGevStampe"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Stampe Mirello Scrutinio"));

    lbStrip = new QLabel(QStringLiteral("Selezionare la stampa."), paMain);
    lbStrip->setObjectName(QStringLiteral("lbStrip"));
    lbStrip->setAutoFillBackground(true);
    lbStrip->setStyleSheet(QStringLiteral("QLabel { background: #336699; color: white; font-weight: bold; "
                                          "padding: 4px; }"));

    tvCartelle = new QTreeWidget(paMain);
    tvCartelle->setObjectName(QStringLiteral("tvCartelle"));
    tvCartelle->setHeaderHidden(true);
    tvCartelle->setColumnCount(1);

    lvStampe = new QTreeWidget(paMain);
    lvStampe->setObjectName(QStringLiteral("lvStampe"));
    lvStampe->setColumnCount(1);
    lvStampe->setHeaderLabels({QStringLiteral("Stampa")});
    lvStampe->setRootIsDecorated(false);
    lvStampe->setUniformRowHeights(true);

    sbApri = makeButton(paMain, "sbApri", QStringLiteral("Apri"));
    sbDuplica = makeButton(paMain, "sbDuplica", QStringLiteral("Duplica"));
    sbModifica = makeButton(paMain, "sbModifica", QStringLiteral("Modifica"));
    sbCancella = makeButton(paMain, "sbCancella", QStringLiteral("Cancella"));
    sbImpExp = makeButton(paMain, "sbImpExp", QStringLiteral("Importa / Esporta"));

    lbDescrizioneTitolo = new QLabel(QStringLiteral("Descrizione:"), paMain);
    lbDescrizioneTitolo->setObjectName(QStringLiteral("lbDescrizioneTitolo"));
    lbDescrizione = new QLabel(paMain);
    lbDescrizione->setObjectName(QStringLiteral("lbDescrizione"));
    // Texts of the index are data: never read as markup.
    lbDescrizione->setTextFormat(Qt::PlainText);
    lbDescrizione->setWordWrap(true);
    lbDescrizione->setMinimumHeight(48);
    lbDescrizione->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbDescrizione->setFrameShape(QFrame::StyledPanel);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {sbApri, sbDuplica, sbModifica, sbCancella, sbImpExp})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(tvCartelle, 2);
    middle->addWidget(lvStampe, 3);
    middle->addLayout(buttons);

    auto* layout = new QVBoxLayout(paMain);
    layout->addWidget(lbStrip);
    layout->addLayout(middle, 1);
    layout->addWidget(lbDescrizioneTitolo);
    layout->addWidget(lbDescrizione);

    // Import / Export stays enabled; the other four wait for lineSelected to enable them from the
    // selected line's actions.
    for (QPushButton* b : {sbApri, sbDuplica, sbModifica, sbCancella})
        b->setEnabled(false);

    connect(tvCartelle, &QTreeWidget::currentItemChanged, this, [this] { folderSelected(); });
    connect(lvStampe, &QTreeWidget::itemSelectionChanged, this, [this] { lineSelected(); });
    // A double-click opens the print only when Open is enabled, the same condition as the button.
    connect(lvStampe, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (sbApri->isEnabled())
            openPrint();
    });
    connect(sbApri, &QPushButton::clicked, this, [this] { openPrint(); });
    connect(sbDuplica, &QPushButton::clicked, this, [this] { duplicatePrint(); });
    connect(sbModifica, &QPushButton::clicked, this, [this] { editPrint(); });
    connect(sbCancella, &QPushButton::clicked, this, [this] { deletePrint(); });
    connect(sbImpExp, &QPushButton::clicked, this, [this] { importExport(); });
    auto* maintenanceKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F8), this);
    // The shortcut fires only while the focus is inside this window.
    maintenanceKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(maintenanceKey, &QShortcut::activated, this, [this] { maintenance(); });

    resize(760, 480);
}

TfmGevStampe::~TfmGevStampe() = default;

void TfmGevStampe::SetCatalogue(const QString& folder, const QString& folderListFile, const QString& printListFile) {
    m_folder = folder;
    m_folderListFile = folderListFile;
    m_printListFile = printListFile;
    const QString version = prints::CatalogueVersion(m_folder);
    // An empty catalogue version leaves the plain title.
    setWindowTitle(version.isEmpty() ? QStringLiteral("Stampe Mirello Scrutinio")
                                     : QStringLiteral("Stampe Mirello Scrutinio - Ver: %1").arg(version));
    buildTree();

    // The prints of the minutes read the remedial records joined for the meeting.
    const int kind = GevMeetingKind();
    // A kind of 0 means there is no work folder or its session info could not be read (see
    // GevMeetingKind), so no join is written. A failed write only warns, and the window stays
    // usable.
    if (kind > 0) {
        try {
            const KrWaitCursor wait;
            minutes::WriteRemedialJoin(GevWorkFolder(), minutes::MeetingOf(kind));
        } catch (const files::MessageError& e) {
            KrMsgDlg(QStringLiteral("Impossibile preparare i dati dei recuperi per le stampe del verbale.\r\r%1")
                         .arg(e.message()),
                     kmAvviso);
        }
    }
}

// The folder id is taken before buildTree moves the selection to the first top-level item. The
// iterator then walks every level, and if the id is gone the first folder stays selected.
void TfmGevStampe::Rebuild() {
    const std::optional<int> folder = selectedFolder();
    buildTree();
    if (!folder)
        return;
    for (QTreeWidgetItemIterator it(tvCartelle); *it; ++it) {
        if ((*it)->data(0, kFolderIdRole).toInt() == *folder) {
            tvCartelle->setCurrentItem(*it);
            return;
        }
    }
}

void TfmGevStampe::buildTree() {
    // Replaces any catalogue loaded before.
    m_catalogue.emplace(prints::PrintCatalogue::Load(m_folder, m_folderListFile, m_printListFile));
    {
        // Signals are blocked so that clearing and refilling the tree does not trigger
        // folderSelected for each change.
        const QSignalBlocker block(tvCartelle);
        tvCartelle->clear();
        addNodes(nullptr, tvCartelle, m_catalogue->Tree());
        tvCartelle->expandAll();
    }
    // An unusable catalogue is reported, but the tree is still shown with whatever it holds.
    if (!m_catalogue->IsUsable())
        KrMsgDlg(m_catalogue->Problem(), kmAvviso);
    {
        const QSignalBlocker block(tvCartelle);
        // On an empty tree the current item becomes null, so folderSelected then finds no folder
        // and empties the list. It is called once, explicitly, after the blocker goes.
        tvCartelle->setCurrentItem(tvCartelle->topLevelItem(0));
    }
    folderSelected();
}

std::optional<int> TfmGevStampe::selectedFolder() const {
    const QTreeWidgetItem* item = tvCartelle->currentItem();
    if (!item)
        return std::nullopt;
    return item->data(0, kFolderIdRole).toInt();
}

const prints::PrintLine* TfmGevStampe::selectedLine() const {
    const QTreeWidgetItem* item = lvStampe->currentItem();
    // A line counts only if it is both current and selected. The pointer stays valid only until
    // fillList next clears m_lines.
    if (!item || !item->isSelected())
        return nullptr;
    const int index = item->data(0, kLineRole).toInt();
    return index >= 0 && index < int(m_lines.size()) ? &m_lines[std::size_t(index)] : nullptr;
}

void TfmGevStampe::folderSelected() { fillList(); }

// keepLine is the row to select again after the refill. Without it, or when it is out of range, no
// line is selected.
void TfmGevStampe::fillList(std::optional<int> keepLine) {
    const std::optional<int> folder = selectedFolder();
    {
        const QSignalBlocker block(lvStampe);
        lvStampe->clear();
        m_lines.clear();
        if (folder) {
            // The indexes are read afresh each time: a change on disk shows at once.
            m_catalogue.emplace(prints::PrintCatalogue::Load(m_folder, m_folderListFile, m_printListFile));
            // Only the prints of this folder that the catalogue allows for the current meeting
            // kind.
            m_lines = m_catalogue->Prints(*folder, GevMeetingKind());
        }
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            const prints::PrintLine& line = m_lines[i];
            auto* item = new QTreeWidgetItem(lvStampe);
            item->setText(0, line.title);
            item->setData(0, kLineRole, int(i));
            item->setIcon(0, style()->standardIcon(line.type == prints::kTypePdf ? QStyle::SP_FileDialogDetailedView
                                                                                 : QStyle::SP_FileIcon));
        }
    }
    // Called with signals on, so itemSelectionChanged may already run lineSelected. The explicit
    // call afterwards also covers an empty list or no selection, disabling the buttons.
    if (keepLine && *keepLine >= 0 && *keepLine < lvStampe->topLevelItemCount())
        lvStampe->setCurrentItem(lvStampe->topLevelItem(*keepLine));
    lineSelected();
}

void TfmGevStampe::lineSelected() {
    const prints::PrintLine* line = selectedLine();
    const prints::PrintActions actions = prints::ActionsFor(line);
    sbApri->setEnabled(actions.open);
    sbDuplica->setEnabled(actions.duplicate);
    sbModifica->setEnabled(actions.edit);
    sbCancella->setEnabled(actions.remove);
    // No line clears the text; a blank or whitespace-only description gets a placeholder.
    if (!line)
        lbDescrizione->clear();
    else if (line->description.trimmed().isEmpty())
        lbDescrizione->setText(QStringLiteral("Nessuna descrizione disponibile."));
    else
        lbDescrizione->setText(line->description);
}

void TfmGevStampe::openPrint() {
    const prints::PrintLine* line = selectedLine();
    // The double-click path also comes here, so the allowed actions are checked again.
    if (!prints::ActionsFor(line).open)
        return;
    std::optional<rpt::Document> doc;
    try {
        const KrWaitCursor wait;
        // Reading against TemplateFunctions makes the reader check every gev function the template
        // calls.
        const std::unique_ptr<rpt::Template> t = rpt::loadTemplate(line->path, &TdmgevReport::TemplateFunctions());
        doc = Renderer(*t, GevWorkFolder());
    } catch (const rpt::TemplateError& e) {
        // Template errors already name the file and line, so only the print's title is added.
        KrMsgDlg(QStringLiteral("Impossibile stampare \"%1\".\r\r%2").arg(line->title, e.message()), kmErrore);
        return;
    } catch (const files::MessageError& e) {
        KrMsgDlg(QStringLiteral("Impossibile stampare \"%1\" (%2).\r\r%3")
                     .arg(line->title, QDir::toNativeSeparators(line->path), e.message()),
                 kmErrore);
        return;
    }
    // A document without its own title takes the title shown in the list.
    if (doc->title.isEmpty())
        doc->title = line->title;
    KrShowPreview(std::move(*doc), QStringLiteral("fmGevAnteprima"));
}

void TfmGevStampe::duplicatePrint() {
    const prints::PrintLine* line = selectedLine();
    if (!prints::ActionsFor(line).duplicate)
        return;
    TfmHlpReportCopy dialog(m_folder, line->fileName, line->path, this);
    // The list is refilled only when the copy dialog is accepted.
    if (dialog.exec() == QDialog::Accepted)
        fillList();
}

void TfmGevStampe::editPrint() {
    const prints::PrintLine* line = selectedLine();
    if (!prints::ActionsFor(line).edit)
        return;
    // The row is saved so that after the editor returns and the list is rebuilt, the same row is
    // selected again.
    const int row = lvStampe->currentIndex().row();
    Editor(this, line->path);
    fillList(row);
}

void TfmGevStampe::deletePrint() {
    const prints::PrintLine* line = selectedLine();
    if (!prints::ActionsFor(line).remove)
        return;
    // Name and path are copied so that the rest of the method does not read through the pointer
    // into m_lines.
    const QString name = line->fileName;
    const QString path = line->path;
    if (KrMsgDlg(QStringLiteral("Eliminare il file \"%1\"?").arg(name), kmConferma, mbYes | mbNo, mbNo) != mrYes)
        return;
    QFile file(path);
    // Whether or not the removal succeeds, the list is reloaded from disk.
    if (!file.remove())
        KrMsgDlg(QStringLiteral("Impossibile eliminare il file \"%1\": %2").arg(name, file.errorString()), kmErrore);
    fillList();
}

void TfmGevStampe::importExport() {
    // Built again in any case: the catalogue may have changed on disk meanwhile.
    GevImportExport(this, m_folder);
    // Rebuild keeps the folder that was selected, when it still exists.
    Rebuild();
}

void TfmGevStampe::maintenance() {
    GevCatalogueMaintenance(this, m_folder, m_folderListFile, m_printListFile);
    Rebuild();
}

// Returns the session's iSfiId, or 0 when there is no work folder or reading the session info
// raises files::MessageError. Callers treat 0 as no meeting.
int GevMeetingKind() {
    const QString folder = GevWorkFolder();
    if (folder.isEmpty())
        return 0;
    try {
        return remedial::ReadSessionInfo(folder).iSfiId;
    } catch (const files::MessageError&) {
        return 0;
    }
}
