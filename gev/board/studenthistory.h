#pragma once

// A student's history: the page "storico/<iSitId>/main.html" of the work folder, opened with
// the desktop's program; a missing page is said in a message.

#include <QString>

void dunShowStudentHistory(const QString& workFolder, int iSitId);
