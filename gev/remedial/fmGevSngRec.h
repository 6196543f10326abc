#pragma once

// "Recuperi - Singolo alunno": the remedial work of one student in one phase, one row per
// subject, edited in place: the type, the date assigned, the test, the outcome and the date of
// the check. Editors appear over the selected cell; whatever an editor commits goes to the
// (student, subject, phase) of the row it was opened on, even when it commits because the
// focus moved to another row. Editing is enabled while "Abilita modifiche alla fase
// selezionata" is ticked, which it is for the session's phase.

#include "gev/remedial/recstore.h"
#include "gev/remedial/remedialdata.h"

#include "framework/forms/fmKrChildGen.h"
#include "platform/datapacket/table.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QToolButton;
class TKrDBDateEdit;
class TKrDBGrid;
class TKrDataSource;

class TfmGevSngRec : public TfmKrChildGen {
    Q_OBJECT
public:
    explicit TfmGevSngRec(QWidget* owner = nullptr, const QString& workFolder = QString());
    ~TfmGevSngRec() override;

    QComboBox* cbFase;
    QComboBox* cbAlunno;
    QToolButton* sbCancella;
    QToolButton* sbCancellaTutti;
    QCheckBox* cbAbilita;
    TKrDBGrid* grGriglia;
    // The in-place editors.
    QComboBox* cbTipo;
    QComboBox* cbProva;
    QComboBox* cbEsito;
    TKrDBDateEdit* edDataAttr;
    TKrDBDateEdit* edDataVer;

    // The column of each field in the grid.
    enum Column { colMateria, colTipo, colDataAttr, colProva, colEsito, colDataVer, colCount };

    // Shows the editor of the current cell (none for the subject column).
    void EditCurrentCell();
    void HideEditors();
    void DeleteSelected();
    void DeleteAll();
    void Rebuild();
    bool CanEdit() const;

protected:
    void Creating() override;

private:
    void load();
    void applyEnabled();
    int phase() const;
    int student() const;
    // The commits of the editors, for the row they were opened on.
    void commitType(int index);
    void commitChoice(Column column, int index);
    void commitDate(Column column, const QDate& date);
    bool change(const std::function<void()>& work);

    QString m_folder;
    remedial::RecStore m_store;
    remedial::SessionInfo m_session;
    QList<remedial::RecType> m_types;
    QList<remedial::Outcome> m_outcomes;
    QList<remedial::TestKind> m_tests;
    QList<remedial::Student> m_students;
    QList<remedial::StudentSubject> m_subjects;
    dpk::Table m_rows;
    TKrDataSource* m_source;
    std::optional<remedial::RecKey> m_editKey; // the row the open editor commits to
    bool m_building = false;
};
