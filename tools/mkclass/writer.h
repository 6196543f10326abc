#pragma once

// Writes a demo class as a work folder: every table, "Info.ini" and the students' history
// pages.

#include "tools/mkclass/generator.h"

#include <QString>

namespace mkclass {

// Throws dpk::Error or files::WriteError on failure.
void writeFolder(const QString& dir, const DemoClass& c);

} // namespace mkclass
