/*
 * Lays evaluated band instances out on pages of millimetre boxes. Callers feed bands through
 * place, interleaving breakPage, popRepeat and beginKeep/endKeep, then call finish once. place
 * holds keep-with-next headers in a pending list until the next band shows whether they must move
 * to a new page. placeNow opens pages lazily, puts bands at the cursor, and splits or moves bands
 * that overflow. Inside keep spans, bands, breaks and pops are queued and replayed at the
 * outermost endKeep, which may break the page first. Each page gets a PageSlot with its number and
 * the room its page header and footer take.
 */
#include "platform/report/paginator.h"

#include <algorithm>
#include <cmath>

namespace rpt {

namespace {
// Millimetre tolerance for comparisons, so a band whose summed height matches the room exactly is
// not pushed to the next page by rounding.
constexpr double kEps = 0.001;
// Height of the body the page bands always leave, millimetres.
constexpr double kMinBody = 10;
} // namespace

std::optional<BandInstance> splitBand(BandInstance& band, double at) {
    // A cut at the top, or at or below the bottom, leaves nothing to move.
    if (at <= kEps || at >= band.height)
        return std::nullopt;
    // The cut moves up so that it passes between two lines of every text it crosses.
    double cut = at;
    for (const Box& b : band.boxes) {
        // An image is never cut: it goes whole to the next page.
        if (b.kind == Box::Kind::Image && b.rect.top() < cut - kEps && b.rect.bottom() > cut + kEps)
            cut = std::min(cut, b.rect.top());
    }
    for (const Box& b : band.boxes) {
        if (b.kind != Box::Kind::Text || b.lines.isEmpty() || b.lineHeight <= 0)
            continue;
        if (b.rect.top() < cut - kEps && b.rect.bottom() > cut + kEps) {
            // Example: top 10, padding P, line height 4, cut 21: inner = 11−P, so for any P up to
            // 3, fit is 2 and the cut becomes 18+P. With fit 0 the cut rises to the box's top, so
            // the whole text goes down. The kEps keeps a line that fits exactly.
            const double inner = cut - b.rect.top() - kTextPadY;
            const int fit = inner > 0 ? int(std::floor(inner / b.lineHeight + kEps)) : 0;
            cut = std::min(cut, fit > 0 ? b.rect.top() + kTextPadY + fit * b.lineHeight : b.rect.top());
        }
    }
    // The cut rose to the band's top: nothing would stay on this page.
    if (cut <= kEps)
        return std::nullopt;

    // The rest keeps the band's flags and row, including newPageAfter, but continues straight on
    // the next page.
    BandInstance rest = band;
    rest.boxes.clear();
    rest.startNewPage = false;
    rest.height = band.height - cut;
    std::vector<Box> keep;
    for (Box& b : band.boxes) {
        // Boxes wholly above the cut stay. A line whose start lies below the cut is not kept, even
        // when its end lies above.
        if (b.rect.bottom() <= cut + kEps && !(b.kind == Box::Kind::Line && b.rect.top() > cut + kEps)) {
            keep.push_back(b);
            continue;
        }
        // Boxes below the cut move up by the cut, to be relative to the rest's top.
        if (b.rect.top() >= cut - kEps) {
            b.rect.translate(0, -cut);
            rest.boxes.push_back(b);
            continue;
        }
        // Crosses the cut.
        Box first = b;
        Box second = b;
        first.rect.setBottom(cut);
        second.rect.setTop(0);
        second.rect.setBottom(b.rect.bottom() - cut);
        // The lines are divided by the same count that chose the cut, and `wrapped` alongside
        // them, so justification still matches each line.
        if (b.kind == Box::Kind::Text) {
            const double inner = cut - b.rect.top() - kTextPadY;
            const int fit = std::max(0, int(std::floor(inner / b.lineHeight + kEps)));
            first.lines = b.lines.mid(0, fit);
            second.lines = b.lines.mid(fit);
            first.wrapped = b.wrapped.mid(0, fit);
            second.wrapped = b.wrapped.mid(fit);
        }
        keep.push_back(first);
        rest.boxes.push_back(second);
    }
    band.boxes = std::move(keep);
    // newPageAfter now applies only after the rest.
    band.height = cut;
    band.newPageAfter = false;
    return rest;
}

// The body limits come from the minimum header and footer heights until the first startPage
// measures the real ones.
Paginator::Paginator(const PageSetup& page, double headerHeight, double footerHeight, int firstPageNumber, Hooks hooks)
    : m_page(page), m_minHeader(headerHeight), m_minFooter(footerHeight), m_bodyTop(page.top + headerHeight),
      m_bodyBottom(page.height - page.bottom - footerHeight), m_firstNumber(firstPageNumber),
      m_hooks(std::move(hooks)) {}

// Example: first number 5, pages 5 and 6 closed, none open: 7. A pending run reset makes it 1.
int Paginator::currentPageNumber() const {
    if (m_open)
        return m_slots.back().number;
    if (m_slots.empty() || m_resetNext)
        return m_slots.empty() && !m_resetNext ? m_firstNumber : 1;
    return m_slots.back().number + 1;
}

void Paginator::startPage() {
    PageSlot slot;
    slot.number = currentPageNumber();
    // Consumes the reset requested by startRun.
    slot.runStart = m_resetNext;
    m_resetNext = false;
    Page p;
    p.width = m_page.width;
    p.height = m_page.height;
    m_pages.push_back(std::move(p));
    m_slots.push_back(slot);
    m_open = true;
    m_bodyPlaced = false;
    // The page bands are measured first; the body takes what they leave.
    double header = m_minHeader, footer = m_minFooter;
    if (m_hooks.pageHeader)
        if (auto h = m_hooks.pageHeader(slot.number))
            header = std::max(header, h->height);
    if (m_hooks.pageFooter)
        if (auto f = m_hooks.pageFooter(slot.number))
            footer = std::max(footer, f->height);
    // Example: height 297, margins 12 and 12: room 263. Header 200, footer 100 → footer 63 (when
    // the minimum is not larger), header stays 200, and the body keeps its 10 mm.
    const double room = m_page.height - m_page.top - m_page.bottom - kMinBody;
    footer = std::min(footer, std::max(m_minFooter, room - header));
    header = std::min(header, std::max(0.0, room - footer));
    m_slots.back().headerHeight = header;
    m_slots.back().footerHeight = footer;
    m_bodyTop = m_page.top + header;
    m_bodyBottom = m_page.height - m_page.bottom - footer;
    m_cursor = m_bodyTop;
    // Each repeated header is copied, so only this page's copy is marked. put does not set
    // m_bodyPlaced, so a page holding only repeats still counts as empty.
    for (BandInstance r : m_repeat) {
        for (Box& b : r.boxes)
            b.repeated = true;
        put(r);
    }
}

// Only a mark: the next band opens the page, so breaks never leave a blank page at the end.
void Paginator::closePage() { m_open = false; }

void Paginator::put(const BandInstance& band) {
    Page& page = m_pages.back();
    PageSlot& slot = m_slots.back();
    // Repeated headers do not count among the page's rows.
    if (band.row >= 0 && (band.boxes.empty() || !band.boxes.front().repeated)) {
        if (slot.firstRow < 0)
            slot.firstRow = band.row;
        slot.lastRow = band.row;
    }
    for (Box b : band.boxes) {
        // From band-relative to page coordinates.
        b.rect.translate(m_page.left, m_cursor);
        page.boxes.push_back(std::move(b));
    }
    m_cursor += band.height;
}

// Pending headers are placed without waiting for a following band.
void Paginator::flushPending() {
    // Headers with nothing after them are printed as they are.
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto& p : pending)
        placeNow(std::move(p));
}

