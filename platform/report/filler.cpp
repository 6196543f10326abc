/*
 * Fills a report template with data and turns it into pages. run first scans the page header and
 * footer for the data sets and variables they read. It then gives a Paginator hooks that measure
 * those bands and walks the body sections. Data sections step through rows with groups, headers,
 * footers and aggregates, while cross tables and grids read their data sets first and then emit
 * row bands in slices that fit the page width. instance() turns each band into a BandInstance,
 * evaluating expressions against the current rows, the snapshots in m_overrides, the accumulators
 * and the line stack. Later, layPageBands lays the page bands, each evaluated again in the context
 * captured at the start or last row of its page.
 */
#include "platform/report/filler.h"

#include "platform/report/error.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace rpt {

namespace {
// Tolerance for comparing lengths, so that rounding (a need of 20.0004 against a height of 20)
// counts as neither growth nor overflow.
constexpr double kEps = 0.001;

// A framed text cell of a cross table or a grid: the text broken into lines of the cell's width.
Box cellBox(TextMeasurer& measurer, const QString& text, const QRectF& rect, const TextStyle& style, BandKind kind,
            const QString& band, int row, int line) {
    Box b;
    b.kind = Box::Kind::Text;
    b.rect = rect;
    b.band = band;
    b.bandKind = kind;
    b.row = row;
    b.line = line;
    b.style = style;
    b.border = true;
    b.lineHeight = measurer.lineHeight(style);
    // The wrap width leaves out the horizontal padding on both sides and is kept at least 1, so a
    // cell narrower than its padding still breaks. Word wrap is always on for cells.
    b.lines = measurer.breakLines(style, text, std::max(1.0, rect.width() - 2 * kTextPadX), true);
    return b;
}
} // namespace

// Text that TOTALPAGES yields when neither a page band's own total nor an earlier pass's count is
// known.
QString totalPagesMark() { return QStringLiteral("\x01TOTALPAGES\x01"); }

// previous is the result of an earlier pass, null on the first one. rowSerial points to a counter
// held by the caller: each band instance takes the next number from it.
Filler::Filler(const Template& t, DataBinding& data, TextMeasurer& measurer, const QDateTime& now,
               const PassResult* previous, int firstPageNumber, int* rowSerial)
    : m_t(t), m_data(data), m_measurer(measurer), m_now(now), m_previous(previous), m_firstPage(firstPageNumber),
      m_rowSerial(rowSerial) {}

std::vector<Page> Filler::run(PassResult& result) {
    m_result = &result;
    // One accumulator per aggregate slot of the template, so a slot's index is also its index
    // here, as aggregate() expects.
    m_acc.assign(m_t.aggregates.size(), Accumulator());
    for (size_t i = 0; i < m_t.aggregates.size(); ++i)
        m_acc[i].agg = m_t.aggregates[i].agg;
    // The data sets the page bands read are kept as they were on each page.
    m_pageSets.clear();
    // Only the page header and footer are scanned: their fields and variables are what capture()
    // records for each page.
    m_pageVariables.clear();
    for (const auto* b : {&m_t.pageHeader, &m_t.pageFooter}) {
        if (!*b)
            continue;
        // Field nodes from the print-when condition and from the text and fill templates. Colour
        // templates are scanned only in the variable pass below.
        std::vector<const Node*> fields;
        if ((*b)->printWhen)
            collectNodes(*(*b)->printWhen, Node::Kind::Field, fields);
        for (const Item& it : (*b)->items)
            for (const TextTemplate* t : {&it.text, &it.fill})
                for (const auto& part : t->parts)
                    if (part.expr)
                        collectNodes(*part.expr, Node::Kind::Field, fields);
        // Duplicates are dropped case-insensitively, keeping the first spelling found.
        for (const Node* f : fields)
            if (!m_pageSets.contains(f->dataSet, Qt::CaseInsensitive))
                m_pageSets << f->dataSet;
        std::vector<const Node*> vars;
        if ((*b)->printWhen)
            collectNodes(*(*b)->printWhen, Node::Kind::Variable, vars);
        for (const Item& it : (*b)->items)
            for (const TextTemplate* t : {&it.text, &it.fill, &it.color})
                for (const auto& part : t->parts)
                    if (part.expr)
                        collectNodes(*part.expr, Node::Kind::Variable, vars);
        // These are answered by variable() itself from the filler's own state, so they are never
        // captured from the host.
        static const QStringList builtins = {QStringLiteral("PAGE"), QStringLiteral("TOTALPAGES"),
                                             QStringLiteral("LINE"), QStringLiteral("DATE"),
                                             QStringLiteral("TIME"), QStringLiteral("FINALPASS")};
        for (const Node* v : vars)
            if (!builtins.contains(v->name.toUpper()) && !m_pageVariables.contains(v->name, Qt::CaseInsensitive))
                m_pageVariables << v->name;
    }
    // The header hook records the context before measuring. m_pageStart therefore gains one entry
    // per page, in page order, which layPageBands reads by index.
    Paginator::Hooks hooks;
    hooks.pageHeader = [this](int n) {
        m_pageStart.push_back(capture());
        return probePageBand(m_t.pageHeader, n);
    };
    hooks.pageFooter = [this](int n) { return probePageBand(m_t.pageFooter, n); };
    // A missing band reserves a height of 0.
    Paginator pag(m_t.page, m_t.pageHeader ? m_t.pageHeader->height : 0, m_t.pageFooter ? m_t.pageFooter->height : 0,
                  m_firstPage, std::move(hooks));
    // m_pag is set only while the body is walked; variable() and probePageBand test it for null.
    m_pag = &pag;
    runSections(m_t.body);
    std::vector<Page> pages = pag.finish();
    // The slots are kept for layPageBands, which runs later, once the page totals are known.
    m_slots = pag.pageSlots();
    m_pag = nullptr;
    // Stored so that a later pass can read the count through its previous result, for TOTALPAGES
    // and totalLines.
    result.pages = int(pages.size());
    return pages;
}

// Always throws, so no caller continues past a call to it.
void Filler::failAt(int line, const QString& message) { throw TemplateError(m_t.fileName, line, message); }

