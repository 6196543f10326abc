/*
 * Turns a print template written in XML into a Template tree. A recursive-descent Reader walks
 * report, sections, data, groups, bands and items, and stops at the first problem with a
 * TemplateError carrying the file, line and an Italian reason. Expressions and text templates are
 * parsed against a ParseEnv whose callbacks check declared data sets and known user functions, and
 * every data set or field they touch is recorded in Template::uses. checkTemplate later tests
 * those uses against a DataBinding. Aggregates are bound to slots only after the whole tree is
 * read, because a total may name a data section that appears later in the file.
 */
#include "platform/report/templatereader.h"

#include "platform/report/dataset.h"
#include "platform/report/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>

namespace rpt {

namespace {

// A template whose version attribute is higher than this is rejected as too new.
constexpr int kFormatVersion = 1;
// 16 MiB; loadTemplate checks the file size against this before reading it.
constexpr qint64 kMaxTemplateBytes = qint64(16) * 1024 * 1024;
// Levels of <data> inside <data>: far beyond any print, well within the stack.
constexpr int kMaxDataNesting = 32;

// The XML reader's complaint in Italian. Qt words it in English unless the program installed
// Qt's Italian translation; then the text is already Italian and is kept as it is.
QString italianXmlError(const QXmlStreamReader& xml) {
    // Only exact English messages are rewritten; any other text passes through unchanged.
    const QString text = xml.errorString();
    static const struct {
        const char* pattern;
        const char* italian;
    } kMessages[] = {
        {"^Opening and ending tag mismatch\\.$", "il tag di chiusura non corrisponde a quello di apertura"},
        {"^Attribute '(.*)' redefined\\.$", "attributo '%1' ripetuto"},
        {"^Premature end of document\\.$", "il testo finisce prima che ogni elemento sia chiuso"},
        {"^Expected ';', but got '.*'\\.$", "'&' da solo non è ammesso: nel testo si scrive &amp; per &"},
        {"^Expected (.*), but got '(.*)'\\.$", "atteso %1, trovato '%2'"},
        {"^Unexpected '(.*)'\\.$", "'%1' inatteso (nel testo si scrive &lt; per < e &amp; per &)"},
        {"^Entity '(.*)' not declared\\.$", "entità '%1' sconosciuta (nel testo si scrive &amp; per &)"},
        {"^Extra content at end of document\\.$", "contenuto dopo la fine del modello"},
        {"^Expected character data\\.$", "atteso del testo, trovato un elemento"},
        {"^Sequence '\\]\\]>' not allowed in content\\.$", "la sequenza ']]>' non è ammessa nel testo"},
        {"^Invalid character reference\\.$", "riferimento a un carattere non valido"},
        {"^Invalid XML character\\.$", "carattere non ammesso"},
        {"^Invalid XML name\\.$", "nome non valido"},
        {"^Invalid entity value\\.$", "entità non valida"},
        {"^XML declaration not at start of document\\.$",
         "la dichiarazione <?xml ...?> deve stare all'inizio del file"},
        {"^Encountered incorrectly encoded content\\.$", "caratteri non codificati in UTF-8"},
        {"^Namespace prefix '(.*)' not declared$", "prefisso '%1' non dichiarato"},
        {"^Start tag expected\\.$", "atteso un elemento"},
        {"^Invalid document\\.$", "il file non è un documento XML"},
        {"^Recursive entity detected\\.$", "entità ricorsiva"},
        {"^Reference to (?:unparsed|external) entity '(.*)'.*$", "entità '%1' non ammessa"},
    };
    // Patterns are tried in table order and the first match wins. The specific "Expected ';'"
    // entry therefore comes before the general "Expected X, but got Y" entry.
    for (const auto& m : kMessages) {
        const QRegularExpression re(QString::fromUtf8(m.pattern));
        const QRegularExpressionMatch match = re.match(text);
        if (!match.hasMatch())
            continue;
        // Capture groups 1 and up. Qt's " or " lists are put into Italian; ", or " is replaced
        // first so no stray comma is left before the "o".
        QStringList parts = match.capturedTexts().mid(1);
        for (QString& part : parts)
            part.replace(QStringLiteral(", or "), QStringLiteral(" o "))
                .replace(QStringLiteral(" or "), QStringLiteral(" o "));
        const QString out = QString::fromUtf8(m.italian);
        // The captures fill the %1 and %2 placeholders. Entries without captures return their
        // fixed text.
        return parts.size() == 2 ? out.arg(parts[0], parts[1]) : parts.size() == 1 ? out.arg(parts[0]) : out;
    }
    // Qt's own words, Italian when the program installed its translation.
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return QString::fromUtf8("il testo finisce prima che ogni elemento sia chiuso");
    return text;
}

// Single use: construct, call read() once, and it hands over the Template or throws TemplateError.
// It keeps the XML position, the template being built and the bookkeeping for section names and
// data nesting.
class Reader {
public:
    Reader(const QByteArray& xml, QString fileName, const FunctionRegistry* extra)
        : m_xml(xml), m_file(std::move(fileName)), m_extra(extra) {
        // Reads m_t, so it is valid only once read() has created the template. Names match
        // case-insensitively.
        m_env.isDataSet = [this](const QString& name) {
            for (const QString& d : m_t->dataSets)
                if (d.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        // The extra registry is searched first, so its functions shadow global ones with the same
        // name. A wrong argument count writes the reason into `why`.
        m_env.isUserFunction = [this](const QString& name, int argc, QString* why) {
            const UserFunction* f = m_extra ? m_extra->find(name) : nullptr;
            if (!f)
                f = FunctionRegistry::global().find(name);
            if (!f)
                return false;
            // The argument count must lie in [minArgs, maxArgs]. For example, a function taking 1
            // to 2 arguments called with 3 fails.
            if (argc < f->minArgs || argc > f->maxArgs) {
                *why = QStringLiteral("%1 vuole da %2 a %3 argomenti, ne ha %4")
                           .arg(f->name)
                           .arg(f->minArgs)
                           .arg(f->maxArgs)
                           .arg(argc);
                return false;
            }
            return true;
        };
    }

    std::unique_ptr<Template> read() {
        m_t = std::make_unique<Template>();
        m_t->fileName = m_file;
        // False both for an empty document and for malformed XML; the XML error is preferred when
        // there is one.
        if (!m_xml.readNextStartElement())
            fail(m_xml.hasError() ? xmlError() : QStringLiteral("il file non contiene un modello di stampa"));
        if (m_xml.name() != QLatin1String("report"))
            fail(QStringLiteral("l'elemento principale dev'essere <report>, non <%1>").arg(m_xml.name()));
        readReport();
        // Nothing but blanks and comments may follow.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                fail(QStringLiteral("elemento <%1> dopo la fine del modello").arg(m_xml.name()));
        }
        if (m_xml.hasError())
            fail(xmlError());
        // Runs last, because findSection needs the whole body to resolve named totals.
        assignAggregates();
        return std::move(m_t);
    }

private:
    // Every validation failure ends here. The explicit line lets callers point to an element's
    // start after its children have been read.
    [[noreturn]] void fail(const QString& reason, int line = -1) {
        throw TemplateError(m_file, line < 0 ? int(m_xml.lineNumber()) : line, reason);
    }

    QString xmlError() const { return QStringLiteral("XML non valido: %1").arg(italianXmlError(m_xml)); }

    int line() const { return int(m_xml.lineNumber()); }

    // Any attribute not in `allowed` is an error, so a misspelt attribute is reported rather than
    // ignored. It must be called while the reader is on the start element.
    void checkAttributes(std::initializer_list<const char*> allowed) {
        for (const auto& a : m_xml.attributes()) {
            bool ok = false;
            for (const char* name : allowed)
                if (a.name() == QLatin1String(name))
                    ok = true;
            if (!ok)
                fail(QStringLiteral("attributo '%1' sconosciuto in <%2>").arg(a.name(), m_xml.name()));
        }
    }

    bool has(const char* name) const { return m_xml.attributes().hasAttribute(QLatin1String(name)); }
    QString attr(const char* name) const { return m_xml.attributes().value(QLatin1String(name)).toString(); }

    QString required(const char* name) {
        if (!has(name))
            fail(QStringLiteral("manca l'attributo '%1' in <%2>").arg(QLatin1String(name), m_xml.name()));
        return attr(name);
    }

    // A missing attribute returns `def` unchecked. A present one is trimmed and must be finite and
    // within [min, max]: size="3" against min 4 fails, and "nan" fails.
    double number(const char* name, double def, double min = 0, double max = 10000) {
        if (!has(name))
            return def;
        bool ok = false;
        const double v = attr(name).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < min || v > max)
            fail(QStringLiteral("valore '%1' non valido per '%2' (un numero tra %3 e %4)")
                     .arg(attr(name), QLatin1String(name))
                     .arg(min)
                     .arg(max));
        return v;
    }

