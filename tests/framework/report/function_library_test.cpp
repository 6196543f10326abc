// The report function library and the translator: the number in words, the five functions
// as a template calls them, the database functions' error on its way to the user, the
// translator's modes, timer and dictionary folder.
#include "../KrTestSupport.h"

#include "framework/forms/KrExceptions.h"
#include "framework/params/KrRootFolder.h"
#include "framework/report/KrGlobConn.h"
#include "framework/report/KrReportStart.h"
#include "framework/report/RptTranslator.h"
#include "framework/report/frKrFunctionLibrary.h"
#include "platform/report/engine.h"
#include "platform/report/error.h"
#include "platform/report/evaluator.h"
#include "platform/report/templatereader.h"
#include "qtprinters.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>

#include <memory>

namespace {

// --- Number to words ----------------------------------------------------------------------

struct WordsCase {
    // Passed to KrNumToLettere as raw text, so leading blanks and extra digits are part of each
    // case.
    const char* digits;
    const char* words;
};

// Found by gtest through argument lookup, so failure messages name the case by its digits instead
// of dumping the struct's bytes.
void PrintTo(const WordsCase& c, std::ostream* os) { *os << '"' << c.digits << '"'; }

class NumToLettere : public ::testing::TestWithParam<WordsCase> {};

TEST_P(NumToLettere, SpellsTheDigits) {
    const WordsCase& c = GetParam();
    EXPECT_EQ(KrNumToLettere(QString::fromLatin1(c.digits)), QString::fromLatin1(c.words)) << c.digits;
}

// Tens drop their vowel before "uno" and "otto" (ventuno, cinquantotto), while "cento" keeps it
// (centouno, centootto). The thirteen-character "1000000000005" is cut to its last twelve,
// "000000000005", which spells "cinque". "000" spells nothing, because only a lone zero is spelled
// "zero".
INSTANTIATE_TEST_SUITE_P(
    Cases, NumToLettere,
    ::testing::Values(WordsCase{"0", "zero"}, WordsCase{"1", "uno"}, WordsCase{"20", "venti"},
                      WordsCase{"21", "ventuno"}, WordsCase{"28", "ventotto"}, WordsCase{"33", "trentatre"},
                      WordsCase{"100", "cento"}, WordsCase{"101", "centouno"}, WordsCase{"118", "centodiciotto"},
                      WordsCase{"1000", "mille"}, WordsCase{"1001", "milleuno"}, WordsCase{"2000", "duemila"},
                      WordsCase{"1000000", "unmilione"}, WordsCase{"2500000", "duemilionicinquecentomila"},
                      WordsCase{"1000000000", "unmiliardo"},
                      // No vowel dropped after "cento"; the teens; every tens stem with and without its vowel.
                      WordsCase{"108", "centootto"}, WordsCase{"180", "centoottanta"}, WordsCase{"11", "undici"},
                      WordsCase{"19", "diciannove"}, WordsCase{"10", "dieci"}, WordsCase{"41", "quarantuno"},
                      WordsCase{"58", "cinquantotto"}, WordsCase{"67", "sessantasette"},
                      WordsCase{"79", "settantanove"}, WordsCase{"90", "novanta"},
                      WordsCase{"999", "novecentonovantanove"}, WordsCase{"21000", "ventunomila"},
                      WordsCase{"1001001", "unmilionemilleuno"}, WordsCase{"3000000000", "tremiliardi"},
                      WordsCase{"1000000001", "unmiliardouno"},
                      WordsCase{"999999999999", "novecentonovantanovemiliardinovecentonovantanovemilioni"
                                                "novecentonovantanovemilanovecentonovantanove"},
                      // Only the last twelve characters count; blanks count as zero.
                      WordsCase{"1000000000005", "cinque"}, WordsCase{"  7", "sette"}, WordsCase{"", ""},
                      // Zero only for the text "0" itself.
                      WordsCase{"000", ""}, WordsCase{" 0 ", "zero"}));

struct ValueCase {
    double value;
    int decimals;
    const char* words;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.value << " con " << c.decimals << " decimali"; }

class NumToLettereValue : public ::testing::TestWithParam<ValueCase> {};

// The double overload spells the whole part in words, then writes '/' and the fraction as digits
// padded to exactly `decimals` places.
TEST_P(NumToLettereValue, SpellsWholeAndDecimals) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(KrNumToLettere(c.value, c.decimals), QString::fromLatin1(c.words))
        << c.value << " con " << c.decimals << " decimali";
}

