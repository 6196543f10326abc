#pragma once

// The minutes windows: "Verbale" for a term meeting and "Verbale Finale" for the final one.
// Four pages (general data, teachers, class, students) over a minutes document that composes
// and saves without widgets; "Salva" writes every file or none, "Ricarica" composes anew.

#include "gev/minutes/finalminutes.h"
#include "gev/minutes/termminutes.h"

#include "framework/forms/fmKrChildDoc.h"

#include <memory>

class QAction;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class TKrDataSource;
class TKrDBGrid;

class TfmgevMinutesWindow : public TfmKrChildDoc {
    Q_OBJECT
public:
    QTabWidget* pcPagine;
    QAction* tbSalva;
    QAction* tbRicarica;
    QDateEdit* edData;
    QTimeEdit* edOraInizio;
    QTimeEdit* edOraFine;
    QLineEdit* edCoordinatore;
    QLineEdit* edVerbalizzante;
    QLineEdit* edPresiede;
    QLineEdit* edNVerbale;
    TKrDBGrid* grDocenti;
    TKrDBGrid* grDocentiAss;
    QPushButton* sbAggiungi;
    QPushButton* sbRimuovi;
    QPushButton* sbSu;
    QPushButton* sbGiu;
    QLineEdit* edSostituto;
    QPushButton* sbAssente;
    QPushButton* sbPresente;
    QPlainTextEdit* meAndamento;
    QPushButton* sbImportaNote;
    QPlainTextEdit* meCampo1;
    QPlainTextEdit* meCampo2;
    TKrDBGrid* grAlunni;
    QPushButton* sbRicaricaAlunni;

    minutes::MinutesDocument& Minutes() { return *m_doc; }
    // "Salva": false when nothing was written (the user was told why).
    bool Save();
    // "Ricarica" after its question.
    void Reload();
    // "Ricarica solo i dati degli alunni" after its question.
    void ReloadStudents();
    // The current student row of the summary (-1 none) and a move to another.
    int CurrentStudent() const;
    void SelectStudent(int row);
    // A double-click on the summary's column `field` of the current row.
    virtual void StudentCellChosen(const QString& field) = 0;

protected:
    // The program's working module of the meeting (`shared`), or without one a module of the
    // window's own.
    // The grids let go of the minutes' tables before those go with the window's members.
    ~TfmgevMinutesWindow() override;
    TfmgevMinutesWindow(QWidget* owner, TdmgevVrbDs* shared, std::unique_ptr<TdmgevVrbDs> own,
                        const QString& workFolder, const QString& caption);
    void Creating() override;
    bool IsModified() override { return m_doc->IsLoaded(); }
    // Always asks before closing a loaded minutes; a save that fails keeps the window open.
    bool CanClose() override;
    virtual void addStudentColumns() = 0;
    // Widgets under the student grid, per meeting.
    virtual QWidget* studentEditor(QWidget* parent) = 0;
    virtual void studentMoved() {}
    void refreshStudents();
    // Opens the subject dialog for the current student; true when it was accepted.
    bool chooseGroups();

    std::unique_ptr<TdmgevVrbDs> m_ownData;
    std::unique_ptr<minutes::MinutesDocument> m_doc;
    TKrDataSource* dsAlunni;

private:
    void load();
    void showGeneral();
    void takeGeneral();
    void refreshTeachers();
    QString m_folder;
    TKrDataSource* dsDocenti;
    TKrDataSource* dsDocentiAss;
};

class TfmgevVerbale : public TfmgevMinutesWindow {
    Q_OBJECT
public:
    explicit TfmgevVerbale(QWidget* owner = nullptr, const QString& workFolder = QString());
    QLineEdit* edFavorevoli;
    QLineEdit* edContrari;
    QLineEdit* edLettera;
    QPushButton* sbApplica;
    void StudentCellChosen(const QString& field) override;
    // Takes the typed votes and letter into the current row; false (the error shown) when a
    // value is refused.
    bool ApplyStudentEdits();
    minutes::TermMinutes& Term() { return static_cast<minutes::TermMinutes&>(*m_doc); }

protected:
    void addStudentColumns() override;
    QWidget* studentEditor(QWidget* parent) override;
    void studentMoved() override;
};

class TfmgevVerbaleFinale : public TfmgevMinutesWindow {
    Q_OBJECT
public:
    explicit TfmgevVerbaleFinale(QWidget* owner = nullptr, const QString& workFolder = QString());
    QLineEdit* edLettera;
    QPushButton* sbApplica;
    void StudentCellChosen(const QString& field) override;
    bool ApplyStudentEdits();
    minutes::FinalMinutes& Final() { return static_cast<minutes::FinalMinutes&>(*m_doc); }
    // Takes a decision dialog's choice for the current row ("C" conduct, "E" outcome); false
    // (the error shown) when the votes are refused.
    bool ApplyDecision(const QString& prefix, bool majority, const QString& favour, const QString& against);

protected:
    void addStudentColumns() override;
    QWidget* studentEditor(QWidget* parent) override;
    void studentMoved() override;
};