    // Only "true", "false", "1" and "0" after trimming are accepted, case-sensitively, so "True"
    // or "yes" fails.
    bool flag(const char* name, bool def) {
        if (!has(name))
            return def;
        const QString v = attr(name).trimmed();
        if (v == QLatin1String("true") || v == QLatin1String("1"))
            return true;
        if (v == QLatin1String("false") || v == QLatin1String("0"))
            return false;
        fail(QStringLiteral("valore '%1' non valido per '%2' (true o false)").arg(v, QLatin1String(name)));
    }

    // Each field node in the tree becomes a (data set, field, line) use, which checkTemplate later
    // checks against the real data.
    void noteUses(const Node& n, int atLine) {
        std::vector<const Node*> fields;
        collectNodes(n, Node::Kind::Field, fields);
        for (const Node* f : fields)
            m_t->uses.push_back({f->dataSet, f->name, atLine});
    }

    // One pair of surrounding brackets is stripped, so "[Qty*2]" and "Qty*2" parse the same.
    std::unique_ptr<Node> expression(const QString& source, const char* what) {
        QString text = source.trimmed();
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
            text = text.mid(1, text.size() - 2);
        if (text.trimmed().isEmpty())
            fail(QStringLiteral("espressione vuota in '%1'").arg(QLatin1String(what)));
        try {
            auto n = parseExpression(text, m_env);
            noteUses(*n, line());
            return n;
        } catch (const ParseError& e) {
            // ParseError positions are 0-based in the bracket-stripped text; the message shows
            // them 1-based next to that same text.
            fail(QStringLiteral("%1, in '%2' al carattere %3: %4")
                     .arg(QLatin1String(what), text)
                     .arg(e.position + 1)
                     .arg(e.reason));
        }
    }

    std::unique_ptr<Node> optionalExpression(const char* name) {
        return has(name) ? expression(attr(name), name) : nullptr;
    }

    // Fields inside every embedded expression are recorded as uses, just like standalone
    // expressions.
    TextTemplate textTemplate(const QString& text, const char* what) {
        try {
            TextTemplate t = parseTextTemplate(text, m_env);
            for (const auto& p : t.parts)
                if (p.expr)
                    noteUses(*p.expr, line());
            return t;
        } catch (const ParseError& e) {
            fail(QStringLiteral("%1, in '%2' al carattere %3: %4")
                     .arg(QLatin1String(what), text)
                     .arg(e.position + 1)
                     .arg(e.reason));
        }
    }