// Traces: 7.05 with 3 decimals is "sette/050", and 3 with 2 decimals is "tre/00". Negatives spell
// their absolute value. A negative decimals count behaves like zero, so 12.6 gives "tredici". 1e15
// spells nothing, because its last twelve digits are all zero. The expected 0.25→2, 0.35→4,
// 9.125→12 and 12.5→12 fix the exact rounding, so any change to the rounding shows here.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumToLettereValue,
    ::testing::Values(ValueCase{12.5, 2, "dodici/50"}, ValueCase{7.05, 3, "sette/050"},
                      ValueCase{1250, 0, "milleduecentocinquanta"}, ValueCase{0, 0, "zero"},
                      ValueCase{1234567890123.0, 0,
                                "duecentotrentaquattromiliardicinquecentosessantasette"
                                "milioniottocentonovantamilacentoventitre"},
                      ValueCase{-12.5, 2, "dodici/50"}, ValueCase{-3, 0, "tre"}, ValueCase{0.25, 1, "zero/2"},
                      ValueCase{0.35, 1, "zero/4"}, ValueCase{9.125, 2, "nove/12"}, ValueCase{3, 2, "tre/00"},
                      ValueCase{1e15, 0, ""},
                      // A fraction that rounds up to a whole carries into the integral part.
                      ValueCase{7.999, 2, "otto/00"},
                      // Fractional values with no decimals are spelled rounded to the whole number.
                      ValueCase{12.4, 0, "dodici"}, ValueCase{12.6, -1, "tredici"}, ValueCase{12.5, 0, "dodici"}));

// Infinity and NaN cannot be spelled, and 18 decimals is the limit: 19 throws, while 18 pads the
// fraction to eighteen digits.
TEST(NumToLettereValueErrors, RefusesWhatCannotBeSpelled) {
    EXPECT_THROW(KrNumToLettere(std::numeric_limits<double>::infinity(), 0), rpt::EvalError);
    EXPECT_THROW(KrNumToLettere(std::nan(""), 2), rpt::EvalError);
    EXPECT_THROW(KrNumToLettere(1.5, 19), rpt::EvalError);
    EXPECT_EQ(KrNumToLettere(1.5, 18), QStringLiteral("uno/500000000000000000"));
}

// --- The library as templates call it ------------------------------------------------------

class FunctionLibrary : public ::testing::Test, public WithKrApp {
protected:
    // The translator takes the temporary folder as its dictionary folder, and the library keeps a
    // reference to it. Declaring library last makes it destroyed first, while the translator it
    // uses still exists.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        translator = std::make_unique<TRptTranslator>(nullptr, folder.path());
        library = std::make_unique<TfrKrFunctionLibrary>(*translator);
    }

    // The text a one-band template prints for `expression`.
    QString print(const QString& expression) {
        // The expression is HTML-escaped, so quotes and & survive inside the XML. The text element
        // sits on the template's second line, which is the line that errors report.
        const QString xml = QStringLiteral("<report version=\"1\"><page size=\"A4\"/>\n"
                                           "<band height=\"10\"><text width=\"180\" height=\"8\">[%1]</text></band>\n"
                                           "</report>")
                                .arg(expression.toHtmlEscaped());
        auto t = rpt::parseTemplate(xml.toUtf8(), QStringLiteral("prova.frf"));
        rpt::DataBinding data;
        const rpt::Document doc = rpt::render(*t, data);
        // Joins the wrapped lines of the only box on the first page with nothing between them.
        return doc.pages.at(0).boxes.at(0).lines.join(QString());
    }

    QTemporaryDir folder;
    std::unique_ptr<TRptTranslator> translator;
    std::unique_ptr<TfrKrFunctionLibrary> library;
};

