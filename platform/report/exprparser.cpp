/*
 * Turns expression source into Node trees. A Lexer cuts the text into tokens, and a
 * recursive-descent Parser builds the tree with one method per precedence level: or (lowest), and,
 * not, a single comparison, &, + and -, then *, /, div and mod, then unary minus, down to
 * literals, names, fields and calls. Calls are resolved as IF, an aggregate, a built-in from
 * kBuiltins, then a host function through ParseEnv. parseTextTemplate cuts a text into literal
 * runs and bracketed holes, running a bracket-mode Parser from each '[' and resuming after its
 * ']'. The help tables also feed the editor's lists.
 */
#include "platform/report/expr.h"

#include <algorithm>

namespace rpt {

namespace {

// One token: its kind; its text (string contents without the quotes, the operator's spelling, or
// the name); the value for Number; and the offset where it starts.
struct Token {
    enum class Type { End, Number, String, Name, QuotedName, Op, LParen, RParen, Comma, Dot, RBracket };
    Type type = Type::End;
    QString text;
    double number = 0;
    int position = 0;
};

// isBuiltinFunction accepts minArgs..maxArgs arguments; equal bounds mean a fixed count.
struct BuiltinSpec {
    const char* name;
    int minArgs;
    int maxArgs;
    const char* help; // what the editor's dictionary shows: the call, "/", what it gives
};

// Functions every template may call; the aggregates are handled apart.
constexpr BuiltinSpec kBuiltins[] = {
    {"UPPER", 1, 1, "UPPER(<Testo>)/Il testo in maiuscolo."},
    {"LOWER", 1, 1, "LOWER(<Testo>)/Il testo in minuscolo."},
    {"TRIM", 1, 1, "TRIM(<Testo>)/Il testo senza spazi all'inizio e alla fine."},
    {"LENGTH", 1, 1, "LENGTH(<Testo>)/Il numero di caratteri del testo."},
    {"COPY", 2, 3, "COPY(<Testo>, <Da>, <Quanti>)/Una parte del testo, dal carattere <Da> (il primo è 1)."},
    {"POS", 2, 2, "POS(<Cerca>, <Testo>)/La posizione di <Cerca> nel testo (0 se manca)."},
    {"STR", 1, 1, "STR(<Valore>)/Il valore come testo."},
    {"FORMATNUM", 2, 2, "FORMATNUM(<Numero>, <Decimali>)/Il numero con la virgola e i decimali chiesti."},
    {"FORMATDATE", 2, 2,
     "FORMATDATE(<Data>, <Formato>)/La data scritta secondo il formato, per esempio 'd MMMM yyyy'."},
    {"ROUND", 1, 2, "ROUND(<Numero>, <Decimali>)/Il numero arrotondato (le metà per eccesso)."},
    {"TRUNC", 1, 1, "TRUNC(<Numero>)/La parte intera del numero."},
    {"ABS", 1, 1, "ABS(<Numero>)/Il valore assoluto."},
    {"ISNULL", 1, 1, "ISNULL(<Valore>)/Vero se il valore manca o è un testo vuoto."},
    {"COALESCE", 2, 2, "COALESCE(<Valore>, <Altrimenti>)/Il valore, o <Altrimenti> quando manca."},
    {"TOTALLINES", 1, 1, "TOTALLINES('<Sezione>')/Le righe stampate dalla sezione di dati (modelli a due passate)."},
    {"VAL", 1, 1, "VAL(<Testo>)/Il numero scritto nel testo."},
    {"LOOKUP", 4, 4,
     "LOOKUP('<Archivio>', '<Campo chiave>', <Valore>, '<Campo>')/Il <Campo> della prima riga dell'archivio "
     "il cui campo chiave vale <Valore>."},
    {"DATE", 3, 3, "DATE(<Anno>, <Mese>, <Giorno>)/La data di quel giorno."},
    {"MONTHNAME", 1, 1, "MONTHNAME(<Data o mese>)/Il nome italiano del mese."},
};

// The words of an expression that are not data: conditions, totals and the report's own values.
constexpr const char* kOtherHelp[] = {
    "IF(<Condizione>, <Se vero>, <Se falso>)/Il secondo o il terzo valore secondo la condizione.",
    "SUM(<Valore>, '<Sezione>')/La somma del valore sulle righe della sezione di dati.",
    "COUNT('<Sezione>')/Il numero di righe della sezione di dati.",
    "AVG(<Valore>, '<Sezione>')/La media del valore sulle righe della sezione di dati.",
    "MIN(<Valore>, '<Sezione>')/Il valore più piccolo sulle righe della sezione di dati.",
    "MAX(<Valore>, '<Sezione>')/Il valore più grande sulle righe della sezione di dati.",
};

// Name and description pairs for builtinVariableHelp; they only describe the variables, whose
// values come from the EvalContext.
constexpr const char* kVariableHelp[][2] = {
    {"PAGE", "Il numero della pagina."},
    {"TOTALPAGES", "Il numero delle pagine del documento."},
    {"LINE", "Il numero della riga nella sezione di dati che si sta stampando."},
    {"DATE", "La data di stampa."},
    {"TIME", "L'ora di stampa (ore:minuti)."},
    {"FINALPASS", "Vero nell'ultima passata di un modello a due passate."},
};

// Holds the text by reference, so the text must outlive the lexer. The start offset lets a
// template hole be read in place, with token positions staying offsets in the whole text.
class Lexer {
public:
    Lexer(const QString& text, int pos, bool stopAtBracket)
        : m_text(text), m_pos(pos), m_stopAtBracket(stopAtBracket) {}

