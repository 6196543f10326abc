/*
 * Runs three kinds of command action: opening a registered form, starting an external program, and
 * calling a handler while counting the runs in progress. A form command either creates the form or
 * reuses an open one, passes it to the initialisation handler, and then shows it modally, as an
 * MDI child or as a plain window. It counts the forms it created that still exist, and each one's
 * destruction lowers that count. A shell command checks again whether its program file exists
 * whenever its folder or file name changes, and enables itself only if it does. A component
 * command raises its running count in DoBeforeExecute and lowers it when the handler throws or
 * when DoAfterExecute runs.
 */
#include "framework/commands/KrAttCommands.h"

#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrShell.h"
#include "framework/forms/KrTaskBar.h"
#include "framework/forms/KrWaitCursor.h"
#include "framework/forms/fmKrChildGen.h"
#include "framework/forms/fmKrMDIOLBar.h"
#include "framework/params/KrRootFolder.h"

#include "platform/files/paths.h"
#include "platform/widgets/imagelist.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>

namespace {

// The first open form of exactly `className`: child windows of the main form first, then
// the other windows.
QWidget* findOpenForm(const QString& className) {
    // The main form's MDI children are searched first, then every top-level window, then every
    // widget under the main form, so a form opened in more than one place resolves to the first
    // match.
    if (auto* main = qobject_cast<TfmKrMDIGen*>(KrMainForm()))
        for (QWidget* child : main->ChildWindows())
            if (KrFormClassOf(child) == className)
                return child;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (KrFormClassOf(w) == className)
            return w;
    if (QWidget* main = KrMainForm())
        for (QWidget* w : main->findChildren<QWidget*>())
            if (KrFormClassOf(w) == className)
                return w;
    return nullptr;
}

} // namespace

void TKrAttForm::DoExecute() {
    if (!KrIsFormRegistered(ClasseForm))
        throw EKrInternalError(QStringLiteral("Form non registrata"));

    QWidget* form = nullptr;
    bool created = false;
    // A new form is made when several instances are allowed, or when none created here is alive
    // and none of that class is open. In every other case the open one is reused. `form` can still
    // be null after this, and the initialisation handler is called with it before the null check
    // below.
    if (MultipleInstance() || (InstanceCount() == 0 && !findOpenForm(ClasseForm))) {
        form = KrCreateForm(ClasseForm, KrMainForm());
        if (form) {
            created = true;
            ++m_liveInstances;
            // The count is lowered only from a positive value, so it never goes below zero.
            connect(form, &QObject::destroyed, this, [this] {
                if (m_liveInstances > 0)
                    --m_liveInstances;
            });
            // The help file and context reach the form only when they are set (non-empty, and zero
            // or more).
            if (auto* v = dynamic_cast<TfmKrVuota*>(form)) {
                if (!HelpFile().isEmpty())
                    v->HelpFile = HelpFile();
                if (HelpContext() >= 0)
                    v->SetHelpContext(HelpContext());
            }
        }
    } else {
        form = findOpenForm(ClasseForm);
    }

    try {
        DoInizializedForm(form);
    } catch (...) {
        // A form made now whose initialisation failed goes: the next run builds a new one
        // instead of showing this one half set up.
        if (created)
            delete form;
        throw;
    }
    if (!form)
        return;

    auto* child = qobject_cast<TfmKrChildGen*>(form);
    if (child) {
        if (auto* main = qobject_cast<TfmKrMDIOLBar*>(KrMainForm())) {
            // The window icon and the task-bar entry both use ImageIndex into the main form's
            // large image list. The entry is added only when the main form has a task bar.
            form->setWindowIcon(main->ilLargeImages->icon(ImageIndex()));
            if (auto* withTasks = qobject_cast<TfmKrMDITaskBar*>(main))
                withTasks->xtbMain->AddTask(form, ImageIndex());
        }
    }

    auto* dialog = qobject_cast<QDialog*>(form);
    // The modal path is taken only for a QDialog that is not an MDI child. Other forms fall
    // through to being shown without blocking.
    if (ModalForm && !child && dialog) {
        // A dialog that frees itself on close must outlive OnModalExit, which reads it.
        const bool freesItself = dialog->testAttribute(Qt::WA_DeleteOnClose);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        int result;
        {
            const KrWaitCursor arrow(Qt::ArrowCursor); // no hourglass over a dialog in use
            result = dialog->exec();
        }
        if (OnModalExit)
            OnModalExit(form, KrModalResultOf(result));
        // The auto-delete attribute stays cleared, and the dialog is freed later only if it was
        // set to free itself.
        if (freesItself)
            dialog->deleteLater();
        return;
    }
    if (child) {
        // Under an MDI main form the child is added to it. Otherwise it is shown as a window of
        // its own, and it is activated in both cases.
        if (auto* main = qobject_cast<TfmKrMDIGen*>(KrMainForm()))
            main->AddChild(child);
        else
            child->show();
        child->ActivateWindow();
        return;
    }
    form->show();
    form->raise();
    form->activateWindow();
}

void TKrAttForm::DoInizializedForm(QWidget* form) {
    if (OnInizializedForm)
        OnInizializedForm(form, this);
}

void TKrAttShell::SetDirectory(const QString& directory) {
    QString d = directory;
    // Backslashes become slashes and a trailing slash is added, so "C:\App" becomes "C:/App/" and
    // can be joined directly with the file name. An empty folder stays empty.
    d.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!d.isEmpty() && !d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    // An unchanged value skips the file-existence check.
    if (d == m_directory)
        return;
    m_directory = d;
    recomputeEnabled();
}

void TKrAttShell::SetFileName(const QString& fileName) {
    if (fileName == m_fileName)
        return;
    m_fileName = fileName;
    recomputeEnabled();
}

QString TKrAttShell::ProgramPath() const {
    QString path = m_directory + m_fileName;
    // A path with no slash at all, such as an empty folder with "tool.exe", is looked up in the
    // executable's folder.
    if (!path.contains(QLatin1Char('/')))
        path = ExeFolder() + path;
    return files::resolvePath(path);
}

// The command is enabled only when the resolved program path is an existing file.
void TKrAttShell::recomputeEnabled() { SetEnabled(QFileInfo(ProgramPath()).isFile()); }

void TKrAttShell::DoExecute() {
    // The working folder is resolved only when one is set. Otherwise an empty string is passed.
    const QString directory = m_directory.isEmpty() ? QString() : files::resolvePath(m_directory);
    KrStartProgram(ProgramPath(), KrSplitParameters(Param), directory, WaitEndOfProcess);
}

void TKrAttComponent::DoBeforeExecute(bool& canContinue) {
    TKrAttObj::DoBeforeExecute(canContinue);
    // Without a handler the run is stopped. The count is raised only for a run that continues, and
    // that matches the decrement in DoExecute's failure path or in DoAfterExecute.
    if (!OnExecute)
        canContinue = false;
    if (canContinue)
        ++m_running;
}

void TKrAttComponent::DoExecute() {
    try {
        OnExecute(this);
    } catch (...) {
        // The command is no longer running when its handler fails.
        if (m_running > 0)
            --m_running;
        throw;
    }
}

void TKrAttComponent::DoAfterExecute() {
    // Counted down also when the after handler fails.
    struct Done {
        // This guard lowers the count in its destructor, so the count drops even if the base
        // DoAfterExecute throws.
        int& running;
        ~Done() {
            if (running > 0)
                --running;
        }
    } done{m_running};
    TKrAttObj::DoAfterExecute();
}
