#pragma once

// "Seleziona alunno": the students of the work folder's class session in a read-only list
// ("Cognome", "Nome"). OK loads the class session and makes the chosen student the selected
// one of the class data, for the single-student board opened from the side bar.

#include "framework/dataforms/frKrDB.h"
#include "framework/forms/fmKrDialog.h"
#include "platform/datapacket/table.h"

#include <functional>

class TdmdunDataSets;

// A read-only list of the selection dialogs.
class TfrdunSelRO : public TfrKrDBROGrid {
    Q_OBJECT
public:
    explicit TfrdunSelRO(QWidget* parent = nullptr);
};

class TfmDunSelCarClsAlu : public TfmKrOkCancDlg {
    Q_OBJECT
public:
    // The students of the first class session of "ClsSes.xml" in the class data's work folder.
    // Without that file the dialog says so and cannot be confirmed.
    explicit TfmDunSelCarClsAlu(TdmdunDataSets& dataSets, QWidget* parent = nullptr);

    TfrdunSelRO* frdunSelClsAlu;

    // Whether the session could be read (OK is possible at all).
    bool SessioneTrovata() const { return m_sessione; }
    // Selects the list row of a student (by iSitId); false when the list has none.
    bool SelezionaAlunno(int iSitId);
    // The iSitId of the row selected in the list; 0 when none is.
    int AlunnoSelezionato() const;

    // Shows the dialog modally; on OK the class session is loaded and the student selected.
    // True on OK.
    bool Esegui();

    // Answers in place of the user while set (it may select a row and press OK); returns the
    // previous one.
    using Responder = std::function<void(TfmDunSelCarClsAlu& dialog)>;
    static Responder SetResponder(Responder responder);

private:
    void aggiornaOk();
    int intero(int row, QStringView field) const;
    // The list row of a student (by iSitId); -1 when the list has none.
    int rigaDi(int iSitId) const;
    void conferma();

    TdmdunDataSets& m_ds;
    dpk::Table m_alunni;
    bool m_sessione = false;
    int m_iClsSesId = 0;
};