    // With `exprColours`, "bold" and "color" are expressions the caller reads.
    void readStyle(TextStyle& s, bool exprColours = false) {
        if (has("family"))
            s.family = attr("family");
        // Font size must be between 4 and 96 points when given.
        s.size = number("size", s.size, 4, 96);
        if (!exprColours)
            s.bold = flag("bold", s.bold);
        s.italic = flag("italic", s.italic);
        s.underline = flag("underline", s.underline);
        if (has("align")) {
            const QString a = attr("align");
            if (a == QLatin1String("left"))
                s.align = Align::Left;
            else if (a == QLatin1String("center"))
                s.align = Align::Center;
            else if (a == QLatin1String("right"))
                s.align = Align::Right;
            else if (a == QLatin1String("justify"))
                s.align = Align::Justify;
            else
                fail(QStringLiteral("allineamento '%1' sconosciuto (left, center, right, justify)").arg(a));
        }
        if (has("color") && !exprColours)
            s.color = colour(attr("color"));
    }

    // Accepts the forms QColor::fromString knows, such as names and #rrggbb. Anything invalid
    // fails.
    QColor colour(const QString& text) {
        const QColor c = QColor::fromString(text.trimmed());
        if (!c.isValid())
            fail(QStringLiteral("colore '%1' sconosciuto").arg(text));
        return c;
    }

    // Applied in order: the named size, then the landscape swap, then explicit width/height, then
    // margins. size="A4" orientation="landscape" gives 297×210, and a later width attribute still
    // overrides that.
    void readPage() {
        checkAttributes({"size", "orientation", "width", "height", "left", "right", "top", "bottom"});
        PageSetup& p = m_t->page;
        if (has("size")) {
            const QString s = attr("size").toUpper();
            if (s == QLatin1String("A4")) {
                p.width = 210;
                p.height = 297;
            } else if (s == QLatin1String("A3")) {
                p.width = 297;
                p.height = 420;
            } else if (s == QLatin1String("A5")) {
                p.width = 148;
                p.height = 210;
            } else {
                fail(QStringLiteral("formato di pagina '%1' sconosciuto (A3, A4, A5)").arg(attr("size")));
            }
        }
        if (has("orientation")) {
            const QString o = attr("orientation");
            if (o == QLatin1String("landscape")) {
                if (p.width < p.height)
                    std::swap(p.width, p.height);
            } else if (o != QLatin1String("portrait")) {
                fail(QStringLiteral("orientamento '%1' sconosciuto (portrait, landscape)").arg(o));
            }
        }
        p.width = number("width", p.width, 50, 2000);
        p.height = number("height", p.height, 50, 2000);
        p.left = number("left", p.left, 0, 200);
        p.right = number("right", p.right, 0, 200);
        p.top = number("top", p.top, 0, 200);
        p.bottom = number("bottom", p.bottom, 0, 200);
        // At least 20 mm must be left in each direction. On A4 portrait, left plus right may total
        // at most 190.
        if (p.left + p.right > p.width - 20 || p.top + p.bottom > p.height - 20)
            fail(QStringLiteral("i margini non lasciano spazio sulla pagina"));
        // Children of <page> are ignored.
        m_xml.skipCurrentElement();
    }

    void readReport() {
        // The version is optional; without it the Template's own default version stays.
        checkAttributes({"version", "title", "two-pass"});
        if (has("version")) {
            bool ok = false;
            m_t->version = attr("version").toInt(&ok);
            if (!ok || m_t->version < 1)
                fail(QStringLiteral("versione '%1' non valida").arg(attr("version")));
            if (m_t->version > kFormatVersion)
                fail(QStringLiteral("il modello è della versione %1, più recente di questo programma (%2)")
                         .arg(m_t->version)
                         .arg(kFormatVersion));
        }
        m_t->title = attr("title");
        m_t->twoPass = flag("two-pass", false);
        bool bodyStarted = false;
        // <page>, <font>, <dataset> and page bands may appear anywhere among the children. Any
        // other element becomes a body section, and readSection rejects unknown names.
        while (m_xml.readNextStartElement()) {
            const auto n = m_xml.name();
            if (n == QLatin1String("page")) {
                readPage();
            } else if (n == QLatin1String("font")) {
                checkAttributes({"family", "size", "bold", "italic", "underline", "align", "color"});
                // Items and tables copy m_t->font when they are read, so a <font> placed after
                // some bands does not change those bands.
                readStyle(m_t->font);
                m_xml.skipCurrentElement();
            } else if (n == QLatin1String("dataset")) {
                checkAttributes({"name", "source"});
                const QString name = required("name").trimmed();
                if (has("source")) {
                    const QString source = attr("source").trimmed();
                    if (source.isEmpty())
                        fail(QStringLiteral("origine vuota per l'archivio dati '%1'").arg(name));
                    // Sources are keyed by the lowercased name; checkTemplate resolves names
                    // through sourceOf.
                    m_t->sources.insert(name.toLower(), source);
                }
                if (name.isEmpty())
                    fail(QStringLiteral("nome di archivio dati vuoto"));
                // Case-insensitive, so "Alunni" and "alunni" count as the same data set twice.
                if (m_env.isDataSet(name))
                    fail(QStringLiteral("archivio dati '%1' dichiarato due volte").arg(name));
                m_t->dataSets << name;
                // A use with an empty field makes checkTemplate test only that the data set
                // exists.
                m_t->uses.push_back({name, QString(), line()});
                m_xml.skipCurrentElement();
            } else if (n == QLatin1String("page-header") || n == QLatin1String("page-footer")) {
                const bool header = n == QLatin1String("page-header");
                auto& slot = header ? m_t->pageHeader : m_t->pageFooter;
                if (slot)
                    fail(QStringLiteral("<%1> ripetuto").arg(n));
                slot = readBand(header ? BandKind::PageHeader : BandKind::PageFooter);
            } else {
                bodyStarted = true;
                m_t->body.push_back(readSection(false));
            }
        }
        if (m_xml.hasError())
            fail(xmlError());
        if (!bodyStarted)
            fail(QStringLiteral("il modello non ha alcuna banda da stampare"));
        // Height left for the body. For A4 with 10 mm top and bottom margins, a 30 mm header and a
        // 20 mm footer: 297 - 20 - 50 = 227. It must be at least 10.
        const double avail = m_t->page.height - m_t->page.top - m_t->page.bottom -
                             (m_t->pageHeader ? m_t->pageHeader->height : 0) -
                             (m_t->pageFooter ? m_t->pageFooter->height : 0);
        if (avail < 10)
            fail(QStringLiteral("intestazione e piè di pagina non lasciano spazio al corpo della pagina"));
    }

