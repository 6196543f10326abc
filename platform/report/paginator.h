#pragma once

#include "platform/report/document.h"
#include "platform/report/model.h"

#include <functional>
#include <optional>
#include <vector>

namespace rpt {

// A band evaluated for one row: boxes relative to the band's top left corner.
struct BandInstance {
    QString name;
    BandKind kind = BandKind::Child;
    double height = 0;
    std::vector<Box> boxes;
    bool canSplit = false;
    bool startNewPage = false;
    bool newPageAfter = false;
    bool keepWithNext = false;
    bool repeat = false;          // once placed, printed again at the top of every following page
    bool resetPageNumber = false; // starts a page numbered 1 (a new page when needed)
    int row = -1;
};

// What the paginator knows of a page for its header and footer, which are laid out once the
// page count is known: the space kept for them, the page's number and the rows on it.
struct PageSlot {
    int number = 1;        // within its run of pages
    bool runStart = false; // numbering starts again on this page
    double headerHeight = 0;
    double footerHeight = 0;
    int firstRow = -1; // serial of the first and last band instance placed in the body
    int lastRow = -1;
};

// Cuts a band at `at` millimetres, between lines of its texts. Returns the part that goes
// to the next page, or nothing when no line fits above the cut (the band stays whole).
std::optional<BandInstance> splitBand(BandInstance& band, double at);

// Places band instances on pages: keeps them out of the page header and footer, starts
// new pages, splits the bands that may be split, repeats headers, keeps headers with the
// band that follows.
class Paginator {
public:
    struct Hooks {
        // The page header and footer of page `n` as they would be printed, asked when the
        // page starts to measure the space they take. Their final text comes later.
        std::function<std::optional<BandInstance>(int n)> pageHeader;
        std::function<std::optional<BandInstance>(int n)> pageFooter;
    };

    Paginator(const PageSetup& page, double headerHeight, double footerHeight, int firstPageNumber, Hooks hooks);

    // The pages closed so far and what they keep for their page bands.
    const std::vector<PageSlot>& pageSlots() const { return m_slots; }

    void place(BandInstance band);
    // The next band starts on a new page (nothing happens on a page still empty).
    void breakPage();
    // Ends the repetition of the last header placed with `repeat` set.
    void popRepeat();
    // The bands placed between the two are kept on one page when they fit on one: when they
    // do not fit in what is left of the page, they start a new one. May nest.
    void beginKeep();
    void endKeep();
    // Closes the last page; returns the pages.
    std::vector<Page> finish();

    // The number of the page being filled (or about to be).
    int currentPageNumber() const;

private:
    void placeNow(BandInstance band);
    void flushPending();
    void put(const BandInstance& band);
    void startPage();
    void closePage();
    // The next page placed is numbered 1.
    void startRun();
    double bodyHeight() const { return m_bodyBottom - m_bodyTop; }
    double pendingHeight() const;

    PageSetup m_page;
    double m_minHeader;
    double m_minFooter;
    double m_bodyTop;
    double m_bodyBottom;
    bool m_resetNext = false;
    std::vector<PageSlot> m_slots;
    int m_firstNumber;
    Hooks m_hooks;
    std::vector<Page> m_pages;
    bool m_open = false;
    bool m_bodyPlaced = false; // something besides repeated headers is on the page
    bool m_breakBefore = false;
    double m_cursor = 0;
    std::vector<BandInstance> m_repeat;
    std::vector<BandInstance> m_pending; // headers waiting for the band they keep with
    struct Kept {
        enum class What { Band, PopRepeat, Break } what = What::Band;
        BandInstance band;
    };
    std::vector<Kept> m_kept; // what was placed since beginKeep
    int m_keepDepth = 0;
};

} // namespace rpt
