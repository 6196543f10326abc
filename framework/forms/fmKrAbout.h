#pragma once

// The about box ("Informazioni su " + product name) and the "Versione delle librerie"
// window listing the files of the library folder.

#include "framework/forms/fmKrDialog.h"

class QLabel;
class QTreeWidget;
class TKrLink;

class TfmKrAbout : public TfmKrDialog {
    Q_OBJECT
public:
    // Raises EKrError when the program has no version block.
    TfmKrAbout(TKrLink* link, QWidget* parent = nullptr);

    QLabel* imLogo;
    QLabel* lbProduct;
    QLabel* lbVersion;
    QLabel* lbDatabase;
    QPushButton* bbVersioni;
    QPushButton* bbDettagli;

    // "&Dettagli...": the details are read from the database, and there is no connection.
    void ShowDetails();
};

class TfmKrVersioni : public TfmKrDialog {
    Q_OBJECT
public:
    explicit TfmKrVersioni(QWidget* parent = nullptr);

    QTreeWidget* tvLibrerie;
    // Fills the tree from the files of `folder`, grouped by the name part before the first
    // "-" or ".".
    void Fill(const QString& folder);
};
