// Bad templates are refused at load (or at the check against the data) with file, line and
// reason.
#include "support.h"

#include "platform/report/error.h"
#include "platform/report/exporters.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace rpt;
using namespace rpt::test;

namespace {

// One refused template: its XML, the 1-based line the error must name, and a fragment the reason
// must contain.
struct Bad {
    const char* name;
    const char* xml;
    int line;
    const char* reason;
};

const Bad kBad[] = {
    {"not xml", "<report>\n<band height=\"5\">\n</report>", 3,
     "XML non valido: il tag di chiusura non corrisponde a quello di apertura"},
    {"unclosed element", "<report>\n<band height=\"5\">\n", 3,
     "XML non valido: il testo finisce prima che ogni elemento sia chiuso"},
    {"repeated attribute", "<report>\n<band height=\"5\" height=\"6\"/>\n</report>", 2,
     "XML non valido: attributo 'height' ripetuto"},
    {"unquoted attribute", "<report>\n<band height=5/>\n</report>", 2,
     "XML non valido: atteso ''' o '\"', trovato '[0-9]'"},
    {"bare ampersand", "<report>\n<band height=\"5\"><text width=\"9\" height=\"5\">A &B</text></band>\n</report>", 2,
     "XML non valido: '&' da solo non è ammesso: nel testo si scrive &amp; per &"},
    {"unknown entity", "<report>\n<band height=\"5\"><text width=\"9\" height=\"5\">A &B;</text></band>\n</report>", 2,
     "XML non valido: entità 'B' sconosciuta"},
    {"less-than in attribute", "<report>\n<band height=\"5\" print-when=\"1 < 2\"/>\n</report>", 2,
     "XML non valido: '<' inatteso (nel testo si scrive &lt; per <"},
    {"element in a text", "<report>\n<band height=\"5\"><text width=\"9\" height=\"5\">A <b/></text></band>\n</report>",
     2, "XML non valido: atteso del testo, trovato un elemento"},
    {"wrong root", "<stampa/>", 1, "l'elemento principale dev'essere <report>"},
    {"unknown element", "<report>\n<dataset name=\"a\"/>\n<bando height=\"5\"/>\n</report>", 3,
     "elemento <bando> sconosciuto o fuori posto"},
    {"unknown attribute", "<report>\n<band heigth=\"5\"/>\n</report>", 2, "attributo 'heigth' sconosciuto in <band>"},
    {"unclosed expression",
     "<report>\n<dataset name=\"a\"/>\n<band height=\"5\">\n<text width=\"10\" height=\"5\">Totale [a.n + "
     "1</text>\n</band>\n</report>",
     4, "testo, in 'Totale [a.n + 1' al carattere 16: espressione non chiusa: manca ']'"},
    {"unknown function",
     "<report>\n<band height=\"5\"><text width=\"10\" height=\"5\">[GETMEDIA(1)]</text></band>\n</report>", 2,
     "funzione sconosciuta 'GETMEDIA'"},
    {"undeclared data set", "<report>\n<data dataset=\"alunni\">\n<band height=\"5\"/>\n</data>\n</report>", 2,
     "archivio dati 'alunni' non dichiarato"},
    {"field of undeclared set",
     "<report>\n<band height=\"5\"><text width=\"10\" height=\"5\">[voti.iVoto]</text></band>\n</report>", 2,
     "archivio dati 'voti' non dichiarato"},
    {"bad number", "<report>\n<band height=\"cinque\"/>\n</report>", 2, "valore 'cinque' non valido per 'height'"},
    {"bad colour", "<report>\n<band height=\"5\"><rect width=\"5\" height=\"5\" fill=\"grigino\"/></band>\n</report>",
     2, "colore 'grigino' sconosciuto"},
    {"item outside band",
     "<report>\n<band height=\"5\">\n<text y=\"3\" width=\"10\" height=\"5\">x</text>\n</band>\n</report>", 3,
     "l'elemento esce dalla banda"},
    {"data without band",
     "<report>\n<dataset name=\"a\"/>\n<data dataset=\"a\">\n<header height=\"5\"/>\n</data>\n</report>", 3,
     "<data> senza <band>"},
    {"newer version", "<report version=\"9\">\n<band height=\"5\"/>\n</report>", 1, "il modello è della versione 9"},
    {"empty report", "<report>\n<dataset name=\"a\"/>\n</report>", 3, "il modello non ha alcuna banda"},
    {"total outside a section",
     "<report>\n<summary height=\"5\"><text width=\"10\" height=\"5\">[SUM(1)]</text></summary>\n</report>", 2,
     "un totale fuori da una sezione di dati deve nominarla"},
    {"total of unknown section",
     "<report>\n<summary height=\"5\"><text width=\"10\" height=\"5\">[COUNT('righe')]</text></summary>\n</report>", 2,
     "sezione di dati 'righe' inesistente"},
    {"header after rows",
     "<report>\n<dataset name=\"a\"/>\n<data dataset=\"a\">\n<band height=\"5\"/>\n<header "
     "height=\"5\"/>\n</data>\n</report>",
     5, "<header> ripetuto o dopo la banda dei dati"},
    {"margins", "<report>\n<page width=\"60\" left=\"30\" right=\"30\"/>\n<band height=\"5\"/>\n</report>", 2,
     "i margini non lasciano spazio"},
    {"repeat on data band", "<report>\n<band height=\"5\" repeat=\"true\"/>\n</report>", 2,
     "'repeat' vale solo per le intestazioni"},
};

class BadTemplate : public ::testing::TestWithParam<Bad> {};

// Loading must throw TemplateError; the file name given to parseTemplate must come back unchanged,
// and the reason is matched with contains so a message may carry extra context.
TEST_P(BadTemplate, IsRefusedWithLineAndReason) {
    const Bad& c = GetParam();
    try {
        parseTemplate(QByteArray(c.xml), QStringLiteral("usr/gev/prova.frf"));
        FAIL() << "loaded: " << c.name;
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.file(), QStringLiteral("usr/gev/prova.frf"));
        EXPECT_EQ(e.line(), c.line) << c.name << ": " << e.message().toStdString();
        EXPECT_TRUE(e.reason().contains(QString::fromUtf8(c.reason))) << c.name << ": " << e.reason().toStdString();
    }
}

