/*
 * Compiles xBase expression text against a table's field list and evaluates it for each record.
 * Lexer cuts the text into tokens, and Parser builds a flat vector of nodes by recursive descent,
 * one method per precedence level. Each node gets its value kind at compile time, so type errors
 * stop the compile and the evaluators never check kinds. Evaluator walks the tree with an
 * ExprContext that supplies field values, the record number and the deleted mark, and throws
 * TableError on runtime faults. bindRecords() may translate the tree into a Bound form whose
 * evaluator reads cp1252 record bytes in place and answers undecided instead of throwing, so
 * callers fall back to evaluate() for those records.
 */
#include "platform/table/XbaseExpr.h"

#include "platform/table/TableError.h"
#include "platform/text/Cp1252.h"

#include <QDate>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace corvanel
{

namespace
{

// Nesting allowed by DepthGuard for parentheses, NOT, signs and calls. The top level counts as
// one, so 99 nested parentheses pass and 100 fail before the stack grows further.
constexpr int kMaxDepth = 100;
// Longest text the evaluator builds by joining, padding, SPACE or REPLICATE; a longer result fails
// instead of being allocated.
constexpr int kMaxText = 65535;
// A compiled tree is capped in size and height: evaluation recurses once per level, and a filter
// or key read from a file (a long flat chain such as "A+A+...") must not exhaust the stack.
constexpr int kMaxNodes = 10000;
constexpr int kMaxHeight = 1000;

// Node operations: Const and Field are leaves, Func takes its function from Node::fn, Not and Neg
// take one argument, and the others take two.
enum class Op : unsigned char {
    Const,
    Field,
    Or,
    And,
    Not,
    Eq,
    ExactEq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Contains,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Pow,
    Neg,
    Func,
};

// Function identities. The name table maps each accepted name to one of them, so RTRIM and TRIM
// share Fn::Trim.
enum class Fn : unsigned char {
    Recno,
    Deleted,
    Trim,
    Ltrim,
    Alltrim,
    Upper,
    Lower,
    Padr,
    Padl,
    Padc,
    Str,
    Val,
    Dtos,
    Stod,
    Ctod,
    Dtoc,
    Empty,
    Substr,
    Left,
    Right,
    Len,
    Iif,
    At,
    Space,
    Replicate,
    Year,
    Month,
    Day,
    Abs,
    Int,
    Round,
    Mod,
};

// Names are upper case because the lexer upper-cases identifiers. The argument count is checked
// against minArgs..maxArgs only after the closing parenthesis.
struct FnInfo {
    const char *name;
    Fn fn;
    int minArgs;
    int maxArgs;
};

constexpr FnInfo kFunctions[] = {
    {"RECNO", Fn::Recno, 0, 0},   {"DELETED", Fn::Deleted, 0, 0},
    {"TRIM", Fn::Trim, 1, 1},     {"RTRIM", Fn::Trim, 1, 1},
    {"LTRIM", Fn::Ltrim, 1, 1},   {"ALLTRIM", Fn::Alltrim, 1, 1},
    {"UPPER", Fn::Upper, 1, 1},   {"LOWER", Fn::Lower, 1, 1},
    {"PADR", Fn::Padr, 2, 3},     {"PADL", Fn::Padl, 2, 3},
    {"PADC", Fn::Padc, 2, 3},     {"STR", Fn::Str, 1, 3},
    {"VAL", Fn::Val, 1, 1},       {"DTOS", Fn::Dtos, 1, 1},
    {"STOD", Fn::Stod, 1, 1},     {"CTOD", Fn::Ctod, 1, 1},
    {"DTOC", Fn::Dtoc, 1, 1},     {"EMPTY", Fn::Empty, 1, 1},
    {"SUBSTR", Fn::Substr, 2, 3}, {"LEFT", Fn::Left, 2, 2},
    {"RIGHT", Fn::Right, 2, 2},   {"LEN", Fn::Len, 1, 1},
    {"IIF", Fn::Iif, 3, 3},       {"AT", Fn::At, 2, 2},
    {"SPACE", Fn::Space, 1, 1},   {"REPLICATE", Fn::Replicate, 2, 2},
    {"YEAR", Fn::Year, 1, 1},     {"MONTH", Fn::Month, 1, 1},
    {"DAY", Fn::Day, 1, 1},       {"ABS", Fn::Abs, 1, 1},
    {"INT", Fn::Int, 1, 1},       {"ROUND", Fn::Round, 2, 2},
    {"MOD", Fn::Mod, 2, 2},
};

// A node's args are indices into Program::nodes, and add() pushes children before their parent, so
// every argument index is lower than its node's. kind is the result kind the parser proved, height
// is one more than the tallest child, and pos is the 1-based text position quoted in errors.
struct Node {
    Op op = Op::Const;
    Fn fn = Fn::Recno;
    XValue::Kind kind = XValue::Logical;
    int field = -1;
    int pos = 0;
    int height = 1;
    std::vector<int> args;
    XValue constant;
};

enum class Tok { End, Number, String, Ident, Symbol, And, Or, Not, True, False };

// pos is 1-based; the End token takes the position just past the text.
struct Token {
    Tok type = Tok::End;
    QString text; // identifier (upper case), symbol, or string contents
    double number = 0;
    int pos = 1;
};

QString kindName(XValue::Kind k)
{
    switch (k) {
    case XValue::Logical:
        return QStringLiteral("logical");
    case XValue::Number:
        return QStringLiteral("numeric");
    case XValue::Text:
        return QStringLiteral("character");
    case XValue::Date:
        return QStringLiteral("date");
    }
    return {};
}

// Every compile-time and runtime expression error goes through here, so every message carries a
// 1-based position. Being noreturn lets a caller end a branch with it and no return.
[[noreturn]] void fail(const QString &what, int pos)
{
    throw TableError(QStringLiteral("Expression error at position %1: %2").arg(pos).arg(what));
}

// Memo and blob fields read as text, and date-time and time fields as dates. A type not listed
// falls to Logical, but the parser refuses Unknown fields before it asks.
XValue::Kind kindOfField(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob:
        return XValue::Text;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Float:
        return XValue::Number;
    case FieldType::Boolean:
        return XValue::Logical;
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time:
        return XValue::Date;
    default:
        return XValue::Logical;
    }
}

// Hands out one token per next() call, from m_i onward. It holds the text by reference, so the
// text must outlive the lexer.
class Lexer
{
  public:
    explicit Lexer(const QString &text) : m_text(text) {}

    Token next()
    {
        const int n = int(m_text.size());
        // Blanks, tabs and line breaks are skipped. At the end an End token is returned with the
        // position just past the text, for example 4 for 'A+B'.
        while (m_i < n &&
               (m_text[m_i] == u' ' || m_text[m_i] == u'\t' || m_text[m_i] == u'\r' || m_text[m_i] == u'\n'))
            ++m_i;
        Token t;
        t.pos = m_i + 1;
        if (m_i >= n)
            return t;
        const QChar c = m_text[m_i];
        // Quoted texts.
        if (c == u'\'' || c == u'"' || c == u'[') {
            // Quoted texts have no escapes: a text runs to the first matching close mark, so
            // [it's] yields it's.
            const QChar close = c == u'[' ? QChar(u']') : c;
            const int end = int(m_text.indexOf(close, m_i + 1));
            if (end < 0)
                fail(QStringLiteral("unterminated string"), t.pos);
            t.type = Tok::String;
            t.text = m_text.mid(m_i + 1, end - m_i - 1);
            m_i = end + 1;
            return t;
        }
        // Dotted keywords (.AND. .OR. .NOT. .T. .F. .Y. .N.) before numbers such as .5
        if (c == u'.' && m_i + 1 < n && m_text[m_i + 1].isLetter()) {
            // The word runs to the next dot. A dot followed by a letter with no known word after
            // it, as in .X. or in a.b, is an error, not a number or a field.
            const int end = int(m_text.indexOf(u'.', m_i + 1));
            if (end > 0) {
                const QString word = m_text.mid(m_i + 1, end - m_i - 1).toUpper();
                Tok type = Tok::End;
                if (word == u"AND")
                    type = Tok::And;
                else if (word == u"OR")
                    type = Tok::Or;
                else if (word == u"NOT")
                    type = Tok::Not;
                else if (word == u"T" || word == u"Y")
                    type = Tok::True;
                else if (word == u"F" || word == u"N")
                    type = Tok::False;
                if (type != Tok::End) {
                    t.type = type;
                    m_i = end + 1;
                    return t;
                }
            }
            fail(QStringLiteral("unknown keyword"), t.pos);
        }
        // A number is digits, an optional fraction, and an exponent only when a digit follows the
        // e and its optional sign. So 1.5E3 is 1500, while in 1E the E is left as the next token.
        if (c.isDigit() || (c == u'.' && m_i + 1 < n && m_text[m_i + 1].isDigit())) {
            int j = m_i;
            while (j < n && m_text[j].isDigit())
                ++j;
            if (j < n && m_text[j] == u'.') {
                ++j;
                while (j < n && m_text[j].isDigit())
                    ++j;
            }
            if (j < n && (m_text[j] == u'e' || m_text[j] == u'E')) {
                int k = j + 1;
                if (k < n && (m_text[k] == u'+' || m_text[k] == u'-'))
                    ++k;
                if (k < n && m_text[k].isDigit()) {
                    while (k < n && m_text[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            bool ok = false;
            t.type = Tok::Number;
            t.number = m_text.mid(m_i, j - m_i).toDouble(&ok);
            // Values too large for a double, such as 1e999, are refused here.
            if (!ok || !std::isfinite(t.number))
                fail(QStringLiteral("invalid number"), t.pos);
            m_i = j;
            return t;
        }
        // Identifiers are upper-cased, so field and function names match in any case, and AND, OR
        // and NOT are keywords without dots too.
        if (c.isLetter() || c == u'_') {
            int j = m_i;
            while (j < n && (m_text[j].isLetterOrNumber() || m_text[j] == u'_'))
                ++j;
            t.text = m_text.mid(m_i, j - m_i).toUpper();
            m_i = j;
            if (t.text == u"AND")
                t.type = Tok::And;
            else if (t.text == u"OR")
                t.type = Tok::Or;
            else if (t.text == u"NOT")
                t.type = Tok::Not;
            else
                t.type = Tok::Ident;
            return t;
        }
        // Two-character symbols are tried first, so <= is one token and not < followed by =.
        static const char *const twoChar[] = {"==", "<>", "<=", ">=", "!=", "**"};
        for (const char *sym : twoChar) {
            if (m_i + 1 < n && m_text[m_i] == QLatin1Char(sym[0]) && m_text[m_i + 1] == QLatin1Char(sym[1])) {
                t.type = Tok::Symbol;
                t.text = QString::fromLatin1(sym, 2);
                m_i += 2;
                return t;
            }
        }
        if (QStringLiteral("=<>#$+-*/%(),!^").contains(c)) {
            t.type = Tok::Symbol;
            t.text = QString(c);
            ++m_i;
            return t;
        }
        fail(QStringLiteral("unexpected character '%1'").arg(c), t.pos);
    }

  private:
    const QString &m_text;
    int m_i = 0;
};

} // namespace

// The source text kept for text(), the nodes in creation order, and root, the index of the node
// whose value is the result.
struct XbaseExpr::Program {
    QString text;
    std::vector<Node> nodes;
    int root = -1;
};

namespace
{

// Recursive descent with one token of lookahead in m_tok. Precedence from lowest to highest is OR,
// AND, NOT, comparisons, + and -, then *, / and %, then signs, powers, and finally constants,
// fields, calls and parentheses. Each level checks its operands' kinds once both sides are parsed
// and records the result kind on the new node.
class Parser
{
  public:
    Parser(const QString &text, const QList<FieldDef> &fields, XbaseExpr::Program &prog)
        : m_lex(text), m_fields(fields), m_prog(prog)
    {
        // Reads the first token, so m_tok always holds the next unconsumed token.
        advance();
    }

    // An empty or blank text fails here. Anything left after a full expression fails too: 'A B'
    // stops at B.
    int parseAll()
    {
        if (m_tok.type == Tok::End)
            fail(QStringLiteral("empty expression"), m_tok.pos);
        const int root = parseOr();
        if (m_tok.type != Tok::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(tokenText()), m_tok.pos);
        return root;
    }

  private:
    Lexer m_lex;
    const QList<FieldDef> &m_fields;
    XbaseExpr::Program &m_prog;
    Token m_tok;
    int m_depth = 0;

    void advance() { m_tok = m_lex.next(); }

    // Describes the current token in error messages; a string token is shown in single quotes.
    QString tokenText() const
    {
        switch (m_tok.type) {
        case Tok::End:
            return QStringLiteral("end of expression");
        case Tok::Number:
            return QString::number(m_tok.number);
        case Tok::String:
            return QStringLiteral("'") + m_tok.text + QStringLiteral("'");
        case Tok::And:
            return QStringLiteral("AND");
        case Tok::Or:
            return QStringLiteral("OR");
        case Tok::Not:
            return QStringLiteral("NOT");
        case Tok::True:
            return QStringLiteral(".T.");
        case Tok::False:
            return QStringLiteral(".F.");
        default:
            return m_tok.text;
        }
    }

    bool isSymbol(const char *s) const { return m_tok.type == Tok::Symbol && m_tok.text == QLatin1String(s); }

    // Heights grow by one per level, so the 1000 limit catches a chain such as A+A+...+A of 1001
    // terms. Such a chain nests to the left inside one parseSum loop and never raises m_depth.
    int add(Node node)
    {
        for (int a : node.args)
            node.height = qMax(node.height, at(a).height + 1);
        if (node.height > kMaxHeight)
            fail(QStringLiteral("expression is too long (more than %1 levels)").arg(kMaxHeight), node.pos);
        if (int(m_prog.nodes.size()) >= kMaxNodes)
            fail(QStringLiteral("expression is too long (more than %1 terms)").arg(kMaxNodes), node.pos);
        m_prog.nodes.push_back(std::move(node));
        return int(m_prog.nodes.size()) - 1;
    }
    const Node &at(int i) const { return m_prog.nodes[size_t(i)]; }

    // Counts the recursion depth for the life of one parse call and gives it back on return or on
    // exception, so a failure leaves no count behind.
    struct DepthGuard {
        Parser &p;
        explicit DepthGuard(Parser &parser, int pos) : p(parser)
        {
            if (++p.m_depth > kMaxDepth)
                fail(QStringLiteral("expression is nested too deeply"), pos);
        }
        ~DepthGuard() { --p.m_depth; }
    };

    int binary(Op op, int a, int b, XValue::Kind kind, int pos)
    {
        Node n;
        n.op = op;
        n.kind = kind;
        n.pos = pos;
        n.args = {a, b};
        return add(std::move(n));
    }

    // Fails at the operand's own position and names both the needed kind and the one found.
    void expectKind(int node, XValue::Kind kind, const QString &what)
    {
        if (at(node).kind != kind)
            fail(QStringLiteral("%1 needs a %2 value, not %3")
                     .arg(what, kindName(kind), kindName(at(node).kind)),
                 at(node).pos);
    }

    // Every parenthesis and every function argument comes back through here, so this guard bounds
    // their nesting.
    int parseOr()
    {
        DepthGuard guard(*this, m_tok.pos);
        int left = parseAnd();
        while (m_tok.type == Tok::Or) {
            const int pos = m_tok.pos;
            advance();
            const int right = parseAnd();
            expectKind(left, XValue::Logical, QStringLiteral("OR"));
            expectKind(right, XValue::Logical, QStringLiteral("OR"));
            left = binary(Op::Or, left, right, XValue::Logical, pos);
        }
        return left;
    }

    // Operators at one level group from the left: A AND B AND C is (A AND B) AND C.
    int parseAnd()
    {
        int left = parseNot();
        while (m_tok.type == Tok::And) {
            const int pos = m_tok.pos;
            advance();
            const int right = parseNot();
            expectKind(left, XValue::Logical, QStringLiteral("AND"));
            expectKind(right, XValue::Logical, QStringLiteral("AND"));
            left = binary(Op::And, left, right, XValue::Logical, pos);
        }
        return left;
    }

    // NOT and ! apply to everything below them in precedence, so NOT A = B is NOT (A = B). Stacked
    // NOTs recurse, and each one counts toward the depth limit.
    int parseNot()
    {
        if (m_tok.type == Tok::Not || isSymbol("!")) {
            const int pos = m_tok.pos;
            DepthGuard guard(*this, pos);
            advance();
            const int operand = parseNot();
            expectKind(operand, XValue::Logical, QStringLiteral("NOT"));
            Node n;
            n.op = Op::Not;
            n.kind = XValue::Logical;
            n.pos = pos;
            n.args = {operand};
            return add(std::move(n));
        }
        return parseCompare();
    }

    // Comparisons group from the left and give a logical value, so 1 < 2 < 3 fails: the second <
    // compares a logical with a number.
    int parseCompare()
    {
        int left = parseSum();
        for (;;) {
            Op op;
            if (isSymbol("="))
                op = Op::Eq;
            else if (isSymbol("=="))
                op = Op::ExactEq;
            else if (isSymbol("<>") || isSymbol("#") || isSymbol("!="))
                op = Op::Ne;
            else if (isSymbol("<"))
                op = Op::Lt;
            else if (isSymbol(">"))
                op = Op::Gt;
            else if (isSymbol("<="))
                op = Op::Le;
            else if (isSymbol(">="))
                op = Op::Ge;
            else if (isSymbol("$"))
                op = Op::Contains;
            else
                return left;
            const int pos = m_tok.pos;
            const QString sym = m_tok.text;
            advance();
            const int right = parseSum();
            // $ needs two texts. Every other comparison needs two operands of one kind, such as
            // dates with dates.
            if (op == Op::Contains) {
                expectKind(left, XValue::Text, QStringLiteral("$"));
                expectKind(right, XValue::Text, QStringLiteral("$"));
            } else if (at(left).kind != at(right).kind) {
                fail(QStringLiteral("operator %1 compares a %2 value with a %3 value")
                         .arg(sym, kindName(at(left).kind), kindName(at(right).kind)),
                     pos);
            }
            left = binary(op, left, right, XValue::Logical, pos);
        }
    }

    // The kinds decide what + and - mean: numbers add, texts join, a date plus or minus a number
    // is a date, a number plus a date is a date, and a date minus a date is a number of days. Any
    // other pair fails.
    int parseSum()
    {
        int left = parseProduct();
        while (isSymbol("+") || isSymbol("-")) {
            const bool plus = m_tok.text == u"+";
            const int pos = m_tok.pos;
            advance();
            const int right = parseProduct();
            const XValue::Kind a = at(left).kind;
            const XValue::Kind b = at(right).kind;
            XValue::Kind result;
            if (a == XValue::Number && b == XValue::Number)
                result = XValue::Number;
            else if (a == XValue::Text && b == XValue::Text)
                result = XValue::Text;
            else if (a == XValue::Date && b == XValue::Number)
                result = XValue::Date;
            else if (plus && a == XValue::Number && b == XValue::Date)
                result = XValue::Date;
            else if (!plus && a == XValue::Date && b == XValue::Date)
                result = XValue::Number;
            else
                fail(QStringLiteral("operator %1 cannot join a %2 value and a %3 value")
                         .arg(plus ? u'+' : u'-')
                         .arg(kindName(a), kindName(b)),
                     pos);
            left = binary(plus ? Op::Add : Op::Sub, left, right, result, pos);
        }
        return left;
    }

    // All three operators need numbers; % is the xBase remainder that xbaseMod() computes.
    int parseProduct()
    {
        int left = parseUnary();
        while (isSymbol("*") || isSymbol("/") || isSymbol("%")) {
            const Op op = m_tok.text == u"*" ? Op::Mul : m_tok.text == u"/" ? Op::Div : Op::Mod;
            const QString sym = m_tok.text;
            const int pos = m_tok.pos;
            advance();
            const int right = parseUnary();
            expectKind(left, XValue::Number, QStringLiteral("operator ") + sym);
            expectKind(right, XValue::Number, QStringLiteral("operator ") + sym);
            left = binary(op, left, right, XValue::Number, pos);
        }
        return left;
    }

    // A plus sign adds no node but still needs a number. Each sign counts toward the depth limit,
    // so a long run of signs cannot exhaust the stack.
    int parseUnary()
    {
        if (isSymbol("-") || isSymbol("+")) {
            const bool minus = m_tok.text == u"-";
            const int pos = m_tok.pos;
            DepthGuard guard(*this, pos);
            advance();
            const int operand = parseUnary();
            expectKind(operand, XValue::Number, QStringLiteral("sign"));
            if (!minus)
                return operand;
            Node n;
            n.op = Op::Neg;
            n.kind = XValue::Number;
            n.pos = pos;
            n.args = {operand};
            return add(std::move(n));
        }
        return parsePower();
    }

    // "^" and "**" bind tighter than a sign and than "*", and group from the left (2^3^2 is 64).
    int parsePower()
    {
        int left = parsePrimary();
        while (isSymbol("^") || isSymbol("**")) {
            const QString sym = m_tok.text;
            const int pos = m_tok.pos;
            advance();
            const int right = parseSignedPrimary();
            expectKind(left, XValue::Number, QStringLiteral("operator ") + sym);
            expectKind(right, XValue::Number, QStringLiteral("operator ") + sym);
            left = binary(Op::Pow, left, right, XValue::Number, pos);
        }
        return left;
    }

    // The exponent may carry a sign: 2^-1.
    int parseSignedPrimary()
    {
        if (isSymbol("-") || isSymbol("+")) {
            const bool minus = m_tok.text == u"-";
            const int pos = m_tok.pos;
            DepthGuard guard(*this, pos);
            advance();
            const int operand = parseSignedPrimary();
            expectKind(operand, XValue::Number, QStringLiteral("sign"));
            if (!minus)
                return operand;
            Node n;
            n.op = Op::Neg;
            n.kind = XValue::Number;
            n.pos = pos;
            n.args = {operand};
            return add(std::move(n));
        }
        return parsePrimary();
    }

    int constant(XValue v, int pos)
    {
        Node n;
        n.op = Op::Const;
        n.kind = v.kind;
        n.pos = pos;
        n.constant = std::move(v);
        return add(std::move(n));
    }

    // An identifier followed by ( is a call. Otherwise it names a field, matched without regard to
    // case, and the first match wins. Only when no field has that name are TRUE and FALSE taken as
    // logical constants.
    int parsePrimary()
    {
        const Token t = m_tok;
        switch (t.type) {
        case Tok::Number:
            advance();
            return constant(XValue::number(t.number), t.pos);
        case Tok::String:
            advance();
            return constant(XValue::text(t.text), t.pos);
        case Tok::True:
        case Tok::False:
            advance();
            return constant(XValue::logical(t.type == Tok::True), t.pos);
        case Tok::Symbol:
            // Parentheses add no node: the inner expression's node is returned as it is.
            if (t.text == u"(") {
                advance();
                const int inner = parseOr();
                if (!isSymbol(")"))
                    fail(QStringLiteral("missing closing parenthesis"), m_tok.pos);
                advance();
                return inner;
            }
            break;
        case Tok::Ident: {
            advance();
            if (isSymbol("("))
                return parseCall(t);
            for (int i = 0; i < m_fields.size(); ++i) {
                if (m_fields.at(i).name.compare(t.text, Qt::CaseInsensitive) == 0) {
                    if (m_fields.at(i).type == FieldType::Unknown)
                        fail(QStringLiteral("field %1 has a type that expressions cannot read").arg(t.text),
                             t.pos);
                    Node n;
                    n.op = Op::Field;
                    n.field = i;
                    n.kind = kindOfField(m_fields.at(i));
                    n.pos = t.pos;
                    return add(std::move(n));
                }
            }
            if (t.text == u"TRUE" || t.text == u"FALSE")
                return constant(XValue::logical(t.text == u"TRUE"), t.pos);
            fail(QStringLiteral("unknown field %1").arg(t.text), t.pos);
        }
        default:
            break;
        }
        // Symbols other than an opening parenthesis, the end of the text, and the bare AND, OR and
        // NOT keywords all land here.
        fail(QStringLiteral("unexpected \"%1\"").arg(tokenText()), t.pos);
    }

    // The name is looked up before the arguments are parsed, so an unknown function fails at its
    // name. Each argument is a full expression, and F() gives zero arguments.
    int parseCall(const Token &name)
    {
        const FnInfo *info = nullptr;
        for (const FnInfo &f : kFunctions)
            if (name.text == QLatin1String(f.name))
                info = &f;
        if (!info)
            fail(QStringLiteral("unknown function %1").arg(name.text), name.pos);
        DepthGuard guard(*this, name.pos);
        advance(); // "("
        std::vector<int> args;
        if (!isSymbol(")")) {
            for (;;) {
                args.push_back(parseOr());
                if (isSymbol(",")) {
                    advance();
                    continue;
                }
                break;
            }
        }
        if (!isSymbol(")"))
            fail(QStringLiteral("missing closing parenthesis"), m_tok.pos);
        advance();
        if (int(args.size()) < info->minArgs || int(args.size()) > info->maxArgs)
            fail(QStringLiteral("wrong number of arguments to %1").arg(name.text), name.pos);

        // Optional arguments that were left out are not checked.
        const auto need = [&](size_t i, XValue::Kind k) {
            if (i < args.size())
                expectKind(args[i], k, QStringLiteral("argument %1 of %2").arg(i + 1).arg(name.text));
        };
        // Functions that set no result kind below, such as TRIM, PADR, STR, SUBSTR, SPACE and
        // DTOS, give text.
        XValue::Kind result = XValue::Text;
        switch (info->fn) {
        case Fn::Recno:
            result = XValue::Number;
            break;
        case Fn::Deleted:
            result = XValue::Logical;
            break;
        case Fn::Trim:
        case Fn::Ltrim:
        case Fn::Alltrim:
        case Fn::Upper:
        case Fn::Lower:
            need(0, XValue::Text);
            break;
        case Fn::Padr:
        case Fn::Padl:
        case Fn::Padc:
            // The value to pad may be a text, number or date, which asText() turns into text; a
            // logical is refused.
            if (at(args[0]).kind == XValue::Logical)
                expectKind(args[0], XValue::Text, QStringLiteral("argument 1 of ") + name.text);
            need(1, XValue::Number);
            need(2, XValue::Text);
            break;
        case Fn::Str:
            // A logical value counts as 1 or 0, so that a yes/no field keys an index the way the
            // case list groups it ("STR(" name ")" for integer, yes/no and number fields).
            if (at(args[0]).kind != XValue::Logical)
                need(0, XValue::Number);
            need(1, XValue::Number);
            need(2, XValue::Number);
            break;
        case Fn::Val:
            need(0, XValue::Text);
            result = XValue::Number;
            break;
        case Fn::Dtos:
        case Fn::Dtoc:
            need(0, XValue::Date);
            break;
        case Fn::Stod:
        case Fn::Ctod:
            need(0, XValue::Text);
            result = XValue::Date;
            break;
        // EMPTY takes any kind; what counts as empty is decided for each kind in isEmptyValue().
        case Fn::Empty:
            result = XValue::Logical;
            break;
        case Fn::Substr:
            need(0, XValue::Text);
            need(1, XValue::Number);
            need(2, XValue::Number);
            break;
        case Fn::Left:
        case Fn::Right:
            need(0, XValue::Text);
            need(1, XValue::Number);
            break;
        case Fn::Len:
            need(0, XValue::Text);
            result = XValue::Number;
            break;
        case Fn::Iif:
            need(0, XValue::Logical);
            // Both branches must share one kind, which becomes the result kind, so IIF(C, 1, 'x')
            // fails.
            if (at(args[1]).kind != at(args[2]).kind)
                fail(QStringLiteral("IIF needs two values of one type"), name.pos);
            result = at(args[1]).kind;
            break;
        case Fn::At:
            need(0, XValue::Text);
            need(1, XValue::Text);
            result = XValue::Number;
            break;
        case Fn::Space:
            need(0, XValue::Number);
            break;
        case Fn::Replicate:
            need(0, XValue::Text);
            need(1, XValue::Number);
            break;
        case Fn::Year:
        case Fn::Month:
        case Fn::Day:
            need(0, XValue::Date);
            result = XValue::Number;
            break;
        case Fn::Abs:
        case Fn::Int:
            need(0, XValue::Number);
            result = XValue::Number;
            break;
        case Fn::Round:
        case Fn::Mod:
            need(0, XValue::Number);
            need(1, XValue::Number);
            result = XValue::Number;
            break;
        }
        Node n;
        n.op = Op::Func;
        n.fn = info->fn;
        n.kind = result;
        n.pos = name.pos;
        n.args = std::move(args);
        return add(std::move(n));
    }
};

// ---- evaluation helpers ----

void rtrim(QString &s)
{
    // Drops only blanks, not tabs or line breaks; ltrim below does the same at the start.
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    s.truncate(n);
}

void ltrim(QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == u' ')
        ++i;
    s.remove(0, i);
}

// A character cp1252 can encode ranks by its byte. Any other character ranks by 256 plus its code,
// so it comes after all of them.
int ansiOrder(QChar c)
{
    unsigned char b = 0;
    return cp1252::fromUnicode(c.unicode(), b) ? int(b) : 256 + c.unicode();
}

// Compares two texts character by character in the ANSI order, the shorter padded with blanks.
int compareText(const QString &a, const QString &b)
{
    // Equal characters are skipped without a lookup. For example, 'ab' and 'ab  ' are equal, and
    // 'ab' sorts before 'abc' because the padding blank ranks below 'c'.
    const qsizetype n = qMax(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ca = i < a.size() ? a.at(i) : QChar(u' ');
        const QChar cb = i < b.size() ? b.at(i) : QChar(u' ');
        if (ca != cb)
            return ansiOrder(ca) < ansiOrder(cb) ? -1 : 1;
    }
    return 0;
}

// "=" with SET EXACT OFF: the comparison runs to the end of the right text, so the left text
// equals it when it begins with it ('abc ' = 'abc' and 'abc' = '' hold; 'ab' = 'ab ' and
// '' = '   ' do not).
bool xbaseEquals(const QString &left, const QString &right)
{
    return left.startsWith(right);
}

// The remainder with the sign of the divisor (-7 % 3 is 2, 7 % -3 is -2).
double xbaseMod(double a, double b)
{
    double r = std::fmod(a, b);
    if (r != 0 && ((r < 0) != (b < 0)))
        r += b;
    return r;
}

int clampLength(double v, int pos)
{
    // Zero, negative and NaN lengths give 0, a fraction is cut (3.9 gives 3), and anything over
    // 65535 fails.
    if (!(v > 0))
        return 0;
    if (v > kMaxText)
        fail(QStringLiteral("text length %1 is too large").arg(v), pos);
    return int(v);
}

// A date moved by a number of days; the empty date stays empty. Dates stay within 1..9999.
qint64 addDays(qint64 date, double days, int pos)
{
    if (date == 0)
        return 0;
    constexpr qint64 kFirst = 1721426; // 0001-01-01
    constexpr qint64 kLast = 5373484;  // 9999-12-31
    // Days are cut toward zero, so 1.9 adds 1 and -1.9 subtracts 1. NaN, or a size of 1e7 or more,
    // fails before the conversion to an integer can overflow.
    if (!(std::fabs(days) < 1e7))
        fail(QStringLiteral("date out of range"), pos);
    const qint64 result = date + qint64(std::trunc(days));
    if (result < kFirst || result > kLast)
        fail(QStringLiteral("date out of range"), pos);
    return result;
}

double roundHalfAway(double v, int decimals)
{
    // Rounds half away from zero at the given number of decimals, and negative decimals round left
    // of the point: (1.25, 1) gives 1.3 and (1234, -2) gives 1200. A scale that overflows returns
    // v unchanged.
    const double scale = std::pow(10.0, decimals);
    const double r = std::round(v * scale) / scale;
    return std::isfinite(r) ? r : v;
}

qint64 dateFromParts(int y, int m, int d)
{
    // Impossible parts, such as month 13 or day 31 of a 30-day month, give 0, the empty date.
    const QDate date(y, m, d);
    return date.isValid() ? date.toJulianDay() : 0;
}

qint64 parseStod(const QString &s)
{
    // Accepts exactly eight characters after trimming, read as four year digits, two month digits
    // and two day digits. Any other length, or a part that is not a number, gives the empty date.
    const QString t = s.trimmed();
    if (t.size() != 8)
        return 0;
    bool ok1, ok2, ok3;
    const int y = t.left(4).toInt(&ok1), m = t.mid(4, 2).toInt(&ok2), d = t.mid(6, 2).toInt(&ok3);
    return ok1 && ok2 && ok3 ? dateFromParts(y, m, d) : 0;
}

qint64 parseCtod(const QString &s)
{
    // Splits on /, . or - into month, day and year. A year of at most two characters becomes 20xx
    // below 50 and 19xx otherwise, so 49 is 2049 and 50 is 1950.
    const QStringList parts = s.trimmed().split(QRegularExpression(QStringLiteral("[/.-]")));
    if (parts.size() != 3)
        return 0;
    bool ok1, ok2, ok3;
    const int m = parts[0].toInt(&ok1), d = parts[1].toInt(&ok2);
    int y = parts[2].toInt(&ok3);
    if (!(ok1 && ok2 && ok3))
        return 0;
    if (parts[2].size() <= 2)
        y += y < 50 ? 2000 : 1900;
    return dateFromParts(y, m, d);
}

double parseVal(const QString &s)
{
    // Reads the longest number at the start, after blanks, and ignores what follows: '12abc' gives
    // 12 and ' -3.5e2x' gives -350. A text with no digits, or an infinite result such as 1e999,
    // gives 0.
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == u' ')
        ++i;
    qsizetype j = i;
    if (j < s.size() && (s.at(j) == u'-' || s.at(j) == u'+'))
        ++j;
    bool digits = false;
    while (j < s.size() && s.at(j).isDigit()) {
        ++j;
        digits = true;
    }
    if (j < s.size() && s.at(j) == u'.') {
        ++j;
        while (j < s.size() && s.at(j).isDigit()) {
            ++j;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (j < s.size() && (s.at(j) == u'e' || s.at(j) == u'E')) {
        qsizetype k = j + 1;
        if (k < s.size() && (s.at(k) == u'-' || s.at(k) == u'+'))
            ++k;
        if (k < s.size() && s.at(k).isDigit()) {
            while (k < s.size() && s.at(k).isDigit())
                ++k;
            j = k;
        }
    }
    const double v = s.mid(i, j - i).toDouble();
    return std::isfinite(v) ? v : 0;
}

// Logical false, zero, the empty date, and a text of only blanks, tabs and line breaks count as
// empty. '' is empty too.
bool isEmptyValue(const XValue &v)
{
    switch (v.kind) {
    case XValue::Logical:
        return !v.b;
    case XValue::Number:
        return v.n == 0;
    case XValue::Date:
        return v.d == 0;
    case XValue::Text:
        for (QChar c : v.s)
            if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
                return false;
        return true;
    }
    return true;
}

QString asText(const XValue &v)
{
    // Used by the PAD functions. A number goes through strText() at its default width and loses
    // its padding blanks, a date becomes MM/DD/YYYY, and a logical becomes .T. or .F.
    switch (v.kind) {
    case XValue::Text:
        return v.s;
    case XValue::Number:
        return XbaseExpr::strText(v.n).trimmed();
    case XValue::Date:
        return XbaseExpr::dtoc(v.d);
    case XValue::Logical:
        return v.b ? QStringLiteral(".T.") : QStringLiteral(".F.");
    }
    return {};
}

// Walks the node tree recursively and writes each result into out. The parser proved the kinds, so
// each case reads the XValue member of its kind without checking.
class Evaluator
{
  public:
    Evaluator(const XbaseExpr::Program &prog, const ExprContext &ctx) : m_prog(prog), m_ctx(ctx) {}

    void eval(int index, XValue &out) const
    {
        const Node &n = m_prog.nodes[size_t(index)];
        switch (n.op) {
        case Op::Const:
            out = n.constant;
            return;
        case Op::Field:
            m_ctx.fieldValue(n.field, out);
            return;
        case Op::Or: {
            // OR and AND stop once the left side decides, so the right side is not reached, and
            // neither is any division by zero inside it.
            eval(n.args[0], out);
            if (out.b)
                return;
            eval(n.args[1], out);
            return;
        }
        case Op::And: {
            eval(n.args[0], out);
            if (!out.b)
                return;
            eval(n.args[1], out);
            return;
        }
        case Op::Not:
            eval(n.args[0], out);
            out.b = !out.b;
            return;
        case Op::Neg:
            eval(n.args[0], out);
            out.n = -out.n;
            return;
        case Op::Func:
            evalFunc(n, out);
            return;
        default:
            break;
        }
        // Every other operator evaluates both operands, the left one first.
        XValue a, b;
        eval(n.args[0], a);
        eval(n.args[1], b);
        switch (n.op) {
        case Op::Contains:
            // An empty left text is found nowhere; otherwise the result is true when the left text
            // occurs inside the right one.
            out = XValue::logical(!a.s.isEmpty() && b.s.contains(a.s));
            return;
        case Op::Eq:
        case Op::Ne:
        case Op::ExactEq: {
            bool eq;
            // Text = and # use the prefix rule of xbaseEquals(), and == uses exact equality. Other
            // kinds go through compare(). So # is exactly the negation of =: 'abc ' # 'abc' is
            // false.
            if (a.kind == XValue::Text)
                eq = n.op == Op::ExactEq ? a.s == b.s : xbaseEquals(a.s, b.s);
            else
                eq = compare(a, b) == 0;
            out = XValue::logical(n.op == Op::Ne ? !eq : eq);
            return;
        }
        case Op::Lt:
            out = XValue::logical(compare(a, b) < 0);
            return;
        case Op::Gt:
            out = XValue::logical(compare(a, b) > 0);
            return;
        case Op::Le:
            out = XValue::logical(compare(a, b) <= 0);
            return;
        case Op::Ge:
            out = XValue::logical(compare(a, b) >= 0);
            return;
        case Op::Add:
            // Texts join up to 65535 characters. A date on either side moves by the other side's
            // days through addDays(); otherwise both operands are numbers.
            if (a.kind == XValue::Text) {
                if (a.s.size() + b.s.size() > kMaxText)
                    fail(QStringLiteral("text is too long"), n.pos);
                a.s += b.s;
                out = std::move(a);
            } else if (a.kind == XValue::Date) {
                out = XValue::date(addDays(a.d, b.n, n.pos));
            } else if (b.kind == XValue::Date) {
                out = XValue::date(addDays(b.d, a.n, n.pos));
            } else {
                out = XValue::number(a.n + b.n);
            }
            return;
        case Op::Sub:
            if (a.kind == XValue::Text) {
                // xBase: the blanks at the end of the left text move to the end of the result.
                const qsizetype full = a.s.size();
                rtrim(a.s);
                const qsizetype blanks = full - a.s.size();
                // For example, 'ab  ' - 'cd' gives 'abcd  '. The length limit is checked on the
                // untrimmed total.
                if (full + b.s.size() > kMaxText)
                    fail(QStringLiteral("text is too long"), n.pos);
                a.s += b.s;
                a.s += QString(blanks, u' ');
                out = std::move(a);
            } else if (a.kind == XValue::Date && b.kind == XValue::Date) {
                // Two dates give the number of days between them; a date minus a number goes back
                // that many days.
                out = XValue::number(double(a.d - b.d));
            } else if (a.kind == XValue::Date) {
                out = XValue::date(addDays(a.d, -b.n, n.pos));
            } else {
                out = XValue::number(a.n - b.n);
            }
            return;
        case Op::Mul:
            out = XValue::number(a.n * b.n);
            return;
        case Op::Div:
            // Division and remainder by zero throw here, where the bound evaluator only reports
            // the record as undecided.
            if (b.n == 0)
                fail(QStringLiteral("division by zero"), n.pos);
            out = XValue::number(a.n / b.n);
            return;
        case Op::Mod:
            if (b.n == 0)
                fail(QStringLiteral("division by zero"), n.pos);
            out = XValue::number(xbaseMod(a.n, b.n));
            return;
        case Op::Pow: {
            // A result that overflows or is not a number, such as 10^400 or (-8)^0.5, throws.
            const double r = std::pow(a.n, b.n);
            if (!std::isfinite(r))
                fail(QStringLiteral("numeric overflow"), n.pos);
            out = XValue::number(r);
            return;
        }
        default:
            out = XValue();
            return;
        }
    }

  private:
    const XbaseExpr::Program &m_prog;
    const ExprContext &m_ctx;

    // Orders by the left operand's kind, since the parser made both operands that kind.
    static int compare(const XValue &a, const XValue &b)
    {
        switch (a.kind) {
        case XValue::Text:
            return compareText(a.s, b.s);
        case XValue::Number:
            return a.n < b.n ? -1 : a.n > b.n ? 1 : 0;
        case XValue::Date:
            return a.d < b.d ? -1 : a.d > b.d ? 1 : 0;
        case XValue::Logical:
            return int(a.b) - int(b.b);
        }
        return 0;
    }

    void arg(const Node &n, size_t i, XValue &out) const { eval(n.args[i], out); }

    // Evaluates an optional numeric argument, or returns fallback when it was left out.
    double numArg(const Node &n, size_t i, double fallback) const
    {
        if (i >= n.args.size())
            return fallback;
        XValue v;
        eval(n.args[i], v);
        return v.n;
    }

    void evalFunc(const Node &n, XValue &out) const
    {
        switch (n.fn) {
        case Fn::Recno:
            out = XValue::number(m_ctx.recNo());
            return;
        case Fn::Deleted:
            out = XValue::logical(m_ctx.deleted());
            return;
        case Fn::Trim:
            arg(n, 0, out);
            rtrim(out.s);
            return;
        case Fn::Ltrim:
            arg(n, 0, out);
            ltrim(out.s);
            return;
        case Fn::Alltrim:
            arg(n, 0, out);
            rtrim(out.s);
            ltrim(out.s);
            return;
        case Fn::Upper:
            arg(n, 0, out);
            out.s = out.s.toUpper();
            return;
        case Fn::Lower:
            arg(n, 0, out);
            out.s = out.s.toLower();
            return;
        case Fn::Padr:
        case Fn::Padl:
        case Fn::Padc: {
            XValue v;
            arg(n, 0, v);
            QString s = asText(v);
            // The target length goes through clampLength(). The pad character is the first
            // character of the third argument, or a blank when that argument is absent or empty.
            const int len = clampLength(numArg(n, 1, 0), n.pos);
            QChar pad(u' ');
            if (n.args.size() > 2) {
                XValue p;
                arg(n, 2, p);
                if (!p.s.isEmpty())
                    pad = p.s.at(0);
            }
            // All three functions cut a text that is already long enough on the right. PADC puts
            // the odd extra pad on the right: 'ab' padded to 7 gets 2 on the left and 3 on the
            // right.
            if (s.size() >= len) {
                s.truncate(len);
            } else {
                const qsizetype missing = len - s.size();
                if (n.fn == Fn::Padr)
                    s += QString(missing, pad);
                else if (n.fn == Fn::Padl)
                    s.prepend(QString(missing, pad));
                else
                    s = QString(missing / 2, pad) + s + QString(missing - missing / 2, pad);
            }
            out = XValue::text(s);
            return;
        }
        case Fn::Str: {
            XValue x;
            arg(n, 0, x);
            // A logical counts as 1 or 0. The length defaults to 10 and must be 1 to 255 (NaN
            // fails too), and decimals default to 0 and are kept within 0..18.
            const double v = x.kind == XValue::Logical ? (x.b ? 1 : 0) : x.n;
            const double len = numArg(n, 1, 10);
            const double dec = numArg(n, 2, 0);
            if (!(len >= 1 && len <= 255))
                fail(QStringLiteral("STR length must be 1 to 255"), n.pos);
            out = XValue::text(XbaseExpr::strText(v, int(len), int(qBound(0.0, dec, 18.0))));
            return;
        }
        case Fn::Val: {
            XValue v;
            arg(n, 0, v);
            out = XValue::number(parseVal(v.s));
            return;
        }
        case Fn::Dtos: {
            XValue v;
            arg(n, 0, v);
            out = XValue::text(XbaseExpr::dtos(v.d));
            return;
        }
        case Fn::Dtoc: {
            XValue v;
            arg(n, 0, v);
            out = XValue::text(XbaseExpr::dtoc(v.d));
            return;
        }
        case Fn::Stod: {
            XValue v;
            arg(n, 0, v);
            out = XValue::date(parseStod(v.s));
            return;
        }
        case Fn::Ctod: {
            XValue v;
            arg(n, 0, v);
            out = XValue::date(parseCtod(v.s));
            return;
        }
        case Fn::Empty: {
            XValue v;
            arg(n, 0, v);
            out = XValue::logical(isEmptyValue(v));
            return;
        }
        case Fn::Substr: {
            XValue v;
            arg(n, 0, v);
            const double start = numArg(n, 1, 1);
            // A start below 1 begins at the first character, a start past the end yields an empty
            // text, and a fraction is cut: SUBSTR('hello', 2, 3) gives 'ell'.
            const qsizetype from = start < 1                    ? 0
                                   : start > double(v.s.size()) ? v.s.size()
                                                                : qsizetype(start) - 1;
            qsizetype count = v.s.size() - from;
            if (n.args.size() > 2) {
                const double c = numArg(n, 2, 0);
                // A count of zero or less gives an empty text; a count beyond what remains takes
                // the rest.
                count = c <= 0 ? 0 : qMin(count, c >= double(count) ? count : qsizetype(c));
            }
            out = XValue::text(v.s.mid(from, count));
            return;
        }
        case Fn::Left:
        case Fn::Right: {
            XValue v;
            arg(n, 0, v);
            const double c = numArg(n, 1, 0);
            // The count is clamped to 0..length, so LEFT('abc', 9) is 'abc'.
            const qsizetype count = c <= 0 ? 0 : c >= double(v.s.size()) ? v.s.size() : qsizetype(c);
            out = XValue::text(n.fn == Fn::Left ? v.s.left(count) : v.s.right(count));
            return;
        }
        case Fn::Len: {
            XValue v;
            arg(n, 0, v);
            out = XValue::number(double(v.s.size()));
            return;
        }
        case Fn::Iif: {
            XValue c;
            arg(n, 0, c);
            // Only the chosen branch is evaluated, so IIF(B = 0, 0, A / B) never divides by zero.
            arg(n, c.b ? 1 : 2, out);
            return;
        }
        case Fn::At: {
            XValue a, b;
            arg(n, 0, a);
            arg(n, 1, b);
            // Gives the 1-based position of the first text inside the second, or 0 when it is
            // absent or the first text is empty: AT('c', 'abc') is 3.
            out = XValue::number(a.s.isEmpty() ? 0 : double(b.s.indexOf(a.s) + 1));
            return;
        }
        case Fn::Space:
            out = XValue::text(QString(clampLength(numArg(n, 0, 0), n.pos), u' '));
            return;
        case Fn::Replicate: {
            XValue v;
            arg(n, 0, v);
            const int times = clampLength(numArg(n, 1, 0), n.pos);
            // The product is computed in double, so a huge count cannot overflow before the 65535
            // check: 'ab' repeated 40000 times fails.
            if (double(v.s.size()) * times > kMaxText)
                fail(QStringLiteral("text is too long"), n.pos);
            out = XValue::text(v.s.repeated(times));
            return;
        }
        case Fn::Year:
        case Fn::Month:
        case Fn::Day: {
            XValue v;
            arg(n, 0, v);
            // The empty date gives 0 for year, month and day alike.
            if (v.d == 0) {
                out = XValue::number(0);
                return;
            }
            const QDate d = QDate::fromJulianDay(v.d);
            out = XValue::number(n.fn == Fn::Year ? d.year() : n.fn == Fn::Month ? d.month() : d.day());
            return;
        }
        case Fn::Abs:
            out = XValue::number(std::fabs(numArg(n, 0, 0)));
            return;
        case Fn::Int:
            out = XValue::number(std::trunc(numArg(n, 0, 0)));
            return;
        case Fn::Round:
            // The decimals are bounded to -18..18 and cut to an integer.
            out = XValue::number(roundHalfAway(numArg(n, 0, 0), int(qBound(-18.0, numArg(n, 1, 0), 18.0))));
            return;
        case Fn::Mod: {
            const double a = numArg(n, 0, 0), b = numArg(n, 1, 0);
            // MOD() behaves like %, taking the divisor's sign.
            if (b == 0)
                fail(QStringLiteral("division by zero"), n.pos);
            out = XValue::number(xbaseMod(a, b));
            return;
        }
        }
    }
};

} // namespace

// ---------------------------------------------------------------- the bound form

struct XbaseExpr::Bound {
    // How a field's bytes are decoded: text in place, 32-bit integers in either byte order, ASCII
    // numbers, 8-byte doubles, 8-byte currency scaled by 10000, logical flags and YYYYMMDD dates.
    enum class Read : unsigned char { None, Text, IntLe, IntBe, Numeric, Double, Currency, Logical, Date };
    struct BNode {
        Op op = Op::Const;
        Fn fn = Fn::Recno;
        XValue::Kind kind = XValue::Logical;
        Read read = Read::None;
        int offset = 0;
        int length = 0;
        // Up to three argument indices into Bound::nodes, -1 when unused; a node with more than
        // three arguments is never bound.
        int a = -1, b = -1, c = -1;
        // The shapes case filters are made of, done in one step: a number field compared with a
        // number (the field's read, offset and length above, the number in n), and a text
        // without blanks sought in a character field or its trimmed value (the text in text).
        enum class Fused : unsigned char { None, NumberFieldVsConst, TextInField } fused = Fused::None;
        // constants
        double n = 0;
        bool flag = false;
        qint64 d = 0;
        // Text constants are held as cp1252 bytes, so they compare directly with record bytes.
        std::string text;
    };
    std::vector<BNode> nodes;
    // The index of the result node, which is the last node bindNode() pushes.
    int root = -1;
    // testRecord() and countRecords() use the bound form only when this flag is set.
    bool logical = false;
};

namespace
{

// Drops the blanks at the end of a text view, eight bytes at a time where it can.
inline void trimRightView(const char *p, int &len)
{
    // Eight blanks form one word. For example, 'abcde' followed by 15 blanks (length 20) drops
    // bytes 12..19 in one step, stops at the word that holds 'e', and then drops the last 7 blanks
    // one at a time to reach 5.
    constexpr quint64 kBlanks = 0x2020202020202020ULL;
    while (len >= 8) {
        quint64 w;
        std::memcpy(&w, p + len - 8, 8);
        if (w != kBlanks)
            break;
        len -= 8;
    }
    while (len > 0 && p[len - 1] == ' ')
        --len;
}

// One value of the bound form; only the member of the value's kind is set.
struct BVal {
    // p and len view bytes owned by the record or by a constant, not copies, so a trim only moves
    // the view.
    const char *p;
    int len;
    double n;
    qint64 d;
    bool b;
};

using BNode = XbaseExpr::Bound::BNode;
using Read = XbaseExpr::Bound::Read;

// Translates one node and its subtree depth-first into out, children before their parent, and
// stores the new node's index in result. It returns false as soon as any part cannot be evaluated
// on raw bytes; bindRecords() then drops the whole partial form.
bool bindNode(const XbaseExpr::Program &prog, int index, const QList<FieldDef> &fields, bool bigEndian,
              std::vector<BNode> &out, int &result)
{
    const Node &n = prog.nodes[size_t(index)];
    BNode b;
    b.op = n.op;
    b.fn = n.fn;
    b.kind = n.kind;
    int args[3] = {-1, -1, -1};
    if (n.args.size() > 3)
        return false;
    for (size_t i = 0; i < n.args.size(); ++i)
        if (!bindNode(prog, n.args[i], fields, bigEndian, out, args[i]))
            return false;
    b.a = args[0];
    b.b = args[1];
    b.c = args[2];
    switch (n.op) {
    case Op::Const:
        switch (n.constant.kind) {
        case XValue::Text: {
            // A text constant with a character cp1252 lacks cannot match record bytes, so the
            // whole expression stays unbound.
            const QByteArray bytes = cp1252::encode(n.constant.s);
            if (!cp1252::canEncode(n.constant.s))
                return false;
            b.text.assign(bytes.constData(), size_t(bytes.size()));
            break;
        }
        case XValue::Number:
            b.n = n.constant.n;
            break;
        case XValue::Logical:
            b.flag = n.constant.b;
            break;
        case XValue::Date:
            b.d = n.constant.d;
            break;
        }
        break;
    case Op::Field: {
        const FieldDef &f = fields.at(n.field);
        // Fields with a null bit or a variable-length bit, or without a positive offset, are left
        // to the full evaluator. Byte 0 holds the deletion mark that DELETED() reads.
        if (f.nullBit >= 0 || f.varBit >= 0 || f.offset <= 0)
            return false;
        b.offset = f.offset;
        b.length = f.length;
        switch (f.dbfType) {
        case 'C':
            b.read = Read::Text;
            break;
        case 'I':
        case '+':
            // The byte order that applies is chosen by the caller of bindRecords().
            b.read = bigEndian ? Read::IntBe : Read::IntLe;
            break;
        case 'N':
        case 'F':
            b.read = Read::Numeric;
            break;
        case 'B':
            // A B field is bound only when it is defined as Float, and it is then read as an
            // 8-byte double.
            if (f.type != FieldType::Float)
                return false;
            b.read = Read::Double;
            break;
        case 'Y':
            b.read = Read::Currency;
            break;
        case 'L':
            b.read = Read::Logical;
            break;
        case 'D':
            b.read = Read::Date;
            break;
        default:
            return false;
        }
        break;
    }
    case Op::Or:
    case Op::And:
    case Op::Not:
    case Op::Eq:
    case Op::ExactEq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge:
    case Op::Contains:
        break;
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::Mod:
    case Op::Pow:
    case Op::Neg:
        // Arithmetic is bound only when every operand and the result are numbers; date arithmetic
        // goes to the full evaluator.
        if (n.kind != XValue::Number)
            return false;
        for (int a : n.args)
            if (prog.nodes[size_t(a)].kind != XValue::Number)
                return false;
        break;
    case Op::Func:
        switch (n.fn) {
        case Fn::Stod:
        case Fn::Ctod: {
            // A date written as a constant text (as the case filter writes them) is read once.
            const Node &arg = prog.nodes[size_t(n.args[0])];
            // STOD or CTOD of a constant text becomes a date constant here, computed once at bind
            // time. With any other argument the expression is not bound.
            if (arg.op != Op::Const)
                return false;
            b.op = Op::Const;
            b.kind = XValue::Date;
            b.d = n.fn == Fn::Stod ? parseStod(arg.constant.s) : parseCtod(arg.constant.s);
            b.a = -1;
            break;
        }
        // Only these functions have a byte-level form; UPPER, SUBSTR, STR and the rest leave the
        // expression unbound.
        case Fn::Mod:
        case Fn::Trim:
        case Fn::Ltrim:
        case Fn::Alltrim:
        case Fn::Empty:
        case Fn::Len:
        case Fn::Abs:
        case Fn::Int:
        case Fn::Iif:
        case Fn::Recno:
        case Fn::Deleted:
            break;
        default:
            return false;
        }
        break;
    }
    // Fused forms of the common shapes (see BNode::Fused).
    const auto isNumberField = [&](int i) {
        const BNode &f = out[size_t(i)];
        return f.op == Op::Field && f.kind == XValue::Number;
    };
    const auto isConst = [&](int i, XValue::Kind k) {
        return out[size_t(i)].op == Op::Const && out[size_t(i)].kind == k;
    };
    switch (b.op) {
    case Op::Eq:
    case Op::ExactEq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge:
        // Fusion applies only to a number field on the left of a number constant, as in AMOUNT >
        // 100; 100 < AMOUNT keeps the general path.
        if (isNumberField(b.a) && isConst(b.b, XValue::Number)) {
            const BNode &f = out[size_t(b.a)];
            b.fused = BNode::Fused::NumberFieldVsConst;
            b.read = f.read;
            b.offset = f.offset;
            b.length = f.length;
            b.n = out[size_t(b.b)].n;
        }
        break;
    case Op::Contains: {
        // The needle must be a non-empty constant. A field as the haystack, optionally under TRIM,
        // LTRIM or ALLTRIM, is then searched over its full width.
        if (!isConst(b.a, XValue::Text))
            break;
        const std::string &needle = out[size_t(b.a)].text;
        if (needle.empty() || needle.find(' ') != std::string::npos)
            break;
        // Without blanks in the text, seeking it in TRIM(x) and in x give the same answer.
        int hay = b.b;
        const BNode &h = out[size_t(hay)];
        if (h.op == Op::Func && (h.fn == Fn::Trim || h.fn == Fn::Alltrim || h.fn == Fn::Ltrim))
            hay = h.a;
        const BNode &f = out[size_t(hay)];
        if (f.op == Op::Field && f.read == Read::Text) {
            b.fused = BNode::Fused::TextInField;
            b.offset = f.offset;
            b.length = f.length;
            b.text = needle;
        }
        break;
    }
    default:
        break;
    }
    // The parent is pushed after its children, so result is the highest index so far.
    out.push_back(std::move(b));
    result = int(out.size()) - 1;
    return true;
}

// Evaluates the bound form on one record's bytes. Each method returns false when this record needs
// the full evaluator (a malformed field, a division by zero, an overflow), and the caller then
// evaluates that record the ordinary way.
class BoundEvaluator
{
  public:
    BoundEvaluator(const XbaseExpr::Bound &bound, const char *record, int recNo)
        : m_nodes(bound.nodes), m_rec(record), m_recNo(recNo)
    {
    }

    // An operand: constants and fields are read in place, without a call.
    inline __attribute__((always_inline)) bool operand(int index, BVal &out) const
    {
        const BNode &n = m_nodes[size_t(index)];
        if (n.op == Op::Const) {
            switch (n.kind) {
            case XValue::Text:
                out.p = n.text.data();
                out.len = int(n.text.size());
                return true;
            case XValue::Number:
                out.n = n.n;
                return true;
            case XValue::Logical:
                out.b = n.flag;
                return true;
            case XValue::Date:
                out.d = n.d;
                return true;
            }
        }
        if (n.op == Op::Field)
            return field(n, out);
        return eval(index, out);
    }

    // False when the record needs the full evaluator.
    bool eval(int index, BVal &out) const
    {
        const BNode &n = m_nodes[size_t(index)];
        if (n.fused == BNode::Fused::NumberFieldVsConst) {
            BVal v;
            if (!field(n, v))
                return false;
            const int c = v.n < n.n ? -1 : v.n > n.n ? 1 : 0; // as compare() does, NaN included
            switch (n.op) {
            case Op::Eq:
            case Op::ExactEq:
                out.b = c == 0;
                return true;
            case Op::Ne:
                out.b = c != 0;
                return true;
            case Op::Lt:
                out.b = c < 0;
                return true;
            case Op::Gt:
                out.b = c > 0;
                return true;
            case Op::Le:
                out.b = c <= 0;
                return true;
            case Op::Ge:
                out.b = c >= 0;
                return true;
            default:
                return false;
            }
        }
        if (n.fused == BNode::Fused::TextInField) {
            // The field is searched with its trailing blanks. The needle holds no blank, so those
            // blanks never change the answer and no trim is needed.
            const char *p = m_rec + n.offset;
            out.b = n.text.size() == 1 ? std::memchr(p, n.text[0], size_t(n.length)) != nullptr
                                       : memmem(p, size_t(n.length), n.text.data(), n.text.size()) != nullptr;
            return true;
        }
        switch (n.op) {
        // A constant reached through eval() copies every member, since its kind is not switched on
        // here.
        case Op::Const:
            out.p = n.text.data();
            out.len = int(n.text.size());
            out.n = n.n;
            out.b = n.flag;
            out.d = n.d;
            return true;
        case Op::Field:
            return field(n, out);
        case Op::Or:
            if (!eval(n.a, out))
                return false;
            // Short-circuits like the full evaluator. A false return from either side means
            // undecided, not a logical false.
            return out.b || eval(n.b, out);
        case Op::And:
            if (!eval(n.a, out))
                return false;
            return !out.b || eval(n.b, out);
        case Op::Not:
            if (!eval(n.a, out))
                return false;
            out.b = !out.b;
            return true;
        case Op::Neg:
            if (!eval(n.a, out))
                return false;
            out.n = -out.n;
            return true;
        case Op::Func:
            return func(n, out);
        default:
            break;
        }
        BVal a, b;
        if (!operand(n.a, a) || !operand(n.b, b))
            return false;
        // The left operand's kind picks the comparison. The parser made both sides one kind for
        // every operator but $, which needs two texts.
        const XValue::Kind kind = m_nodes[size_t(n.a)].kind;
        switch (n.op) {
        case Op::Contains:
            // A byte search: an empty needle, or one longer than the haystack, gives false, and a
            // single byte is found with memchr.
            out.b = a.len > 0 && b.len >= a.len &&
                    (a.len == 1 ? std::memchr(b.p, a.p[0], size_t(b.len)) != nullptr
                                : memmem(b.p, size_t(b.len), a.p, size_t(a.len)) != nullptr);
            return true;
        case Op::Eq:
        case Op::Ne:
        case Op::ExactEq: {
            bool eq;
            // = is the byte prefix test, as xbaseEquals() does on characters: the left view must
            // start with the right's bytes. So a field 'abc  ' = 'abc' holds, while == needs equal
            // lengths.
            if (kind == XValue::Text)
                eq = n.op == Op::ExactEq ? (a.len == b.len && std::memcmp(a.p, b.p, size_t(a.len)) == 0)
                                         : (a.len >= b.len && std::memcmp(a.p, b.p, size_t(b.len)) == 0);
            else
                eq = compare(kind, a, b) == 0;
            out.b = n.op == Op::Ne ? !eq : eq;
            return true;
        }
        case Op::Lt:
            out.b = compare(kind, a, b) < 0;
            return true;
        case Op::Gt:
            out.b = compare(kind, a, b) > 0;
            return true;
        case Op::Le:
            out.b = compare(kind, a, b) <= 0;
            return true;
        case Op::Ge:
            out.b = compare(kind, a, b) >= 0;
            return true;
        case Op::Add:
            out.n = a.n + b.n;
            return true;
        case Op::Sub:
            out.n = a.n - b.n;
            return true;
        case Op::Mul:
            out.n = a.n * b.n;
            return true;
        case Op::Div:
            // A zero divisor leaves the record undecided, so the full evaluator raises the error
            // with its position.
            if (b.n == 0)
                return false;
            out.n = a.n / b.n;
            return true;
        case Op::Mod:
            if (b.n == 0)
                return false;
            out.n = xbaseMod(a.n, b.n);
            return true;
        case Op::Pow:
            out.n = std::pow(a.n, b.n);
            // An infinite or NaN power is undecided, so the full evaluator reports the overflow.
            return std::isfinite(out.n);
        default:
            return false;
        }
    }

  private:
    const std::vector<BNode> &m_nodes;
    const char *m_rec;
    int m_recNo;

    // Texts compare in byte order (the ANSI order), the shorter padded with blanks.
    static int compare(XValue::Kind kind, const BVal &a, const BVal &b)
    {
        switch (kind) {
        case XValue::Text: {
            // Bound texts hold only cp1252 bytes, so this byte order equals the ANSI order of
            // compareText().
            const int n = qMax(a.len, b.len);
            for (int i = 0; i < n; ++i) {
                const unsigned char ca = i < a.len ? static_cast<unsigned char>(a.p[i]) : ' ';
                const unsigned char cb = i < b.len ? static_cast<unsigned char>(b.p[i]) : ' ';
                if (ca != cb)
                    return ca < cb ? -1 : 1;
            }
            return 0;
        }
        case XValue::Number:
            return a.n < b.n ? -1 : a.n > b.n ? 1 : 0;
        case XValue::Date:
            return a.d < b.d ? -1 : a.d > b.d ? 1 : 0;
        case XValue::Logical:
            return int(a.b) - int(b.b);
        }
        return 0;
    }

    inline __attribute__((always_inline)) bool field(const BNode &n, BVal &out) const
    {
        const char *p = m_rec + n.offset;
        switch (n.read) {
        case Read::Text:
            out.p = p;
            out.len = n.length;
            return true;
        case Read::IntLe: {
            // Signed little-endian 32-bit integer: bytes FF FF FF FF give -1.
            const auto *u = reinterpret_cast<const unsigned char *>(p);
            out.n = double(
                qint32(quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24)));
            return true;
        }
        case Read::IntBe: {
            const auto *u = reinterpret_cast<const unsigned char *>(p);
            // The big-endian form stores the value with its top bit flipped. Bytes 80 00 00 05
            // give 5 and 7F FF FF FF give -1, so the bytes sort as the numbers do.
            const quint32 v =
                (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
            out.n = double(qint32(v ^ 0x80000000u));
            return true;
        }
        case Read::Numeric: {
            // A blank field reads as 0. Otherwise the trimmed bytes must parse entirely as a
            // finite number, so '12a' or '+5' leaves the record undecided.
            int i = 0, j = n.length;
            while (i < j && p[i] == ' ')
                ++i;
            while (j > i && p[j - 1] == ' ')
                --j;
            if (i == j) {
                out.n = 0;
                return true;
            }
            const auto r = std::from_chars(p + i, p + j, out.n);
            return r.ec == std::errc() && r.ptr == p + j && std::isfinite(out.n);
        }
        case Read::Double:
            // Copied in the machine's byte order.
            std::memcpy(&out.n, p, 8);
            return true;
        case Read::Currency: {
            qint64 v;
            std::memcpy(&v, p, 8);
            // A signed 64-bit count of ten-thousandths: 123456 reads as 12.3456.
            out.n = double(v) / 10000.0;
            return true;
        }
        case Read::Logical:
            // T, t, Y and y are true; every other byte, a blank or ? included, is false.
            out.b = *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y';
            return true;
        case Read::Date: {
            int y = 0, m = 0, d = 0;
            bool blank = true, zeros = true;
            // Eight blanks or eight zeros give the empty date. Any other non-digit, or digits that
            // name no real date such as month 13, leave the record undecided.
            for (int i = 0; i < 8; ++i) {
                blank = blank && p[i] == ' ';
                zeros = zeros && p[i] == '0';
            }
            if (blank || zeros) {
                out.d = 0;
                return true;
            }
            for (int i = 0; i < 8; ++i) {
                if (p[i] < '0' || p[i] > '9')
                    return false;
                const int digit = p[i] - '0';
                if (i < 4)
                    y = y * 10 + digit;
                else if (i < 6)
                    m = m * 10 + digit;
                else
                    d = d * 10 + digit;
            }
            const QDate date(y, m, d);
            if (!date.isValid())
                return false;
            out.d = date.toJulianDay();
            return true;
        }
        case Read::None:
            break;
        }
        return false;
    }

    bool func(const BNode &n, BVal &out) const
    {
        switch (n.fn) {
        case Fn::Recno:
            out.n = m_recNo;
            return true;
        case Fn::Deleted:
            out.b = m_rec[0] == '*';
            return true;
        // TRIM narrows the view without copying, so a field read through operand() keeps pointing
        // into the record.
        case Fn::Trim:
            if (!operand(n.a, out))
                return false;
            trimRightView(out.p, out.len);
            return true;
        case Fn::Ltrim:
            if (!eval(n.a, out))
                return false;
            // LTRIM moves the view's start past the leading blanks.
            while (out.len > 0 && out.p[0] == ' ') {
                ++out.p;
                --out.len;
            }
            return true;
        case Fn::Alltrim:
            if (!eval(n.a, out))
                return false;
            trimRightView(out.p, out.len);
            while (out.len > 0 && out.p[0] == ' ') {
                ++out.p;
                --out.len;
            }
            return true;
        case Fn::Empty: {
            BVal v;
            if (!eval(n.a, v))
                return false;
            // Emptiness is decided by the argument's kind, with the same rules as isEmptyValue().
            switch (m_nodes[size_t(n.a)].kind) {
            case XValue::Logical:
                out.b = !v.b;
                break;
            case XValue::Number:
                out.b = v.n == 0;
                break;
            case XValue::Date:
                out.b = v.d == 0;
                break;
            case XValue::Text:
                out.b = true;
                for (int i = 0; i < v.len && out.b; ++i)
                    out.b = v.p[i] == ' ' || v.p[i] == '\t' || v.p[i] == '\r' || v.p[i] == '\n';
                break;
            }
            return true;
        }
        case Fn::Len: {
            BVal v;
            if (!eval(n.a, v))
                return false;
            // The length of the view, so LEN of a field is its full width and LEN(TRIM(x)) is the
            // trimmed length.
            out.n = v.len;
            return true;
        }
        case Fn::Abs:
            if (!eval(n.a, out))
                return false;
            out.n = std::fabs(out.n);
            return true;
        case Fn::Int:
            if (!eval(n.a, out))
                return false;
            out.n = std::trunc(out.n);
            return true;
        case Fn::Mod: {
            BVal divisor;
            if (!eval(n.a, out) || !eval(n.b, divisor) || divisor.n == 0)
                return false;
            out.n = xbaseMod(out.n, divisor.n);
            return true;
        }
        case Fn::Iif: {
            BVal c;
            if (!eval(n.a, c))
                return false;
            // Only the chosen branch is evaluated, as in the full evaluator.
            return eval(c.b ? n.b : n.c, out);
        }
        default:
            return false;
        }
    }
};

} // namespace

XbaseExpr::XbaseExpr() = default;
XbaseExpr::~XbaseExpr() = default;
XbaseExpr::XbaseExpr(const XbaseExpr &) = default;
XbaseExpr &XbaseExpr::operator=(const XbaseExpr &) = default;

// Parses the whole text into a new program and throws TableError with a position on any error. The
// result has no bound form until bindRecords() succeeds.
XbaseExpr XbaseExpr::compile(const QString &text, const QList<FieldDef> &fields)
{
    auto prog = std::make_shared<Program>();
    prog->text = text;
    Parser parser(text, fields, *prog);
    prog->root = parser.parseAll();
    XbaseExpr e;
    e.m_prog = std::move(prog);
    return e;
}

std::vector<int> XbaseExpr::fieldsRead() const
{
    // Lists each field index once, in node creation order. Every branch of IIF and both sides of
    // AND and OR are counted, whether or not they would run.
    std::vector<int> fields;
    if (m_prog)
        for (const Node &n : m_prog->nodes)
            if (n.op == Op::Field && std::find(fields.begin(), fields.end(), n.field) == fields.end())
                fields.push_back(n.field);
    return fields;
}

QString XbaseExpr::text() const
{
    return m_prog ? m_prog->text : QString();
}

bool XbaseExpr::bindRecords(const QList<FieldDef> &fields, bool bigEndianIntegers)
{
    // Any earlier bound form is dropped first, so a failed bind leaves testRecord() answering -1.
    m_bound.reset();
    if (!m_prog)
        return false;
    auto bound = std::make_shared<Bound>();
    if (!bindNode(*m_prog, m_prog->root, fields, bigEndianIntegers, bound->nodes, bound->root))
        return false;
    bound->logical = resultKind() == XValue::Logical;
    m_bound = std::move(bound);
    return true;
}

int XbaseExpr::testRecord(const char *record, int recNo) const
{
    // Gives 1 or 0 from the byte evaluator, or -1 when there is no logical bound form or this
    // record is undecided.
    if (!m_bound || !m_bound->logical)
        return -1;
    BVal v{};
    if (!BoundEvaluator(*m_bound, record, recNo).eval(m_bound->root, v))
        return -1;
    return v.b ? 1 : 0;
}

// Counts the records that satisfy the bound condition, taking positions from..to-1 of order, or
// record numbers from+1..to when order is null. Records marked deleted ('*' in the first byte) are
// skipped, and undecided records are appended to undecided for the caller to evaluate.
int XbaseExpr::countRecords(const char *records, qsizetype recordLength, const int *order, int from, int to,
                            std::vector<int> &undecided) const
{
    // The records are far larger than a cache line: the first two lines of a record some way
    // ahead are fetched while this one is tested.
    constexpr int ahead = 48;
    // Without a logical bound form nothing is counted here: every record not marked deleted goes
    // to undecided, and 0 is returned.
    if (!m_bound || !m_bound->logical) {
        for (int p = from; p < to; ++p) {
            const int recNo = order ? order[p] : p + 1;
            if (records[qint64(recNo - 1) * recordLength] != '*')
                undecided.push_back(recNo);
        }
        return 0;
    }
    const Bound &bound = *m_bound;
    int n = 0;
    for (int p = from; p < to; ++p) {
        if (p + ahead < to) {
            const char *next =
                records + qint64((order ? order[p + ahead] : p + ahead + 1) - 1) * recordLength;
            __builtin_prefetch(next);
            __builtin_prefetch(next + 64);
        }
        const int recNo = order ? order[p] : p + 1;
        const char *rec = records + qint64(recNo - 1) * recordLength;
        if (rec[0] == '*')
            continue;
        BVal v{};
        if (BoundEvaluator(bound, rec, recNo).eval(bound.root, v))
            n += v.b ? 1 : 0;
        else
            undecided.push_back(recNo);
    }
    return n;
}

XValue::Kind XbaseExpr::resultKind() const
{
    // An empty expression reports Logical.
    return m_prog ? m_prog->nodes[size_t(m_prog->root)].kind : XValue::Logical;
}

XValue XbaseExpr::evaluate(const ExprContext &ctx) const
{
    // A default-constructed expression has no program, so it cannot be evaluated.
    if (!m_prog)
        throw TableError(QStringLiteral("Empty expression"));
    XValue out;
    Evaluator(*m_prog, ctx).eval(m_prog->root, out);
    return out;
}

bool XbaseExpr::isTrue(const ExprContext &ctx) const
{
    if (resultKind() != XValue::Logical)
        throw TableError(QStringLiteral("Expression is not logical: %1").arg(text()));
    return evaluate(ctx).b;
}

QString XbaseExpr::strText(double value, int length, int decimals)
{
    // Right-aligns value in length columns. Decimals above length-2 are cut down to it, so length
    // 4 with 3 decimals allows 2.
    if (length < 1)
        length = 1;
    if (decimals < 0)
        decimals = 0;
    if (decimals > 0 && decimals >= length - 1)
        decimals = qMax(0, length - 2);
    // When the text is too wide, fewer decimals are tried: 123.456 at length 5 with 2 decimals
    // gives '123.46' (6 characters), then '123.5', which fits. When even no decimals are too wide,
    // as for 123456 at length 5, the result is all asterisks.
    for (int dec = decimals; dec >= 0; --dec) {
        const double r = roundHalfAway(value, dec);
        QString s = QString::number(r, 'f', dec);
        // A negative value that rounds to zero is shown without a minus sign, so -0.001 with 2
        // decimals gives '0.00'.
        if (s == u"-0" || (s.startsWith(u"-0.") && s.mid(1).toDouble() == 0))
            s.remove(0, 1);
        if (s.size() <= length)
            return QString(length - s.size(), u' ') + s;
        if (dec == 0)
            break;
    }
    return QString(length, u'*');
}

QString XbaseExpr::dtos(qint64 jd)
{
    // The empty date, and days outside the years 1..9999, give eight blanks; any other date gives
    // YYYYMMDD padded with zeros.
    if (jd == 0)
        return QString(8, u' ');
    const QDate d = QDate::fromJulianDay(jd);
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return QString(8, u' ');
    return QStringLiteral("%1%2%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString XbaseExpr::dtoc(qint64 jd)
{
    // Gives MM/DD/YYYY, or the blank mask with its slashes for the empty date or an out-of-range
    // one.
    if (jd == 0)
        return QStringLiteral("  /  /    ");
    const QDate d = QDate::fromJulianDay(jd);
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return QStringLiteral("  /  /    ");
    return QStringLiteral("%1/%2/%3")
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

} // namespace corvanel
