/*
 * An import/export dialog for the print catalogue: two group boxes, chosen by mutually exclusive
 * radios, and OK runs the chosen operation, closing only on success. Import takes either a .zip
 * package, installed by InstallPackage with a progress window, or a single .frf template that is
 * parsed first and then written atomically into the catalogue folder. Export writes the catalogue
 * to GevStampe.zip in a chosen folder. m_changed records that an import wrote into the catalogue,
 * which GevImportExport reports to its caller.
 */
#include "gev/prints/fmHlpImpExp.h"

#include "gev/prints/dmgevReport.h"
#include "gev/prints/printinstall.h"
#include "gev/prints/templatename.h"

#include "framework/forms/KrChooser.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrWaitCursor.h"
#include "framework/forms/fmKrWait.h"

#include "platform/files/atomicfile.h"
#include "platform/files/paths.h"
#include "platform/report/error.h"
#include "platform/report/templatereader.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The name of the package that Export writes in the chosen folder.
const QString kPackageName = QStringLiteral("GevStampe.zip");

QString failedImport() { return QStringLiteral("Operazione terminata con errori. Stampe NON importate."); }
QString doneImport() { return QStringLiteral("Operazione completata con successo. Stampe importate."); }

// Builds one group box and returns its widgets through the reference parameters. The label's name
// drops the first two characters of `name`, so "gbImporta" gives "lbImporta".
QGroupBox* group(const QString& title, const char* name, QWidget* parent, QLabel*& text, const QString& explanation,
                 QRadioButton*& choice, const QString& choiceText, const char* choiceName, QLineEdit*& edit,
                 const char* editName, QToolButton*& browse, const char* browseName) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromUtf8(name));
    text = new QLabel(explanation, box);
    text->setObjectName(QStringLiteral("lb") + QString::fromUtf8(name + 2));
    choice = new QRadioButton(choiceText, box);
    choice->setObjectName(QString::fromUtf8(choiceName));
    edit = new QLineEdit(box);
    edit->setObjectName(QString::fromUtf8(editName));
    edit->setMinimumWidth(320);
    browse = new QToolButton(box);
    browse->setObjectName(QString::fromUtf8(browseName));
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Sfoglia"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(text);
    layout->addWidget(choice);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(browse);
    layout->addLayout(row);
    return box;
}

} // namespace

// Filter for the import file chooser: a whole package or a single template.
QString TfmHlpImpExp::FileFilter() { return QStringLiteral("Pacchetto completo (*.zip);;Stampa singola (*.frf)"); }

TfmHlpImpExp::TfmHlpImpExp(QWidget* owner, const QString& catalogueFolder)
    : TfmKrOkCancDlg(owner), m_catalogue(files::withTrailingSeparator(catalogueFolder)) {
    setObjectName(QStringLiteral("fmHlpImpExp"));
    setWindowTitle(QStringLiteral("Importa ed esporta stampe personalizzate"));
    gbImporta = group(QStringLiteral("IMPORTA"), "gbImporta", paMain, lbImporta,
                      QStringLiteral("Selezionare il file .frf della stampa da \r\nimportare oppure il file .zip "
                                     "contenente \r\nil set completo di stampe personalizzate."),
                      rbImporta, QStringLiteral("Importa stampe personalizzate"), "rbImporta", edImporta, "edImporta",
                      sbImporta, "sbImporta");
    gbEsporta = group(QStringLiteral("ESPORTA"), "gbEsporta", paMain, lbEsporta,
                      QStringLiteral("Selezionare il percorso in cui verrà \r\ncreato il file ZIP contenente il set "
                                     "\r\ncompleto di stampe personalizzate."),
                      rbEsporta, QStringLiteral("Esporta stampe personalizzate"), "rbEsporta", edEsporta, "edEsporta",
                      sbEsporta, "sbEsporta");
    auto* layout = new QHBoxLayout(paMain);
    layout->addWidget(gbImporta);
    layout->addWidget(gbEsporta);

    // The two radios sit in different group boxes, so Qt's auto-exclusivity does not span them;
    // this button group makes them exclusive. Neither radio starts checked.
    m_choice = new QButtonGroup(this);
    m_choice->addButton(rbImporta);
    m_choice->addButton(rbEsporta);
    connect(m_choice, &QButtonGroup::buttonToggled, this, [this] { UpdateFields(); });
    // Browsing starts in the folder of the current text. A cancelled choice leaves the field
    // unchanged.
    connect(sbImporta, &QToolButton::clicked, this, [this] {
        const auto file = KrChoose().OpenFile(this, QStringLiteral("Importa stampe personalizzate"),
                                              QFileInfo(edImporta->text()).absolutePath(), FileFilter());
        if (file)
            edImporta->setText(*file);
    });
    connect(sbEsporta, &QToolButton::clicked, this, [this] {
        const auto folder = KrChoose().Folder(this, QStringLiteral("Esporta stampe personalizzate"), edEsporta->text());
        if (folder)
            edEsporta->setText(*folder);
    });
    UpdateFields();
}