// Constructing the library registers its functions in the global registry under the category
// KrScolvia, in this order, with these descriptions shown to template authors.
TEST_F(FunctionLibrary, DeclaresFiveFunctionsUnderKrScolvia) {
    QStringList names;
    QStringList descriptions;
    for (const rpt::UserFunction* f : rpt::FunctionRegistry::global().functions()) {
        if (f->category != QLatin1String("KrScolvia"))
            continue;
        names << f->name;
        descriptions << f->description;
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("KRNUMTOLETTERE"), QStringLiteral("KRFIRMA"),
                                  QStringLiteral("KRCAMPOAGGIUNTIVO"), QStringLiteral("KRINTESTAZIONE"),
                                  QStringLiteral("KRTRADUCI")}));
    ASSERT_EQ(descriptions.size(), 5);
    EXPECT_EQ(descriptions[0], QStringLiteral("KRNUMTOLETTERE(<Valore>, <Decimali>)/Converte il numero "
                                              "<Valore> in lettere. (....)"));
    EXPECT_EQ(descriptions[1], QStringLiteral("KRFIRMA(<Codice>, <Tipo>)/Restituisce (<Tipo> = \"Nome\" o "
                                              "\"Qualifica\" o \"Sigla\") della firma <Codice>."));
    EXPECT_EQ(descriptions[2], QStringLiteral("KRCAMPOAGGIUNTIVO(<Stringa>, <Numero>)/Restituisce il valore "
                                              "del campo aggiuntivo <Stringa> con ID <Numero>."));
    EXPECT_EQ(descriptions[3], QStringLiteral("KRINTESTAZIONE(<Codice>)/Restituisce l'intestazione <Codice> in RTF."));
    EXPECT_EQ(descriptions[4], QStringLiteral("KRTRADUCI(<Originale>)/Restituisce la traduzione di <Originale> "
                                              "(se presente nel dizionario)"));

    // Gone with the library: a template calling them no longer loads.
    library.reset();
    for (const QString& name : TfrKrFunctionLibrary::FunctionNames())
        EXPECT_EQ(rpt::FunctionRegistry::global().find(name), nullptr) << qPrintable(name);
    EXPECT_THROW(print(QStringLiteral("KRTRADUCI('a')")), rpt::TemplateError);
}

