#include "framework/forms/KrApplication.h"

#include "framework/forms/KrMessages.h"

#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

TKrApplication::TKrApplication(int& argc, char** argv) : QApplication(argc, argv) { KrInstallQtTranslations(); }

bool TKrApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        KrShowException(e);
    }
    return false;
}

bool KrInstallQtTranslations() {
    static QPointer<QTranslator> installed;
    if (installed)
        return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}
