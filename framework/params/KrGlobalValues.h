#pragma once

// The process-wide list of named values. Names are matched without regard to letter case.
// "ImageDLLName" starts as "KrLCommon.rcc", the image library's file name in LibFolder().

#include <QString>
#include <QVariant>

// The value of `name`; an unknown name raises ERangeError "Variabile inesistente (name)".
QVariant GetGlobalValue(const QString& name);
// Sets `name`, adding it when new (a name differing only in case replaces the old value).
void SetGlobalValue(const QString& name, const QVariant& value);
bool HasGlobalValue(const QString& name);