// gtest parameter names may hold only letters, digits and underscores, so every other character
// becomes '_': "less-than in attribute" becomes "less_than_in_attribute". The cast to unsigned
// char keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Table, BadTemplate, ::testing::ValuesIn(kBad), [](const auto& param) {
    std::string n = param.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

// Detail inside detail, `levels` deep, one <data> per line from line 3.
QByteArray nestedData(int levels) {
    QByteArray xml = "<report>\n<dataset name=\"a\"/>\n";
    for (int i = 0; i < levels; ++i)
        xml += "<data dataset=\"a\"><band height=\"5\"/>\n";
    for (int i = 0; i < levels; ++i)
        xml += "</data>";
    return xml + "\n</report>";
}

TEST(BadTemplateNesting, DetailsNestUpTo32LevelsAndNoDeeper) {
    EXPECT_NO_THROW(parseTemplate(nestedData(32), QStringLiteral("prova.frf")));
    for (int levels : {33, 100000}) { // the deep one overflowed the stack once
        try {
            parseTemplate(nestedData(levels), QStringLiteral("prova.frf"));
            ADD_FAILURE() << levels << " levels loaded";
        } catch (const TemplateError& e) {
            EXPECT_EQ(e.line(), 3 + 32) << levels;
            EXPECT_EQ(e.reason(), QStringLiteral("<data> annidati oltre 32 livelli")) << e.reason().toStdString();
        }
    }
}

TEST(CheckAgainstData, NamesTheMissingDataSetOrField) {
    ensureApp();
    const QByteArray xml = "<report>\n<dataset name=\"alunni\"/>\n<dataset name=\"voti\"/>\n"
                           "<data dataset=\"alunni\">\n<band height=\"5\">\n"
                           "<text width=\"50\" height=\"5\">[alunni.sAnaCognome] [alunni.sNomeSbagliato]</text>\n"
                           "</band>\n</data>\n</report>";
    auto t = parseTemplate(xml, QStringLiteral("elenco.frf"));
    auto alunni = makeTable({QStringLiteral("iSitId:i4"), QStringLiteral("sAnaCognome:string")}, {});
    DataBinding data;
    TableDataSet set(alunni.get());
    data.add(QStringLiteral("Alunni"), &set); // names match without regard to case
    try {
        checkTemplate(*t, data);
        FAIL();
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.message().toStdString(), "elenco.frf, riga 3: l'archivio dati 'voti' non esiste");
    }
    auto voti = makeTable({QStringLiteral("iSitId:i4")}, {});
    TableDataSet votiSet(voti.get());
    data.add(QStringLiteral("voti"), &votiSet);
    try {
        render(*t, data);
        FAIL();
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.message().toStdString(),
                  "elenco.frf, riga 6: il campo 'sNomeSbagliato' non esiste nell'archivio dati 'alunni'");
    }
}