    // With inData true, <title> and <summary> are not accepted and fall through to the
    // unknown-element error.
    Section readSection(bool inData) {
        const auto n = m_xml.name();
        Section s;
        // Taken before the children are read, so a duplicate-name error points at the section's
        // opening tag.
        s.line = line();
        if (n == QLatin1String("title") && !inData) {
            s.band = readBand(BandKind::Title);
        } else if (n == QLatin1String("summary") && !inData) {
            s.band = readBand(BandKind::Summary);
        } else if (n == QLatin1String("band")) {
            s.band = readBand(BandKind::Child);
        } else if (n == QLatin1String("data")) {
            s.kind = Section::Kind::Data;
            s.name = attr("name");
            s.data = readData();
        } else if (n == QLatin1String("crosstab")) {
            s.kind = Section::Kind::Cross;
            s.name = attr("name");
            s.cross = readCross();
        } else if (n == QLatin1String("grid")) {
            s.kind = Section::Kind::Grid;
            s.name = attr("name");
            s.grid = readGrid();
        } else {
            fail(QStringLiteral("elemento <%1> sconosciuto o fuori posto").arg(n));
        }
        // Names are unique case-insensitively across the whole template, at any nesting level.
        // Unnamed sections are exempt.
        if (!s.name.isEmpty()) {
            if (m_sectionNames.contains(s.name.toLower()))
                fail(QStringLiteral("sezione '%1' con nome ripetuto").arg(s.name), s.line);
            m_sectionNames.insert(s.name.toLower());
        }
        return s;
    }

    // The data set named by attribute `attr`, which the template must have declared.
    QString dataSetAttr(const char* attr = "dataset") {
        QString ds = required(attr).trimmed();
        if (!m_env.isDataSet(ds))
            fail(QStringLiteral("archivio dati '%1' non dichiarato (manca <dataset name=\"%1\"/>)").arg(ds));
        m_t->uses.push_back({ds, QString(), line()});
        return ds;
    }

    std::unique_ptr<DataSection> readData() {
        // Caps recursion depth. The scope guard decrements even when fail throws, so the count
        // stays balanced.
        if (m_dataNesting >= kMaxDataNesting)
            fail(QStringLiteral("<data> annidati oltre %1 livelli").arg(kMaxDataNesting));
        ++m_dataNesting;
        const auto leave = qScopeGuard([this] { --m_dataNesting; });
        checkAttributes({"name", "dataset", "where"});
        auto d = std::make_unique<DataSection>();
        d->dataSet = dataSetAttr();
        d->where = optionalExpression("where");
        // Recorded before the children, because afterwards the reader sits on </data> and the "no
        // band" error would point there.
        const int startLine = line();
        bool haveBand = false;
        // Order rules: <header> and <group> only before the data band. The first <band> is the
        // data band; any later <band>, <data>, <crosstab> or <grid> is a detail section printed
        // under it. <footer> and <no-data> may appear once each, anywhere.
        while (m_xml.readNextStartElement()) {
            const auto n = m_xml.name();
            if (n == QLatin1String("header")) {
                if (d->header || haveBand)
                    fail(QStringLiteral("<header> ripetuto o dopo la banda dei dati"));
                d->header = readBand(BandKind::Header);
            } else if (n == QLatin1String("footer")) {
                if (d->footer)
                    fail(QStringLiteral("<footer> ripetuto"));
                d->footer = readBand(BandKind::Footer);
            } else if (n == QLatin1String("no-data")) {
                if (d->noData)
                    fail(QStringLiteral("<no-data> ripetuto"));
                d->noData = readBand(BandKind::NoData);
            } else if (n == QLatin1String("group")) {
                if (haveBand)
                    fail(QStringLiteral("<group> va prima della banda dei dati"));
                d->groups.push_back(readGroup());
            } else if (n == QLatin1String("band") && !haveBand) {
                d->band = readBand(BandKind::Data);
                haveBand = true;
            } else if (n == QLatin1String("data") || n == QLatin1String("crosstab") || n == QLatin1String("grid") ||
                       n == QLatin1String("band")) {
                if (!haveBand)
                    fail(QStringLiteral("<%1> annidato va dopo la banda dei dati").arg(n));
                d->details.push_back(readSection(true));
            } else {
                fail(QStringLiteral("elemento <%1> sconosciuto in <data>").arg(n));
            }
        }
        if (!haveBand)
            fail(QStringLiteral("<data> senza <band>"), startLine);
        return d;
    }

