#pragma once

// The dialogs of the minutes windows: a teacher added by hand, the subjects of one student
// with their work groups, and how a decision was taken.

#include "gev/minutes/minutesdocument.h"

#include "framework/forms/fmKrDialog.h"

class QLineEdit;
class QRadioButton;
class TKrDataSource;
class TKrDBGrid;

// "Aggiungi Docente Allo Scrutinio": name and subject, both upper-cased as typed.
class TfmgevVrbDocAgg : public TfmKrOkCancDlg {
    Q_OBJECT
public:
    explicit TfmgevVrbDocAgg(QWidget* parent = nullptr);
    QLineEdit* edNome;
    QLineEdit* edMateria;
    void accept() override; // refuses an empty field
};

// "Riepilogo Materie - [student]": the student's subjects with their grades; the work group is
// typed in the column "Gruppo". OK takes the groups into the minutes; "Annulla" leaves
// everything, the student's group mark included, as it was.
class TfmgevVrbMat : public TfmKrOkCancDlg {
    Q_OBJECT
public:
    TfmgevVrbMat(minutes::MinutesDocument& minutes, int iSitId, const QString& student, QWidget* parent = nullptr);
    QLineEdit* edGruppo; // the work group of the current subject
    TKrDBGrid* grMaterie;
    dpk::Table& Rows() { return m_rows; }
    // Sets the current row's group from the edit; false (and the error shown) for a bad value.
    bool PostGroup();
    void accept() override;

private:
    minutes::MinutesDocument& m_minutes;
    dpk::Table m_rows;
    TKrDataSource* m_source;
};

// Unanimity or majority, with the votes of a majority.
class TfmgevVrbUnMag : public TfmKrOkCancDlg {
    Q_OBJECT
public:
    explicit TfmgevVrbUnMag(QWidget* parent = nullptr);
    QRadioButton* rbUnanimita;
    QRadioButton* rbMaggioranza;
    QLineEdit* edFavorevoli;
    QLineEdit* edContrari;
    void SetDecision(bool majority, const QVariant& favour, const QVariant& against);
};
