#include "framework/forms/KrApplication.h"

#include "framework/forms/KrMessages.h"

#include <QClipboard>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTextStream>
#include <QTranslator>

#include <cstdlib>

namespace {

// Qt 6.4's text boxes read the clipboard's content without checking it is there: Ctrl+V (or
// Shift+Insert) with an empty clipboard crashes inside Qt. With nothing to paste, the key is
// taken away before it reaches a text box.
class PasteGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool paste = key->matches(QKeySequence::Paste) ||
                           (key->key() == Qt::Key_Insert && key->modifiers() == Qt::ShiftModifier);
        if (!paste)
            return false;
        if (!qobject_cast<QPlainTextEdit*>(watched) && !qobject_cast<QTextEdit*>(watched))
            return false;
        const QMimeData* content = QGuiApplication::clipboard()->mimeData();
        return !content || content->formats().isEmpty();
    }
};

} // namespace

void KrInstallPasteGuard(QCoreApplication& app) {
    static QPointer<PasteGuard> installed;
    if (installed)
        return;
    installed = new PasteGuard(&app);
    app.installEventFilter(installed);
}

TKrApplication::TKrApplication(int& argc, char** argv) : QApplication(argc, argv) {
    KrInstallQtTranslations();
    KrInstallPasteGuard(*this);
}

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

void KrProcessCommandLine(QCommandLineParser& parser, const QCoreApplication& app) {
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Mostra questo aiuto ed esce."));
    parser.addOption(help);
    parser.process(app);
    if (!parser.isSet(help))
        return;
    // Qt's first line names the program by the path it was started with, after its own word
    // for "usage": keep what follows the path.
    QString text = parser.helpText();
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    const QString first = text.left(lineEnd);
    const QString program = QCoreApplication::arguments().value(0);
    const qsizetype at = program.isEmpty() ? -1 : first.indexOf(program);
    const QString rest = at < 0 ? first.mid(first.indexOf(QLatin1Char(' ')) + 1) : first.mid(at + program.size());
    text = QStringLiteral("Uso: ") + QCoreApplication::applicationName() +
           (at < 0 ? QStringLiteral(" ") + rest : rest) + text.mid(lineEnd);
    QTextStream(stdout) << text;
    std::exit(0);
}
