/*
 * Gives the object its name and keeps the given work folder with a trailing separator.
 */
#include "gev/classdata/dmdunActivations.h"

#include "platform/files/paths.h"

TdmdunActivations::TdmdunActivations(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("dmdunActivations"));
}

void TdmdunActivations::SetWorkFolder(const QString& folder) {
    m_workFolder = files::withTrailingSeparator(folder);
}