// Only the row of the checked operation can be edited; with neither radio checked, both rows are
// disabled.
void TfmHlpImpExp::UpdateFields() {
    const bool import = rbImporta->isChecked();
    const bool exp = rbEsporta->isChecked();
    edImporta->setEnabled(import);
    sbImporta->setEnabled(import);
    edEsporta->setEnabled(exp);
    sbEsporta->setEnabled(exp);
}

// The dialog closes only when the operation succeeded. On a failure or when no option is chosen it
// stays open, so the input can be corrected.
void TfmHlpImpExp::accept() {
    bool done = false;
    if (rbImporta->isChecked())
        done = Import();
    else if (rbEsporta->isChecked())
        done = Export();
    else
        KrMsgDlg(QStringLiteral("Nessuna opzione impostata. Selezionare l'operazione da effettuare."), kmAvviso);
    if (done)
        TfmKrOkCancDlg::accept();
}

bool TfmHlpImpExp::Import() {
    const QString file = edImporta->text().trimmed();
    if (file.isEmpty()) {
        KrMsgDlg(QStringLiteral("Nessun file da importare selezionato."), kmAvviso);
        return false;
    }
    if (!QFileInfo(file).isFile()) {
        KrMsgDlg(QStringLiteral("%1\r\rIl file %2 non esiste.").arg(failedImport(), file), kmErrore);
        return false;
    }
    // The dispatch is by extension, ignoring case: "Stampe.ZIP" is imported as a package.
    if (file.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return ImportPackage(file);
    if (file.endsWith(QLatin1String(".frf"), Qt::CaseInsensitive))
        return ImportTemplate(file);
    KrMsgDlg(QStringLiteral("%1\r\rSi possono importare solo un pacchetto .zip o una stampa .frf.").arg(failedImport()),
             kmErrore);
    return false;
}

// The file is size-checked, read and parsed before anything is written, so a template that fails
// to parse is never copied into the catalogue.
bool TfmHlpImpExp::ImportTemplate(const QString& file) {
    const QString name = QFileInfo(file).fileName();
    QByteArray content;
    try {
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly) || source.size() > qint64(prints::kMaxPackageFileSize))
            throw rpt::Error(QStringLiteral("%1: il file non si può leggere o è troppo grande.").arg(file));
        content = source.readAll();
        rpt::parseTemplate(content, file, &TdmgevReport::TemplateFunctions());
    } catch (const rpt::Error& e) {
        KrMsgDlg(QStringLiteral("%1\r\r%2").arg(failedImport(), e.message()), kmErrore);
        return false;
    }
    // The template keeps its source file name; PathInFolder refuses names that cannot be used
    // inside the catalogue folder.
    const std::optional<QString> target = prints::PathInFolder(m_catalogue, name, prints::TemplateExtensions());
    if (!target) {
        KrMsgDlg(
            QStringLiteral("%1\r\rIl nome %2 non si può usare nella cartella delle stampe.").arg(failedImport(), name),
            kmErrore);
        return false;
    }
    // Declining to overwrite returns false, so the dialog stays open.
    if (QFileInfo::exists(*target) && KrMsgDlg(QStringLiteral("File già presente nella cartella. Sovrascriverlo?"),
                                               kmConferma, mbYes | mbNo) != mrYes)
        return false;
    try {
        // The catalogue folder is created when missing, then the content is written atomically.
        QDir().mkpath(m_catalogue);
        files::writeFileAtomically(*target, content);
    } catch (const files::MessageError& e) {
        KrMsgDlg(QStringLiteral("%1\r\r%2").arg(failedImport(), e.message()), kmErrore);
        return false;
    }
    m_changed = true;
    KrMsgDlg(doneImport(), kmInformazione);
    return true;
}