TEST(LoadTemplate, MissingFileSaysSo) {
    try {
        loadTemplate(QStringLiteral("/nonesiste/stampa.frf"));
        FAIL();
    } catch (const TemplateError& e) {
        // The message begins with the path as given, followed by the reason.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("/nonesiste/stampa.frf: impossibile aprire il file")));
    }
}

TEST(LoadTemplate, HostFunctionsAreKnownAtLoadWithTheirArgumentCount) {
    FunctionRegistry reg;
    // GETMEDIA is registered with 3 as both argument bounds and returns 6.5 whatever it gets;
    // passing reg to parseTemplate makes the name and its argument count known at load.
    reg.add({QStringLiteral("GETMEDIA"), QString(), QString(), 3, 3, [](const QList<Value>&) { return Value(6.5); }});
    const QByteArray ok =
        "<report><band height=\"5\"><text width=\"10\" height=\"5\">[getmedia(1, 'VOT', 0)]</text></band></report>";
    EXPECT_NO_THROW(parseTemplate(ok, QStringLiteral("a.frf"), &reg));
    const QByteArray bad =
        "<report><band height=\"5\"><text width=\"10\" height=\"5\">[GETMEDIA(1)]</text></band></report>";
    try {
        parseTemplate(bad, QStringLiteral("a.frf"), &reg);
        FAIL();
    } catch (const TemplateError& e) {
        EXPECT_TRUE(e.reason().contains(QStringLiteral("GETMEDIA vuole da 3 a 3 argomenti, ne ha 1")))
            << e.reason().toStdString();
    }
}

// Templates written to do harm, in the folder "modelli" of a scratch folder: each is refused
// with its reason or printed without harm.
class Hostile : public ::testing::Test {
protected:
    // The scratch folder holds segreto.png outside "modelli", a readable 4 by 4 PNG at
    // modelli/img/logo.png, and modelli/rotta.png, whose bytes are text rather than an image.
    void SetUp() override {
        ensureApp();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("modelli/img")));
        QImage logo(4, 4, QImage::Format_RGB32);
        logo.fill(Qt::red);
        ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("segreto.png"))));
        ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("modelli/img/logo.png"))));
        QFile bogus(dir.filePath(QStringLiteral("modelli/rotta.png")));
        ASSERT_TRUE(bogus.open(QIODevice::WriteOnly));
        bogus.write("non è un'immagine");
    }

    // Writes `body` as a template in "modelli" and loads it.
    std::unique_ptr<Template> load(const QByteArray& body) {
        // Each call rewrites the same modelli/stampa.frf, so relative image paths in the body are
        // read from "modelli".
        const QString file = dir.filePath(QStringLiteral("modelli/stampa.frf"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        f.close();
        return loadTemplate(file);
    }

    // Returns the TemplateError's reason after checking it names stampa.frf, or "(caricato)" when
    // the template loaded, so a template that should have been refused fails the caller's
    // comparison.
    QString refusal(const QByteArray& body) {
        try {
            load(body);
        } catch (const TemplateError& e) {
            EXPECT_TRUE(e.file().endsWith(QStringLiteral("stampa.frf")));
            return e.reason();
        }
        return QStringLiteral("(caricato)");
    }

    // A one-band template whose single image item points at file, placed into the attribute as
    // given.
    static QByteArray image(const QString& file) {
        return "<report>\n<band height=\"20\">\n<image width=\"10\" height=\"10\" file=\"" + file.toUtf8() +
               "\"/>\n</band>\n</report>";
    }

    QTemporaryDir dir;
};

TEST_F(Hostile, ImagesOutsideTheTemplatesFolderAreRefused) {
    const struct {
        QString file;
        const char* reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("segreto.png")),
         "deve stare nella cartella del modello (niente percorsi assoluti)"},
        {QStringLiteral("/etc/passwd"), "deve stare nella cartella del modello (niente percorsi assoluti)"},
        {QStringLiteral("C:\\Windows\\logo.png"), "deve stare nella cartella del modello (niente percorsi assoluti)"},
        {QStringLiteral("../segreto.png"), "deve stare nella cartella del modello (niente \"..\")"},
        {QStringLiteral("img/../../segreto.png"), "deve stare nella cartella del modello (niente \"..\")"},
        {QStringLiteral("img\\..\\..\\segreto.png"), "deve stare nella cartella del modello (niente \"..\")"},
        {QStringLiteral("manca.png"), "immagine 'manca.png' mancante"},
        {QStringLiteral("rotta.png"), "immagine 'rotta.png' illeggibile"},
    };
    for (const auto& c : cases) {
        const QString why = refusal(image(c.file));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << c.file.toStdString() << ": " << why.toStdString();
    }
    // A path inside the folder loads, and the item already holds the decoded 4 by 4 image.
    auto t = load(image(QStringLiteral("img/logo.png")));
    const Item& it = t->body.front().band->items.front();
    EXPECT_EQ(it.image.size(), QSize(4, 4)); // decoded once, at load
}

