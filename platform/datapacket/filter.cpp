/*
 * Compiles a filter text such as "Eta >= 18 and not Nome is null" against a list of fields into a
 * tree of FilterNode, then evaluates that tree for one slot of a ColumnStore. Parser is a
 * recursive-descent parser: OR binds loosest, then AND, then NOT and parentheses, then a single
 * comparison. Field names are resolved to column indexes while parsing, and constants are
 * converted once to the storage of the field they meet, so evaluation only reads columns.
 * Evaluation uses three-valued logic, in which any comparison with a null is Unknown, and a row
 * matches only on True. Every syntax or type error throws dpk::Error quoting the text and a
 * 1-based position.
 */
#include "platform/datapacket/filter.h"

#include "platform/datapacket/error.h"
#include "platform/datapacket/storage.h"
#include "platform/datapacket/textvalue.h"

#include <QDate>

#include <cmath>

namespace dpk {
namespace detail {

namespace {

// Minus is its own token so parseOperand can accept "- 5" with a space. Op tokens carry their
// comparison in Token::op.
enum class Tok { End, Ident, Number, String, Op, LParen, RParen, Minus };
enum class CmpOp { Eq, Ne, Lt, Gt, Le, Ge };

struct Token {
    Tok kind = Tok::End;
    QString text;
    CmpOp op = CmpOp::Eq;
    qsizetype pos = 0; // 0-based
};

// Three-valued result of a condition.
enum Truth : std::int8_t { False = 0, True = 1, Unknown = 2 };

} // namespace

// An operand of a comparison: a field, or a constant already converted to the storage of
// the field it meets (or kept as written when it meets another constant).
struct Operand {
    // A constant is either a quoted string, whose constantIsNumber is false, or an unquoted
    // number. The two are compared differently when a field is on the other side.
    int column = -1; // -1: constant
    Value constant;
    bool constantIsNumber = false;
};

// And and Or use left and right, and Not uses only left. Compare uses a, b, op and mode, while
// IsNull and IsNotNull use only a.
struct FilterNode {
    enum class Kind { And, Or, Not, Compare, IsNull, IsNotNull } kind = Kind::Compare;
    std::unique_ptr<FilterNode> left;
    std::unique_ptr<FilterNode> right;
    CmpOp op = CmpOp::Eq;
    Operand a;
    Operand b;
    bool caseInsensitive = false;
    // How the two operands are compared once both are known not to be null.
    enum class Mode { Integer, Real, Text } mode = Mode::Integer;
};

namespace {

class Parser {
public:
    // Reading the first token here means every parse function finds m_tok already holding the
    // current token.
    Parser(const QString& text, const std::vector<FieldDef>& fields, bool ci)
        : m_text(text), m_fields(fields), m_ci(ci) {
        advance();
    }

    // Text left after a complete expression is an error. For "Eta = 1 2" the stray "2" is
    // reported.
    std::unique_ptr<FilterNode> parseAll() {
        auto node = parseOr();
        if (m_tok.kind != Tok::End)
            fail(m_tok.pos, QStringLiteral("testo inatteso \"%1\"").arg(m_tok.text));
        return node;
    }

private:
    // Token positions are 0-based, so 1 is added to turn them into a human column.
    [[noreturn]] void fail(qsizetype pos, const QString& reason) const {
        throw Error(QStringLiteral("Filtro \"%1\": %2 alla posizione %3").arg(m_text, reason).arg(pos + 1));
    }

