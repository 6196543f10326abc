/*
 * Implements the base data set defaults, a data set over a dpk::Table, the function registry and
 * the per-print binding. TableDataSet forwards cursor moves to its table and turns typed field
 * values into report Values. Its lookup turns a report Value into a table key and rethrows table
 * errors as rpt::Error. Names in the registry and the binding match ignoring case. DataBinding
 * searches its own functions before the global registry and counts walks per lower-case name.
 */
#include "platform/report/dataset.h"

#include "platform/datapacket/error.h"
#include "platform/datapacket/table.h"
#include "platform/report/error.h"

namespace rpt {

// A linear scan of fieldNames(), case ignored. TableDataSet overrides it with the table's own
// check.
bool DataSet::hasField(const QString& name) const {
    for (const QString& f : fieldNames())
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Data sets that do not override lookup can never be searched.
Value DataSet::lookup(const QString&, const Value&, const QString&) const {
    throw Error(QStringLiteral("l'archivio dati non consente la ricerca"));
}

TableDataSet::TableDataSet(dpk::Table* table) : m_table(table) {}

// m_owned is declared before m_table, so it is already set when get() runs.
TableDataSet::TableDataSet(std::unique_ptr<dpk::Table> table) : m_owned(std::move(table)), m_table(m_owned.get()) {}

TableDataSet::~TableDataSet() = default;

void TableDataSet::first() { m_table->first(); }
void TableDataSet::next() { m_table->next(); }
bool TableDataSet::eof() const { return m_table->eof(); }

QStringList TableDataSet::fieldNames() const {
    QStringList names;
    for (const auto& f : m_table->fields())
        names << f.name;
    return names;
}

bool TableDataSet::hasField(const QString& name) const { return m_table->hasField(name); }

Value TableDataSet::value(const QString& field) const {
    const int index = m_table->fieldIndex(field);
    // An unknown field reads as null instead of failing.
    if (index < 0)
        return {};
    const dpk::FieldView f = m_table->field(index);
    // Past the last row there is no current row, so every field reads as null.
    if (f.isNull() || m_table->eof())
        return {};
    const dpk::FieldDef& def = f.def();
    // Tested before the storage switch, so a boolean field always gives a Bool, whatever its
    // storage.
    if (def.type == dpk::FieldType::Boolean)
        return Value(f.asBool());
    switch (def.storage()) {
    case dpk::Storage::Integer: return Value(f.asInt());
    case dpk::Storage::Real: return Value(f.asFloat());
    case dpk::Storage::Text: return Value(f.asString());
    case dpk::Storage::Bytes: return Value(QString::fromUtf8(f.asBytes()));
    case dpk::Storage::Date: return Value(f.asDate());
    // Time is returned as text without seconds: 09:05:30 gives "09:05".
    case dpk::Storage::Time: return Value(f.asTime().toString(QStringLiteral("HH:mm")));
    case dpk::Storage::DateTime: return Value(f.asDateTime());
    case dpk::Storage::Nested:
        // A report reads a nested field as the number of its rows.
        return Value(f.asTable().recordCount());
    }
    // Reached only for a storage value the switch does not list.
    return {};
}

Value TableDataSet::lookup(const QString& keyField, const Value& key, const QString& resultField) const {
    if (!m_table->hasField(keyField) || !m_table->hasField(resultField))
        throw Error(QStringLiteral("campo '%1' o '%2' inesistente").arg(keyField, resultField));
    QVariant k;
    switch (key.type()) {
    // A null key searches nothing and gives null.
    case Value::Type::Null: return {};
    case Value::Type::Number:
        k = key.toNumber();
        // Whole numbers are searched as integers, so 42.0 becomes 42; 42.5 stays a double.
        if (key.toNumber() == double(qint64(key.toNumber())))
            k = qint64(key.toNumber());
        break;
    case Value::Type::Bool: k = key.toBool(); break;
    case Value::Type::Date: k = key.toDate(); break;
    default: k = key.toText(); break;
    }
    try {
        return Value::fromVariant(m_table->lookup(keyField, {k}, resultField));
    } catch (const dpk::Error& e) {
        // Callers catch only rpt::Error; the table's message is kept.
        throw Error(e.message());
    }
}

FunctionRegistry& FunctionRegistry::global() {
    // Created on first use and shared by the whole process.
    static FunctionRegistry registry;
    return registry;
}

void FunctionRegistry::add(UserFunction f) {
    // Removing first keeps each name once. Adding a name again replaces the function and moves it
    // to the end of the order.
    remove(f.name);
    m_functions.push_back(std::move(f));
}

void FunctionRegistry::remove(const QString& name) {
    std::erase_if(m_functions, [&](const UserFunction& f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
}

// The pointer refers into the vector, so a later add or remove may move or destroy its target.
const UserFunction* FunctionRegistry::find(const QString& name) const {
    for (const auto& f : m_functions)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QList<const UserFunction*> FunctionRegistry::functions() const {
    QList<const UserFunction*> list;
    for (const auto& f : m_functions)
        list << &f;
    return list;
}

DataBinding::DataBinding() = default;
DataBinding::~DataBinding() = default;

// A name already bound, case ignored, keeps its place and gets the new set.
void DataBinding::add(const QString& name, DataSet* set) {
    for (auto& e : m_entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            e.set = set;
            return;
        }
    }
    m_entries.push_back({name, set});
}

void DataBinding::addOwned(const QString& name, std::unique_ptr<DataSet> set) {
    add(name, set.get());
    m_owned.push_back(std::move(set));
}

DataSet* DataBinding::find(const QString& name) const {
    for (const auto& e : m_entries)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.set;
    return nullptr;
}

// A name never walked reads as 0 from the hash, so it counts as not walking.
bool DataBinding::isWalking(const QString& name) const { return m_walking.value(name.toLower()) > 0; }

void DataBinding::beginWalk(const QString& name) { ++m_walking[name.toLower()]; }

// Walks nest: two beginWalk calls need two endWalk calls. The entry is erased at zero, and an
// endWalk with no walk under way does nothing.
void DataBinding::endWalk(const QString& name) {
    auto it = m_walking.find(name.toLower());
    if (it != m_walking.end() && --*it <= 0)
        m_walking.erase(it);
}

QStringList DataBinding::names() const {
    QStringList n;
    for (const auto& e : m_entries)
        n << e.name;
    return n;
}

const UserFunction* DataBinding::findFunction(const QString& name) const {
    // A per-print function hides a global one with the same name.
    if (const UserFunction* f = functions.find(name))
        return f;
    return FunctionRegistry::global().find(name);
}

} // namespace rpt
