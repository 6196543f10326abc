#pragma once

#include "framework/commands/KrAttControls.h"

// Opens the form registered under ClasseForm: a new one when MultipleInstance is set or none
// of that exact class is open, else the open one. Child windows get the command's icon and a
// task-bar button; ModalForm shows a form that is not an MDI child modally. A form made by
// a run whose initialisation handler throws is destroyed.
class TKrAttForm : public TKrAttObj {
    Q_OBJECT
public:
    explicit TKrAttForm(QObject* owner = nullptr) : TKrAttObj(owner) {}

    QString ClasseForm;
    bool ModalForm = false;
    // After the form is found or created (form is nullptr when none could be made).
    std::function<void(QWidget* form, TKrAttForm* sender)> OnInizializedForm;
    // After a modal form has closed, with its result in the framework's codes (mrOk,
    // mrCancel, …; a dialog that was rejected or closed gives mrCancel).
    std::function<void(QWidget* form, int modalResult)> OnModalExit;

    int InstanceCount() const override { return m_liveInstances; }

protected:
    void DoExecute() override;
    virtual void DoInizializedForm(QWidget* form);

private:
    int m_liveInstances = 0;
};

enum TKrShellStyle {
    SW_HIDE,
    SW_SHOWNORMAL,
    SW_SHOWMINIMIZED,
    SW_SHOWMAXIMIZED,
    SW_SHOWNOACTIVATE,
    SW_SHOW,
    SW_MINIMIZE,
    SW_SHOWMINNOACTIVE,
    SW_SHOWNA,
    SW_RESTORE,
    SW_SHOWDEFAULT,
};

// Starts Directory + FileName with Param; enabled only while that file exists (a file name
// without a folder is looked for next to the running program).
class TKrAttShell : public TKrAttObj {
    Q_OBJECT
public:
    explicit TKrAttShell(QObject* owner = nullptr) : TKrAttObj(owner) {}

    const QString& Directory() const { return m_directory; }
    void SetDirectory(const QString& directory);
    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName);
    QString Param;
    bool WaitEndOfProcess = false;
    TKrShellStyle ShellStyle = SW_SHOWNORMAL;

    // The file the command starts.
    QString ProgramPath() const;

    int InstanceCount() const override { return 0; }

protected:
    void DoExecute() override;

private:
    void recomputeEnabled();

    QString m_directory;
    QString m_fileName;
};

// Calls OnExecute; without a handler the command does nothing.
class TKrAttComponent : public TKrAttObj {
    Q_OBJECT
public:
    explicit TKrAttComponent(QObject* owner = nullptr) : TKrAttObj(owner) {}

    std::function<void(TKrCustomAtt* sender)> OnExecute;

    void SetMultipleInstance(bool) override {}
    int InstanceCount() const override { return m_running; }

protected:
    void DoBeforeExecute(bool& canContinue) override;
    void DoExecute() override;
    void DoAfterExecute() override;

private:
    int m_running = 0;
};
