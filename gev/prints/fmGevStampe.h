#pragma once

// The print catalogue window: the folder tree, the prints of the selected folder, the
// description of the selected print and the buttons that open, duplicate, edit and delete
// prints and import or export the catalogue.

#include "framework/forms/fmKrChildGen.h"
#include "gev/app/gevUGlobals.h"
#include "gev/prints/printcatalogue.h"

#include "platform/report/document.h"

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace rpt {
struct Template;
}

// The kind of meeting of the work folder's session (`iSfiId`); 0 when it cannot be read.
int GevMeetingKind();

class TfmGevStampe : public TfmKrChildGen, public TgevStampeSetup {
    Q_OBJECT
public:
    explicit TfmGevStampe(QWidget* owner = nullptr);
    ~TfmGevStampe() override;

    // Sets the catalogue, builds the tree (the first folder selected) and has the minutes of
    // the meeting build their remedial data.
    void SetCatalogue(const QString& folder, const QString& folderListFile, const QString& printListFile) override;

    // Reads both indexes again and rebuilds tree and list, keeping the selected folder.
    void Rebuild();

    // What "Apri" prints through: a template over the work folder's data. By default the
    // program's report module.
    using TRenderer = std::function<rpt::Document(const rpt::Template&, const QString& workFolder)>;
    TRenderer Renderer;
    // What "Modifica" opens on a custom template; true when the template was saved.
    std::function<bool(QWidget* parent, const QString& templatePath)> Editor;

    const QString& CatalogueFolder() const { return m_folder; }
    // The lines of the list as shown.
    const std::vector<prints::PrintLine>& Lines() const { return m_lines; }

    QLabel* lbStrip;
    QTreeWidget* tvCartelle;
    QTreeWidget* lvStampe;
    QPushButton* sbApri;
    QPushButton* sbDuplica;
    QPushButton* sbModifica;
    QPushButton* sbCancella;
    QPushButton* sbImpExp;
    QLabel* lbDescrizioneTitolo;
    QLabel* lbDescrizione;

private:
    void buildTree();
    void folderSelected();
    void lineSelected();
    void fillList(std::optional<int> keepLine = std::nullopt);
    const prints::PrintLine* selectedLine() const;
    std::optional<int> selectedFolder() const;

    void openPrint();
    void duplicatePrint();
    void editPrint();
    void deletePrint();
    void importExport();
    void maintenance();

    QString m_folder;
    QString m_folderListFile;
    QString m_printListFile;
    std::optional<prints::PrintCatalogue> m_catalogue;
    std::vector<prints::PrintLine> m_lines;
};
