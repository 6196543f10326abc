/*
 * Runs a modal editor over the print catalogue's folder index and print index. LoadFiles fills one
 * IndexTableModel per file, and builds an empty table with the expected fields when a file does
 * not exist. The folder grid shows its model directly. The print grid shows its model through a
 * FolderRowsProxy, which FolderClicked narrows to the chosen folder. Ins and Ctrl+Del add and
 * remove rows in whichever grid has focus. On OK, accept rebuilds both tables and runs
 * ValidateIndexPair; it moves to the faulty row if there is one, and otherwise writes both files
 * before closing. GevCatalogueMaintenance runs the steps in the order they need: construct,
 * LoadFiles, exec, then Saved.
 */
#include "gev/prints/fmHlpSetFolderFile.h"

#include "gev/prints/indextablemodel.h"
#include "gev/prints/printcatalogue.h"
#include "gev/prints/templatename.h"

#include "framework/forms/KrMessages.h"

#include "platform/datapacket/error.h"
#include "platform/files/atomicfile.h"
#include "platform/files/paths.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shared setup for both grids. Any edit trigger means a single click or typing opens the cell
// editor. Cells are selected one at a time, rows are 20 pixels high and the last column stretches
// to fill the view.
QTableView* grid(const char* name, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromUtf8(name));
    view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// The fields of an index that does not exist yet.
dpk::Table emptyIndex(const QStringList& names) {
    std::vector<dpk::FieldDef> defs;
    for (const QString& name : names) {
        dpk::FieldDef d;
        d.name = name;
        // A name starting with 'i' becomes a 4-byte integer field of width 0. Any other name
        // becomes a string field, 50 wide for sFolderDesc and sNomeFile and 200 wide otherwise. So
        // "iFolderId" gives I4/0 and "sTitolo" gives String/200.
        d.type = name.startsWith(QLatin1Char('i')) ? dpk::FieldType::I4 : dpk::FieldType::String;
        d.width = name == QLatin1String("sFolderDesc") || name == QLatin1String("sNomeFile") ? 50 : 200;
        if (d.type != dpk::FieldType::String)
            d.width = 0;
        defs.push_back(d);
    }
    return dpk::Table(defs);
}

} // namespace

// m_catalogue is kept with a trailing separator and is the folder every index path is resolved in.
// The three models are children of the dialog and live as long as it does.
TfmHlpSetFolderFile::TfmHlpSetFolderFile(QWidget* owner, const QString& catalogueFolder, const QString& folderFile,
                                         const QString& printFile)
    : TfmKrOkCancDlg(owner), m_catalogue(files::withTrailingSeparator(catalogueFolder)), m_folderFile(folderFile),
      m_printFile(printFile), m_folders(new prints::IndexTableModel(this)), m_prints(new prints::IndexTableModel(this)),
      m_shown(new prints::FolderRowsProxy(this)) {
    setObjectName(QStringLiteral("fmHlpSetFolderFile"));
    setWindowTitle(QStringLiteral("Impostazioni cartelle/file"));
    resize(900, 640);

    // The two labels beside the grids describe the columns of each index for whoever edits them by
    // hand.
    lbCartelle = new QLabel(QStringLiteral("Cartelle. \r\niFolderId= numero progressivo (0: indice, 9999: "
                                           "personalizzate);  \r\nsFolderDesc=Nome cartella; \r\niParentId=iFolderId "
                                           "del nodo superiore (indice e personalizzate hanno valore null)"),
                            paMain);
    lbCartelle->setObjectName(QStringLiteral("lbCartelle"));
    grdCartelle = grid("grdCartelle", paMain);
    grdCartelle->setModel(m_folders);
    lbFile = new QLabel(QStringLiteral("File\r\niStampaId= num progressivo;\r\nsNomeFile= nome del file.frf;\r\n"
                                       "sTitolo= Titolo visualizzato;\r\niForderId= id della cartella;\r\n"
                                       "sDescrizione= descrizione mostrata in basso;\r\niTipo= 0: sconosciuto; 1: "
                                       "report frf 2: pdf"),
                        paMain);
    lbFile->setObjectName(QStringLiteral("lbFile"));
    grdFile = grid("grdFile", paMain);
    // The print grid never sees m_prints directly: rows pass through m_shown, so grid row numbers
    // are proxy rows and must be mapped before they are used on m_prints.
    m_shown->setSourceModel(m_prints);
    grdFile->setModel(m_shown);

    auto* layout = new QVBoxLayout(paMain);
    auto* top = new QHBoxLayout;
    top->addWidget(grdCartelle, 1);
    top->addWidget(lbCartelle);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(grdFile, 1);
    bottom->addWidget(lbFile);
    layout->addWidget(new QLabel(QStringLiteral("CARTELLE"), paMain));
    layout->addLayout(top, 1);
    layout->addWidget(new QLabel(QStringLiteral("FILE"), paMain));
    layout->addLayout(bottom, 2);

    // A click on a folder cell (which also starts editing it) or moving to another folder row.
    connect(grdCartelle->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfmHlpSetFolderFile::FolderClicked);
    connect(grdCartelle, &QTableView::clicked, this, &TfmHlpSetFolderFile::FolderClicked);
    // Ins adds a row below the current one, Ctrl+Del removes the current row.
    for (QTableView* view : {grdCartelle, grdFile}) {
        auto* add = new QAction(view);
        add->setShortcut(QKeySequence(Qt::Key_Insert));
        add->setShortcutContext(Qt::WidgetShortcut);
        // Each lambda captures its grid, so one pair of slots serves both grids. WidgetShortcut
        // limits each key to the focused grid.
        connect(add, &QAction::triggered, this, [this, view] { AddRow(view); });
        view->addAction(add);
        auto* remove = new QAction(view);
        remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
        remove->setShortcutContext(Qt::WidgetShortcut);
        connect(remove, &QAction::triggered, this, [this, view] { RemoveRow(view); });
        view->addAction(remove);
    }
}