// Each catch either rethrows or calls failAt, so control never reaches the end of the function. A
// TemplateError passes through unchanged and keeps its own line; every other error takes the line
// given here.
Value Filler::eval(const Node& n, int line) {
    try {
        return evaluate(n, *this);
    } catch (const EvalError& e) {
        failAt(line, e.message());
    } catch (const TemplateError&) {
        throw;
    } catch (const Error& e) {
        failAt(line, e.message());
    } catch (const std::exception& e) {
        failAt(line, QString::fromUtf8(e.what()));
    }
}

// Literal parts are copied as they are and expression parts are converted to text; a template with
// no parts gives an empty string.
QString Filler::evalText(const TextTemplate& t, int line) {
    QString s;
    for (const auto& p : t.parts)
        s += p.expr ? eval(*p.expr, line).toText() : p.literal;
    return s;
}

DataSet& Filler::dataSet(const QString& name) {
    DataSet* set = m_data.find(m_t.sourceOf(name));
    if (!set)
        failAt(0, QStringLiteral("l'archivio dati '%1' non esiste").arg(m_t.sourceOf(name)));
    return *set;
}

// The walk of one data set: opened before its first row, marked as walked meanwhile, then
// closed and rewound, so that reads outside a data section give its first row again.
class Filler::Walk {
public:
    // The resolved source name is stored so that beginWalk and endWalk use the same key.
    Walk(Filler& f, const QString& name, DataSet& set) : m_f(f), m_name(f.m_t.sourceOf(name)), m_set(set) {
        m_set.open();
        m_f.m_data.beginWalk(m_name);
    }
    ~Walk() {
        m_f.m_data.endWalk(m_name);
        m_set.close();
        m_set.first();
    }
    // Not copyable, so the destructor runs once per walk. Cross tables and grids hold it in
    // std::optional so they can end the walk early with reset().
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

private:
    Filler& m_f;
    QString m_name;
    DataSet& m_set;
};

// A null condition lets every row through.
bool Filler::rowPasses(const Node* where, int line) { return !where || eval(*where, line).toBool(); }

// The host is told only when the set stands on a row, never at eof. Its errors are mapped to
// template errors the same way eval() does.
void Filler::rowMoved(const QString& name, DataSet& set, int line) {
    if (set.eof() || !m_data.onRowMoved)
        return;
    try {
        m_data.onRowMoved(m_t.sourceOf(name), set);
    } catch (const TemplateError&) {
        throw;
    } catch (const EvalError& e) {
        failAt(line, e.message());
    } catch (const Error& e) {
        failAt(line, e.message());
    } catch (const std::exception& e) {
        failAt(line, QString::fromUtf8(e.what()));
    }
}

// The first row is checked against where here; later rows are reached by moveNext with a null
// where, so each loop turn steps one row and the condition is rechecked here. With rows 1–5 and
// where passing only row 4, the set stops on row 4.
void Filler::moveFirst(const QString& name, DataSet& set, const Node* where, int line) {
    set.first();
    rowMoved(name, set, line);
    while (!set.eof() && !rowPasses(where, line))
        moveNext(name, set, nullptr, line);
}

// Always advances at least once, then stops at eof or on the first row that passes where.
void Filler::moveNext(const QString& name, DataSet& set, const Node* where, int line) {
    do {
        set.next();
        rowMoved(name, set, line);
    } while (!set.eof() && !rowPasses(where, line));
}

// Keys are lowercased so that fieldValue's lowercased lookup finds them whatever the field's case.
// The values are those of the current row.
Filler::Snapshot Filler::snapshot(const QString& name, DataSet& set) {
    Snapshot s;
    s.dataSet = name;
    for (const QString& f : set.fieldNames())
        s.values.insert(f.toLower(), set.value(f));
    return s;
}

// The newest override for the set wins, because the stack is searched from the back. A field
// missing from that snapshot gives an empty Value, and so does a set at eof.
Value Filler::fieldValue(const QString& dataSet, const QString& field) {
    for (auto it = m_overrides.rbegin(); it != m_overrides.rend(); ++it)
        if ((*it)->dataSet.compare(dataSet, Qt::CaseInsensitive) == 0)
            return (*it)->values.value(field.toLower());
    DataSet* set = m_data.find(m_t.sourceOf(dataSet));
    if (!set)
        throw EvalError(QStringLiteral("l'archivio dati '%1' non esiste").arg(dataSet));
    if (set->eof())
        return {};
    return set->value(field);
}

// Resolution order: built-ins first, then variables captured for a page band, then the host's
// callback; any other name is an error.
Value Filler::variable(const QString& name) {
    const QString u = name.toUpper();
    if (u == QLatin1String("PAGE"))
        return Value(m_page ? m_page : (m_pag ? m_pag->currentPageNumber() : 1));
    if (u == QLatin1String("TOTALPAGES")) {
        if (m_totalPages > 0) // page bands
            return Value(m_totalPages);
        if (m_previous) // the second pass knows the first pass's count
            return Value(m_previous->pages);
        return Value(totalPagesMark());
    }
    // The counter of the innermost running data section, or 0 outside any data section.
    if (u == QLatin1String("LINE"))
        return Value(m_lineStack.empty() ? 0 : m_lineStack.back());
    if (u == QLatin1String("DATE"))
        return Value(m_now.date());
    if (u == QLatin1String("TIME"))
        return Value(m_now.time().toString(QStringLiteral("HH:mm")));
    // True for a single-pass template, and for a two-pass template only on the pass that has a
    // previous result.
    if (u == QLatin1String("FINALPASS"))
        return Value(!m_t.twoPass || m_previous != nullptr);
    // Captured names are stored uppercased, matching u. Because they come before the host
    // callback, a page band sees the values from when its context was captured.
    if (m_capturedVariables)
        if (auto it = m_capturedVariables->constFind(u); it != m_capturedVariables->cend())
            return *it;
    if (m_data.onVariable)
        if (std::optional<Value> v = m_data.onVariable(name))
            return *v;
    throw EvalError(QStringLiteral("variabile sconosciuta '%1'").arg(name));
}

// The arguments are passed as already evaluated. An unknown name and an entry with no callable are
// both errors.
Value Filler::callUser(const QString& name, const QList<Value>& args) {
    const UserFunction* f = m_data.findFunction(name);
    if (!f || !f->call)
        throw EvalError(QStringLiteral("funzione sconosciuta '%1'").arg(name));
    return f->call(args);
}

