#pragma once

// The base command module: holds pages and commands (as its children) and renders them into
// the side bar and the "Barra dei Menù" menu of the main window.

#include <QObject>

#include <memory>

class QMenu;
class QWidget;
class TKrOLWoalCont;

class TdmKrAttivazioni : public QObject {
    Q_OBJECT
public:
    explicit TdmKrAttivazioni(QObject* owner = nullptr);
    ~TdmKrAttivazioni() override;

    TKrOLWoalCont* Container() const { return m_container.get(); }

    // The side bar the pages are rendered into.
    void SetBarControl(QWidget* sideBar);
    // Renders every page of the module (and the commands attached to them) into the side bar
    // and, when the side bar belongs to a framework main window, into its "Barra dei Menù".
    // A second build replaces the first. Raises EKrInternalError without a side bar.
    void BuildBar();

    // "Barra dei Menù" of the main window holding the side bar (nullptr when none).
    QMenu* MenuParent() const;

private:
    std::unique_ptr<TKrOLWoalCont> m_container;
};
