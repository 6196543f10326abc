/*
 * Turns templates plus host data into one laid-out Document. render wraps a single template into
 * renderComposite. renderComposite first checks every part, then runs each part through a Filler:
 * a two-pass part gets a throwaway first pass whose PassResult feeds the real pass. The pages are
 * appended and page numbering is carried from one part to the next. Only after all parts are
 * filled are the page totals per numbering run known. Each filler is kept alive until it lays its
 * page bands with those totals, and a final sweep replaces the total-pages mark left in body text.
 */
#include "platform/report/engine.h"

#include "platform/report/filler.h"
#include "platform/report/measurer.h"
#include "platform/report/templatereader.h"

#include <memory>

namespace rpt {

Document render(const Template& t, DataBinding& data, const RenderOptions& options) {
    return renderComposite({&t}, data, options);
}

Document renderComposite(const std::vector<const Template*>& parts, DataBinding& data, const RenderOptions& options) {
    // Every part is checked before any is filled, so a bad template throws before any pages are
    // produced.
    for (const Template* t : parts)
        checkTemplate(*t, data);
    TextMeasurer measurer;
    Document doc;
    if (!parts.empty())
        doc.title = parts.front()->title;
    int serial = 0;
    int nextNumber = 1;
    std::vector<std::unique_ptr<Filler>> fillers;
    std::vector<size_t> firstPage;
    std::vector<PassResult> firstPasses(parts.size());
    for (size_t k = 0; k < parts.size(); ++k) {
        const Template* t = parts[k];
        if (t->twoPass) {
            if (data.onPartStart)
                data.onPartStart(int(k), t->fileName, 1);
            // The first pass counts into a scratch counter, so only the real pass advances the
            // shared serial. It starts from the same nextNumber, so its page numbers match the
            // real pass.
            int scratch = 0;
            Filler f(*t, data, measurer, options.now, nullptr, nextNumber, &scratch);
            f.run(firstPasses[k]);
        }
        if (data.onPartStart)
            data.onPartStart(int(k), t->fileName, t->twoPass ? 2 : 1);
        PassResult result;
        auto f = std::make_unique<Filler>(*t, data, measurer, options.now, t->twoPass ? &firstPasses[k] : nullptr,
                                          nextNumber, &serial);
        std::vector<Page> pages = f->run(result);
        // Index of this part's first page in doc.pages, which layPageBands needs to find its own
        // pages.
        firstPage.push_back(doc.pages.size());
        for (Page& p : pages)
            doc.pages.push_back(std::move(p));
        // Numbering continues after this part's last slot; a part with no slots leaves nextNumber
        // unchanged.
        if (!f->pageSlots().empty())
            nextNumber = f->pageSlots().back().number + 1;
        fillers.push_back(std::move(f));
    }
    // The page count of each run of pages (the whole document unless numbering restarts).
    std::vector<bool> runStart;
    // The first slot always opens a run. Example: runStart T,F,F,T,F gives totals 3,3,3,2,2.
    for (const auto& f : fillers)
        for (const PageSlot& s : f->pageSlots())
            runStart.push_back(runStart.empty() || s.runStart);
    std::vector<int> totals(doc.pages.size(), int(doc.pages.size()));
    // When the slot count differs from the page count, every page keeps the whole document's count
    // as its total.
    if (runStart.size() == doc.pages.size()) {
        for (size_t i = 0; i < runStart.size();) {
            size_t j = i + 1;
            while (j < runStart.size() && !runStart[j])
                ++j;
            for (size_t k = i; k < j; ++k)
                totals[k] = int(j - i);
            i = j;
        }
    }
    for (size_t k = 0; k < fillers.size(); ++k)
        fillers[k]->layPageBands(doc.pages, firstPage[k], totals);
    // TOTALPAGES in the body of a one-pass report: the count of the whole document.
    const QString mark = totalPagesMark();
    // Done after the page bands are laid, so body text sees the final page count of the whole
    // document.
    const QString total = QString::number(doc.pages.size());
    for (Page& p : doc.pages)
        for (Box& b : p.boxes)
            for (QString& line : b.lines)
                if (line.contains(mark))
                    line.replace(mark, total);
    return doc;
}

} // namespace rpt