// The wait window is owned by the unique_ptr and not freed on close, so it is destroyed when the
// try block ends, on success or on an install error.
bool TfmHlpImpExp::ImportPackage(const QString& file) {
    prints::InstallResult result;
    try {
        KrWaitCursor cursor;
        auto wait = std::make_unique<TfmKrWait>(this);
        wait->SetFreeOnClose(false);
        wait->SetStatus(QStringLiteral("Importazione delle stampe da %1").arg(QFileInfo(file).fileName()));
        wait->show();
        bool ranged = false;
        result = prints::InstallPackage(
            file, m_catalogue,
            [&wait, &ranged](int, int total) {
                if (!ranged) {
                    wait->SetRange(0, total);
                    ranged = true;
                }
                wait->Step();
            },
            &TdmgevReport::TemplateFunctions());
    } catch (const prints::InstallError& e) {
        KrMsgDlg(QStringLiteral("%1\r\r%2").arg(failedImport(), e.message()), kmErrore);
        return false;
    }
    m_changed = true;
    QString text = doneImport();
    // Templates that cannot be opened are still installed. They are listed by reason, the message
    // becomes a warning, and the import still counts as done.
    if (!result.brokenTemplates.isEmpty()) {
        QStringList lines;
        for (const prints::TemplateProblem& p : result.brokenTemplates)
            lines.append(p.reason);
        text += QStringLiteral("\r\rQueste stampe sono state importate ma non si possono aprire:\r") +
                lines.join(QLatin1Char('\r'));
    }
    KrMsgDlg(text, result.brokenTemplates.isEmpty() ? kmInformazione : kmAvviso);
    return true;
}

bool TfmHlpImpExp::Export() {
    const QString folder = edEsporta->text().trimmed();
    if (folder.isEmpty()) {
        KrMsgDlg(QStringLiteral("Nessun percorso selezionato."), kmAvviso);
        return false;
    }
    // Example: the folder "C:\Out" gives the target "C:\Out\GevStampe.zip".
    const QString target = files::withTrailingSeparator(folder) + kPackageName;
    // The overwrite question is asked only for a target outside the catalogue folder that already
    // exists.
    if (!prints::IsInsideFolder(target, m_catalogue) && QFileInfo::exists(files::resolvePath(target)) &&
        KrMsgDlg(QStringLiteral("Il file %1 esiste già. Sostituirlo?").arg(target), kmConferma, mbYes | mbNo) != mrYes)
        return false;
    try {
        KrWaitCursor cursor;
        prints::ExportCatalogue(m_catalogue, target);
    } catch (const prints::InstallError& e) {
        KrMsgDlg(QStringLiteral("Operazione terminata con errori. ZIP non creato.\r\r%1").arg(e.message()), kmErrore);
        return false;
    }
    KrMsgDlg(QStringLiteral("Operazione completata con successo. File ZIP creato."), kmInformazione);
    return true;
}

// The dialog lives on the stack and is not freed on close, so Changed() can still be read after
// exec() returns.
bool GevImportExport(QWidget* parent, const QString& folder) {
    TfmHlpImpExp dialog(parent, folder);
    dialog.SetFreeOnClose(false);
    dialog.exec();
    return dialog.Changed();
}