    bool isKeyword(const char* word) const {
        return m_tok.kind == Tok::Ident && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // Skips whitespace and reads one token from m_at, advancing it. m_tok.pos records where the
    // token starts, after the blanks, so "Eta >   " reports the end of the text at position
    // size+1.
    void advance() {
        const qsizetype n = m_text.size();
        while (m_at < n && m_text[m_at].isSpace())
            ++m_at;
        m_tok = Token{};
        m_tok.pos = m_at;
        if (m_at >= n)
            return;
        const QChar c = m_text[m_at];
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = m_at;
            while (m_at < n && (m_text[m_at].isLetterOrNumber() || m_text[m_at] == QLatin1Char('_')))
                ++m_at;
            m_tok.kind = Tok::Ident;
            m_tok.text = m_text.mid(start, m_at - start);
            return;
        }
        // A number is digits, with an optional dot and more digits. ".5" is accepted because a
        // digit follows the dot. There is no sign (see Minus) and no exponent.
        if (c.isDigit() || (c == QLatin1Char('.') && m_at + 1 < n && m_text[m_at + 1].isDigit())) {
            const qsizetype start = m_at;
            while (m_at < n && m_text[m_at].isDigit())
                ++m_at;
            if (m_at < n && m_text[m_at] == QLatin1Char('.')) {
                ++m_at;
                while (m_at < n && m_text[m_at].isDigit())
                    ++m_at;
            }
            m_tok.kind = Tok::Number;
            m_tok.text = m_text.mid(start, m_at - start);
            return;
        }
        // A doubled apostrophe stands for one, so 'l''anno' yields the text l'anno. Reaching the
        // end before the closing apostrophe fails at the opening one.
        if (c == QLatin1Char('\'')) {
            ++m_at;
            QString s;
            for (;;) {
                if (m_at >= n)
                    fail(m_tok.pos, QStringLiteral("testo tra apici non chiuso"));
                if (m_text[m_at] == QLatin1Char('\'')) {
                    if (m_at + 1 < n && m_text[m_at + 1] == QLatin1Char('\'')) {
                        s += QLatin1Char('\'');
                        m_at += 2;
                        continue;
                    }
                    ++m_at;
                    break;
                }
                s += m_text[m_at++];
            }
            m_tok.kind = Tok::String;
            m_tok.text = s;
            return;
        }
        // Any other character is a one- or two-character operator. Everything not listed, such as
        // "!" or "&", fails at its own position.
        ++m_at;
        m_tok.text = QString(c);
        switch (c.unicode()) {
        case '(': m_tok.kind = Tok::LParen; return;
        case ')': m_tok.kind = Tok::RParen; return;
        case '-': m_tok.kind = Tok::Minus; return;
        case '=':
            m_tok.kind = Tok::Op;
            m_tok.op = CmpOp::Eq;
            return;
        case '<':
            m_tok.kind = Tok::Op;
            m_tok.op = CmpOp::Lt;
            if (m_at < n && m_text[m_at] == QLatin1Char('>')) {
                m_tok.op = CmpOp::Ne;
                ++m_at;
                m_tok.text = QStringLiteral("<>");
            } else if (m_at < n && m_text[m_at] == QLatin1Char('=')) {
                m_tok.op = CmpOp::Le;
                ++m_at;
                m_tok.text = QStringLiteral("<=");
            }
            return;
        case '>':
            m_tok.kind = Tok::Op;
            m_tok.op = CmpOp::Gt;
            if (m_at < n && m_text[m_at] == QLatin1Char('=')) {
                m_tok.op = CmpOp::Ge;
                ++m_at;
                m_tok.text = QStringLiteral(">=");
            }
            return;
        default: fail(m_tok.pos, QStringLiteral("carattere inatteso \"%1\"").arg(c));
        }
    }

    std::unique_ptr<FilterNode> binary(FilterNode::Kind kind, std::unique_ptr<FilterNode> l,
                                       std::unique_ptr<FilterNode> r) {
        auto node = std::make_unique<FilterNode>();
        node->kind = kind;
        node->left = std::move(l);
        node->right = std::move(r);
        return node;
    }

    // Both loops fold left, so "a=1 or b=2 or c=3" becomes ((a=1 or b=2) or c=3). AND binds
    // tighter because each OR operand is parsed by parseAnd.
    std::unique_ptr<FilterNode> parseOr() {
        auto node = parseAnd();
        while (isKeyword("or")) {
            advance();
            node = binary(FilterNode::Kind::Or, std::move(node), parseAnd());
        }
        return node;
    }