    // The key expression is required. Header and footer may appear at most once each, and any
    // other child fails.
    Group readGroup() {
        checkAttributes({"name", "key", "keep-together"});
        Group g;
        g.line = line();
        g.name = attr("name");
        g.keepTogether = flag("keep-together", false);
        g.key = expression(required("key"), "key");
        while (m_xml.readNextStartElement()) {
            const auto n = m_xml.name();
            if (n == QLatin1String("header") && !g.header)
                g.header = readBand(BandKind::GroupHeader);
            else if (n == QLatin1String("footer") && !g.footer)
                g.footer = readBand(BandKind::GroupFooter);
            else
                fail(QStringLiteral("elemento <%1> sconosciuto o ripetuto in <group>").arg(n));
        }
        return g;
    }

    // A crosstab has no children. Its settings are all attributes, including the style ones, and
    // any inner elements are skipped.
    std::unique_ptr<CrossTab> readCross() {
        checkAttributes({"name",         "dataset",      "where",         "row",    "row-title",
                         "column",       "column-title", "value",         "corner", "row-header-width",
                         "column-width", "row-height",   "header-height", "family", "size",
                         "bold",         "italic",       "underline",     "align",  "color"});
        auto c = std::make_unique<CrossTab>();
        c->line = line();
        c->dataSet = dataSetAttr();
        c->where = optionalExpression("where");
        c->rowKey = expression(required("row"), "row");
        // Without row-title, the row expression is parsed a second time, giving the title its own
        // node.
        c->rowTitle = has("row-title") ? expression(attr("row-title"), "row-title") : expression(attr("row"), "row");
        c->columnKey = expression(required("column"), "column");
        c->columnTitle = has("column-title") ? expression(attr("column-title"), "column-title")
                                             : expression(attr("column"), "column");
        c->value = expression(required("value"), "value");
        c->corner = textTemplate(attr("corner"), "corner");
        c->rowHeaderWidth = number("row-header-width", c->rowHeaderWidth, 5, 1000);
        c->columnWidth = number("column-width", c->columnWidth, 3, 1000);
        c->rowHeight = number("row-height", c->rowHeight, 2, 200);
        c->headerHeight = number("header-height", c->headerHeight, 2, 200);
        // Starts from the template font at 8 points before the attribute overrides.
        c->style = m_t->font;
        c->style.size = 8;
        readStyle(c->style);
        // The row header plus one data column must fit the body width.
        if (c->rowHeaderWidth + c->columnWidth > m_t->bodyWidth())
            fail(QStringLiteral("la tabella incrociata non sta nella larghezza della pagina"));
        m_xml.skipCurrentElement();
        return c;
    }

    // Both data sets must be declared; each child element is a column whose text is a text
    // template.
    std::unique_ptr<Grid> readGrid() {
        checkAttributes({"name", "rows", "columns", "group", "group-title", "row-height", "header-height",
                         "group-height", "family", "size", "bold", "italic", "underline", "align", "color"});
        auto g = std::make_unique<Grid>();
        g->line = line();
        g->rowSet = dataSetAttr("rows");
        g->columnSet = dataSetAttr("columns");
        g->group = optionalExpression("group");
        // Without group-title the group expression is parsed again as the title; without group
        // there is no title.
        g->groupTitle = has("group-title") ? expression(attr("group-title"), "group-title")
                        : has("group")     ? expression(attr("group"), "group")
                                           : nullptr;
        g->rowHeight = number("row-height", g->rowHeight, 2, 200);
        g->headerHeight = number("header-height", g->headerHeight, 2, 200);
        g->groupHeight = number("group-height", g->groupHeight, 2, 200);
        TextStyle style = m_t->font;
        style.size = 8;
        readStyle(style);
        bool haveColumn = false;
        while (m_xml.readNextStartElement()) {
            const auto n = m_xml.name();
            GridColumn c;
            c.line = line();
            c.style = style;
            // Attributes are checked and parsed before the element name, so a bad attribute on an
            // unknown element is reported first.
            checkAttributes(
                {"width", "title", "fill", "color", "bold", "family", "size", "italic", "underline", "align"});
            c.width = number("width", c.width, 2, 1000);
            c.title = textTemplate(attr("title"), "title");
            c.fill = readFill();
            if (has("color"))
                c.color = textTemplate(attr("color"), "color");
            // Literal "true" or "1" sets bold. "false", "0" or an absent attribute keep the grid's
            // style. Any other text is an expression evaluated per cell.
            const QString bold = attr("bold").trimmed();
            if (bold == QLatin1String("true") || bold == QLatin1String("1"))
                c.style.bold = true;
            else if (!bold.isEmpty() && bold != QLatin1String("false") && bold != QLatin1String("0"))
                c.bold = expression(bold, "bold");
            readStyle(c.style, true);
            c.text = textTemplate(elementText(), "testo");
            // <lead> columns come before <column> and <trail>. Exactly one <column>, and any
            // number of <trail> after it.
            if (n == QLatin1String("lead")) {
                if (haveColumn || !g->trail.empty())
                    fail(QStringLiteral("<lead> va prima di <column> e <trail>"), c.line);
                g->lead.push_back(std::move(c));
            } else if (n == QLatin1String("column") && !haveColumn) {
                g->column = std::move(c);
                haveColumn = true;
            } else if (n == QLatin1String("trail")) {
                g->trail.push_back(std::move(c));
            } else {
                fail(QStringLiteral("elemento <%1> sconosciuto o ripetuto in <grid>").arg(n), c.line);
            }
        }
        if (!haveColumn)
            fail(QStringLiteral("<grid> senza <column>"), g->line);
        double lead = 0, trail = 0;
        for (const auto& c : g->lead)
            lead += c.width;
        for (const auto& c : g->trail)
            trail += c.width;
        // Lead widths plus the wider of trail total and one repeated column must fit, with a 0.01
        // mm tolerance. With a 180 mm body, lead 70, trail 50 and column 60, the check is 70 + 60
        // = 130, which passes.
        if (lead + std::max(trail, g->column.width) > m_t->bodyWidth() + 0.01)
            fail(QStringLiteral("la griglia non sta nella larghezza della pagina"), g->line);
        std::vector<Node*> totals;
        // Aggregates are looked for in every column template; any found makes the grid invalid, so
        // grids never reach bindBand.
        for (auto* list : {&g->lead, &g->trail})
            for (GridColumn& c : *list)
                for (TextTemplate* t : {&c.title, &c.text, &c.fill, &c.color})
                    collectAggregates(*t, totals);
        for (TextTemplate* t : {&g->column.title, &g->column.text, &g->column.fill, &g->column.color})
            collectAggregates(*t, totals);
        if (!totals.empty())
            fail(QStringLiteral("i totali non sono ammessi in una griglia"), g->line);
        return g;
    }