void Paginator::beginKeep() { ++m_keepDepth; }

void Paginator::endKeep() {
    // An unmatched call is ignored; only the outermost one replays.
    if (m_keepDepth == 0 || --m_keepDepth > 0)
        return;
    auto kept = std::move(m_kept);
    m_kept.clear();
    // Only the bands before the first queued break must fit together; what follows a break starts
    // a new page anyway.
    double need = 0;
    for (const Kept& k : kept)
        if (k.what == Kept::What::Band)
            need += k.band.height;
        else if (k.what == Kept::What::Break)
            break;
    const double avail = m_open ? m_bodyBottom - m_cursor - pendingHeight() : bodyHeight();
    // The page breaks only when it already has body and the span fits on an empty page; a span
    // taller than a body is placed as it comes.
    if (m_open && m_bodyPlaced && need > avail + kEps && need <= bodyHeight() + kEps)
        breakPage();
    // Replayed in order at depth 0, so each entry now takes effect.
    for (Kept& k : kept) {
        switch (k.what) {
        case Kept::What::Band: place(std::move(k.band)); break;
        case Kept::What::PopRepeat: popRepeat(); break;
        case Kept::What::Break: breakPage(); break;
        }
    }
}

double Paginator::pendingHeight() const {
    double h = 0;
    for (const auto& p : m_pending)
        h += p.height;
    return h;
}