// Handles each of the two files in turn. It resolves the name inside the catalogue folder and
// fails if the name is not a valid index name. It then reads the file, or starts from an empty
// table when the file does not exist, and hands the table to its model. An error on the print file
// leaves the folder model already loaded.
bool TfmHlpSetFolderFile::LoadFiles() {
    const struct {
        const QString& name;
        prints::IndexTableModel* model;
        QStringList fields;
    } files[] = {{m_folderFile, m_folders, prints::FolderIndexFields()},
                 {m_printFile, m_prints, prints::PrintIndexFields()}};
    for (const auto& f : files) {
        const std::optional<QString> path = prints::PathInFolder(m_catalogue, f.name, prints::IndexExtensions());
        try {
            if (!path)
                throw dpk::Error(QStringLiteral("%1 non è un nome di indice valido.").arg(f.name));
            // An existing file starts from a default table whose fields come from the file itself.
            // A missing file starts from emptyIndex, so the grid still shows the expected columns.
            dpk::Table table = QFileInfo::exists(*path) ? dpk::Table() : emptyIndex(f.fields);
            if (QFileInfo::exists(*path))
                table.loadFromFile(*path);
            f.model->Load(table);
        } catch (const dpk::Error& e) {
            KrMsgDlg(QStringLiteral("Impossibile leggere l'indice delle stampe.\r\r%1").arg(e.message()), kmErrore);
            return false;
        }
    }
    // With no folder set, every print row shows until a folder is picked.
    m_shown->SetFolder(std::nullopt);
    grdCartelle->resizeColumnsToContents();
    grdFile->resizeColumnsToContents();
    return true;
}

// Reads the row's iFolderId through the folder model, whatever column was clicked. A null or
// unparsable id, or a missing iFolderId column, leaves the proxy without a folder, so all prints
// show again.
void TfmHlpSetFolderFile::FolderClicked(const QModelIndex& index) {
    if (!index.isValid())
        return;
    const int column = m_folders->FieldIndex(QStringLiteral("iFolderId"));
    bool ok = false;
    const qlonglong id = m_folders->index(index.row(), column).data().toLongLong(&ok);
    m_shown->SetFolder(ok ? std::optional<qint64>(id) : std::nullopt);
}