    Band readBand(BandKind kind) {
        checkAttributes({"name", "height", "can-split", "start-new-page", "new-page-after", "repeat", "keep-with-next",
                         "first-page", "print-when", "restart-page-number"});
        Band b;
        b.kind = kind;
        b.line = line();
        // Unnamed bands take their kind's name, which error messages then show.
        b.name = has("name") ? attr("name") : bandKindName(kind);
        b.height = number("height", 0, 0, 1000);
        b.canSplit = flag("can-split", false);
        b.startNewPage = flag("start-new-page", false);
        b.newPageAfter = flag("new-page-after", false);
        // Only data and group headers may repeat; they also keep with the next band unless told
        // otherwise.
        const bool header = kind == BandKind::Header || kind == BandKind::GroupHeader;
        b.repeat = flag("repeat", false);
        if (b.repeat && !header)
            fail(QStringLiteral("'repeat' vale solo per le intestazioni"));
        b.keepWithNext = flag("keep-with-next", header);
        b.onFirstPage = flag("first-page", true);
        b.restartPageNumber = flag("restart-page-number", false);
        if (b.restartPageNumber && (kind == BandKind::PageHeader || kind == BandKind::PageFooter))
            fail(QStringLiteral("'restart-page-number' non vale per intestazione e piè di pagina"));
        b.printWhen = optionalExpression("print-when");
        // Each child is an item, checked against this band's height and the body width.
        while (m_xml.readNextStartElement())
            b.items.push_back(readItem(b));
        return b;
    }

    Item readItem(const Band& band) {
        Item it;
        it.line = line();
        const auto n = m_xml.name();
        // Read before the kind is known, so print-when works on every item kind.
        it.printWhen = optionalExpression("print-when");
        if (n == QLatin1String("text")) {
            checkAttributes({"name", "x", "y", "width", "height", "family", "size", "bold", "italic", "underline",
                             "align", "color", "grow", "wrap", "border", "fill", "print-when", "stretch", "shrink"});
            it.kind = Item::Kind::Text;
            it.style = m_t->font;
            // "color" and "bold" may be expressions: "[IF(...)]".
            const bool colourExpr = attr("color").contains(QLatin1Char('['));
            const QString bold = attr("bold").trimmed();
            // Any bold value other than true, false, 1 or 0 is parsed as an expression. For
            // example, bold="[Voto<6]" becomes an expression node.
            const bool boldExpr = has("bold") && bold != QLatin1String("true") && bold != QLatin1String("false") &&
                                  bold != QLatin1String("1") && bold != QLatin1String("0");
            readStyle(it.style, true);
            if (has("color")) {
                if (colourExpr)
                    it.color = textTemplate(attr("color"), "color");
                else
                    it.style.color = colour(attr("color"));
            }
            if (boldExpr)
                it.bold = expression(bold, "bold");
            else
                it.style.bold = flag("bold", it.style.bold);
            it.stretch = flag("stretch", false);
            it.shrink = flag("shrink", false);
            it.canGrow = flag("grow", false);
            it.wordWrap = flag("wrap", true);
            it.border = flag("border", false);
            // Width and height of at least 0.5 mm when given; missing ones stay 0.
            it.rect = QRectF(number("x", 0), number("y", 0), number("width", 0, 0.5), number("height", 0, 0.5));
            it.fill = readFill();
            it.name = attr("name");
            it.text = textTemplate(elementText(), "testo");
        } else if (n == QLatin1String("line")) {
            checkAttributes({"x1", "y1", "x2", "y2", "width", "color", "print-when"});
            it.kind = Item::Kind::Line;
            // A line keeps its end points as given, possibly running right to left; the bounds
            // check normalises a copy.
            it.rect = QRectF(QPointF(number("x1", 0), number("y1", 0)), QPointF(number("x2", 0), number("y2", 0)));
            it.strokeWidth = number("width", it.strokeWidth, 0, 10);
            if (has("color"))
                it.stroke = colour(attr("color"));
            m_xml.skipCurrentElement();
        } else if (n == QLatin1String("rect")) {
            checkAttributes(
                {"x", "y", "width", "height", "border", "fill", "color", "line-width", "print-when", "stretch"});
            it.kind = Item::Kind::Rect;
            it.stretch = flag("stretch", false);
            it.rect = QRectF(number("x", 0), number("y", 0), number("width", 0, 0.1), number("height", 0, 0.1));
            // Unlike text, a rectangle draws its border by default.
            it.border = flag("border", true);
            it.fill = readFill();
            it.strokeWidth = number("line-width", it.strokeWidth, 0, 10);
            if (has("color"))
                it.stroke = colour(attr("color"));
            m_xml.skipCurrentElement();
        } else if (n == QLatin1String("image")) {
            checkAttributes({"x", "y", "width", "height", "file", "print-when"});
            it.kind = Item::Kind::Image;
            it.rect = QRectF(number("x", 0), number("y", 0), number("width", 0, 0.5), number("height", 0, 0.5));
            readImage(it, required("file"));
            m_xml.skipCurrentElement();
        } else {
            fail(QStringLiteral("elemento <%1> sconosciuto in una banda").arg(n));
        }
        const QRectF r = it.rect.normalized();
        // Bounds use a 0.01 mm tolerance, so decimal sums such as 0.1 + 0.2 do not fail on
        // rounding. Right edge against body width, bottom against band height.
        if (r.right() > m_t->bodyWidth() + 0.01 || (r.bottom() > band.height + 0.01 && it.kind != Item::Kind::Line) ||
            (it.kind == Item::Kind::Line && r.bottom() > band.height + 0.01))
            fail(QStringLiteral("l'elemento esce dalla banda '%1' (alta %2 mm)").arg(band.name).arg(band.height),
                 it.line);
        return it;
    }

