#pragma once

// One direction of a grid, its columns or its rows: how many there are, how many lead as
// headings that never scroll, the size of each, and the first scrollable one in view. The
// rules that place an index along a viewport of a given length live here, the same for both
// directions; the grid asks them with its viewport's width for the columns and its height for
// the rows.
//
// Along the axis every index takes its size plus one pixel of grid line. The heading indices
// come first; the scrollable part starts right after them with the first index in view.

#include <functional>
#include <vector>

namespace board {

class GridAxis {
public:
    static constexpr int kLine = 1; // the grid line after every index

    // An index in view: where it starts and its size (without the line).
    struct Span {
        int index;
        int pos;
        int size;
        bool operator==(const Span&) const = default;
    };

    explicit GridAxis(int defaultSize) : m_defaultSize(defaultSize) {}

    // --- Shape ---------------------------------------------------------------------------
    int count() const { return m_count; }
    // New indices take `newSize(index)`, or the default size without it. The heading count
    // shrinks to leave one scrollable index.
    void setCount(int count, const std::function<int(int index)>& newSize = {});
    int fixed() const { return m_fixed; }
    // Kept between 0 and count - 1 (at least one scrollable index).
    void setFixed(int fixed);

    int defaultSize() const { return m_defaultSize; }
    void setDefaultSize(int size) { m_defaultSize = size; }
    // The default size outside the axis.
    int size(int index) const;
    // False (and nothing changes) outside the axis; a negative size counts as 0.
    bool setSize(int index, int size);

    bool contains(int index) const { return index >= 0 && index < m_count; }
    bool isFixed(int index) const { return index < m_fixed; }
    bool isScrollable(int index) const { return index >= m_fixed && index < m_count; }
    // The nearest scrollable index (the first one when there is none).
    int clampScrollable(int index) const;

    // --- Scrolling -----------------------------------------------------------------------
    // The first scrollable index in view; never a heading.
    int first() const { return m_first; }
    // Sets the first index in view as given, only never before the headings: clampFirst
    // gives the values that keep the viewport full.
    void setFirst(int first);

    // The length the headings take, with their lines.
    int fixedExtent() const;
    // The largest first index from which the last index is still wholly in a viewport of
    // `length` (the last index itself when not even it fits).
    int maxFirst(int length) const;
    // `first` kept between the first scrollable index and maxFirst.
    int clampFirst(int first, int length) const;
    // The first index that shows the scrollable `index` in a viewport of `length`, moving as
    // little as possible from the current first index.
    int firstShowing(int index, int length) const;
    // The length from the start of `from` to the start of `to`, negative when `to` comes first.
    int distance(int from, int to) const;

    // --- Positions -----------------------------------------------------------------------
    // Where `index` starts in a viewport of `length`: a heading always, a scrollable index
    // only from the first one in view and when it starts inside the viewport; -1 otherwise.
    int position(int index, int length) const;
    // The index whose cell or line covers `coordinate`, headings first; -1 past the last one.
    int indexAt(int coordinate) const;
    // The indices in a viewport of `length`, headings first, each starting inside it.
    std::vector<Span> spans(int length) const;
    // The index in view whose far edge lies within `margin` of `coordinate`; -1 when none.
    int edgeAt(int coordinate, int margin, int length) const;

private:
    int m_count = 0;
    int m_fixed = 0;
    int m_first = 0;
    int m_defaultSize;
    std::vector<int> m_sizes;
};

} // namespace board