// The slot index comes from the template's aggregate table; an index outside it means the
// aggregate is not bound to any section.
Value Filler::aggregate(int slot) {
    if (slot < 0 || size_t(slot) >= m_acc.size())
        throw EvalError(QStringLiteral("totale non collegato a una sezione"));
    return m_acc[size_t(slot)].result();
}

// The counts come from the previous pass's lines, filled in runData under lowercased section
// names; on the first pass this is always 0.
Value Filler::totalLines(const QString& section) {
    return Value(m_previous ? m_previous->lines.value(section.toLower()) : 0);
}

Value Filler::lookup(const QString& dataSet, const QString& keyField, const Value& key, const QString& resultField) {
    DataSet* set = m_data.find(m_t.sourceOf(dataSet));
    if (!set)
        throw EvalError(QStringLiteral("l'archivio dati '%1' non esiste").arg(dataSet));
    return set->lookup(keyField, key, resultField);
}

// Records what a page band needs in order to be evaluated later: one snapshot per data set the
// page bands read, a copy of every accumulator, the line stack, and the host's values for the
// non-built-in page variables. Sets the data binding cannot find are skipped.
std::shared_ptr<Filler::PageContext> Filler::capture() {
    auto ctx = std::make_shared<PageContext>();
    for (const QString& name : m_pageSets) {
        DataSet* set = m_data.find(m_t.sourceOf(name));
        if (!set)
            continue;
        // A set a band reads through an override (a footer's last row) keeps that row.
        const Snapshot* over = nullptr;
        for (auto it = m_overrides.rbegin(); it != m_overrides.rend() && !over; ++it)
            if ((*it)->dataSet.compare(name, Qt::CaseInsensitive) == 0)
                over = *it;
        if (over) {
            ctx->sets.push_back(*over);
        } else {
            Snapshot s;
            s.dataSet = name;
            // At eof the snapshot has its name but no values, so fields read through it give empty
            // Values, just as a set at eof does.
            if (!set->eof())
                s = snapshot(name, *set);
            ctx->sets.push_back(std::move(s));
        }
    }
    // Copied by value, so rows placed later do not change the totals this page shows.
    ctx->acc = m_acc;
    ctx->lines = m_lineStack;
    if (m_data.onVariable)
        for (const QString& name : m_pageVariables)
            if (std::optional<Value> v = m_data.onVariable(name))
                ctx->variables.insert(name.toUpper(), *v);
    return ctx;
}

std::optional<BandInstance> Filler::probePageBand(const std::optional<Band>& b, int page) {
    // Nothing is reserved when the band is absent, or when it skips the first page while the
    // paginator holds just one page slot.
    if (!b || (!b->onFirstPage && m_pag && m_pag->pageSlots().size() == 1))
        return std::nullopt;
    // Measured as if printed, with a wide page count: the space is kept on every page.
    m_page = page;
    // The total is the earlier pass's count, or at least 999 on a first pass, so that a text such
    // as "3 / 999" is measured at its widest; a page number beyond that raises it.
    m_totalPages = m_previous ? std::max(m_previous->pages, page) : std::max(999, page);
    // printWhen is ignored here, so the space stays reserved even on pages where the band's
    // condition turns out false.
    auto inst = instance(*b, true);
    m_page = 0;
    m_totalPages = 0;
    return inst;
}

// Evaluates a page band inside a captured context. The context's snapshots go on top of the
// overrides, and its accumulators and line stack are swapped in. The scope guard restores all of
// it, even if evaluation throws. Unlike probePageBand, printWhen is evaluated here.
std::optional<BandInstance> Filler::pageBandIn(const Band& b, const PageContext& ctx, int number, int total) {
    std::vector<const Snapshot*> saved = m_overrides;
    for (const Snapshot& s : ctx.sets)
        m_overrides.push_back(&s);
    // The local copies are swapped in, and the guard swaps them back, so m_acc regains the live
    // values.
    std::vector<Accumulator> acc = ctx.acc;
    std::swap(m_acc, acc);
    std::vector<int> lines = ctx.lines;
    std::swap(m_lineStack, lines);
    m_page = number;
    m_totalPages = total;
    m_capturedVariables = &ctx.variables;
    const auto restore = qScopeGuard([&] {
        m_capturedVariables = nullptr;
        m_overrides = saved;
        std::swap(m_acc, acc);
        std::swap(m_lineStack, lines);
        m_page = 0;
        m_totalPages = 0;
    });
    return instance(b);
}

// Pages from first onwards pair with m_slots by index, while totals is indexed by absolute page
// number. The header uses the page's start context. The footer uses the context of the page's last
// row if one was recorded, and the start context otherwise. Both context tables are cleared at the
// end.
void Filler::layPageBands(std::vector<Page>& pages, size_t first, const std::vector<int>& totals) {
    for (size_t i = 0; i < m_slots.size() && first + i < pages.size(); ++i) {
        const PageSlot& slot = m_slots[i];
        Page& page = pages[first + i];
        const int total = totals[first + i];
        // Falls back to the current context when the page has no recorded start.
        const auto startCtx = i < m_pageStart.size() ? m_pageStart[i] : capture();
        // A page band taller than measured is cut to its space, at a line boundary.
        auto fit = [](BandInstance& inst, double height) {
            if (inst.height > height + 0.001)
                (void)splitBand(inst, height);
        };
        if (m_t.pageHeader && (m_t.pageHeader->onFirstPage || i > 0)) {
            if (auto h = pageBandIn(*m_t.pageHeader, *startCtx, slot.number, total)) {
                fit(*h, slot.headerHeight);
                for (Box& b : h->boxes)
                    b.rect.translate(m_t.page.left, m_t.page.top);
                page.boxes.insert(page.boxes.begin(), h->boxes.begin(), h->boxes.end());
            }
        }
        if (m_t.pageFooter && (m_t.pageFooter->onFirstPage || i > 0)) {
            const auto last = m_rowContext.constFind(slot.lastRow);
            const PageContext& ctx = last != m_rowContext.cend() ? **last : *startCtx;
            if (auto f = pageBandIn(*m_t.pageFooter, ctx, slot.number, total)) {
                fit(*f, slot.footerHeight);
                for (Box& b : f->boxes) {
                    // The footer sits just above the bottom margin: with a page height of 297, a
                    // bottom margin of 10 and a footer height of 15, its top is at 272.
                    b.rect.translate(m_t.page.left, m_t.page.height - m_t.page.bottom - slot.footerHeight);
                    page.boxes.push_back(b);
                }
            }
        }
    }
    // Cleared so that the contexts of these pages are not reused for later pages.
    m_rowContext.clear();
    m_pageStart.clear();
}

