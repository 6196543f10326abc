#pragma once

// The process-wide register of form classes by name, from which commands create the forms
// they open, and the application's main form.

#include <QString>
#include <QWidget>

#include <functional>

using KrFormFactory = std::function<QWidget*(QWidget* owner)>;

// Registers (or replaces) the class `className`.
void KrRegisterFormClass(const QString& className, const KrFormFactory& factory);

template <class Form> void KrRegisterForm(const QString& className) {
    KrRegisterFormClass(className, [](QWidget* owner) -> QWidget* { return new Form(owner); });
}

bool KrIsFormRegistered(const QString& className);

// Creates a form of a registered class owned by `owner`, tagged with its class name;
// nullptr when the class is not registered.
QWidget* KrCreateForm(const QString& className, QWidget* owner);

// The registered class name a form was created under (empty for other widgets).
QString KrFormClassOf(const QWidget* form);

// The application's main form (the first framework main window created), or nullptr.
QWidget* KrMainForm();
void KrSetMainForm(QWidget* form);
