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
    bool repeat = false; // once placed, printed again at the top of every following page
    int row = -1;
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
        // The page header and footer of page `n` (1-based within the document).
        std::function<std::optional<BandInstance>(int n)> pageHeader;
        std::function<std::optional<BandInstance>(int n)> pageFooter;
    };

    Paginator(const PageSetup& page, double headerHeight, double footerHeight, int firstPageNumber, Hooks hooks);

    void place(BandInstance band);
    // The next band starts on a new page (nothing happens on a page still empty).
    void breakPage();
    // Ends the repetition of the last header placed with `repeat` set.
    void popRepeat();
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
    double bodyHeight() const { return m_bodyBottom - m_bodyTop; }

    PageSetup m_page;
    double m_bodyTop;
    double m_bodyBottom;
    int m_firstNumber;
    Hooks m_hooks;
    std::vector<Page> m_pages;
    bool m_open = false;
    bool m_bodyPlaced = false; // something besides repeated headers is on the page
    bool m_breakBefore = false;
    double m_cursor = 0;
    std::vector<BandInstance> m_repeat;
    std::vector<BandInstance> m_pending; // headers waiting for the band they keep with
};

} // namespace rpt