    // Blanks between tokens are skipped. At the end of the text an End token is returned with
    // position equal to the text length, and further calls keep returning it.
    Token next() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        Token t;
        t.position = m_pos;
        if (m_pos >= m_text.size())
            return t;
        const QChar c = m_text[m_pos];
        // A number is digits with an optional fraction, and the '.' joins only when a digit
        // follows. '3.5' is one Number, but '3.' is Number 3 and then a Dot. No sign, exponent or
        // leading '.' is read; a minus is a separate Op token.
        if (c.isDigit()) {
            int end = m_pos;
            while (end < m_text.size() && m_text[end].isDigit())
                ++end;
            if (end + 1 < m_text.size() && m_text[end] == QLatin1Char('.') && m_text[end + 1].isDigit()) {
                ++end;
                while (end < m_text.size() && m_text[end].isDigit())
                    ++end;
            }
            t.type = Token::Type::Number;
            t.text = m_text.mid(m_pos, end - m_pos);
            t.number = t.text.toDouble();
            m_pos = end;
            return t;
        }
        // Names start with a letter or '_' and go on through letters, digits and '_'. Keywords
        // such as and, or, div and mod come out as Names too and are told apart later by
        // isKeyword.
        if (c.isLetter() || c == QLatin1Char('_')) {
            int end = m_pos;
            while (end < m_text.size() && (m_text[end].isLetterOrNumber() || m_text[end] == QLatin1Char('_')))
                ++end;
            t.type = Token::Type::Name;
            t.text = m_text.mid(m_pos, end - m_pos);
            m_pos = end;
            return t;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // 'text' is a string, "name" a name with blanks; a doubled quote stands for one.
            QString s;
            int p = m_pos + 1;
            for (;;) {
                // An unclosed quote is reported at the offset of the opening quote. 'l''anno'
                // reads as the string l'anno.
                if (p >= m_text.size())
                    throw ParseError{c == QLatin1Char('\'') ? QStringLiteral("testo tra apici non chiuso")
                                                            : QStringLiteral("nome tra virgolette non chiuso"),
                                     m_pos};
                if (m_text[p] == c) {
                    if (p + 1 < m_text.size() && m_text[p + 1] == c) {
                        s += c;
                        p += 2;
                        continue;
                    }
                    break;
                }
                s += m_text[p++];
            }
            t.type = c == QLatin1Char('\'') ? Token::Type::String : Token::Type::QuotedName;
            t.text = s;
            // Moves past the closing quote.
            m_pos = p + 1;
            return t;
        }
        // The character is consumed before the switch, so single-character tokens need no further
        // step, and the error below still points at the bad character through t.position.
        ++m_pos;
        switch (c.unicode()) {
        case '(': t.type = Token::Type::LParen; return t;
        case ')': t.type = Token::Type::RParen; return t;
        case ',': t.type = Token::Type::Comma; return t;
        case '.': t.type = Token::Type::Dot; return t;
        case ']':
            // ']' closes a template hole only in bracket mode; in a plain expression it falls
            // through to the unexpected-character error.
            if (m_stopAtBracket) {
                t.type = Token::Type::RBracket;
                return t;
            }
            break;
        case '+':
        case '-':
        case '*':
        case '/':
        case '&':
        case '=':
            t.type = Token::Type::Op;
            t.text = c;
            return t;
        // '<' takes a following '>' or '=' to form '<>' or '<=', while '>' takes only '='. The
        // other operators are one character each, so '==' lexes as two '=' tokens.
        case '<':
            t.type = Token::Type::Op;
            t.text = c;
            if (m_pos < m_text.size() && (m_text[m_pos] == QLatin1Char('>') || m_text[m_pos] == QLatin1Char('='))) {
                t.text += m_text[m_pos];
                ++m_pos;
            }
            return t;
        case '>':
            t.type = Token::Type::Op;
            t.text = c;
            if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('=')) {
                t.text += m_text[m_pos];
                ++m_pos;
            }
            return t;
        default: break;
        }
        throw ParseError{QStringLiteral("carattere inatteso '%1'").arg(c), t.position};
    }

