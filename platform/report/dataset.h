#pragma once

#include "platform/report/value.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dpk {
class Table;
}

namespace rpt {

// The rows a report walks. The host implements it over its own tables.
class DataSet {
public:
    virtual ~DataSet() = default;
    virtual void open() {}
    virtual void close() {}
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual bool hasField(const QString& name) const;
    virtual Value value(const QString& field) const = 0;
    // The value of `resultField` in the first row whose `keyField` holds `key`, without
    // moving; null when there is none. Throws rpt::Error when the data set cannot search.
    virtual Value lookup(const QString& keyField, const Value& key, const QString& resultField) const;
};

// A data set over a data-packet table: it walks the table's visible rows (its filter and
// order apply). The table is the host's, or owned when handed over.
class TableDataSet : public DataSet {
public:
    explicit TableDataSet(dpk::Table* table);
    explicit TableDataSet(std::unique_ptr<dpk::Table> table);
    ~TableDataSet() override;

    void first() override;
    void next() override;
    bool eof() const override;
    QStringList fieldNames() const override;
    bool hasField(const QString& name) const override;
    Value value(const QString& field) const override;
    Value lookup(const QString& keyField, const Value& key, const QString& resultField) const override;

    dpk::Table& table() { return *m_table; }

private:
    std::unique_ptr<dpk::Table> m_owned;
    dpk::Table* m_table;
};

// A host function a template may call: its arguments are evaluated first.
struct UserFunction {
    QString name;
    QString category;
    QString description; // "NAME(<Arg>)/What it does."
    int minArgs = 0;
    int maxArgs = 0;
    std::function<Value(const QList<Value>& args)> call;
};

// Functions by name (case ignored). One process-wide registry holds the libraries every
// template may use; a host may add its own per print.
class FunctionRegistry {
public:
    static FunctionRegistry& global();

    void add(UserFunction f);
    void remove(const QString& name);
    const UserFunction* find(const QString& name) const;
    QList<const UserFunction*> functions() const; // in the order added

private:
    std::vector<UserFunction> m_functions;
};

// The data sets of one print as the host hands them to the engine, the hook called after
// every row move, the host's variables and functions.
class DataBinding {
public:
    DataBinding();
    ~DataBinding();
    DataBinding(const DataBinding&) = delete;
    DataBinding& operator=(const DataBinding&) = delete;

    void add(const QString& name, DataSet* set);
    void addOwned(const QString& name, std::unique_ptr<DataSet> set);
    DataSet* find(const QString& name) const; // case ignored; null when missing
    QStringList names() const;

    // Called after every move of the report's cursor in a data set (first, next), so the
    // host can restrict the detail data sets to the current master row.
    std::function<void(const QString& name, DataSet& set)> onRowMoved;
    // Asked for every variable the engine does not know; nullopt when the host doesn't.
    std::function<std::optional<Value>(const QString& name)> onVariable;
    // Called before each template of a print runs, and before each pass of a two-pass
    // one: the part's index in a composite, its template's file name, the pass (1 or 2; 1
    // for a one-pass template). The host binds and resets its data for the part here.
    std::function<void(int part, const QString& fileName, int pass)> onPartStart;
    // Functions of this print, consulted before the global registry.
    FunctionRegistry functions;

    // Whether the report is walking the rows of the data set `name` (its cursor belongs to
    // the report): a host function that would move or filter it must refuse then.
    bool isWalking(const QString& name) const;
    void beginWalk(const QString& name);
    void endWalk(const QString& name);

    const UserFunction* findFunction(const QString& name) const;

private:
    struct Entry {
        QString name;
        DataSet* set = nullptr;
    };
    std::vector<Entry> m_entries;
    std::vector<std::unique_ptr<DataSet>> m_owned;
    QHash<QString, int> m_walking; // lower-case name → walks under way
};

} // namespace rpt