    std::unique_ptr<FilterNode> parseAnd() {
        auto node = parseUnary();
        while (isKeyword("and")) {
            advance();
            node = binary(FilterNode::Kind::And, std::move(node), parseUnary());
        }
        return node;
    }

    // NOT applies to the next unary term only, so "not a=1 and b=2" means (not a=1) and b=2.
    // Parentheses restart at parseOr.
    std::unique_ptr<FilterNode> parseUnary() {
        if (isKeyword("not")) {
            advance();
            auto node = std::make_unique<FilterNode>();
            node->kind = FilterNode::Kind::Not;
            node->left = parseUnary();
            return node;
        }
        if (m_tok.kind == Tok::LParen) {
            advance();
            auto node = parseOr();
            if (m_tok.kind != Tok::RParen)
                fail(m_tok.pos, QStringLiteral("manca \")\""));
            advance();
            return node;
        }
        return parseCompare();
    }

    struct Parsed {
        Operand operand;
        QString written; // the constant as written, for messages and text comparisons
        qsizetype pos = 0;
    };

    Parsed parseOperand() {
        Parsed p;
        p.pos = m_tok.pos;
        switch (m_tok.kind) {
        case Tok::Ident: {
            // Keywords are case-insensitive and never name a field. Writing one where an operand
            // is expected, as in "Eta = and", is an error.
            if (isKeyword("and") || isKeyword("or") || isKeyword("not") || isKeyword("is") || isKeyword("null"))
                fail(m_tok.pos, QStringLiteral("atteso un campo o un valore invece di \"%1\"").arg(m_tok.text));
            const int idx = findField(m_tok.text);
            if (idx < 0)
                fail(m_tok.pos, QStringLiteral("campo inesistente \"%1\"").arg(m_tok.text));
            p.operand.column = idx;
            p.written = m_tok.text;
            advance();
            return p;
        }
        case Tok::Minus: {
            advance();
            if (m_tok.kind != Tok::Number)
                fail(m_tok.pos, QStringLiteral("atteso un numero dopo \"-\""));
            p.written = QLatin1Char('-') + m_tok.text;
            break;
        }
        case Tok::Number: p.written = m_tok.text; break;
        case Tok::String:
            p.operand.constant = Value::text(m_tok.text);
            p.written = m_tok.text;
            advance();
            return p;
        case Tok::End: fail(m_tok.pos, QStringLiteral("il filtro finisce troppo presto"));
        default: fail(m_tok.pos, QStringLiteral("atteso un campo o un valore invece di \"%1\"").arg(m_tok.text));
        }
        // A number.
        p.operand.constantIsNumber = true;
        bool ok = false;
        if (p.written.contains(QLatin1Char('.'))) {
            const double d = p.written.toDouble(&ok);
            p.operand.constant = Value::real(d);
        } else {
            const qlonglong v = p.written.toLongLong(&ok);
            p.operand.constant = ok ? Value::integer(v) : Value::real(p.written.toDouble(&ok));
        }
        if (!ok)
            fail(p.pos, QStringLiteral("numero non valido \"%1\"").arg(p.written));
        advance();
        return p;
    }

