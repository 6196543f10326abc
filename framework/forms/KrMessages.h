#pragma once

// The message functions every user message goes through. Both build a KrMessage and hand it
// to the installed responder: by default an application-modal QMessageBox; tests install
// one that records the message and answers as scripted, so nothing waits on a real box.

#include <QList>
#include <QString>

#include <functional>

// Buttons of KrMsgDlg, as a set of flags.
enum KrMsgDlgBtn : int {
    mbYes = 0x01,
    mbNo = 0x02,
    mbOK = 0x04,
    mbCancel = 0x08,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbHelp = 0x80,
};
using KrMsgDlgButtons = int;

// Results of both functions.
enum KrModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

// The framework's result for what a dialog's exec returned: a rejected (or closed) dialog
// gives mrCancel, an accepted one mrOk; a dialog that ended with done(code) of one of the
// codes above keeps it.
int KrModalResultOf(int dialogResult);

// Kinds of KrMsgDlg.
enum KrMsgKind : int {
    kmAvviso = 0,
    kmErrore = 1,
    kmInformazione = 2,
    kmConferma = 3,
    kmAvviso2 = 4,
};

// Flags of KrAppMsgBox, with the values of the Windows message box they come from.
enum KrAppMsgFlag : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
};

enum class KrMsgIcon { None, Stop, Information, Question, Warning };

// One message as the user sees it: caption, text (paragraphs separated by "\r\r"), icon,
// the buttons in screen order (by their result), the index of the default button and the
// help topic (0 = none).
struct KrMessage {
    QString caption;
    QString text;
    KrMsgIcon icon = KrMsgIcon::None;
    QList<int> buttons;
    int defaultIndex = 0;
    int helpContext = 0;
};

using KrMessageResponder = std::function<int(const KrMessage&)>;

// Installs `responder` (an empty one restores the message box) and returns the previous one.
KrMessageResponder KrSetMessageResponder(KrMessageResponder responder);

// The message KrMsgDlg shows for these arguments; what KrMsgDlg hands to the responder.
KrMessage KrMsgDlgMessage(const QString& text, int kind, KrMsgDlgButtons buttons, int defaultButton, int helpContext);
// The message KrAppMsgBox shows; the caption is title + " - " + the application title.
KrMessage KrAppMsgBoxMessage(const QString& title, const QString& text, unsigned flags, int helpContext);

// Shows a message; returns the result of the pressed button (mrOk … mrNo), mrNone when the
// responder answers with a button the box does not have.
int KrMsgDlg(const QString& text, int kind, KrMsgDlgButtons buttons = mbOK, int defaultButton = mbHelp,
             int helpContext = 0);
int KrAppMsgBox(const QString& title, const QString& text, unsigned flags, int helpContext = 0);

// The application title used in captions (QGuiApplication's display name).
QString KrApplicationTitle();

// What the application's default handler does with an exception: shows its message with a
// stop icon in a box captioned with the application title.
void KrShowException(const std::exception& e);
