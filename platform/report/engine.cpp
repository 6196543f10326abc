#include "platform/report/engine.h"

#include "platform/report/filler.h"
#include "platform/report/measurer.h"
#include "platform/report/templatereader.h"

namespace rpt {

Document render(const Template& t, DataBinding& data, const RenderOptions& options) {
    return renderComposite({&t}, data, options);
}

Document renderComposite(const std::vector<const Template*>& parts, DataBinding& data, const RenderOptions& options) {
    for (const Template* t : parts)
        checkTemplate(*t, data);
    TextMeasurer measurer;
    Document doc;
    if (!parts.empty())
        doc.title = parts.front()->title;
    int serial = 0;
    for (const Template* t : parts) {
        const int first = int(doc.pages.size()) + 1;
        PassResult firstPass;
        if (t->twoPass) {
            int scratch = 0;
            Filler f(*t, data, measurer, options.now, nullptr, first, &scratch);
            f.run(firstPass);
        }
        PassResult result;
        Filler f(*t, data, measurer, options.now, t->twoPass ? &firstPass : nullptr, first, &serial);
        std::vector<Page> pages = f.run(result);
        for (Page& p : pages)
            doc.pages.push_back(std::move(p));
    }
    // Late values: the page count is known only now.
    const QString mark = totalPagesMark();
    const QString total = QString::number(doc.pages.size());
    for (Page& p : doc.pages)
        for (Box& b : p.boxes)
            for (QString& line : b.lines)
                if (line.contains(mark))
                    line.replace(mark, total);
    return doc;
}

} // namespace rpt