void Paginator::breakPage() {
    if (m_keepDepth > 0) {
        m_kept.push_back({Kept::What::Break, {}});
        return;
    }
    // Pending headers are printed before the break.
    flushPending();
    // A break on a page with no body yet does nothing.
    if (m_open && m_bodyPlaced)
        m_breakBefore = true;
}

void Paginator::popRepeat() {
    if (m_keepDepth > 0) {
        m_kept.push_back({Kept::What::PopRepeat, {}});
        return;
    }
    flushPending();
    if (!m_repeat.empty())
        m_repeat.pop_back();
}

// A page with body is closed so the run starts on a new page. A page holding only repeated headers
// is renumbered 1 in place; with no page open, the next startPage numbers 1.
void Paginator::startRun() {
    if (m_open && m_bodyPlaced)
        closePage();
    if (m_open) { // nothing but repeated headers on it: the page is numbered again
        m_slots.back().number = 1;
        m_slots.back().runStart = true;
    } else {
        m_resetNext = true;
    }
}

void Paginator::place(BandInstance band) {
    if (m_keepDepth > 0) {
        m_kept.push_back({Kept::What::Band, std::move(band)});
        return;
    }
    if (band.keepWithNext) {
        // The first waiting header opens the new run, so the headers and their band share it.
        if (m_pending.empty() && band.resetPageNumber) {
            startRun();
            band.resetPageNumber = false;
        }
        m_pending.push_back(std::move(band));
        return;
    }
    if (band.resetPageNumber) { // the headers waiting for this band open the new run with it
        startRun();
        band.resetPageNumber = false;
    }
    if (!m_pending.empty()) {
        double need = 0;
        for (const auto& p : m_pending)
            need += p.height;
        // A splittable band only needs part of itself on the page. Example: body 240, pending 10,
        // band 100: need 10+60 = 70.
        need += band.canSplit ? std::min(band.height, bodyHeight() / 4) : band.height;
        // A break asked for the band comes before its headers.
        if (band.startNewPage || m_breakBefore) {
            if (m_open && m_bodyPlaced) {
                closePage();
            }
            m_breakBefore = false;
        } else if (m_open && m_bodyPlaced && m_cursor + need > m_bodyBottom + kEps && need <= bodyHeight()) {
            closePage();
        }
        auto pending = std::move(m_pending);
        m_pending.clear();
        for (auto& p : pending)
            placeNow(std::move(p));
        // The headers already took the band's break.
        band.startNewPage = false;
    }
    placeNow(std::move(band));
}

void Paginator::placeNow(BandInstance band) {
    if (band.resetPageNumber) {
        startRun();
        band.resetPageNumber = false;
    }
    if ((band.startNewPage || m_breakBefore) && m_open && m_bodyPlaced)
        closePage();
    m_breakBefore = false;
    // Read before the loop, which may split and replace the band.
    const bool after = band.newPageAfter;
    std::optional<BandInstance> repeatCopy;
    // The whole band repeats, not the piece that ends on a page. Its flags are cleared so
    // repeating triggers no breaks or waiting. It is pushed after the loop, so continuation pages
    // of a split header do not repeat it.
    if (band.repeat) {
        repeatCopy = band;
        repeatCopy->startNewPage = false;
        repeatCopy->newPageAfter = false;
        repeatCopy->keepWithNext = false;
        repeatCopy->repeat = false;
    }
    for (;;) {
        if (!m_open)
            startPage();
        const double avail = m_bodyBottom - m_cursor;
        if (band.height <= avail + kEps) {
            put(band);
            m_bodyPlaced = true;
            break;
        }
        // A band that cannot split moves to a new page when one body could hold it.
        if (m_bodyPlaced && (!band.canSplit) && band.height <= bodyHeight() + kEps) {
            closePage();
            continue;
        }
        // Split: the band may be split, or it is taller than any page.
        std::optional<BandInstance> rest = splitBand(band, avail);
        // Not a single line fits: try a new page, unless this one is already empty.
        if (!rest) {
            if (m_bodyPlaced) {
                closePage();
                continue;
            }
            // Not even one line fits on an empty page: print it as it is.
            put(band);
            m_bodyPlaced = true;
            break;
        }
        put(band);
        m_bodyPlaced = true;
        closePage();
        band = std::move(*rest);
    }
    if (repeatCopy)
        m_repeat.push_back(std::move(*repeatCopy));
    if (after)
        m_breakBefore = true;
}

// Closes any open keep spans and prints waiting headers. An empty document still yields one page.
std::vector<Page> Paginator::finish() {
    while (m_keepDepth > 0)
        endKeep();
    flushPending();
    if (!m_open && m_pages.empty())
        startPage();
    closePage();
    return std::move(m_pages);
}

} // namespace rpt
