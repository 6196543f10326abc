#pragma once

#include "platform/report/dataset.h"
#include "platform/report/evaluator.h"
#include "platform/report/measurer.h"
#include "platform/report/model.h"
#include "platform/report/paginator.h"

#include <QDateTime>
#include <QHash>

#include <memory>

#include <optional>
#include <vector>

namespace rpt {

// What one pass leaves to the next: rows printed per named section, pages.
struct PassResult {
    QHash<QString, int> lines; // section name (lower case) → data rows printed
    int pages = 0;
};

// The text TOTALPAGES prints in a one-pass report until the page count is known.
QString totalPagesMark();

// Walks the data of one template, evaluates its bands and hands them to a paginator.
class Filler : public EvalContext {
public:
    Filler(const Template& t, DataBinding& data, TextMeasurer& measurer, const QDateTime& now,
           const PassResult* previous, int firstPageNumber, int* rowSerial);

    // Runs the template; returns its pages and fills `result`. The page headers and
    // footers are only measured here: layPageBands prints them.
    std::vector<Page> run(PassResult& result);

    // Prints the page headers and footers on this template's pages, `pages[first]` on, once
    // the page count is known: `totals[i]` is the count of the run of pages holding page i
    // of the document. Each sees the data as it was on its page.
    void layPageBands(std::vector<Page>& pages, size_t first, const std::vector<int>& totals);
    const std::vector<PageSlot>& pageSlots() const { return m_slots; }

    Value fieldValue(const QString& dataSet, const QString& field) override;
    Value variable(const QString& name) override;
    Value callUser(const QString& name, const QList<Value>& args) override;
    Value aggregate(int slot) override;
    Value totalLines(const QString& section) override;
    Value lookup(const QString& dataSet, const QString& keyField, const Value& key,
                 const QString& resultField) override;

private:
    struct Snapshot {
        QString dataSet;
        QHash<QString, Value> values; // field name lower case → value
    };

    // What a page header or footer sees of the data: the rows, totals and line counters as
    // they were when a band of its page was made.
    struct PageContext {
        std::vector<Snapshot> sets;
        std::vector<Accumulator> acc;
        std::vector<int> lines;
        QHash<QString, Value> variables; // the host's, upper case
    };
    std::shared_ptr<PageContext> capture();
    std::optional<BandInstance> pageBandIn(const Band& b, const PageContext& ctx, int number, int total);

    class Walk;
    void runSections(const std::vector<Section>& sections);
    void runData(const Section& s);
    void runCross(const Section& s);
    void runGrid(const Section& s);
    void placeBand(const Band& b, bool repeatAfter = false);
    bool placeBandPrinted(const Band& b, bool repeatAfter = false);
    std::optional<BandInstance> instance(const Band& b, bool ignorePrintWhen = false);
    std::optional<BandInstance> probePageBand(const std::optional<Band>& b, int page);

    DataSet& dataSet(const QString& name);
    // Moves of the report's cursor; `line` is the template line of the section, for errors
    // raised by the `where` filter or by the host's row-move hook.
    void moveFirst(const QString& name, DataSet& set, const Node* where, int line);
    void moveNext(const QString& name, DataSet& set, const Node* where, int line);
    void rowMoved(const QString& name, DataSet& set, int line);
    bool rowPasses(const Node* where, int line);
    Snapshot snapshot(const QString& name, DataSet& set);
    Value eval(const Node& n, int line);
    QString evalText(const TextTemplate& t, int line);
    [[noreturn]] void failAt(int line, const QString& message);

    const Template& m_t;
    DataBinding& m_data;
    TextMeasurer& m_measurer;
    QDateTime m_now;
    const PassResult* m_previous;
    int m_firstPage;
    int* m_rowSerial;
    Paginator* m_pag = nullptr;
    int m_page = 0;              // page number while a page header or footer is evaluated
    int m_totalPages = 0;        // page count then (0 when not known)
    QStringList m_pageSets;      // data sets the page bands read
    QStringList m_pageVariables; // host variables they read
    const QHash<QString, Value>* m_capturedVariables = nullptr;
    std::vector<std::shared_ptr<PageContext>> m_pageStart; // per page: the data when it began
    QHash<int, std::shared_ptr<PageContext>> m_rowContext; // per band instance of the body
    std::vector<PageSlot> m_slots;
    std::vector<Accumulator> m_acc;
    std::vector<int> m_lineStack;
    std::vector<const Snapshot*> m_overrides;
    PassResult* m_result = nullptr;
};

} // namespace rpt