// Builds one printed copy of a band. Each item is evaluated; text is wrapped and then grows, is
// cut to fit, or collapses when empty. Items below a changed item are shifted, and the band's
// height is worked out. Stretching items are extended, collapsed items are removed, and for body
// bands the context is recorded for the page footer.
std::optional<BandInstance> Filler::instance(const Band& b, bool ignorePrintWhen) {
    if (!ignorePrintWhen && b.printWhen && !eval(*b.printWhen, b.line).toBool())
        return std::nullopt;
    BandInstance inst;
    inst.name = b.name;
    inst.kind = b.kind;
    inst.height = b.height;
    inst.canSplit = b.canSplit;
    inst.startNewPage = b.startNewPage;
    inst.newPageAfter = b.newPageAfter;
    inst.keepWithNext = b.keepWithNext;
    inst.resetPageNumber = b.restartPageNumber;
    // Every instance takes a fresh serial, including page bands that are only being measured.
    inst.row = (*m_rowSerial)++;

    // An item's vertical span in the template and how far it grew (negative when it collapsed).
    struct Placed {
        double top, bottom, growth;
        bool stretch;
        bool drop; // an empty text that shrank away
    };
    std::vector<Placed> placed;
    for (const Item& it : b.items) {
        if (it.printWhen && !eval(*it.printWhen, it.line).toBool())
            continue;
        Box box;
        box.band = b.name;
        box.bandKind = b.kind;
        box.row = inst.row;
        box.line = it.line;
        // Line items keep their rectangle exactly as given, so their end points are not swapped;
        // every other kind is normalized to a positive width and height.
        box.rect = it.kind == Item::Kind::Line ? it.rect : it.rect.normalized();
        box.border = it.border;
        box.stroke = it.stroke;
        box.strokeWidth = it.strokeWidth;
        double growth = 0;
        if (!it.fill.parts.empty()) {
            const QString f = evalText(it.fill, it.line).trimmed();
            if (!f.isEmpty()) {
                // An empty fill text leaves the box without a fill, while a name that does not
                // parse as a colour is an error.
                box.fill = QColor::fromString(f);
                if (!box.fill.isValid())
                    failAt(it.line, QStringLiteral("colore '%1' sconosciuto").arg(f));
            }
        }
        switch (it.kind) {
        case Item::Kind::Text: {
            box.kind = Box::Kind::Text;
            box.style = it.style;
            if (!it.color.parts.empty()) {
                const QString c = evalText(it.color, it.line).trimmed();
                if (!c.isEmpty()) {
                    box.style.color = QColor::fromString(c);
                    if (!box.style.color.isValid())
                        failAt(it.line, QStringLiteral("colore '%1' sconosciuto").arg(c));
                }
            }
            if (it.bold)
                box.style.bold = eval(*it.bold, it.line).toBool();
            const QString s = evalText(it.text, it.line);
            // Text that is empty or only whitespace collapses to zero height, and its growth is
            // minus its height. It is marked as dropped and removed after the layout.
            if (it.shrink && s.trimmed().isEmpty()) {
                growth = -box.rect.height();
                box.lines.clear();
                box.rect.setHeight(0);
                break;
            }
            const double lh = m_measurer.lineHeight(it.style);
            box.lineHeight = lh;
            box.lines = m_measurer.breakLines(it.style, s, std::max(1.0, box.rect.width() - 2 * kTextPadX), it.wordWrap,
                                              it.style.align == Align::Justify ? &box.wrapped : nullptr);
            // The height the text needs: 3 lines of height 5 with a vertical padding of 1 need 3*5
            // + 2 = 17.
            const double need = box.lines.size() * lh + 2 * kTextPadY;
            if (it.canGrow && need > box.rect.height() + kEps) {
                growth = need - box.rect.height();
                box.rect.setHeight(need);
            } else if (!it.canGrow) {
                // How many lines fit, at least 1: a height of 12, padding 1 and a line height of 5
                // give floor(10/5 + 0.001) = 2.
                const int fit = std::max(1, int(std::floor((box.rect.height() - 2 * kTextPadY) / lh + kEps)));
                if (box.lines.size() > fit) {
                    box.lines = box.lines.mid(0, fit);
                    // The justify flags are cut along with the lines they describe.
                    if (box.wrapped.size() > fit)
                        box.wrapped = box.wrapped.mid(0, fit);
                }
            }
            break;
        }
        case Item::Kind::Line: box.kind = Box::Kind::Line; break;
        case Item::Kind::Rect: box.kind = Box::Kind::Rect; break;
        case Item::Kind::Image:
            box.kind = Box::Kind::Image;
            box.image = it.image;
            break;
        }
        // The template's rectangle is used, not the grown box; the change is carried in growth.
        const QRectF n = it.rect.normalized();
        placed.push_back({n.top(), n.bottom(), growth, it.stretch, growth < 0});
        inst.boxes.push_back(std::move(box));
    }
    // Items below a text that grew move down with it, so nothing overlaps.
    std::vector<size_t> order(placed.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorted by original top, and stable, so items with equal tops keep their listing order.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return placed[x].top < placed[y].top; });
    std::vector<double> shift(placed.size(), 0);
    // How far something whose top is at `top` moves, given the items above it (the first
    // `count` of `order`): with the nearest row above as it grew or shrank.
    auto moveFor = [&](double top, size_t count) {
        // The nearest row above keeps its gap to this item; no other item above may end up
        // overlapping it.
        double nearest = -1;
        // The nearest row above is the lowest bottom among earlier items that end at or above this
        // top. If there is none, the item does not move.
        for (size_t oj = 0; oj < count; ++oj)
            if (placed[order[oj]].bottom <= top + kEps)
                nearest = std::max(nearest, placed[order[oj]].bottom);
        if (nearest < 0)
            return 0.0;
        double move = -1e9;
        for (size_t oj = 0; oj < count; ++oj) {
            const size_t j = order[oj];
            if (placed[j].bottom > top + kEps)
                continue;
            const double moved = shift[j] + placed[j].growth;
            // Items on the nearest row pass on their whole move. Items higher up pass on only what
            // exceeds their gap to this item. For an item at top 30, a nearest item ending at 28
            // that did not move gives 0, and one ending at 20 that grew 15 gives 15 - 10 = 5, so
            // the item moves 5. The result can be negative when items above collapsed.
            move = std::max(move, placed[j].bottom >= nearest - kEps ? moved : moved - (top - placed[j].bottom));
        }
        return move;
    };
    // Taken in top order, so the shifts of every item above are known before this one is placed.
    for (size_t oi = 0; oi < order.size(); ++oi) {
        const size_t i = order[oi];
        shift[i] = moveFor(placed[i].top, oi);
        if (shift[i] != 0)
            inst.boxes[i].rect.translate(0, shift[i]);
    }
    double maxGrow = 0;
    bool shrank = false;
    for (size_t i = 0; i < placed.size(); ++i) {
        // The farthest any item's bottom moved down.
        maxGrow = std::max(maxGrow, shift[i] + placed[i].growth);
        shrank = shrank || placed[i].drop;
    }
    // When something collapsed, the band's height follows what its bottom edge would move, which
    // may be negative; otherwise it grows by the largest downward move. The height is never below
    // 0.
    inst.height = std::max(0.0, b.height + (shrank ? moveFor(b.height, order.size()) : maxGrow));
    // The band also reaches at least the bottom of every kept box, so no shifted box sticks out of
    // it.
    for (size_t i = 0; i < inst.boxes.size(); ++i)
        if (!placed[i].drop)
            inst.height = std::max(inst.height, inst.boxes[i].rect.normalized().bottom());
    // Stretching items reach the bottom of the band as it grew.
    for (size_t i = 0; i < inst.boxes.size(); ++i)
        if (placed[i].stretch && inst.boxes[i].kind != Box::Kind::Line)
            inst.boxes[i].rect.setBottom(inst.height);
    // Erased from the back so that the remaining indices still match placed.
    for (size_t i = inst.boxes.size(); i-- > 0;)
        if (placed[i].drop)
            inst.boxes.erase(inst.boxes.begin() + qsizetype(i));
    // A context is recorded per body row only when a page footer exists, since only the footer
    // reads it, through the page slot's last row.
    if (m_t.pageFooter && b.kind != BandKind::PageHeader && b.kind != BandKind::PageFooter)
        m_rowContext.insert(inst.row, capture());
    return inst;
}