TEST_F(Hostile, ScriptInAFontNameStaysInsideItsCssString) {
    // Once its entities are decoded, the font family holds a quote, a closing ">" and a script
    // tag; the exported HTML must contain no "<script" yet still show the text.
    auto t = load(R"(<report><font family="x'&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"/>
        <band height="6"><text width="50" height="5">Ciao</text></band></report>)");
    DataBinding data;
    const QString html = exportHtml(render(*t, data));
    EXPECT_FALSE(html.contains(QStringLiteral("<script"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral(">Ciao</div>")));
}

TEST_F(Hostile, DivTrapIsAnErrorWithFileAndLine) {
    auto t = load("<report>\n<band height=\"6\">\n<text width=\"50\" height=\"5\">[-9223372036854775808 div "
                  "-1]</text>\n</band>\n</report>");
    DataBinding data;
    try {
        render(*t, data);
        FAIL();
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.line(), 3);
        EXPECT_EQ(e.reason(), QStringLiteral("numero fuori dall'intervallo ammesso da div"));
    }
}

TEST_F(Hostile, TenThousandLevelsDeepAreRefused) {
    QByteArray xml = "<report>\n<dataset name=\"a\"/>\n";
    // The 10000 <data> elements are never closed, yet the expected reason is the depth limit
    // rather than an XML error, since the depth is exceeded long before the text ends.
    for (int i = 0; i < 10000; ++i)
        xml += "<data dataset=\"a\"><band height=\"5\"/>\n";
    EXPECT_EQ(refusal(xml), QStringLiteral("<data> annidati oltre 32 livelli"));
    // 10000 parentheses around 1 must be refused as nested too deep rather than evaluated.
    const QByteArray parens = "<report><band height=\"6\"><text width=\"50\" height=\"5\">[" + QByteArray(10000, '(') +
                              "1" + QByteArray(10000, ')') + "]</text></band></report>";
    EXPECT_TRUE(refusal(parens).contains(QStringLiteral("espressione annidata troppo a fondo")));
}

TEST_F(Hostile, AnImageGoesWholeToTheNextPageWhenABandSplits) {
    // The page leaves 80 - 5 - 5 = 70 in height; after the 40 band, 30 remain, which fits "Sopra"
    // (0 to 25) but not the image at 25 to 55, so the band splits and the image, height 30, must
    // move whole to page 2.
    auto t = load(R"(<report><page width="120" height="80" left="10" right="10" top="5" bottom="5"/>
        <band height="40"><text width="50" height="5">Prima</text></band>
        <band height="60" can-split="true">
          <text width="50" height="25">Sopra</text>
          <image y="25" width="20" height="30" file="img/logo.png"/>
        </band></report>)");
    DataBinding data;
    const Document doc = render(*t, data);
    ASSERT_EQ(doc.pages.size(), 2u);
    int images = 0;
    for (size_t p = 0; p < doc.pages.size(); ++p)
        for (const Box& b : doc.pages[p].boxes)
            if (b.kind == Box::Kind::Image) {
                ++images;
                EXPECT_EQ(p, 1u);
                EXPECT_DOUBLE_EQ(b.rect.height(), 30);
                // Top 5 equals the page's top margin, so the image starts the second page.
                EXPECT_DOUBLE_EQ(b.rect.top(), 5);
            }
    // Exactly one image box across both pages, so the image is neither repeated nor cut in two.
    EXPECT_EQ(images, 1);
}

} // namespace