    // After a ']' token this is the offset just past it, where parseTextTemplate resumes.
    int position() const { return m_pos; }

private:
    const QString& m_text;
    int m_pos;
    bool m_stopAtBracket;
};

// Keywords match in any case: AND, And and and are the same word.
bool isKeyword(const Token& t, const char* word) {
    return t.type == Token::Type::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Limits that keep parsing, evaluating and freeing an expression within the stack: how
// deeply sub-expressions may nest (parentheses, arguments, signs) and how deep the tree of
// a whole expression may grow (long chains of operators included).
constexpr int kMaxNesting = 200;
constexpr int kMaxTreeDepth = 500;

// Keeps one token of lookahead in m_tok. Each level parses the next tighter level for its
// operands. m_nesting, counted by Nest guards, and the depth recorded by finish together bound the
// recursion of parsing, and of the later recursive evaluation and destruction of the tree.
class Parser {
public:
    Parser(const QString& text, int pos, bool inBrackets, const ParseEnv& env)
        : m_lexer(text, pos, inBrackets), m_env(env), m_inBrackets(inBrackets) {
        // Reads the first token, which every parse method expects to find already in m_tok.
        advance();
    }

    std::unique_ptr<Node> parseAll() {
        auto n = parseOr();
        // In bracket mode the hole must end with ']'. Running out of text gets its own message;
        // any other leftover token is reported as unexpected at its position.
        if (m_inBrackets) {
            if (m_tok.type != Token::Type::RBracket)
                throw ParseError{m_tok.type == Token::Type::End ? QStringLiteral("espressione non chiusa: manca ']'")
                                                                : unexpected(),
                                 m_tok.position};
        } else if (m_tok.type != Token::Type::End) {
            throw ParseError{unexpected(), m_tok.position};
        }
        return n;
    }

    int endPosition() const { return m_lexer.position(); }

private:
    void advance() { m_tok = m_lexer.next(); }

    // Builds the message for the current token, spelling out punctuation tokens whose text is
    // empty.
    QString unexpected() const {
        if (m_tok.type == Token::Type::End)
            return QStringLiteral("espressione incompleta");
        if (m_tok.type == Token::Type::RBracket)
            return QStringLiteral("']' inattesa");
        return QStringLiteral("'%1' inatteso").arg(m_tok.text.isEmpty() ? tokenText() : m_tok.text);
    }

    QString tokenText() const {
        switch (m_tok.type) {
        case Token::Type::LParen: return QStringLiteral("(");
        case Token::Type::RParen: return QStringLiteral(")");
        case Token::Type::Comma: return QStringLiteral(",");
        case Token::Type::Dot: return QStringLiteral(".");
        default: return QString();
        }
    }

    // The new node has depth 1 and no arguments; callers attach the arguments and then pass it
    // through finish.
    static std::unique_ptr<Node> make(Node::Kind kind, int position) {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->position = position;
        return n;
    }

    // Records the depth of a node built over its arguments; refuses a tree too deep.
    std::unique_ptr<Node> finish(std::unique_ptr<Node> n) {
        // Depth is one more than the deepest argument, and leaves keep 1. In 1 + 2 + 3 the inner
        // Add has depth 2 and the outer 3, so a flat chain of 500 operators reaches 501 and is
        // refused without any parentheses.
        for (const auto& a : n->args)
            n->depth = std::max(n->depth, a->depth + 1);
        if (n->depth > kMaxTreeDepth)
            throw ParseError{QStringLiteral("espressione troppo lunga o annidata"), n->position};
        return n;
    }

    // Counts one level of nesting while it lives.
    class Nest {
    public:
        // One level is added for the guard's lifetime; the destructor gives it back when the parse
        // method returns or a ParseError unwinds through it.
        Nest(Parser& p) : m_p(p) {
            if (++m_p.m_nesting > kMaxNesting)
                throw ParseError{QStringLiteral("espressione annidata troppo a fondo"), m_p.m_tok.position};
        }
        ~Nest() { --m_p.m_nesting; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;

    private:
        Parser& m_p;
    };

    // Builds an operator node over both operands and depth-checks it through finish.
    std::unique_ptr<Node> binary(Node::Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b, int pos) {
        auto n = make(Node::Kind::Binary, pos);
        n->op = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return finish(std::move(n));
    }

    // Entered for the whole expression, for each parenthesised group and for each call argument,
    // so its guard counts those levels. or groups to the left: a or b or c is (a or b) or c.
    std::unique_ptr<Node> parseOr() {
        const Nest nest(*this);
        auto left = parseAnd();
        while (isKeyword(m_tok, "or")) {
            const int pos = m_tok.position;
            advance();
            left = binary(Node::Op::Or, std::move(left), parseAnd(), pos);
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd() {
        auto left = parseNot();
        while (isKeyword(m_tok, "and")) {
            const int pos = m_tok.position;
            advance();
            left = binary(Node::Op::And, std::move(left), parseNot(), pos);
        }
        return left;
    }

    // 'not not x' recurses once per not, each under its own guard. not binds looser than
    // comparisons, so not a = b negates a = b.
    std::unique_ptr<Node> parseNot() {
        if (isKeyword(m_tok, "not")) {
            const Nest nest(*this);
            auto n = make(Node::Kind::Not, m_tok.position);
            advance();
            n->args.push_back(parseNot());
            return finish(std::move(n));
        }
        return parseCompare();
    }

    // Takes at most one comparison, with no loop. In a < b < c the second '<' is left over and
    // rejected by whatever parses next.
    std::unique_ptr<Node> parseCompare() {
        auto left = parseConcat();
        if (m_tok.type == Token::Type::Op) {
            static const QList<QPair<QString, Node::Op>> ops = {
                {QStringLiteral("="), Node::Op::Eq},  {QStringLiteral("<>"), Node::Op::Ne},
                {QStringLiteral("<"), Node::Op::Lt},  {QStringLiteral(">"), Node::Op::Gt},
                {QStringLiteral("<="), Node::Op::Le}, {QStringLiteral(">="), Node::Op::Ge}};
            for (const auto& [text, op] : ops) {
                if (m_tok.text == text) {
                    const int pos = m_tok.position;
                    advance();
                    return binary(op, std::move(left), parseConcat(), pos);
                }
            }
        }
        return left;
    }

    // & sits below + and -, so 'Tot: ' & 1 + 2 joins the text with 3.
    std::unique_ptr<Node> parseConcat() {
        auto left = parseAdd();
        while (m_tok.type == Token::Type::Op && m_tok.text == QLatin1String("&")) {
            const int pos = m_tok.position;
            advance();
            left = binary(Node::Op::Join, std::move(left), parseAdd(), pos);
        }
        return left;
    }

    std::unique_ptr<Node> parseAdd() {
        auto left = parseMul();
        while (m_tok.type == Token::Type::Op &&
               (m_tok.text == QLatin1String("+") || m_tok.text == QLatin1String("-"))) {
            const Node::Op op = m_tok.text == QLatin1String("+") ? Node::Op::Add : Node::Op::Sub;
            const int pos = m_tok.position;
            advance();
            left = binary(op, std::move(left), parseMul(), pos);
        }
        return left;
    }

    // *, /, div and mod share one level and group to the left, so 8 / 4 / 2 is 1.
    std::unique_ptr<Node> parseMul() {
        auto left = parseUnary();
        for (;;) {
            Node::Op op;
            if (m_tok.type == Token::Type::Op && m_tok.text == QLatin1String("*"))
                op = Node::Op::Mul;
            else if (m_tok.type == Token::Type::Op && m_tok.text == QLatin1String("/"))
                op = Node::Op::Div;
            else if (isKeyword(m_tok, "div"))
                op = Node::Op::IntDiv;
            else if (isKeyword(m_tok, "mod"))
                op = Node::Op::Mod;
            else
                return left;
            const int pos = m_tok.position;
            advance();
            left = binary(op, std::move(left), parseUnary(), pos);
        }
    }

    // Unary minus binds tighter than *, so -a * b is (-a) * b. Each repeated minus nests one more
    // Neg under its own guard.
    std::unique_ptr<Node> parseUnary() {
        if (m_tok.type == Token::Type::Op && m_tok.text == QLatin1String("-")) {
            const Nest nest(*this);
            auto n = make(Node::Kind::Neg, m_tok.position);
            advance();
            n->args.push_back(parseUnary());
            return finish(std::move(n));
        }
        return parsePrimary();
    }

    // Consumes the token when it has the wanted type; otherwise throws with what was expected and
    // what was found.
    void expect(Token::Type type, const QString& what) {
        if (m_tok.type != type)
            throw ParseError{QStringLiteral("atteso %1, trovato %2").arg(what, describe()), m_tok.position};
        advance();
    }

    QString describe() const {
        switch (m_tok.type) {
        case Token::Type::End: return QStringLiteral("la fine");
        case Token::Type::RBracket: return QStringLiteral("']'");
        default: return QStringLiteral("'%1'").arg(m_tok.text.isEmpty() ? tokenText() : m_tok.text);
        }
    }

    // The token is copied because advance overwrites m_tok.
    std::unique_ptr<Node> parsePrimary() {
        const Token t = m_tok;
        switch (t.type) {
        case Token::Type::Number: {
            advance();
            auto n = make(Node::Kind::Literal, t.position);
            n->value = Value(t.number);
            return n;
        }
        case Token::Type::String: {
            advance();
            auto n = make(Node::Kind::Literal, t.position);
            n->value = Value(t.text);
            return n;
        }
        // Parentheses leave no node of their own; the inner tree, already depth-checked, is
        // returned as it is.
        case Token::Type::LParen: {
            advance();
            auto n = parseOr();
            expect(Token::Type::RParen, QStringLiteral("')'"));
            return n;
        }
        // A double-quoted name always becomes a variable, never a field or a call. A '.' or '('
        // after it is left for the caller to reject.
        case Token::Type::QuotedName: {
            advance();
            auto n = make(Node::Kind::Variable, t.position);
            n->name = t.text;
            return n;
        }
        case Token::Type::Name: break;
        default: throw ParseError{unexpected(), t.position};
        }
        advance();
        // For dataSet.field, the part after the dot may be a bare or double-quoted name. The data
        // set must be declared through ParseEnv, and with no isDataSet callback every field
        // reference is refused.
        if (m_tok.type == Token::Type::Dot) {
            advance();
            if (m_tok.type != Token::Type::Name && m_tok.type != Token::Type::QuotedName)
                throw ParseError{QStringLiteral("atteso il nome di un campo dopo '%1.'").arg(t.text), m_tok.position};
            if (!m_env.isDataSet || !m_env.isDataSet(t.text))
                throw ParseError{QStringLiteral("archivio dati '%1' non dichiarato").arg(t.text), t.position};
            auto n = make(Node::Kind::Field, t.position);
            n->dataSet = t.text;
            n->name = m_tok.text;
            advance();
            return n;
        }
        // Call nodes go through finish so their arguments count toward the depth limit.
        if (m_tok.type == Token::Type::LParen)
            return finish(parseCall(t));
        // true and false become literals in any case, but only when no '.' or '(' follows, since
        // those were checked first.
        if (isKeyword(t, "true") || isKeyword(t, "false")) {
            auto n = make(Node::Kind::Literal, t.position);
            n->value = Value(isKeyword(t, "true"));
            return n;
        }
        // Any other bare name becomes a Variable node; the parser does not check that it exists.
        auto n = make(Node::Kind::Variable, t.position);
        n->name = t.text;
        return n;
    }

    std::unique_ptr<Node> parseCall(const Token& nameTok) {
        advance(); // (
        std::vector<std::unique_ptr<Node>> args;
        // An empty list is accepted right after '(', so f() has zero arguments. A trailing comma
        // fails, because parseOr then meets ')'.
        if (m_tok.type != Token::Type::RParen) {
            for (;;) {
                args.push_back(parseOr());
                if (m_tok.type == Token::Type::Comma) {
                    advance();
                    continue;
                }
                break;
            }
        }
        expect(Token::Type::RParen, QStringLiteral("')' o ','"));
        // Upper-casing makes IF, the aggregates and the built-ins match in any case; the host
        // lookup below gets the name as written.
        const QString upper = nameTok.text.toUpper();
        const int argc = int(args.size());
        QString why;

        // Names are tried in a fixed order: IF, the aggregates, the built-ins, then host
        // functions. A name matching any of the first three never reaches the host.
        if (upper == QLatin1String("IF")) {
            if (argc != 3)
                throw ParseError{QStringLiteral("IF vuole 3 argomenti, ne ha %1").arg(argc), nameTok.position};
            auto n = make(Node::Kind::If, nameTok.position);
            n->args = std::move(args);
            return n;
        }
        static const QList<QPair<QString, Node::Agg>> aggs = {{QStringLiteral("SUM"), Node::Agg::Sum},
                                                              {QStringLiteral("COUNT"), Node::Agg::Count},
                                                              {QStringLiteral("AVG"), Node::Agg::Avg},
                                                              {QStringLiteral("MIN"), Node::Agg::Min},
                                                              {QStringLiteral("MAX"), Node::Agg::Max}};
        // SUM(x, 'righe') keeps x as its only argument and takes righe as the section. COUNT() has
        // no arguments and an empty section name.
        for (const auto& [aname, agg] : aggs) {
            if (upper != aname)
                continue;
            // SUM(expr [, 'section']); COUNT([ 'section' ]).
            const int valueArgs = agg == Node::Agg::Count ? 0 : 1;
            if (argc < valueArgs || argc > valueArgs + 1)
                throw ParseError{QStringLiteral("%1 vuole %2 argomenti")
                                     .arg(aname, valueArgs ? QStringLiteral("1 o 2") : QStringLiteral("0 o 1")),
                                 nameTok.position};
            auto n = make(Node::Kind::Aggregate, nameTok.position);
            n->agg = agg;
            if (argc > valueArgs) {
                const Node& sec = *args[size_t(valueArgs)];
                // The section must be written as a quoted string, not an expression that yields
                // one, because it is fixed at parse time.
                if (sec.kind != Node::Kind::Literal || !sec.value.isText())
                    throw ParseError{QStringLiteral("il nome della sezione di %1 va scritto tra apici").arg(aname),
                                     sec.position};
                n->name = sec.value.toText();
                // When a section is given, it is the last argument, so pop_back removes exactly
                // it.
                args.pop_back();
            }
            n->args = std::move(args);
            return n;
        }
        if (isBuiltinFunction(upper, argc, &why)) {
            auto n = make(Node::Kind::Builtin, nameTok.position);
            n->name = upper;
            n->args = std::move(args);
            return n;
        }
        // A known built-in called with the wrong count stops here with the count message instead
        // of falling through to host functions.
        if (!why.isEmpty())
            throw ParseError{why, nameTok.position};
        // The host callback may set why to its own message. Without a callback, every remaining
        // name is unknown.
        if (m_env.isUserFunction && m_env.isUserFunction(nameTok.text, argc, &why)) {
            auto n = make(Node::Kind::User, nameTok.position);
            n->name = nameTok.text;
            n->args = std::move(args);
            return n;
        }
        // The host's message is preferred when it gave one.
        throw ParseError{why.isEmpty() ? QStringLiteral("funzione sconosciuta '%1'").arg(nameTok.text) : why,
                         nameTok.position};
    }

    Lexer m_lexer;
    const ParseEnv& m_env;
    bool m_inBrackets;
    int m_nesting = 0;
    Token m_tok;
};

} // namespace

// An unknown name returns false and leaves why untouched, which is how parseCall tells a wrong
// count from an unknown name. COPY with one argument sets "COPY vuole da 2 a 3 argomenti, ne ha
// 1".
bool isBuiltinFunction(const QString& upperName, int argc, QString* why) {
    for (const auto& b : kBuiltins) {
        if (upperName == QLatin1String(b.name)) {
            if (argc >= b.minArgs && argc <= b.maxArgs)
                return true;
            if (why)
                *why = b.minArgs == b.maxArgs
                           ? QStringLiteral("%1 vuole %2 argomenti, ne ha %3").arg(upperName).arg(b.minArgs).arg(argc)
                           : QStringLiteral("%1 vuole da %2 a %3 argomenti, ne ha %4")
                                 .arg(upperName)
                                 .arg(b.minArgs)
                                 .arg(b.maxArgs)
                                 .arg(argc);
            return false;
        }
    }
    return false;
}

// Parses the whole text in plain mode, where ']' is an error and the expression must run to the
// end.
std::unique_ptr<Node> parseExpression(const QString& text, const ParseEnv& env) {
    Parser p(text, 0, false, env);
    return p.parseAll();
}

// Walks the text once, collecting literal characters until an unescaped '['. 'Pag. [PAGE] di [[n]'
// gives the literal 'Pag. ', a PAGE hole and the literal ' di [n]'.
TextTemplate parseTextTemplate(const QString& text, const ParseEnv& env) {
    TextTemplate t;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('[')) {
            // Only '[' is escaped by doubling; a ']' outside a hole is plain text.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
                literal += c;
                i += 2;
                continue;
            }
            if (!literal.isEmpty()) {
                t.parts.push_back({literal, nullptr});
                literal.clear();
            }
            // The hole's parser reads the same text from just after '[', so its error positions
            // are offsets in the whole template. parseAll throws if the hole is never closed.
            Parser p(text, i + 1, true, env);
            TextTemplate::Part part;
            part.expr = p.parseAll();
            t.parts.push_back(std::move(part));
            // Resumes just past the hole's ']'.
            i = p.endPosition();
            continue;
        }
        literal += c;
        ++i;
    }
    if (!literal.isEmpty())
        t.parts.push_back({literal, nullptr});
    return t;
}