    // An image lives in the template's own folder or below it: a relative name without
    // "..", checked and decoded here so that printing never meets a missing file.
    void readImage(Item& it, const QString& name) {
        const QString n = name.trimmed();
        // Rejected as absolute: a leading slash or backslash, a drive letter such as "C:" in any
        // host path style, or whatever QDir calls absolute.
        const bool absolute = n.startsWith(QLatin1Char('/')) || n.startsWith(QLatin1Char('\\')) ||
                              (n.size() >= 2 && n[1] == QLatin1Char(':')) || QDir::isAbsolutePath(n);
        if (n.isEmpty() || absolute)
            fail(QStringLiteral("l'immagine '%1' deve stare nella cartella del modello (niente percorsi assoluti)")
                     .arg(name));
        // Split on both separators so that "..\x.png" is caught the same as "../x.png".
        const QStringList parts = n.split(QRegularExpression(QStringLiteral("[/\\\\]")));
        if (parts.contains(QStringLiteral("..")))
            fail(QStringLiteral("l'immagine '%1' deve stare nella cartella del modello (niente \"..\")").arg(name));
        // Names resolve against the template file's folder, so parseTemplate's fileName must
        // locate the file on disk.
        const QDir folder = QFileInfo(m_file).absoluteDir();
        const QFileInfo fi(folder, n);
        if (!fi.isFile())
            fail(QStringLiteral("immagine '%1' mancante").arg(name));
        // A link may not lead out of the folder either.
        const QString root = folder.canonicalPath();
        // Canonical paths resolve symbolic links, so a link inside the folder that points outside
        // it is rejected.
        if (!fi.canonicalFilePath().startsWith(root + QLatin1Char('/')))
            fail(QStringLiteral("l'immagine '%1' deve stare nella cartella del modello").arg(name));
        it.imageFile = fi.absoluteFilePath();
        QImageReader reader(it.imageFile);
        // Qt's allocation limit is in megabytes; larger decoded images fail to read and are
        // reported.
        reader.setAllocationLimit(64);
        it.image = reader.read();
        if (it.image.isNull())
            fail(QStringLiteral("immagine '%1' illeggibile: %2").arg(name, reader.errorString()));
    }

    // An absent fill gives an empty template. A non-blank constant fill must be a valid colour
    // now; fills with expressions are only evaluated when printing.
    TextTemplate readFill() {
        if (!has("fill"))
            return {};
        TextTemplate t = textTemplate(attr("fill"), "fill");
        if (t.isConstant() && !t.constantText().trimmed().isEmpty())
            colour(t.constantText());
        return t;
    }

    // The element's text: each line trimmed, blank first and last lines dropped.
    QString elementText() {
        // A child element inside the text is an XML error and fails here.
        const QString raw = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail(xmlError());
        QStringList lines = raw.split(QLatin1Char('\n'));
        for (QString& l : lines)
            l = l.trimmed();
        while (!lines.isEmpty() && lines.front().isEmpty())
            lines.pop_front();
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.pop_back();
        // Inner blank lines stay. "\n   Totale\n   [x]\n  " becomes "Totale\n[x]".
        return lines.join(QLatin1Char('\n'));
    }

    // --- Aggregates --------------------------------------------------------------------

    const Section* findSection(const std::vector<Section>& list, const QString& name) const {
        // Depth-first in document order, case-insensitive, descending only into data sections'
        // details. The first match wins.
        for (const Section& s : list) {
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return &s;
            if (s.data)
                if (const Section* d = findSection(s.data->details, name))
                    return d;
        }
        return nullptr;
    }

