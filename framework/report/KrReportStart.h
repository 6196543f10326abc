#pragma once

// Start of the report framework, the same in both programs: the process-wide translator
// (owned by the application object) and the function library registered with the report
// engine until the application ends.

class QCoreApplication;
class TRptTranslator;

// Call once, right after the application object is made.
void KrStartReportFunctions(QCoreApplication& app);

// The process-wide translator; null before the start and after the application ends.
TRptTranslator* KrRptTranslator();
