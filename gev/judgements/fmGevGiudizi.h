#pragma once

// "Giudizio finale": for each student, the written judgement of the session and the code of
// the letter to the family, beside the student's summary. The judgement is saved in
// "ClsGdz.xml", the code in the minutes' letter file, both at "Salva Giudizio"; a change not
// saved is asked about before another student is shown or the window closes.

#include "gev/judgements/judgementdata.h"

#include "framework/forms/fmKrChildGen.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TfrGevGiudizi;
class TfrGevRiepGdz;

class TfmGevGiudizi : public TfmKrChildGen {
    Q_OBJECT
public:
    // The window over `workFolder` (empty: the program's work folder).
    explicit TfmGevGiudizi(QWidget* owner = nullptr, const QString& workFolder = QString());

    QComboBox* cbAlunni;
    QPushButton* sbSalva;
    QPushButton* sbStorico;
    QLineEdit* edTipoLettera;
    TfrGevRiepGdz* frGevRiepGdz;
    TfrGevGiudizi* frGevGiudizi;

    // Shows the student at `index` of the list, asking first about a change not saved; false
    // when the user kept the current student.
    bool SelectStudent(int index);
    int CurrentStudent() const { return m_current; }
    // "Salva Giudizio": false when a save failed (the user was told why).
    bool Save();
    bool IsModified() const;
    // The letter file in use.
    QString LetterFile() const { return m_letterFile; }

protected:
    void Creating() override;
    bool CanClose() override;

private:
    void load();
    void showStudent(int index);
    // Asks "Salvare il giudizio di …?" when something changed: true to go on.
    bool confirmLeave();

    QString m_folder;
    judgements::Session m_session;
    QList<judgements::Student> m_students;
    int m_current = -1;
    QString m_letterFile;
    QString m_loadedCode;
    bool m_switching = false;
};
