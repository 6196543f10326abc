/*
 * Checks the message box layer. KrMsgDlgMessage turns a kind and a button-flag set into the
 * buttons shown, the default index, a caption and an icon. KrMsgDlg and KrAppMsgBox route through
 * the scripted responder and map its answer back. KrShowException reports both framework and
 * standard exceptions, the exception types carry their codes, and installing Qt's translations
 * gives Italian texts.
 */
#include "KrTestSupport.h"

#include "framework/forms/KrApplication.h"
#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrMessages.h"

#include <gtest/gtest.h>

namespace {

// buttons and defaultButton are flag values, shown is the resulting button list in display order,
// and defaultIndex indexes into shown.
struct DlgCase {
    const char* name;
    int buttons;
    int defaultButton;
    QList<int> shown;
    int defaultIndex;
};

class KrMsgDlgTable : public ::testing::TestWithParam<DlgCase> {};

TEST_P(KrMsgDlgTable, ButtonsAndDefault) {
    const DlgCase& c = GetParam();
    // Built without showing anything, so the layout can be checked directly.
    const KrMessage m = KrMsgDlgMessage(QStringLiteral("testo"), kmConferma, c.buttons, c.defaultButton, 0);
    EXPECT_EQ(m.buttons, c.shown);
    EXPECT_EQ(m.defaultIndex, c.defaultIndex);
}

// A default that is not in the set falls to the first button for single and Yes/No sets, and to
// the third button for the three-button sets. Sets outside the known combinations show OK alone,
// and mbHelp inside a set is ignored.
const DlgCase kDlgCases[] = {
    {"OkAlone", mbOK, mbOK, {mrOk}, 0},
    {"OkWithHelpDefault", mbOK, mbHelp, {mrOk}, 0},
    {"YesNoYes", mbYes | mbNo, mbYes, {mrYes, mrNo}, 0},
    {"YesNoNo", mbYes | mbNo, mbNo, {mrYes, mrNo}, 1},
    {"YesNoHelpFallsToFirst", mbYes | mbNo, mbHelp, {mrYes, mrNo}, 0},
    {"YesNoCancelHelpIsCancel", mbYes | mbNo | mbCancel, mbHelp, {mrYes, mrNo, mrCancel}, 2},
    {"YesNoCancelNo", mbYes | mbNo | mbCancel, mbNo, {mrYes, mrNo, mrCancel}, 1},
    {"OkCancelCancel", mbOK | mbCancel, mbCancel, {mrOk, mrCancel}, 1},
    {"OkCancelOk", mbOK | mbCancel, mbOK, {mrOk, mrCancel}, 0},
    {"RetryCancelRetry", mbRetry | mbCancel, mbRetry, {mrRetry, mrCancel}, 0},
    {"RetryCancelCancel", mbRetry | mbCancel, mbCancel, {mrRetry, mrCancel}, 1},
    {"AbortRetryIgnoreRetry", mbAbort | mbRetry | mbIgnore, mbRetry, {mrAbort, mrRetry, mrIgnore}, 1},
    {"AbortRetryIgnoreAbort", mbAbort | mbRetry | mbIgnore, mbAbort, {mrAbort, mrRetry, mrIgnore}, 0},
    {"AbortRetryIgnoreHelp", mbAbort | mbRetry | mbIgnore, mbHelp, {mrAbort, mrRetry, mrIgnore}, 2},
    {"UnknownSetIsOk", mbYes | mbOK, mbYes, {mrOk}, 0},
    {"NoAloneIsOk", mbNo, mbNo, {mrOk}, 0},
    {"HelpFlagIgnoredInSet", mbYes | mbNo | mbHelp, mbNo, {mrYes, mrNo}, 1},
};

INSTANTIATE_TEST_SUITE_P(Sets, KrMsgDlgTable, ::testing::ValuesIn(kDlgCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Kinds 0 to 4 give a caption and icon, with 4 matching 0. Any other kind, negative included,
// gives an empty caption and no icon.
TEST(KrMsgDlg, KindGivesCaptionAndIcon) {
    struct Kind {
        int kind;
        const char* caption;
        KrMsgIcon icon;
    };
    const Kind kinds[] = {
        {0, "Avviso", KrMsgIcon::Warning},
        {1, "Errore", KrMsgIcon::Stop},
        {2, "Informazione", KrMsgIcon::Information},
        {3, "Conferma", KrMsgIcon::Question},
        {4, "Avviso", KrMsgIcon::Warning},
        {5, "", KrMsgIcon::None},
        {-1, "", KrMsgIcon::None},
    };
    for (const Kind& k : kinds) {
        const KrMessage m = KrMsgDlgMessage(QStringLiteral("x"), k.kind, mbOK, mbOK, 0);
        EXPECT_EQ(m.caption, QString::fromUtf8(k.caption)) << k.kind;
        EXPECT_EQ(m.icon, k.icon) << k.kind;
    }
}

// The carriage returns in the text must reach the responder as written.
TEST(KrMsgDlg, GoesThroughResponderWithTextUnchanged) {
    krTestApp();
    ScriptedResponder responder;
    responder.answers = {mrNo};
    const QString text = QStringLiteral("Prima riga.\r\rSeconda riga è qui.");
    EXPECT_EQ(KrMsgDlg(text, kmConferma, mbYes | mbNo, mbNo), mrNo);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].text, text);
    EXPECT_EQ(responder.messages[0].caption, QStringLiteral("Conferma"));
}

// The responder answers Retry, which is not among Yes and No, so the call returns mrNone.
TEST(KrMsgDlg, AnswerOutsideTheSetGivesZero) {
    krTestApp();
    ScriptedResponder responder;
    responder.answers = {mrRetry};
    EXPECT_EQ(KrMsgDlg(QStringLiteral("x"), kmAvviso, mbYes | mbNo), mrNone);
}

// MB_DEFBUTTON2 selects index 1, which is No. The caption joins the given title and the
// application title with " - ", and the help context is passed through.
TEST(KrAppMsgBox, CaptionFlagsAndResult) {
    krTestApp();
    ScriptedResponder responder;
    responder.answers = {mrCancel};
    EXPECT_EQ(KrAppMsgBox(QStringLiteral("Verbale"), QStringLiteral("Salvare?"),
                          MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, 12),
              mrCancel);
    ASSERT_EQ(responder.messages.size(), 1);
    const KrMessage& m = responder.messages[0];
    EXPECT_EQ(m.caption, QStringLiteral("Verbale - Prova Kr"));
    EXPECT_EQ(m.buttons, (QList<int>{mrYes, mrNo, mrCancel}));
    EXPECT_EQ(m.defaultIndex, 1);
    EXPECT_EQ(m.icon, KrMsgIcon::Warning);
    EXPECT_EQ(m.helpContext, 12);

    // With an empty title the caption is just the application title.
    EXPECT_EQ(KrAppMsgBoxMessage(QString(), QStringLiteral("x"), MB_OK, 0).caption, QStringLiteral("Prova Kr"));
    // A default beyond the buttons falls back to the first.
    EXPECT_EQ(KrAppMsgBoxMessage(QString(), QStringLiteral("x"), MB_YESNO | MB_DEFBUTTON3, 0).defaultIndex, 0);
}

TEST(KrShowException, ShowsTheMessageWithStopIcon) {
    krTestApp();
    ScriptedResponder responder;
    // Both a framework error with codes and a plain std::runtime_error show their message text,
    // each with the stop icon and the application title as caption.
    KrShowException(EKrError(QStringLiteral("Form non registrata"), 5, 7));
    KrShowException(std::runtime_error("plain"));
    ASSERT_EQ(responder.messages.size(), 2);
    EXPECT_EQ(responder.messages[0].text, QStringLiteral("Form non registrata"));
    EXPECT_EQ(responder.messages[0].icon, KrMsgIcon::Stop);
    EXPECT_EQ(responder.messages[0].caption, QStringLiteral("Prova Kr"));
    EXPECT_EQ(responder.messages[1].text, QStringLiteral("plain"));
}

// An EKrInternalError is caught as an EKrException and is also an EKrError, keeping both codes.
TEST(EKrError, CarriesCodesAndDerivesFromTheBase) {
    try {
        throw EKrInternalError(QStringLiteral("interno"), 301, 2);
    } catch (const EKrException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("interno"));
        const auto* err = dynamic_cast<const EKrError*>(&e);
        ASSERT_NE(err, nullptr);
        EXPECT_EQ(err->ErrorCode(), 301);
        EXPECT_EQ(err->ErrorCode2(), 2);
    }
}

} // namespace

namespace {

// Qt's own texts (file, font, colour and printer dialogs, its error messages) in Italian.
TEST(QtTranslations, QtsOwnTextsAreItalian) {
    krTestApp();
    ASSERT_TRUE(KrInstallQtTranslations());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annulla"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Cerca in:"));
    EXPECT_TRUE(KrInstallQtTranslations()); // once is enough: a second call changes nothing
}

} // namespace
