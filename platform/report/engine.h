#pragma once

#include "platform/report/dataset.h"
#include "platform/report/document.h"
#include "platform/report/model.h"

#include <QDateTime>

#include <vector>

namespace rpt {

struct RenderOptions {
    // What [DATE] and [TIME] print.
    QDateTime now = QDateTime::currentDateTime();
};

// Runs a template over the host's data and lays it out. Checks the template against the
// data first (TemplateError); failures while running are rpt::Error naming file and line.
// A two-pass template runs twice: the second pass sees TOTALLINES and TOTALPAGES of the
// first.
Document render(const Template& t, DataBinding& data, const RenderOptions& options = {});

// Several templates one after the other as one document; pages are numbered throughout.
Document renderComposite(const std::vector<const Template*>& parts, DataBinding& data,
                         const RenderOptions& options = {});

} // namespace rpt