void Filler::placeBand(const Band& b, bool repeatAfter) { (void)placeBandPrinted(b, repeatAfter); }

// Returns whether the band was printed, so callers can count lines and know whether a repeat was
// pushed.
bool Filler::placeBandPrinted(const Band& b, bool repeatAfter) {
    std::optional<BandInstance> inst = instance(b);
    if (!inst)
        return false;
    // A repeating band is shown again on the following pages until popRepeat.
    inst->repeat = repeatAfter;
    m_pag->place(std::move(*inst));
    return true;
}

void Filler::runSections(const std::vector<Section>& sections) {
    for (const Section& s : sections) {
        switch (s.kind) {
        case Section::Kind::Band: placeBand(*s.band); break;
        case Section::Kind::Data: runData(s); break;
        case Section::Kind::Cross: runCross(s); break;
        case Section::Kind::Grid: runGrid(s); break;
        }
    }
}

// Walks one data set row by row. On each row it opens the group headers from the level that
// changed, adds to the aggregates, places the detail band and runs the nested sections. After
// moving on, it compares the group keys, closes the groups that changed, and finally places the
// section footer.
void Filler::runData(const Section& s) {
    const DataSection& d = *s.data;
    DataSet& set = dataSet(d.dataSet);
    // The section's aggregates restart each time the section runs, for example once per outer row
    // when it is nested.
    for (size_t i = 0; i < m_t.aggregates.size(); ++i)
        if (m_t.aggregates[i].section == &s)
            m_acc[i].reset();
    // Lives for the whole function; its destructor closes and rewinds the set on return and on
    // exceptions.
    const Walk walk(*this, d.dataSet, set);
    moveFirst(d.dataSet, set, d.where.get(), s.line);
    // When no row passes where, only the no-data band is placed.
    if (set.eof()) {
        if (d.noData)
            placeBand(*d.noData);
        return;
    }
    const bool headerRepeats = d.header && d.header->repeat;
    // Counted as pushed only when the header was both printed and repeating, so the popRepeat
    // below matches a real push.
    const bool headerPushed = d.header && placeBandPrinted(*d.header, headerRepeats) && headerRepeats;

    const size_t groups = d.groups.size();
    // A snapshot of each row is needed only when some footer will read the last row after the set
    // has moved on.
    bool needSnapshot = d.footer.has_value();
    for (const Group& g : d.groups)
        needSnapshot = needSnapshot || g.footer.has_value();
    std::vector<Value> keys(groups);
    std::vector<bool> groupPushed(groups, false);
    // The first group level whose header must open for the current row: 0 at the start, and after
    // a break the level that changed.
    size_t startLevel = 0;
    Snapshot last;
    const QString counted = s.name.toLower();
    // A new LINE counter for this section; nested sections push their own on top.
    m_lineStack.push_back(0);
    while (!set.eof()) {
        for (size_t g = startLevel; g < groups; ++g) {
            // The key is kept to detect the break later; aggregates whose group level is g or
            // deeper start again.
            keys[g] = eval(*d.groups[g].key, d.groups[g].line);
            for (size_t i = 0; i < m_t.aggregates.size(); ++i)
                if (m_t.aggregates[i].section == &s && m_t.aggregates[i].group >= int(g))
                    m_acc[i].reset();
            if (d.groups[g].keepTogether)
                m_pag->beginKeep();
            if (const auto& h = d.groups[g].header)
                groupPushed[g] = placeBandPrinted(*h, h->repeat) && h->repeat;
        }
        // LINE counts every row that passed where, from 1, whether or not the detail band prints.
        ++m_lineStack.back();
        for (size_t i = 0; i < m_t.aggregates.size(); ++i) {
            const AggregateSlot& slot = m_t.aggregates[i];
            if (slot.section == &s)
                m_acc[i].add(slot.arg ? eval(*slot.arg, d.band.line) : Value());
        }
        // Only printed rows count, under the section's lowercased name; unnamed sections are not
        // counted. The next pass reads these counts through totalLines.
        if (placeBandPrinted(d.band) && !counted.isEmpty())
            ++m_result->lines[counted];
        // Nested sections run while this row is still current.
        runSections(d.details);
        if (needSnapshot)
            last = snapshot(d.dataSet, set);
        // The keys are compared on the next row, so the set must move first.
        moveNext(d.dataSet, set, d.where.get(), s.line);
        // changed ends as the first level whose key differs, stays at groups when nothing differs,
        // and becomes 0 at eof so that every group closes. With groups region and city, a next row
        // in the same region but another city gives 1: only the city footer closes, and only the
        // city header reopens.
        size_t changed = groups;
        if (set.eof()) {
            changed = 0;
        } else {
            for (size_t g = 0; g < groups; ++g) {
                if (compareValues(eval(*d.groups[g].key, d.groups[g].line), keys[g]) != 0) {
                    changed = g;
                    break;
                }
            }
        }
        if (changed < groups) {
            // The set is already on the next row, so footers read the closed group's last row
            // through the snapshot.
            m_overrides.push_back(&last);
            // Groups close from the innermost level outwards, down to the changed level.
            for (size_t g = groups; g-- > changed;) {
                if (d.groups[g].footer)
                    placeBand(*d.groups[g].footer);
                if (groupPushed[g]) {
                    m_pag->popRepeat();
                    groupPushed[g] = false;
                }
                if (d.groups[g].keepTogether)
                    m_pag->endKeep();
            }
            m_overrides.pop_back();
        }
        startLevel = changed;
    }
    m_lineStack.pop_back();
    if (headerPushed)
        m_pag->popRepeat();
    if (d.footer) {
        // The section footer also reads the last row, because the set is at eof here.
        m_overrides.push_back(&last);
        placeBand(*d.footer);
        m_overrides.pop_back();
    }
}