    // Collects aggregate nodes from each item's text, fill, colour, print-when and bold, and from
    // the band's own print-when. Each node gets the index of the slot appended to m_t->aggregates.
    void bindBand(Band& b, const Section* section, int group) {
        std::vector<Node*> nodes;
        for (Item& it : b.items) {
            collectAggregates(it.text, nodes);
            collectAggregates(it.fill, nodes);
            collectAggregates(it.color, nodes);
            for (Node* n : {it.printWhen.get(), it.bold.get()})
                if (n)
                    collectAggregates(*n, nodes);
        }
        if (b.printWhen)
            collectAggregates(*b.printWhen, nodes);
        for (Node* n : nodes) {
            AggregateSlot slot;
            slot.agg = n->agg;
            // Null when the aggregate has no argument.
            slot.arg = n->args.empty() ? nullptr : n->args[0].get();
            slot.group = group;
            slot.section = section;
            // A named total refers to the whole named data section (group -1), wherever this band
            // sits. An unnamed one totals the enclosing section at `group`.
            if (!n->name.isEmpty()) {
                slot.section = findSection(m_t->body, n->name);
                slot.group = -1;
                if (!slot.section || slot.section->kind != Section::Kind::Data)
                    fail(QStringLiteral("sezione di dati '%1' inesistente").arg(n->name), b.line);
            } else if (!section) {
                fail(QStringLiteral(
                         "un totale fuori da una sezione di dati deve nominarla, per esempio SUM(x, 'alunni')"),
                     b.line);
            }
            n->slot = int(m_t->aggregates.size());
            m_t->aggregates.push_back(slot);
        }
    }

    // A section's own band (title, summary or child) is bound with no section, even inside a data
    // section's details, so its totals must name one.
    void bindSections(std::vector<Section>& list) {
        for (Section& s : list) {
            if (s.band)
                bindBand(*s.band, nullptr, -1);
            if (!s.data)
                continue;
            DataSection& d = *s.data;
            // Header, footer, no-data and the data band total over the whole section (group -1).
            // Group bands total per group index g.
            for (auto* b : {&d.header, &d.footer, &d.noData})
                if (*b)
                    bindBand(**b, &s, -1);
            bindBand(d.band, &s, -1);
            for (size_t g = 0; g < d.groups.size(); ++g) {
                if (d.groups[g].header)
                    bindBand(*d.groups[g].header, &s, int(g));
                if (d.groups[g].footer)
                    bindBand(*d.groups[g].footer, &s, int(g));
            }
            bindSections(d.details);
        }
    }

    // Page bands are bound first with no section, so their totals must name a data section.
    void assignAggregates() {
        if (m_t->pageHeader)
            bindBand(*m_t->pageHeader, nullptr, -1);
        if (m_t->pageFooter)
            bindBand(*m_t->pageFooter, nullptr, -1);
        bindSections(m_t->body);
    }

    // Reads the bytes handed to the constructor; its line number is what fail reports by default.
    QXmlStreamReader m_xml;
    QString m_file;
    // May be null; then only the global function registry is consulted.
    const FunctionRegistry* m_extra;
    ParseEnv m_env;
    // Built by read() and handed to the caller when it returns; isDataSet reads it in between.
    std::unique_ptr<Template> m_t;
    // Lowercased section names already used, for the case-insensitive uniqueness check.
    QSet<QString> m_sectionNames;
    int m_dataNesting = 0;
};

} // namespace

// These names are the defaults for unnamed bands and appear in error messages.
QString bandKindName(BandKind kind) {
    switch (kind) {
    case BandKind::PageHeader: return QStringLiteral("pageHeader");
    case BandKind::PageFooter: return QStringLiteral("pageFooter");
    case BandKind::Title: return QStringLiteral("title");
    case BandKind::Summary: return QStringLiteral("summary");
    case BandKind::Header: return QStringLiteral("header");
    case BandKind::Footer: return QStringLiteral("footer");
    case BandKind::GroupHeader: return QStringLiteral("groupHeader");
    case BandKind::GroupFooter: return QStringLiteral("groupFooter");
    case BandKind::Data: return QStringLiteral("data");
    case BandKind::NoData: return QStringLiteral("noData");
    case BandKind::Child: return QStringLiteral("band");
    case BandKind::CrossHeader: return QStringLiteral("crossHeader");
    case BandKind::CrossRow: return QStringLiteral("crossRow");
    case BandKind::GridHeader: return QStringLiteral("gridHeader");
    case BandKind::GridRow: return QStringLiteral("gridRow");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

// fileName is used for error messages and as the base folder for image files; nothing is read from
// it here.
std::unique_ptr<Template> parseTemplate(const QByteArray& xml, const QString& fileName, const FunctionRegistry* extra) {
    Reader r(xml, fileName, extra);
    return r.read();
}

std::unique_ptr<Template> loadTemplate(const QString& fileName, const FunctionRegistry* extra) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw TemplateError(fileName, 0, QStringLiteral("impossibile aprire il file: %1").arg(f.errorString()));
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (f.size() > kMaxTemplateBytes)
        throw TemplateError(fileName, 0, QStringLiteral("file troppo grande per un modello di stampa"));
    return parseTemplate(f.readAll(), fileName, extra);
}

// Stops at the first use whose data set is missing from the binding, or whose field that set
// lacks. Data set names go through the template's sourceOf before lookup.
void checkTemplate(const Template& t, const DataBinding& data) {
    for (const auto& u : t.uses) {
        DataSet* set = data.find(t.sourceOf(u.dataSet));
        if (!set)
            throw TemplateError(t.fileName, u.line,
                                QStringLiteral("l'archivio dati '%1' non esiste").arg(t.sourceOf(u.dataSet)));
        if (!u.field.isEmpty() && !set->hasField(u.field))
            throw TemplateError(
                t.fileName, u.line,
                QStringLiteral("il campo '%1' non esiste nell'archivio dati '%2'").arg(u.field, u.dataSet));
    }
}

} // namespace rpt
