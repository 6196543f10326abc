#pragma once

#include "platform/report/model.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace rpt {

class DataBinding;
class FunctionRegistry;

// Reads a template file (".frf"). Everything is checked here: elements, attributes,
// numbers, colours, every expression (parsed once), the data sets named, the functions
// called (the global registry and `extra`). Throws TemplateError with file, line and reason.
std::unique_ptr<Template> loadTemplate(const QString& fileName, const FunctionRegistry* extra = nullptr);
std::unique_ptr<Template> parseTemplate(const QByteArray& xml, const QString& fileName,
                                        const FunctionRegistry* extra = nullptr);

// Checks the data sets and fields a template uses against the data the host binds.
// Throws TemplateError naming the first that is missing.
void checkTemplate(const Template& t, const DataBinding& data);

} // namespace rpt
