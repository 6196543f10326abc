/*
 * Keeps the process-wide name-to-factory map and the main form as function-local statics. It tags
 * each created form with a dynamic property, so KrFormClassOf can later read back the name it was
 * created under.
 */
#include "framework/forms/KrFormRegistry.h"

#include <QHash>
#include <QPointer>

namespace {

QHash<QString, KrFormFactory>& factories() {
    static QHash<QString, KrFormFactory> map;
    return map;
}

QPointer<QWidget>& mainFormSlot() {
    // A QPointer, so KrMainForm returns nullptr once the main form has been destroyed.
    static QPointer<QWidget> form;
    return form;
}

constexpr char kClassProperty[] = "KrFormClass";

} // namespace

void KrRegisterFormClass(const QString& className, const KrFormFactory& factory) {
    // insert replaces any factory already stored under the same name.
    factories().insert(className, factory);
}

bool KrIsFormRegistered(const QString& className) { return factories().contains(className); }

QWidget* KrCreateForm(const QString& className, QWidget* owner) {
    const auto it = factories().constFind(className);
    if (it == factories().cend())
        return nullptr;
    QWidget* form = (*it)(owner);
    if (form)
        form->setProperty(kClassProperty, className);
    return form;
}

QString KrFormClassOf(const QWidget* form) { return form ? form->property(kClassProperty).toString() : QString(); }

QWidget* KrMainForm() { return mainFormSlot(); }

void KrSetMainForm(QWidget* form) { mainFormSlot() = form; }
