/*
 * Lets the user pick the work folder from a tree of directories. On OK it reports which of the
 * general and subjects files the folder holds. It makes the folder the current data folder only
 * when at least one of them is there, and it closes the dialog in every case.
 */
#include "tav/app/fmTavParametri.h"

#include "tav/app/tavGlobals.h"
#include "tav/core/tavfiles.h"

#include "framework/forms/KrMessages.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

TfmTavParametri::TfmTavParametri(QWidget* owner)
    : TfmKrOkCancDlg(owner), lbCartella(new QLabel(paMain)), tvCartelle(new QTreeView(paMain)),
      m_model(new QFileSystemModel(this)) {
    setObjectName(QStringLiteral("fmTavParametri"));
    setWindowTitle(QStringLiteral("Selezione cartella"));
    lbCartella->setObjectName(QStringLiteral("lbCartella"));
    lbCartella->setText(QStringLiteral("Selezionare la cartella di lavoro contenente i file cds."));
    tvCartelle->setObjectName(QStringLiteral("tvCartelle"));
    // Shows directories and drives only, without the . and .. entries; files never appear.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    tvCartelle->setModel(m_model);
    tvCartelle->setRootIndex(m_model->index(QDir::rootPath()));
    // Keeps only the name column, hiding size, type and date.
    for (int c = 1; c < m_model->columnCount(); ++c)
        tvCartelle->hideColumn(c);
    tvCartelle->header()->hide();
    auto* layout = new QVBoxLayout(paMain);
    layout->addWidget(lbCartella);
    layout->addWidget(tvCartelle, 1);
    // Starts on the current data folder, or on the home folder while none is set; an unknown path
    // leaves nothing selected.
    SetSelectedFolder(TavDataFolder().isEmpty() ? QDir::homePath() : TavDataFolder());
    resize(420, 460);
}

QString TfmTavParametri::SelectedFolder() const {
    const QModelIndex index = tvCartelle->currentIndex();
    return index.isValid() ? m_model->filePath(index) : QString();
}

void TfmTavParametri::SetSelectedFolder(const QString& folder) {
    const QModelIndex index = m_model->index(folder);
    if (!index.isValid())
        return;
    tvCartelle->setCurrentIndex(index);
    tvCartelle->scrollTo(index);
}

QString TfmTavParametri::FolderReport(const QString& folder, bool* usable) {
    const bool general = tav::hasDataFile(folder, tav::generalFileName());
    const bool subjects = tav::hasDataFile(folder, tav::subjectsFileName());
    QString report = general ? QStringLiteral("File generale caricato correttamente.")
                             : QStringLiteral("File generale non presente nella cartella selezionata.");
    report += QLatin1Char('\r');
    report += subjects ? QStringLiteral("File delle materie caricato correttamente.")
                       : QStringLiteral("File delle materie non presente nella cartella selezionata.");
    if (!general && !subjects)
        report += QStringLiteral("\r\rNessun file verrà caricato.");
    // usable is true with either file: a folder with only the subjects file gets a general-missing
    // line, a subjects-loaded line and usable set to true.
    if (usable)
        *usable = general || subjects;
    return report;
}

void TfmTavParametri::accept() {
    const QString folder = SelectedFolder();
    bool usable = false;
    const QString report = FolderReport(folder, &usable);
    KrMsgDlg(report, kmInformazione);
    if (usable)
        SetTavDataFolder(folder);
    // Closes even when the folder was not usable, and the previous data folder then stays current.
    TfmKrOkCancDlg::accept();
}