    int findField(const QString& name) const {
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    static CmpOp flipped(CmpOp op) {
        switch (op) {
        case CmpOp::Lt: return CmpOp::Gt;
        case CmpOp::Gt: return CmpOp::Lt;
        case CmpOp::Le: return CmpOp::Ge;
        case CmpOp::Ge: return CmpOp::Le;
        default: return op;
        }
    }

    // "IS [NOT] NULL" may follow a constant as well as a field. A constant such as 'x' IS NULL is
    // then simply never null.
    std::unique_ptr<FilterNode> parseCompare() {
        Parsed a = parseOperand();
        auto node = std::make_unique<FilterNode>();
        node->caseInsensitive = m_ci;
        if (isKeyword("is")) {
            advance();
            node->kind = FilterNode::Kind::IsNull;
            if (isKeyword("not")) {
                node->kind = FilterNode::Kind::IsNotNull;
                advance();
            }
            if (!isKeyword("null"))
                fail(m_tok.pos, QStringLiteral("atteso NULL"));
            advance();
            node->a = a.operand;
            return node;
        }
        if (m_tok.kind != Tok::Op)
            fail(m_tok.pos,
                 m_tok.kind == Tok::End
                     ? QStringLiteral("manca un confronto dopo \"%1\"").arg(a.written)
                     : QStringLiteral("atteso un confronto (=, <>, <, >, <=, >=) invece di \"%1\"").arg(m_tok.text));
        node->op = m_tok.op;
        advance();
        Parsed b = parseOperand();
        // Puts the field first whenever there is one, so resolve only has to handle field against
        // field, field against constant, and constant against constant. "18 < Eta" becomes "Eta >
        // 18". Eq and Ne are left unchanged by flipped.
        if (a.operand.column < 0 && b.operand.column >= 0) {
            std::swap(a, b);
            node->op = flipped(node->op);
        }
        resolve(*node, a, b);
        return node;
    }

    // Decides how the comparison is made and converts a constant to the field's storage.
    void resolve(FilterNode& node, const Parsed& a, const Parsed& b) {
        node.a = a.operand;
        node.b = b.operand;
        using Mode = FilterNode::Mode;
        // Two constants must both be numbers or both be text. Numbers are compared as reals, so 1
        // = 1.0 holds.
        if (a.operand.column < 0) { // two constants
            if (a.operand.constantIsNumber != b.operand.constantIsNumber)
                fail(b.pos, QStringLiteral("un numero e un testo non si possono confrontare"));
            node.mode = a.operand.constantIsNumber ? Mode::Real : Mode::Text;
            if (node.mode == Mode::Real) {
                node.a.constant = Value::real(toReal(a.operand.constant));
                node.b.constant = Value::real(toReal(b.operand.constant));
            }
            return;
        }
        const FieldDef& fa = m_fields[std::size_t(a.operand.column)];
        const Storage sa = fa.storage();
        if (sa == Storage::Nested)
            fail(a.pos, QStringLiteral("il campo annidato \"%1\" non si può confrontare").arg(a.written));
        // Text and Bytes fields compare only with each other, as text. Numeric, date and time
        // fields compare as integers unless either side is Real, in which case both are read as
        // doubles.
        if (b.operand.column >= 0) {
            const Storage sb = m_fields[std::size_t(b.operand.column)].storage();
            if (sb == Storage::Nested)
                fail(b.pos, QStringLiteral("il campo annidato \"%1\" non si può confrontare").arg(b.written));
            const bool ta = sa == Storage::Text || sa == Storage::Bytes;
            const bool tb = sb == Storage::Text || sb == Storage::Bytes;
            if (ta != tb)
                fail(b.pos,
                     QStringLiteral("i campi \"%1\" e \"%2\" non si possono confrontare").arg(a.written, b.written));
            node.mode = ta ? Mode::Text : (sa == Storage::Real || sb == Storage::Real ? Mode::Real : Mode::Integer);
            return;
        }
        // Field against constant.
        switch (sa) {
        // The constant is taken as written, so "Codice = 5" compares the text against "5" and
        // "Codice = -5" against "-5".
        case Storage::Text:
        case Storage::Bytes:
            node.mode = Mode::Text;
            node.b.constant = Value::text(b.written);
            return;
        // A quoted constant must itself parse as a number after trimming, so "Prezzo > '3.5'"
        // works and "Prezzo > 'abc'" fails.
        case Storage::Real:
            node.mode = Mode::Real;
            node.b.constant = Value::real(numberFor(fa, b));
            return;
        // Nested fields were already rejected above, so this case only completes the switch.
        case Storage::Nested: return;
        case Storage::Integer:
        case Storage::Date:
        case Storage::Time:
        case Storage::DateTime: {
            // A quoted constant against a date, time or datetime field is converted by
            // parseStoredInteger into the same integer the column holds. An unquoted number
            // against such a field is taken as that integer directly.
            if (!b.operand.constantIsNumber && sa != Storage::Integer) {
                const std::string s = b.written.toStdString();
                std::optional<std::int64_t> v = parseStoredInteger(fa, s.data(), s.size());
                if (!v)
                    fail(b.pos,
                         QStringLiteral("\"%1\" non è un valore valido per il campo %2").arg(b.written, fa.name));
                node.mode = Mode::Integer;
                node.b.constant = Value::integer(*v);
                return;
            }
            // Booleans also accept quoted 'true' or 'false', in any case and with blanks around,
            // stored as 1 and 0. Any other quoted text must parse as a number.
            if (fa.type == FieldType::Boolean && !b.operand.constantIsNumber) {
                const QString w = b.written.trimmed();
                if (w.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                    node.mode = Mode::Integer;
                    node.b.constant = Value::integer(1);
                    return;
                }
                if (w.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                    node.mode = Mode::Integer;
                    node.b.constant = Value::integer(0);
                    return;
                }
            }
            // A whole number becomes an integer comparison, so "Eta = 18" compares ints. "Eta >
            // 17.5" stays real, and operandReal then reads the integer column as a double. The
            // 9.0e18 bound keeps the cast within the int64 range.
            const double d = numberFor(fa, b);
            if (d == std::floor(d) && std::fabs(d) < 9.0e18) {
                node.mode = Mode::Integer;
                node.b.constant = Value::integer(std::int64_t(d));
            } else {
                node.mode = Mode::Real;
                node.b.constant = Value::real(d);
            }
            return;
        }
        }
    }

    static double toReal(const Value& v) { return v.isInteger() ? double(v.toInteger()) : v.toReal(); }

    // Unquoted numbers are already parsed, whereas quoted ones are parsed from their written text
    // after trimming.
    double numberFor(const FieldDef& f, const Parsed& p) const {
        if (p.operand.constantIsNumber)
            return toReal(p.operand.constant);
        bool ok = false;
        const double d = p.written.trimmed().toDouble(&ok);
        if (!ok)
            fail(p.pos, QStringLiteral("\"%1\" non è un numero per il campo %2").arg(p.written, f.name));
        return d;
    }

    // Held by reference, so the text and fields must outlive the parser. Filter passes its own
    // m_text member.
    const QString& m_text;
    const std::vector<FieldDef>& m_fields;
    bool m_ci;
    qsizetype m_at = 0;
    Token m_tok;
};

// An operand that names a field reads that column's null flag for the slot. A constant is null
// only if its Value is.
bool operandNull(const ColumnStore& s, const Operand& o, std::uint32_t slot) {
    return o.column >= 0 ? s.columns[std::size_t(o.column)].isNull(slot) : o.constant.isNull();
}

std::int64_t operandInt(const ColumnStore& s, const Operand& o, std::uint32_t slot) {
    return o.column >= 0 ? s.columns[std::size_t(o.column)].ints[slot] : o.constant.toInteger();
}

// In Real mode one side can be an integer column. Its ints are read and widened, so an Integer
// field compares correctly against a Real field.
double operandReal(const ColumnStore& s, const Operand& o, std::uint32_t slot) {
    if (o.column < 0)
        return o.constant.isInteger() ? double(o.constant.toInteger()) : o.constant.toReal();
    const Column& c = s.columns[std::size_t(o.column)];
    return c.storage == Storage::Real ? c.reals[slot] : double(c.ints[slot]);
}

// Text mode reads the texts of the column for both Text and Bytes fields, as resolve allows
// either. A constant's text was set during resolve.
const std::string& operandText(const ColumnStore& s, const Operand& o, std::uint32_t slot) {
    return o.column >= 0 ? s.columns[std::size_t(o.column)].texts[slot] : o.constant.toText();
}

// Every operator is derived from == and < alone, so T only needs those two. For text ordering, T
// is the collate result compared with 0.
template <typename T> bool applyOp(CmpOp op, const T& a, const T& b) {
    switch (op) {
    case CmpOp::Eq: return a == b;
    case CmpOp::Ne: return !(a == b);
    case CmpOp::Lt: return a < b;
    case CmpOp::Gt: return b < a;
    case CmpOp::Le: return !(b < a);
    case CmpOp::Ge: return !(a < b);
    }
    return false;
}

// AND is False as soon as either side is False, and OR is True as soon as either side is True.
// Otherwise an Unknown side makes the whole result Unknown. NOT keeps Unknown as it is. The right
// side is skipped when the left already decides the result.
Truth evaluate(const FilterNode& n, const ColumnStore& s, std::uint32_t slot) {
    switch (n.kind) {
    case FilterNode::Kind::And: {
        const Truth l = evaluate(*n.left, s, slot);
        if (l == False)
            return False;
        const Truth r = evaluate(*n.right, s, slot);
        if (r == False)
            return False;
        return (l == True && r == True) ? True : Unknown;
    }
    case FilterNode::Kind::Or: {
        const Truth l = evaluate(*n.left, s, slot);
        if (l == True)
            return True;
        const Truth r = evaluate(*n.right, s, slot);
        if (r == True)
            return True;
        return (l == False && r == False) ? False : Unknown;
    }
    case FilterNode::Kind::Not: {
        const Truth t = evaluate(*n.left, s, slot);
        return t == Unknown ? Unknown : (t == True ? False : True);
    }
    case FilterNode::Kind::IsNull: return operandNull(s, n.a, slot) ? True : False;
    case FilterNode::Kind::IsNotNull: return operandNull(s, n.a, slot) ? False : True;
    case FilterNode::Kind::Compare: break;
    }
    // Any null operand makes a comparison Unknown. So with Nome null, both "Nome = 'x'" and "not
    // Nome = 'x'" fail to match. Only IS NULL tests find such rows.
    if (operandNull(s, n.a, slot) || operandNull(s, n.b, slot))
        return Unknown;
    switch (n.mode) {
    case FilterNode::Mode::Integer:
        return applyOp(n.op, operandInt(s, n.a, slot), operandInt(s, n.b, slot)) ? True : False;
    case FilterNode::Mode::Real:
        return applyOp(n.op, operandReal(s, n.a, slot), operandReal(s, n.b, slot)) ? True : False;
    case FilterNode::Mode::Text: {
        const std::string& a = operandText(s, n.a, slot);
        const std::string& b = operandText(s, n.b, slot);
        // Equality uses equalText, while ordering uses collate. Both follow the case-insensitivity
        // chosen when the filter was built.
        if (n.op == CmpOp::Eq || n.op == CmpOp::Ne)
            return (equalText(a, b, n.caseInsensitive) == (n.op == CmpOp::Eq)) ? True : False;
        const int c = collate(a, b, n.caseInsensitive);
        return applyOp(n.op, c, 0) ? True : False;
    }
    }
    return Unknown;
}

} // namespace
} // namespace detail

// The parser borrows m_text, the member rather than the argument. A parse error throws out of the
// constructor, so no Filter exists without a tree.
Filter::Filter(const QString& text, const std::vector<FieldDef>& fields, bool caseInsensitive) : m_text(text) {
    detail::Parser parser(m_text, fields, caseInsensitive);
    m_root = parser.parseAll();
}

Filter::~Filter() = default;
Filter::Filter(Filter&&) noexcept = default;
Filter& Filter::operator=(Filter&&) noexcept = default;

// Only True counts as a match, so rows where the condition is Unknown are excluded, just like
// False ones.
bool Filter::matches(const detail::ColumnStore& store, std::uint32_t slot) const {
    return detail::evaluate(*m_root, store, slot) == detail::True;
}

} // namespace dpk