TEST_F(FunctionLibrary, TemplatesSpellNumbersWithEvaluatedArguments) {
    const struct {
        const char* expression;
        const char* printed;
    } cases[] = {
        {"KRNUMTOLETTERE(12.5, 2)", "dodici/50"},
        {"KRNUMTOLETTERE(7.05, 3)", "sette/050"},
        {"KRNUMTOLETTERE(1000 + 250, 1 - 1)", "milleduecentocinquanta"},
        {"KRNUMTOLETTERE('1250', '0')", "milleduecentocinquanta"},
        {"KRNUMTOLETTERE('6,5', 1)", "sei/5"},
        {"KRNUMTOLETTERE(21, 2.9)", "ventuno/00"}, // decimals taken as a whole number
        {"KRNUMTOLETTERE('', 0)", ""},             // nothing to spell
        {"KRNUMTOLETTERE(2000, 0) & '!'", "duemila!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(print(QString::fromLatin1(c.expression)), QString::fromLatin1(c.printed)) << c.expression;
}

TEST_F(FunctionLibrary, WrongCallsAreRefusedWithTheTemplateLine) {
    // Too few arguments: refused at load, naming the line.
    try {
        print(QStringLiteral("KRNUMTOLETTERE(12)"));
        FAIL() << "loaded";
    } catch (const rpt::TemplateError& e) {
        EXPECT_EQ(e.line(), 2);
        EXPECT_TRUE(e.reason().contains(QStringLiteral("KRNUMTOLETTERE"))) << qPrintable(e.reason());
    }
    // Arguments that cannot be spelled: fail while printing, naming the line.
    const struct {
        const char* expression;
        const char* reason;
    } cases[] = {
        {"KRNUMTOLETTERE('dodici', 0)", "'dodici' non è un numero"},
        {"KRNUMTOLETTERE(5, 'due')", "i decimali 'due' non sono un numero"},
        {"KRNUMTOLETTERE(5, 30)", "al massimo 18 decimali"},
    };
    for (const auto& c : cases) {
        try {
            print(QString::fromLatin1(c.expression));
            ADD_FAILURE() << c.expression << " printed";
        } catch (const rpt::TemplateError& e) {
            EXPECT_EQ(e.line(), 2);
            EXPECT_TRUE(e.reason().contains(QString::fromUtf8(c.reason))) << qPrintable(e.reason());
        }
    }
}

// These functions need the global database connection; with qqoKrGlobConn null, each one fails.
// The reason starts with the function's own name, and the error keeps the template's file name and
// line.
TEST_F(FunctionLibrary, DatabaseFunctionsFailAndTheUserIsTold) {
    ASSERT_EQ(qqoKrGlobConn, nullptr);
    const char* calls[] = {"KRFIRMA(1, 'Nome')", "KRCAMPOAGGIUNTIVO('sCampo', 3)", "KRINTESTAZIONE(2)"};
    for (const char* call : calls) {
        // The text before the first '(' is the function name, e.g. "KRFIRMA".
        const QString name = QString::fromLatin1(call).section(QLatin1Char('('), 0, 0);
        try {
            print(QString::fromLatin1(call));
            ADD_FAILURE() << call << " printed";
        } catch (const rpt::TemplateError& e) {
            EXPECT_EQ(e.file(), QStringLiteral("prova.frf"));
            EXPECT_EQ(e.line(), 2);
            EXPECT_TRUE(e.reason().startsWith(name + QStringLiteral(": connessione al database mancante")))
                << qPrintable(e.reason());
            // The application's handler shows it as it is.
            ScriptedResponder responder;
            // ScriptedResponder captures the message instead of showing a dialog. KrShowException
            // must pass e.message() unchanged as one Stop message.
            KrShowException(e);
            ASSERT_EQ(responder.messages.size(), 1);
            EXPECT_EQ(responder.messages[0].text, e.message());
            EXPECT_EQ(responder.messages[0].icon, KrMsgIcon::Stop);
        }
    }
}

// With an empty dictionary folder, KRTRADUCI returns the marker for every input, including the
// empty text, the marker itself, and the number 7 from 3 + 4.
TEST_F(FunctionLibrary, KrTraduciMarksEveryText) {
    for (const char* text : {"Italiano", "", "voto finale", "XXXXXXXXXX"})
        EXPECT_EQ(print(QStringLiteral("KRTRADUCI('%1')").arg(QLatin1String(text))), QStringLiteral("XXXXXXXXXX"))
            << text;
    EXPECT_EQ(print(QStringLiteral("KRTRADUCI(3 + 4)")), QStringLiteral("XXXXXXXXXX"));
}

// --- Translator ----------------------------------------------------------------------------

TEST(Translator, ModesWithoutADictionary) {
    WithKrApp app;
    QTemporaryDir folder;
    TRptTranslator translator(nullptr, folder.path());
    // tmEmpty always gives an empty text, tmOriginal echoes the input, and tmMarker gives the
    // marker even for an empty input.
    const struct {
        const char* text;
        int mode;
        const char* result;
    } cases[] = {
        {"Matematica", TRptTranslator::tmEmpty, ""},
        {"Matematica", TRptTranslator::tmOriginal, "Matematica"},
        {"Matematica", TRptTranslator::tmMarker, "XXXXXXXXXX"},
        {"", TRptTranslator::tmOriginal, ""},
        {"", TRptTranslator::tmMarker, "XXXXXXXXXX"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translator.Translate(QString::fromLatin1(c.text), c.mode), QString::fromLatin1(c.result))
            << c.text << " modo " << c.mode;
    // CacheOpen stays false before and after Load when no dictionary file exists.
    EXPECT_FALSE(translator.CacheOpen()); // nothing loaded, nothing recorded
    translator.Load();
    EXPECT_FALSE(translator.CacheOpen());
}

TEST(Translator, DictionaryFolderIsBesideTheProgramFolder) {
    WithKrApp app;
    // The default folder is derived from ExeFolder() and must come out absolute after cleaning.
    // The dictionary file is rdict.cds inside it.
    const QString expected = QDir::cleanPath(ExeFolder() + QStringLiteral("../usr/dati/lang"));
    EXPECT_EQ(TRptTranslator::DefaultDictionaryFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isAbsolute());
    TRptTranslator translator;
    EXPECT_EQ(translator.DictionaryFileName(), expected + QStringLiteral("/rdict.cds"));
    translator.SetTimerEnabled(false);
}

TEST(Translator, TimerFlushesEveryFiveMinutesAndKeepsRunning) {
    WithKrApp app;
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("usr/dati/lang"));
    TRptTranslator translator(nullptr, folder);
    // The timer is a child QTimer named "Timer"; its default interval of 300000 ms is five
    // minutes.
    auto* timer = translator.findChild<QTimer*>(QStringLiteral("Timer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(translator.TimerEnabled());
    EXPECT_EQ(translator.TimerInterval(), 300000);
    EXPECT_EQ(timer->interval(), 300000);

    // A tick (brought forward) creates the folder; a closed cache writes no file.
    translator.SetTimerInterval(1);
    EXPECT_FALSE(QFileInfo::exists(folder));
    QDeadlineTimer deadline(10000);
    while (!QFileInfo(folder).isDir() && !deadline.hasExpired())
        QTest::qWait(5);
    ASSERT_TRUE(QFileInfo(folder).isDir());
    // The folder is created, but with the cache never opened the flush writes no dictionary file.
    EXPECT_FALSE(QFileInfo::exists(translator.DictionaryFileName()));
    EXPECT_TRUE(translator.TimerEnabled()); // on again after the tick

    // Switched off, it stays off.
    translator.SetTimerEnabled(false);
    EXPECT_FALSE(timer->isActive());
    translator.SetTimerEnabled(true);
    EXPECT_TRUE(timer->isActive());
}

TEST(Translator, DestroyingStopsTheTimerWithoutFlushing) {
    WithKrApp app;
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("lang"));
    {
        TRptTranslator translator(nullptr, folder);
        // The interval is shortened and the translator is then destroyed right away. The folder
        // must not exist afterwards, so destruction neither flushes nor leaves a tick behind.
        translator.SetTimerInterval(1);
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(Translator, FlushUsesAnExistingFolderWhateverItsCase) {
    WithKrApp app;
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("USR/Dati")));
    TRptTranslator translator(nullptr, root.filePath(QStringLiteral("usr/dati/lang")));
    // Each existing path component is matched without case, so "usr/dati" resolves to the existing
    // "USR/Dati". Only "lang" is created inside it, and no lower-case "usr" appears.
    translator.Flush();
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("USR/Dati/lang"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("usr"))));
}

// --- Start of the framework ----------------------------------------------------------------

TEST(ReportStart, TheApplicationOwnsTheTranslatorAndTheLibrary) {
    QApplication& app = krTestApp();
    // KrStartReportFunctions creates one translator parented to the application, with its timer
    // on. A second call keeps that same translator.
    KrStartReportFunctions(app);
    TRptTranslator* translator = KrRptTranslator();
    ASSERT_NE(translator, nullptr);
    EXPECT_EQ(translator->parent(), &app);
    EXPECT_TRUE(translator->TimerEnabled());
    KrStartReportFunctions(app); // once per process
    EXPECT_EQ(KrRptTranslator(), translator);
    const rpt::UserFunction* traduci = rpt::FunctionRegistry::global().find(QStringLiteral("KRTRADUCI"));
    ASSERT_NE(traduci, nullptr);
    // Once started, KRTRADUCI is callable through the registry and gives the marker because no
    // dictionary is loaded.
    EXPECT_EQ(traduci->call({QStringLiteral("a")}), rpt::Value(QStringLiteral("XXXXXXXXXX")));

    // The library's lifetime follows the translator's: deleting the translator clears
    // KrRptTranslator() and unregisters KRNUMTOLETTERE too.
    delete translator; // what the application does at its end
    EXPECT_EQ(KrRptTranslator(), nullptr);
    EXPECT_EQ(rpt::FunctionRegistry::global().find(QStringLiteral("KRNUMTOLETTERE")), nullptr);
}

} // namespace
