#pragma once

// Internal: how a stored value reads as each Qt type, and how a QVariant or a text becomes the
// value a field stores.

#include "platform/datapacket/fielddef.h"
#include "platform/datapacket/value.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace dpk::detail {

// The QVariant of a stored value: null for a null value, the row count of nested rows.
QVariant toVariant(const FieldDef& f, const Value& v);

// Converts a QVariant or text to the storage of `f`; throws Error, naming `source`, on a value
// the field cannot hold. Text is cut to the field's width.
Value toStoredValue(const FieldDef& f, const QVariant& v, const QString& source);

// A stored value of `f` read as another type: null reads as 0, false or empty; a value that
// has no such reading throws Error.
qint64 valueAsInt(const FieldDef& f, const Value& v);
double valueAsFloat(const FieldDef& f, const Value& v);
bool valueAsBool(const FieldDef& f, const Value& v);
QString valueAsString(const FieldDef& f, const Value& v);
QDate valueAsDate(const FieldDef& f, const Value& v);
QTime valueAsTime(const FieldDef& f, const Value& v);
QDateTime valueAsDateTime(const FieldDef& f, const Value& v);
QByteArray valueAsBytes(const FieldDef& f, const Value& v);

} // namespace dpk::detail
