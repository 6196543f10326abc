#pragma once

#include "platform/report/value.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace rpt {

// One node of a parsed expression. Expressions are parsed once when a template loads and
// evaluated many times against an EvalContext.
struct Node {
    enum class Kind {
        Literal,   // value
        Field,     // dataSet.name
        Variable,  // name
        Neg,       // -args[0]
        Not,       // not args[0]
        Binary,    // args[0] op args[1]
        If,        // IF(c, a, b): only the chosen branch is evaluated
        Builtin,   // name(args)
        User,      // a host function: name(args)
        Aggregate, // SUM/COUNT/AVG/MIN/MAX(args[0]) accumulated in `slot`
    };
    enum class Op { Add, Sub, Mul, Div, IntDiv, Mod, Join, Eq, Ne, Lt, Gt, Le, Ge, And, Or };
    enum class Agg { Sum, Count, Avg, Min, Max };

    Kind kind = Kind::Literal;
    Op op = Op::Add;
    Agg agg = Agg::Sum;
    Value value;
    QString dataSet;  // Field
    QString name;     // Field, Variable, Builtin, User; Aggregate: the section named
    int slot = -1;    // Aggregate
    int position = 0; // offset in the source text, for messages
    int depth = 1;    // levels of the tree from here down (1 for a leaf)
    std::vector<std::unique_ptr<Node>> args;
};

// What the parser may ask about names while it parses.
struct ParseEnv {
    // Is `name` a data set the template declares?
    std::function<bool(const QString& name)> isDataSet;
    // Is `name` a host function taking `argc` arguments? Sets *why when the count is wrong.
    std::function<bool(const QString& name, int argc, QString* why)> isUserFunction;
};

// A parse failure: the reason and the offset in the text.
struct ParseError {
    QString reason;
    int position = 0;
};

// Parses one expression. Throws ParseError.
std::unique_ptr<Node> parseExpression(const QString& text, const ParseEnv& env);

// A text with `[expression]` holes, parsed once. "[[" stands for a literal '['.
struct TextTemplate {
    struct Part {
        QString literal;
        std::unique_ptr<Node> expr; // when set, the part is an expression hole
    };
    std::vector<Part> parts;

    bool isConstant() const;
    QString constantText() const;
};

// Parses a text with holes. Throws ParseError (position within the whole text).
TextTemplate parseTextTemplate(const QString& text, const ParseEnv& env);

// Every aggregate node in a tree, for the loader to give them slots.
void collectAggregates(Node& node, std::vector<Node*>& out);
void collectAggregates(TextTemplate& text, std::vector<Node*>& out);
// Every field and variable reference, for checks against a data source.
void collectNodes(const Node& node, Node::Kind kind, std::vector<const Node*>& out);

// The built-in functions: names upper case, argument counts.
bool isBuiltinFunction(const QString& upperName, int argc, QString* why);

// A name a template may use with its Italian description: for functions "NAME(<Arg>)/What
// it gives.", as the host functions describe themselves.
struct NameHelp {
    QString name;
    QString description;
};
// IF, the totals and the built-in functions.
QList<NameHelp> builtinFunctionHelp();
// The report's own variables (PAGE, LINE, ...).
QList<NameHelp> builtinVariableHelp();

} // namespace rpt