// In the folder grid the new row goes below the current row, or at the end when nothing is
// current. Print rows take a different path: the grid shows proxy rows, so the new row is appended
// to the source model instead.
void TfmHlpSetFolderFile::AddRow(QTableView* view) {
    QAbstractItemModel* model = view->model();
    const int row = view->currentIndex().isValid() ? view->currentIndex().row() + 1 : model->rowCount();
    if (view == grdFile) {
        // A new print row goes at the end of the index, in the folder shown.
        const int sourceRow = m_prints->rowCount();
        m_prints->insertRows(sourceRow, 1);
        // Filling iFolderId with the folder on show lets the new row pass the proxy's filter, so
        // mapFromSource finds it and the cursor lands on it. With no folder set, every row passes
        // anyway.
        if (m_shown->Folder())
            m_prints->setData(m_prints->index(sourceRow, m_prints->FieldIndex(QStringLiteral("iFolderId"))),
                              QString::number(*m_shown->Folder()));
        view->setCurrentIndex(m_shown->mapFromSource(m_prints->index(sourceRow, 0)));
        return;
    }
    model->insertRows(row, 1);
    view->setCurrentIndex(model->index(row, 0));
}

// For the print grid the proxy forwards the removal to the mapped row of m_prints.
void TfmHlpSetFolderFile::RemoveRow(QTableView* view) {
    if (view->currentIndex().isValid())
        view->model()->removeRows(view->currentIndex().row(), 1);
}

void TfmHlpSetFolderFile::accept() {
    // An edit still open in a grid is taken first.
    for (QTableView* view : {grdCartelle, grdFile}) {
        const QModelIndex current = view->currentIndex();
        // Moving off the cell and back ends any open editor and commits its text to the model,
        // while the cursor stays where it was.
        view->setCurrentIndex(QModelIndex());
        view->setCurrentIndex(current);
    }
    const std::optional<QString> folderPath =
        prints::PathInFolder(m_catalogue, m_folderFile, prints::IndexExtensions());
    const std::optional<QString> printPath = prints::PathInFolder(m_catalogue, m_printFile, prints::IndexExtensions());
    // A name that cannot be resolved keeps the dialog open without a message.
    if (!folderPath || !printPath)
        return;
    try {
        dpk::Table folders = m_folders->ToTable();
        dpk::Table printIndex = m_prints->ToTable();
        const std::optional<prints::IndexFault> fault =
            prints::ValidateIndexPair(folders, printIndex, m_folderFile, m_printFile);
        if (fault) {
            // The fault names the file it was found in; comparing that name with m_folderFile
            // picks the grid to move to.
            QTableView* at = fault->fileName == m_folderFile ? grdCartelle : grdFile;
            // Rows are 1-based and 0 means the file as a whole, so only a positive row moves the
            // cursor: row 3 selects model row 2. The print filter is cleared first so that proxy
            // rows equal file rows.
            if (fault->row > 0) {
                if (at == grdFile)
                    m_shown->SetFolder(std::nullopt);
                at->setCurrentIndex(at->model()->index(fault->row - 1, 0));
            }
            KrMsgDlg(QStringLiteral("Le impostazioni non sono state salvate.\r\r%1").arg(fault->message), kmErrore);
            return;
        }
        // Nothing is written unless both tables pass the check. Both byte arrays, in binary form,
        // go to a single call.
        files::writeFilesTogether({{*folderPath, folders.saveToBytes(dpk::FileForm::Binary)},
                                   {*printPath, printIndex.saveToBytes(dpk::FileForm::Binary)}});
    } catch (const files::MessageError& e) {
        KrMsgDlg(QStringLiteral("Le impostazioni non sono state salvate.\r\r%1").arg(e.message()), kmErrore);
        return;
    }
    // m_saved is set only after a successful write, and Saved() reports it once exec returns.
    m_saved = true;
    TfmKrOkCancDlg::accept();
}

bool GevCatalogueMaintenance(QWidget* parent, const QString& folder, const QString& folderFile,
                             const QString& printFile) {
    // SetFreeOnClose(false) is set because the dialog is a local whose Saved() is read after exec.
    // When either file cannot be loaded, the function returns false without showing the dialog.
    TfmHlpSetFolderFile dialog(parent, folder, folderFile, printFile);
    dialog.SetFreeOnClose(false);
    if (!dialog.LoadFiles())
        return false;
    dialog.exec();
    return dialog.Saved();
}
