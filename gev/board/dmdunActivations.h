#pragma once

#include <QObject>
#include <QString>

class TKrAttForm;

// The grade boards' command module: the mode, the work folder and the state of the boards.
// The board commands join it when the boards exist.
class TdmdunActivations : public QObject {
    Q_OBJECT
public:
    explicit TdmdunActivations(QObject* parent = nullptr);

    const QString& Mode() const { return m_mode; }
    void SetMode(const QString& mode) { m_mode = mode; }

    // Always with a trailing separator once set.
    const QString& WorkFolder() const { return m_workFolder; }
    void SetWorkFolder(const QString& folder);

    // The board commands: "Intera classe" (TfmdunCarCls) and "Singolo alunno" (TfmdunCarSng).
    // The program's command module places them on its pages.
    TKrAttForm* xafCarCls;
    TKrAttForm* xafCarSng;

    // The state of the boards, for the whole program.
    bool ClassBoardOpen = false; // ClasseAperta
    bool StudentBoardOpen = false;
    bool StudentBoardFromClassBoard = false;
    bool ValuePickerOpen = false;
    bool Traceability = false;    // changed grade cells are coloured on the class board
    bool FirstActivation = false; // the class board has not been activated yet

private:
    QString m_mode;
    QString m_workFolder;
};