// Reads the data set once and collects the distinct row and column keys in first-seen order,
// together with one text per cell. It then emits a repeating header and the rows for each slice of
// columns that fits the page width.
void Filler::runCross(const Section& s) {
    const CrossTab& c = *s.cross;
    DataSet& set = dataSet(c.dataSet);
    struct Head {
        Value key;
        QString title;
    };
    std::vector<Head> rows, cols;
    QHash<QString, int> rowIndex, colIndex;
    QHash<qint64, QString> cells;
    // The type number is part of the key, so a number 1 and a text "1" are different keys.
    auto keyText = [](const Value& v) { return QString::number(int(v.type())) + QLatin1Char(':') + v.toText(); };
    // Held in an optional so the walk ends, and the set rewinds, before the bands are emitted.
    std::optional<Walk> walk;
    walk.emplace(*this, c.dataSet, set);
    for (moveFirst(c.dataSet, set, c.where.get(), c.line); !set.eof();
         moveNext(c.dataSet, set, c.where.get(), c.line)) {
        const Value rk = eval(*c.rowKey, c.line);
        const Value ck = eval(*c.columnKey, c.line);
        const QString rks = keyText(rk), cks = keyText(ck);
        auto r = rowIndex.find(rks);
        if (r == rowIndex.end()) {
            r = rowIndex.insert(rks, int(rows.size()));
            rows.push_back({rk, eval(*c.rowTitle, c.line).toText()});
        }
        auto col = colIndex.find(cks);
        if (col == colIndex.end()) {
            col = colIndex.insert(cks, int(cols.size()));
            cols.push_back({ck, eval(*c.columnTitle, c.line).toText()});
        }
        // The row index goes in the high 32 bits and the column index in the low ones: row 2,
        // column 5 gives 2<<32 | 5.
        const qint64 cell = qint64(*r) << 32 | qint64(*col);
        const QString v = eval(*c.value, c.line).toText();
        // The first non-empty value wins. An empty value is replaced by a later one, and later
        // values for a filled cell are ignored.
        if (!cells.contains(cell) || cells.value(cell).isEmpty())
            cells.insert(cell, v);
    }
    walk.reset();
    // Without rows nothing is placed, not even the header.
    if (rows.empty())
        return;
    // Columns per page, at least 1: a body width of 180, a row header of 40 and columns of 30 give
    // floor(140/30 + 0.001) = 4.
    const int perPage = std::max(1, int(std::floor((m_t.bodyWidth() - c.rowHeaderWidth + kEps) / c.columnWidth)));
    const int nCols = std::max(1, int(cols.size()));
    const double lh = m_measurer.lineHeight(c.style);
    auto textBox = [&](const QString& text, QRectF rect, BandKind kind, const QString& band, int row, bool bold,
                       Align align) {
        TextStyle style = c.style;
        style.bold = bold;
        style.align = align;
        Box b = cellBox(m_measurer, text, rect, style, kind, band, row, c.line);
        b.lineHeight = lh;
        // The same rule as for band text: the lines that do not fit the cell's height are cut.
        const int fit = std::max(1, int(std::floor((rect.height() - 2 * kTextPadY) / lh + kEps)));
        if (b.lines.size() > fit)
            b.lines = b.lines.mid(0, fit);
        return b;
    };
    const QString name = s.name.isEmpty() ? QStringLiteral("crosstab") : s.name;
    // Every slice after the first starts on a new page, and its header repeats on that slice's
    // pages until popRepeat.
    for (int from = 0; from < nCols; from += perPage) {
        const int to = std::min(nCols, from + perPage);
        if (from > 0)
            m_pag->breakPage();
        BandInstance head;
        head.name = name + QStringLiteral(".header");
        head.kind = BandKind::CrossHeader;
        head.height = c.headerHeight;
        head.keepWithNext = true;
        head.row = (*m_rowSerial)++;
        head.boxes.push_back(textBox(evalText(c.corner, c.line), QRectF(0, 0, c.rowHeaderWidth, c.headerHeight),
                                     head.kind, head.name, head.row, true, Align::Left));
        for (int k = from; k < to; ++k)
            head.boxes.push_back(
                textBox(cols[size_t(k)].title,
                        QRectF(c.rowHeaderWidth + (k - from) * c.columnWidth, 0, c.columnWidth, c.headerHeight),
                        head.kind, head.name, head.row, true, Align::Center));
        head.repeat = true;
        m_pag->place(std::move(head));
        for (size_t r = 0; r < rows.size(); ++r) {
            BandInstance row;
            row.name = name;
            row.kind = BandKind::CrossRow;
            row.height = c.rowHeight;
            row.row = (*m_rowSerial)++;
            row.boxes.push_back(textBox(rows[r].title, QRectF(0, 0, c.rowHeaderWidth, c.rowHeight), row.kind, row.name,
                                        row.row, false, Align::Left));
            for (int k = from; k < to; ++k) {
                // Cells are addressed by absolute column k; a pair that never occurred gives an
                // empty text.
                const qint64 cell = qint64(r) << 32 | qint64(k);
                row.boxes.push_back(
                    textBox(cells.value(cell),
                            QRectF(c.rowHeaderWidth + (k - from) * c.columnWidth, 0, c.columnWidth, c.rowHeight),
                            row.kind, row.name, row.row, false, Align::Center));
            }
            m_pag->place(std::move(row));
        }
        m_pag->popRepeat();
    }
}

