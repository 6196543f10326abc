/*
 * Turns the two message calls into a KrMessage and hands it to the installed responder, or else to
 * a QMessageBox with Italian captions. The answer is then filtered down to one of the message's
 * own buttons. KrMsgDlgMessage maps a kind and a set of mb flags, while KrAppMsgBoxMessage maps
 * Windows-style MB flags; both fix the buttons in screen order plus a default index. The responder
 * lives in one static slot shared by every call.
 */
#include "framework/forms/KrMessages.h"

#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrHelp.h"
#include "framework/forms/KrWaitCursor.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

namespace {

// An empty function means no responder is installed, so the real box is shown.
KrMessageResponder& responderSlot() {
    static KrMessageResponder responder;
    return responder;
}

// Only chooses the QMessageBox button role; its caption is replaced by buttonText.
QMessageBox::StandardButton standardButton(int result) {
    switch (result) {
    case mrOk: return QMessageBox::Ok;
    case mrCancel: return QMessageBox::Cancel;
    case mrAbort: return QMessageBox::Abort;
    case mrRetry: return QMessageBox::Retry;
    case mrIgnore: return QMessageBox::Ignore;
    case mrYes: return QMessageBox::Yes;
    case mrNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

// The captions of the buttons, in Italian whatever the system's language.
QString buttonText(int result) {
    switch (result) {
    case mrOk: return QStringLiteral("OK");
    case mrCancel: return QStringLiteral("Annulla");
    case mrAbort: return QStringLiteral("&Interrompi");
    case mrRetry: return QStringLiteral("&Riprova");
    case mrIgnore: return QStringLiteral("I&gnora");
    case mrYes: return QStringLiteral("&Sì");
    case mrNo: return QStringLiteral("&No");
    default: return QString();
    }
}

QMessageBox::Icon boxIcon(KrMsgIcon icon) {
    switch (icon) {
    case KrMsgIcon::Stop: return QMessageBox::Critical;
    case KrMsgIcon::Information: return QMessageBox::Information;
    case KrMsgIcon::Question: return QMessageBox::Question;
    case KrMsgIcon::Warning: return QMessageBox::Warning;
    case KrMsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The text as a message box shows it: "\r\n" and "\r" become line breaks.
QString displayText(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

int showMessageBox(const KrMessage& m) {
    // NoButton at construction, so only the buttons added below appear, in the message's order.
    QMessageBox box(boxIcon(m.icon), m.caption, displayText(m.text), QMessageBox::NoButton);
    box.setWindowModality(Qt::ApplicationModal);
    // pressed runs parallel to m.buttons by index, so the clicked button maps back to its result.
    QList<QAbstractButton*> pressed;
    for (int result : m.buttons) {
        QAbstractButton* button = box.addButton(standardButton(result));
        button->setText(buttonText(result));
        pressed.append(button);
    }
    // An out-of-range defaultIndex leaves the choice of default to QMessageBox.
    if (m.defaultIndex >= 0 && m.defaultIndex < pressed.size())
        box.setDefaultButton(static_cast<QPushButton*>(pressed[m.defaultIndex]));
    if (m.helpContext > 0) {
        // The shortcut is a child of the box and dies with it; F1 opens the topic while the box
        // stays up.
        auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &box);
        const int context = m.helpContext;
        QObject::connect(help, &QShortcut::activated, &box, [context] { KrShowHelpContext(context); });
    }
    box.exec();
    const int index = pressed.indexOf(box.clickedButton());
    if (index >= 0)
        return m.buttons[index];
    // Closed without a button: Cancel when the box has one, its only button otherwise.
    if (m.buttons.contains(mrCancel))
        return mrCancel;
    // For example, an OK-only box closed with Escape gives mrOk, and a Yes/No box gives mrNone.
    return m.buttons.size() == 1 ? m.buttons.first() : mrNone;
}

int answer(const KrMessage& m) {
    // The arrow while the message is up, also inside a command that shows the hourglass.
    const KrWaitCursor arrow(Qt::ArrowCursor);
    const KrMessageResponder& responder = responderSlot();
    const int result = responder ? responder(m) : showMessageBox(m);
    // An answer not among the message's buttons, from a scripted responder or the box, becomes
    // mrNone.
    return m.buttons.contains(result) ? result : mrNone;
}

} // namespace

KrMessageResponder KrSetMessageResponder(KrMessageResponder responder) {
    // Moved rather than copied, so the caller receives the old responder itself.
    KrMessageResponder previous = std::move(responderSlot());
    responderSlot() = std::move(responder);
    return previous;
}

KrMessage KrMsgDlgMessage(const QString& text, int kind, KrMsgDlgButtons buttons, int defaultButton, int helpContext) {
    KrMessage m;
    m.text = text;
    m.helpContext = helpContext;
    switch (kind) {
    case kmErrore:
        m.caption = QStringLiteral("Errore");
        m.icon = KrMsgIcon::Stop;
        break;
    case kmInformazione:
        m.caption = QStringLiteral("Informazione");
        m.icon = KrMsgIcon::Information;
        break;
    case kmConferma:
        m.caption = QStringLiteral("Conferma");
        m.icon = KrMsgIcon::Question;
        break;
    case kmAvviso:
    case kmAvviso2:
        m.caption = QStringLiteral("Avviso");
        m.icon = KrMsgIcon::Warning;
        break;
    default: break;
    }

    // mbHelp never adds a button: it is stripped before matching, and any set not matched exactly
    // gets a single OK.
    const int set = buttons & ~mbHelp;
    if (set == (mbYes | mbNo))
        m.buttons = {mrYes, mrNo};
    else if (set == (mbYes | mbNo | mbCancel))
        m.buttons = {mrYes, mrNo, mrCancel};
    else if (set == (mbOK | mbCancel))
        m.buttons = {mrOk, mrCancel};
    else if (set == (mbRetry | mbCancel))
        m.buttons = {mrRetry, mrCancel};
    else if (set == (mbAbort | mbRetry | mbIgnore))
        m.buttons = {mrAbort, mrRetry, mrIgnore};
    else
        m.buttons = {mrOk};

    // Which button (1st, 2nd, 3rd) the default asks for; a position the set lacks falls
    // back to the first button, as the system's message box does.
    int position;
    // For example, Yes/No/Cancel with default mbNo gives position 2, index 1 (No). OK alone with
    // the default mbHelp gives position 3, which exceeds one button, so index 0.
    switch (defaultButton) {
    case mbYes:
    case mbOK:
    case mbAbort: position = 1; break;
    case mbNo:
    case mbCancel: position = 2; break;
    // Retry is first in Retry/Cancel and second in Abort/Retry/Ignore.
    case mbRetry: position = set == (mbRetry | mbCancel) ? 1 : 2; break;
    default: position = 3; break;
    }
    m.defaultIndex = position <= m.buttons.size() ? position - 1 : 0;
    return m;
}

KrMessage KrAppMsgBoxMessage(const QString& title, const QString& text, unsigned flags, int helpContext) {
    KrMessage m;
    const QString app = KrApplicationTitle();
    // An empty title gives the application title alone.
    m.caption = title.isEmpty() ? app : title + QStringLiteral(" - ") + app;
    m.text = text;
    m.helpContext = helpContext;
    // The low four bits pick the buttons; values above MB_RETRYCANCEL fall back to OK.
    switch (flags & 0xFu) {
    case MB_OKCANCEL: m.buttons = {mrOk, mrCancel}; break;
    case MB_ABORTRETRYIGNORE: m.buttons = {mrAbort, mrRetry, mrIgnore}; break;
    case MB_YESNOCANCEL: m.buttons = {mrYes, mrNo, mrCancel}; break;
    case MB_YESNO: m.buttons = {mrYes, mrNo}; break;
    case MB_RETRYCANCEL: m.buttons = {mrRetry, mrCancel}; break;
    default: m.buttons = {mrOk}; break;
    }
    // The next four bits pick the icon; 0 leaves none.
    switch (flags & 0xF0u) {
    case MB_ICONSTOP: m.icon = KrMsgIcon::Stop; break;
    case MB_ICONQUESTION: m.icon = KrMsgIcon::Question; break;
    case MB_ICONWARNING: m.icon = KrMsgIcon::Warning; break;
    case MB_ICONINFORMATION: m.icon = KrMsgIcon::Information; break;
    default: break;
    }
    // Bits 8 to 11 are a zero-based default index, so MB_DEFBUTTON2 (0x100) gives 1. An index past
    // the last button falls back to 0.
    const int index = static_cast<int>((flags >> 8) & 0xFu);
    m.defaultIndex = index < m.buttons.size() ? index : 0;
    return m;
}

int KrMsgDlg(const QString& text, int kind, KrMsgDlgButtons buttons, int defaultButton, int helpContext) {
    return answer(KrMsgDlgMessage(text, kind, buttons, defaultButton, helpContext));
}

int KrAppMsgBox(const QString& title, const QString& text, unsigned flags, int helpContext) {
    return answer(KrAppMsgBoxMessage(title, text, flags, helpContext));
}

// Guarantees an accepted dialog's 1 equals mrOk, so KrModalResultOf can pass it through unchanged.
static_assert(int(QDialog::Accepted) == int(mrOk));

// Rejected is 0, which would read as mrNone, so it becomes mrCancel.
int KrModalResultOf(int dialogResult) { return dialogResult == QDialog::Rejected ? mrCancel : dialogResult; }

QString KrApplicationTitle() { return QGuiApplication::applicationDisplayName(); }

// Goes through KrAppMsgBox, so an installed responder also receives exception reports.
void KrShowException(const std::exception& e) { KrAppMsgBox(QString(), KrExceptionMessage(e), MB_OK | MB_ICONSTOP); }
