#pragma once

// The judgement frame: the judgement being written (centre), the teachers' notes of the student
// with "<< Copia" (right), and a panel that folds away (left) with the texts available to start
// from — templates and other judgements — their preview and "Copia >>".

#include "framework/forms/frKrVuoto.h"

#include "platform/datapacket/table.h"

#include <QList>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TKrDBGrid;
class TKrDataSource;

namespace judgements {
struct ChoiceEntry;
struct Note;
} // namespace judgements

class TfrGevGiudizi : public TfrKrVuoto {
    Q_OBJECT
public:
    explicit TfrGevGiudizi(QWidget* parent = nullptr);

    QLabel* laTitolo;
    QWidget* paSinistra;
    QComboBox* cbGiudizi;
    QPushButton* sbCopiaGiudizio;
    QPlainTextEdit* mmAnteprima;
    QToolButton* sbEspandi;
    QPlainTextEdit* mmGiudizio;
    TKrDBGrid* grNote;
    QPushButton* sbCopiaNota;

    // Fills the choice list, the notes and the judgement; the left panel folds away and the
    // judgement counts as unchanged.
    void Fill(const QList<judgements::ChoiceEntry>& choices, const QList<judgements::Note>& notes,
              const QString& judgement);
    QString Judgement() const;
    bool IsModified() const;
    void SetUnmodified();

    void SetPanelOpen(bool open);
    bool PanelOpen() const;

    // "Copia >>": the judgement, a line break and the chosen text; the panel folds away.
    void CopyChoice();
    // "<< Copia": the current note's subject, ":", a line break and the note, on a new line.
    void CopyNote();

signals:
    void Modified();

private:
    void choiceChanged(int index);
    void updateButtons();
    QList<QString> m_texts;
    dpk::Table m_note;
    TKrDataSource* m_dsNote;
};
