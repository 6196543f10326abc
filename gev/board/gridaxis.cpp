/*
 * Places the indices of one grid axis by plain arithmetic over a vector of sizes, one per index,
 * each followed by a one-pixel line. setCount and setFixed reshape the axis and clamp the heading
 * count and the first scrollable index after every change. The placement queries sum sizes between
 * indices: position, spans and indexAt lay the headings out first and then jump to the first index
 * in view, skipping the indices scrolled out. maxFirst, clampFirst and firstShowing choose a first
 * index that fits a given viewport length.
 */
#include "gev/board/gridaxis.h"

#include <algorithm>
#include <cstdlib>

namespace board {

void GridAxis::setCount(int count, const std::function<int(int index)>& newSize) {
    count = std::max(0, count);
    m_sizes.resize(std::size_t(count));
    // Only the indices past the old count get a size. The existing ones keep theirs, and shrinking
    // the axis drops the sizes at the tail.
    for (int i = m_count; i < count; ++i)
        m_sizes[std::size_t(i)] = newSize ? newSize(i) : m_defaultSize;
    m_count = count;
    // For example, with count 3 and fixed 5, fixed becomes 2, so index 2 stays scrollable. With
    // count 0 it becomes 0.
    m_fixed = std::min(m_fixed, std::max(0, count - 1));
    m_first = std::max(m_first, m_fixed);
}

void GridAxis::setFixed(int fixed) {
    m_fixed = std::clamp(fixed, 0, std::max(0, m_count - 1));
    m_first = std::max(m_first, m_fixed);
}

int GridAxis::size(int index) const { return contains(index) ? m_sizes[std::size_t(index)] : m_defaultSize; }

bool GridAxis::setSize(int index, int size) {
    if (!contains(index))
        return false;
    m_sizes[std::size_t(index)] = std::max(0, size);
    return true;
}

int GridAxis::clampScrollable(int index) const { return std::clamp(index, m_fixed, std::max(m_fixed, m_count - 1)); }

void GridAxis::setFirst(int first) { m_first = std::max(first, m_fixed); }

// Adds size plus line for each index from the lower end up to, but not including, the higher end.
// With sizes 20 and 30, distance(0,2) is 52 and distance(2,0) is -52.
int GridAxis::distance(int from, int to) const {
    int d = 0;
    for (int i = std::min(from, to); i < std::max(from, to); ++i)
        d += m_sizes[std::size_t(i)] + kLine;
    return to >= from ? d : -d;
}

int GridAxis::fixedExtent() const { return distance(0, m_fixed); }

int GridAxis::maxFirst(int length) const {
    if (m_count <= m_fixed)
        return m_fixed;
    const int room = length - fixedExtent();
    int first = m_count - 1;
    int used = m_sizes[std::size_t(first)] + kLine;
    // Walks back from the last index while the previous one still fits. With room 60 and the last
    // two sizes 25 and 30, used starts at 31, and adding 26 gives 57, which fits.
    while (first - 1 >= m_fixed && used + m_sizes[std::size_t(first - 1)] + kLine <= room) {
        --first;
        used += m_sizes[std::size_t(first)] + kLine;
    }
    return first;
}

int GridAxis::clampFirst(int first, int length) const {
    return std::clamp(first, m_fixed, std::max(m_fixed, maxFirst(length)));
}

int GridAxis::firstShowing(int index, int length) const {
    int first = std::min(m_first, index);
    const int room = length - fixedExtent();
    // Starts from the current first index, or from the index itself when that comes earlier, and
    // advances until the index ends inside the room.
    while (first < index && distance(first, index + 1) > room)
        ++first;
    return clampFirst(first, length);
}

int GridAxis::position(int index, int length) const {
    if (!contains(index))
        return -1;
    if (isFixed(index))
        return distance(0, index);
    if (index < m_first)
        return -1;
    const int pos = fixedExtent() + distance(m_first, index);
    return pos < length ? pos : -1;
}

int GridAxis::indexAt(int coordinate) const {
    int edge = 0;
    for (int i = 0; i < m_count; ++i) {
        // Once past the headings, skips to the first index in view; the indices between them are
        // scrolled out.
        if (i == m_fixed)
            i = std::max(i, m_first);
        if (i >= m_count)
            break;
        const int size = m_sizes[std::size_t(i)] + kLine;
        if (coordinate >= edge && coordinate < edge + size)
            return i;
        edge += size;
    }
    return -1;
}

std::vector<GridAxis::Span> GridAxis::spans(int length) const {
    std::vector<Span> out;
    int pos = 0;
    for (int i = 0; i < m_count && pos < length; ++i) {
        if (i == m_fixed)
            i = std::max(i, m_first);
        if (i >= m_count)
            break;
        out.push_back({i, pos, m_sizes[std::size_t(i)]});
        pos += m_sizes[std::size_t(i)] + kLine;
    }
    return out;
}

int GridAxis::edgeAt(int coordinate, int margin, int length) const {
    for (int i = 0; i < m_count; ++i) {
        const int pos = position(i, length);
        // The far edge is the start plus the size, without the grid line.
        if (pos >= 0 && std::abs(coordinate - (pos + m_sizes[std::size_t(i)])) <= margin)
            return i;
    }
    return -1;
}

} // namespace board