// Builds a grid in three phases. It reads the column set and keeps a snapshot and title for each
// column. It then walks the row set, evaluating every lead, body and trailing cell. Finally it
// cuts the body columns into slices that fit the page and places a header and every row for each
// slice.
void Filler::runGrid(const Section& s) {
    const Grid& g = *s.grid;
    struct Cell {
        QString text;
        QColor fill;
        QColor color;
        bool bold = false;
    };
    // An empty template or an empty text gives an invalid colour, which leaves the base style's
    // colour or no fill.
    auto colour = [&](const TextTemplate& t, int line) {
        if (t.parts.empty())
            return QColor();
        const QString name = evalText(t, line).trimmed();
        if (name.isEmpty())
            return QColor();
        const QColor c = QColor::fromString(name);
        if (!c.isValid())
            failAt(line, QStringLiteral("colore '%1' sconosciuto").arg(name));
        return c;
    };
    auto cell = [&](const GridColumn& c) {
        Cell out;
        out.text = evalText(c.text, c.line);
        out.fill = colour(c.fill, c.line);
        out.color = colour(c.color, c.line);
        // A bold expression overrides the bold of the column's style.
        out.bold = c.bold ? eval(*c.bold, c.line).toBool() : c.style.bold;
        return out;
    };

    // The columns, in their data set's order: each row kept, with its title and group.
    struct Column {
        Snapshot row;
        QString title;
        Value groupKey;
        QString groupTitle;
    };
    std::vector<Column> cols;
    DataSet& colSet = dataSet(g.columnSet);
    std::optional<Walk> colWalk;
    colWalk.emplace(*this, g.columnSet, colSet);
    // Each column keeps a snapshot of its row, so body cells can read that row later through an
    // override.
    for (moveFirst(g.columnSet, colSet, nullptr, g.line); !colSet.eof();
         moveNext(g.columnSet, colSet, nullptr, g.line)) {
        Column c;
        c.row = snapshot(g.columnSet, colSet);
        c.title = evalText(g.column.title, g.column.line);
        if (g.group) {
            c.groupKey = eval(*g.group, g.line);
            c.groupTitle = eval(*g.groupTitle, g.line).toText();
        }
        cols.push_back(std::move(c));
    }
    colWalk.reset();
    // Lead and trailing titles are evaluated once, outside the row walk.
    QStringList leadTitles, trailTitles;
    for (const GridColumn& c : g.lead)
        leadTitles << evalText(c.title, c.line);
    for (const GridColumn& c : g.trail)
        trailTitles << evalText(c.title, c.line);

    // Every row, every cell: the rows' data set is walked once.
    std::vector<std::vector<Cell>> lead, body, trail;
    DataSet& rowSet = dataSet(g.rowSet);
    std::optional<Walk> rowWalk;
    rowWalk.emplace(*this, g.rowSet, rowSet);
    // The row set is walked once, and each cell is evaluated while its row is current.
    for (moveFirst(g.rowSet, rowSet, nullptr, g.line); !rowSet.eof(); moveNext(g.rowSet, rowSet, nullptr, g.line)) {
        std::vector<Cell> l, b, t;
        for (const GridColumn& c : g.lead)
            l.push_back(cell(c));
        // A cell reads the column row it was listed with; with walk-columns the column set
        // also moves along, row by row, for the host's linked detail sets, and stays on the
        // last column while the trailing columns are read.
        std::optional<Walk> cellWalk;
        // With walk-columns, the column set is opened again for every row and steps along with j.
        if (g.walkColumns) {
            cellWalk.emplace(*this, g.columnSet, colSet);
            moveFirst(g.columnSet, colSet, nullptr, g.line);
        }
        for (size_t j = 0; j < cols.size(); ++j) {
            // The column's snapshot goes on top of the overrides, so its fields read that column's
            // row; the guard pops it even if the cell throws.
            m_overrides.push_back(&cols[j].row);
            const auto pop = qScopeGuard([this] { m_overrides.pop_back(); });
            b.push_back(cell(g.column));
            // It does not step past the last column, so the set stays there while the trailing
            // cells are read.
            if (cellWalk && j + 1 < cols.size() && !colSet.eof())
                moveNext(g.columnSet, colSet, nullptr, g.line);
        }
        for (const GridColumn& c : g.trail)
            t.push_back(cell(c));
        // Ends the per-row walk, rewinding the column set, before the next row starts.
        cellWalk.reset();
        lead.push_back(std::move(l));
        body.push_back(std::move(b));
        trail.push_back(std::move(t));
    }

    rowWalk.reset();
    // Slices of columns that fit across the page; the trailing columns close the last one.
    double leadWidth = 0, trailWidth = 0;
    for (const GridColumn& c : g.lead)
        leadWidth += c.width;
    for (const GridColumn& c : g.trail)
        trailWidth += c.width;
    // The lead columns appear on every slice, so they come out of the width; trailing columns
    // count only for the last slice.
    const double avail = m_t.bodyWidth() - leadWidth;
    struct Slice {
        size_t from, to;
        double width;
    };
    std::vector<Slice> slices;
    for (size_t i = 0; i < cols.size();) {
        size_t j = i;
        double w = 0;
        // Slices are filled greedily, and a slice always takes at least one column even if it is
        // too wide. With 100 available and columns of 30, each slice takes 3 columns (90), since a
        // fourth would need 120.
        while (j < cols.size() && (j == i || w + g.column.width <= avail + kEps)) {
            w += g.column.width;
            ++j;
        }
        slices.push_back({i, j, w});
        i = j;
    }
    // When there are no columns, or the trailing columns do not fit beside the last slice, an
    // extra empty slice carries them alone: 90 + 20 > 100 adds one.
    if (slices.empty() || slices.back().width + trailWidth > avail + kEps)
        slices.push_back({cols.size(), cols.size(), 0});

    const QString name = s.name.isEmpty() ? QStringLiteral("grid") : s.name;
    // A cell's own bold, colour and fill override the column's style; header boxes pass no cell.
    auto box = [&](const QString& text, const QRectF& rect, const TextStyle& base, const Cell* c, BandKind kind,
                   const QString& band, int row, int line) {
        TextStyle style = base;
        if (c) {
            style.bold = c->bold;
            if (c->color.isValid())
                style.color = c->color;
        }
        Box b = cellBox(m_measurer, text, rect, style, kind, band, row, line);
        if (c)
            b.fill = c->fill;
        return b;
    };
    auto neededHeight = [](const Box& b) { return b.lines.size() * b.lineHeight + 2 * kTextPadY; };
    // Cells of one row stretch to the tallest.
    auto finishRow = [&](BandInstance& inst, double minHeight) {
        double h = minHeight;
        for (const Box& b : inst.boxes)
            h = std::max(h, b.rect.top() + neededHeight(b));
        for (Box& b : inst.boxes)
            if (b.rect.bottom() >= minHeight - kEps)
                b.rect.setBottom(h);
        inst.height = h;
    };

    for (size_t k = 0; k < slices.size(); ++k) {
        const Slice& sl = slices[k];
        const bool last = k + 1 == slices.size();
        if (k > 0)
            m_pag->breakPage();
        BandInstance head;
        head.name = name + QStringLiteral(".header");
        head.kind = BandKind::GridHeader;
        head.keepWithNext = true;
        head.repeat = true;
        head.row = (*m_rowSerial)++;
        // The group title row sits above the column titles when the grid is grouped.
        const double top = g.group ? g.groupHeight : 0;
        double x = 0;
        for (size_t i = 0; i < g.lead.size(); ++i) {
            // Lead titles span both the group row and the title row.
            head.boxes.push_back(box(leadTitles[qsizetype(i)], QRectF(x, 0, g.lead[i].width, top + g.headerHeight),
                                     g.lead[i].style, nullptr, head.kind, head.name, head.row, g.lead[i].line));
            x += g.lead[i].width;
        }
        for (size_t j = sl.from; j < sl.to;) {
            // A group's title spans its columns within this slice.
            size_t e = j + 1;
            // The run extends while the group key stays the same within this slice; a group split
            // across slices gets a title in each one.
            while (g.group && e < sl.to && compareValues(cols[e].groupKey, cols[j].groupKey) == 0)
                ++e;
            if (g.group) {
                TextStyle st = g.column.style;
                st.bold = true;
                st.align = Align::Center;
                head.boxes.push_back(box(cols[j].groupTitle, QRectF(x, 0, double(e - j) * g.column.width, top), st,
                                         nullptr, head.kind, head.name, head.row, g.line));
            }
            for (size_t c = j; c < e; ++c) {
                head.boxes.push_back(box(cols[c].title, QRectF(x, top, g.column.width, g.headerHeight), g.column.style,
                                         nullptr, head.kind, head.name, head.row, g.column.line));
                x += g.column.width;
            }
            j = e;
        }
        // Trailing columns appear only on the last slice.
        if (last) {
            for (size_t i = 0; i < g.trail.size(); ++i) {
                head.boxes.push_back(box(trailTitles[qsizetype(i)],
                                         QRectF(x, 0, g.trail[i].width, top + g.headerHeight), g.trail[i].style,
                                         nullptr, head.kind, head.name, head.row, g.trail[i].line));
                x += g.trail[i].width;
            }
        }
        finishRow(head, top + g.headerHeight);
        m_pag->place(std::move(head));
        for (size_t r = 0; r < body.size(); ++r) {
            BandInstance row;
            row.name = name;
            row.kind = BandKind::GridRow;
            row.row = (*m_rowSerial)++;
            x = 0;
            for (size_t i = 0; i < g.lead.size(); ++i) {
                row.boxes.push_back(box(lead[r][i].text, QRectF(x, 0, g.lead[i].width, g.rowHeight), g.lead[i].style,
                                        &lead[r][i], row.kind, row.name, row.row, g.lead[i].line));
                x += g.lead[i].width;
            }
            for (size_t j = sl.from; j < sl.to; ++j) {
                row.boxes.push_back(box(body[r][j].text, QRectF(x, 0, g.column.width, g.rowHeight), g.column.style,
                                        &body[r][j], row.kind, row.name, row.row, g.column.line));
                x += g.column.width;
            }
            if (last) {
                for (size_t i = 0; i < g.trail.size(); ++i) {
                    row.boxes.push_back(box(trail[r][i].text, QRectF(x, 0, g.trail[i].width, g.rowHeight),
                                            g.trail[i].style, &trail[r][i], row.kind, row.name, row.row,
                                            g.trail[i].line));
                    x += g.trail[i].width;
                }
            }
            finishRow(row, g.rowHeight);
            m_pag->place(std::move(row));
        }
        // The header stops repeating before the next slice begins.
        m_pag->popRepeat();
    }
}

} // namespace rpt
