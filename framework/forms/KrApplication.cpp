#include "framework/forms/KrApplication.h"

#include "framework/forms/KrMessages.h"

TKrApplication::TKrApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TKrApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        KrShowException(e);
    }
    return false;
}
