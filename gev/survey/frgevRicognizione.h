#pragma once

// The survey frame: the read-only grid of the survey table with its coloured status columns,
// the action "Ricognizione" that rebuilds it for the remedial phase chosen beside it, and
// below the grid the further findings of the current student (or of every student).

#include "gev/survey/survey.h"

#include "framework/dataforms/frKrDB.h"

#include "platform/datapacket/table.h"

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class TKrDataSource;

class TfrgevRicognizione : public TfrKrDBROGrid {
    Q_OBJECT
public:
    explicit TfrgevRicognizione(QWidget* parent = nullptr);

    QAction* xacRicognizione;
    QLabel* laFase;
    QComboBox* cboFase;
    QWidget* paAltri;
    QCheckBox* chkTutti;
    TKrDBGrid* grAltri;

    // The grid columns, in order.
    enum Column {
        ColNr,
        ColNome,
        ColDiagnosi,
        ColVotiP,
        ColIns,
        ColVoti,
        ColNRec,
        ColEsito,
        ColCredito,
        ColAssenze,
        ColCondotta,
        ColMedia,
        ColCount
    };

    // Reads the phases and the session of `folder` and shows the survey stored there. Throws
    // dpk::Error when a file it needs cannot be read.
    void Open(const QString& folder);
    // "Ricognizione": rebuilds and stores the survey; on failure the last survey stays, shown
    // and stored, and the user is told why. False when nothing was rebuilt.
    bool Rebuild();
    bool Building() const { return m_building; }

    // The phase chosen in the list: none when the list is empty or nothing is chosen.
    std::optional<int> SelectedPhase() const;

    const dpk::Table& Survey() const { return m_survey; }
    const dpk::Table& ShownFindings() const { return m_shown; }

    // The background of a grid cell (invalid: the grid's own).
    QVariant CellBackground(int row, int column) const;

private:
    void updateActions();
    void showFindings();

    QString m_folder;
    survey::Session m_session;
    std::vector<survey::Phase> m_phases;
    dpk::Table m_survey;
    dpk::Table m_findings;
    dpk::Table m_shown;
    TKrDataSource* m_dsAltri;
    bool m_building = false;
};
