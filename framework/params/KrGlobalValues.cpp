/*
 * Keeps a process-wide table from name to value behind one mutex. Every access case-folds the name
 * first, so reads, writes and presence checks treat names differing only in letter case as one
 * name.
 */
#include "framework/params/KrGlobalValues.h"

#include "framework/forms/KrExceptions.h"

#include <QHash>
#include <QMutex>

namespace {

struct Values {
    QMutex mutex;
    QHash<QString, QVariant> byName; // keyed by the case-folded name
    // The seeded key is already case-folded, so a lookup of "ImageDLLName" finds it.
    Values() { byName.insert(QStringLiteral("imagedllname"), QStringLiteral("KrLCommon.rcc")); }
};

Values& values() {
    // A function-local static, built with its seeded entry on first use.
    static Values v;
    return v;
}

} // namespace

QVariant GetGlobalValue(const QString& name) {
    Values& v = values();
    QMutexLocker lock(&v.mutex);
    const auto it = v.byName.constFind(name.toCaseFolded());
    if (it == v.byName.cend())
        throw ERangeError(QStringLiteral("Variabile inesistente (%1)").arg(name));
    return *it;
}

void SetGlobalValue(const QString& name, const QVariant& value) {
    Values& v = values();
    QMutexLocker lock(&v.mutex);
    v.byName.insert(name.toCaseFolded(), value);
}

bool HasGlobalValue(const QString& name) {
    Values& v = values();
    QMutexLocker lock(&v.mutex);
    return v.byName.contains(name.toCaseFolded());
}