// An empty template is constant too.
bool TextTemplate::isConstant() const {
    for (const auto& p : parts)
        if (p.expr)
            return false;
    return true;
}

// Expression parts carry an empty literal, so this is the full text only when isConstant holds.
QString TextTemplate::constantText() const {
    QString s;
    for (const auto& p : parts)
        s += p.literal;
    return s;
}

// Pre-order: a node comes before its arguments, and an aggregate inside another aggregate's
// argument is collected too.
void collectAggregates(Node& node, std::vector<Node*>& out) {
    if (node.kind == Node::Kind::Aggregate)
        out.push_back(&node);
    for (auto& a : node.args)
        collectAggregates(*a, out);
}

void collectAggregates(TextTemplate& text, std::vector<Node*>& out) {
    for (auto& p : text.parts)
        if (p.expr)
            collectAggregates(*p.expr, out);
}

// The same pre-order walk, keeping the nodes of one kind.
void collectNodes(const Node& node, Node::Kind kind, std::vector<const Node*>& out) {
    if (node.kind == kind)
        out.push_back(&node);
    for (const auto& a : node.args)
        collectNodes(*a, kind, out);
}

// IF and the totals come first, each named by its text before '('; the built-ins follow in table
// order.
QList<NameHelp> builtinFunctionHelp() {
    QList<NameHelp> out;
    for (const char* text : kOtherHelp) {
        const QString t = QString::fromUtf8(text);
        out.append({t.section(QLatin1Char('('), 0, 0), t});
    }
    for (const auto& b : kBuiltins)
        out.append({QString::fromLatin1(b.name), QString::fromUtf8(b.help)});
    return out;
}

// One entry per row of kVariableHelp, with name and text as written there.
QList<NameHelp> builtinVariableHelp() {
    QList<NameHelp> out;
    for (const auto& v : kVariableHelp)
        out.append({QString::fromLatin1(v[0]), QString::fromUtf8(v[1])});
    return out;
}

} // namespace rpt
