#pragma once

// The minutes' wizard ("Creazione guidata verbale"): the main print of the minutes, then the
// attachments, then their order; "Fine" prints them as one document and shows its preview.

#include "framework/forms/fmKrWizard.h"
#include "gev/app/gevUGlobals.h"
#include "gev/prints/printcatalogue.h"
#include "gev/prints/wizsequence.h"

#include "platform/report/document.h"

#include <functional>
#include <optional>
#include <vector>

class QGroupBox;
class QListWidget;
class QRadioButton;
class QTreeWidget;

namespace rpt {
struct Template;
}

class TfmGevWizVerbale : public TfmKrWizard, public TgevStampeSetup {
    Q_OBJECT
public:
    explicit TfmGevWizVerbale(QWidget* owner = nullptr);
    ~TfmGevWizVerbale() override;

    // Reads the catalogue and fills the lists of the first two steps.
    void SetCatalogue(const QString& folder, const QString& folderListFile, const QString& printListFile) override;

    // What "Fine" prints through: the templates in order, as one document over the work
    // folder's data. By default the program's report module.
    using TRenderer =
        std::function<rpt::Document(const std::vector<const rpt::Template*>& parts, const QString& workFolder)>;
    TRenderer Renderer;
    // What "Fine" shows the document in. By default a preview window of the main window.
    std::function<void(rpt::Document)> Previewer;

    const prints::TgevWizSequence& Sequence() const { return m_sequence; }

    // "Avanti >" only once the page holds its choice.
    void UpdateButtons() override;

    // Step 1: the main print.
    QRadioButton* rbPrincipaleStandard;
    QRadioButton* rbPrincipalePersonalizzate;
    QTreeWidget* lvPrincipale;
    // Step 2: the attachments.
    QRadioButton* rbAllegatiStandard;
    QRadioButton* rbAllegatiPersonalizzate;
    QTreeWidget* lvAllegati;
    // Step 3: the order.
    QListWidget* lbOrdine;
    QPushButton* sbSu;
    QPushButton* sbGiu;

protected:
    void accept() override;

private:
    QWidget* makeChoicePage(const QString& prompt, QRadioButton*& standard, QRadioButton*& custom, QTreeWidget*& list,
                            bool multi);
    void fillList(QTreeWidget* list, bool custom, int folderId);
    bool canLeave(int page) const;
    std::optional<prints::TgevWizPrint> chosenMain() const;
    std::vector<prints::TgevWizPrint> chosenAttachments() const;
    void attachmentsSelectionChanged();
    void showSequence(int select);
    void move(int step);

    std::optional<prints::PrintCatalogue> m_catalogue;
    int m_iSfiId = 0;
    prints::TgevWizSequence m_sequence;
    // The attachments selected, in the order the user selected them (file names).
    QStringList m_selectionOrder;
};
