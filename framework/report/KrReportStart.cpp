#include "framework/report/KrReportStart.h"

#include "framework/report/RptTranslator.h"
#include "framework/report/frKrFunctionLibrary.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
QPointer<TRptTranslator>& translatorSlot() {
    static QPointer<TRptTranslator> translator;
    return translator;
}
} // namespace

void KrStartReportFunctions(QCoreApplication& app) {
    if (translatorSlot())
        return;
    auto* translator = new TRptTranslator(&app);
    translatorSlot() = translator;
    // The library goes with the translator it asks, and unregisters itself then.
    new TfrKrFunctionLibrary(*translator, translator);
}

TRptTranslator* KrRptTranslator() { return translatorSlot().data(); }
