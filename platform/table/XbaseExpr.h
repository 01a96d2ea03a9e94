#pragma once
// The xBase expression language of filters, index keys and index conditions.
//
// Grammar (keywords and function names without regard to case):
//   or      := and { (".OR." | "OR") and }
//   and     := not { (".AND." | "AND") not }
//   not     := (".NOT." | "NOT" | "!") not | compare
//   compare := sum { ("=" | "==" | "<>" | "#" | "!=" | "<" | ">" | "<=" | ">=" | "$") sum }
//   sum     := product { ("+" | "-") product }
//   product := unary { ("*" | "/" | "%") unary }
//   unary   := ("-" | "+") unary | power
//   power   := primary { ("^" | "**") signed }      signed := ("-" | "+") signed | primary
//   primary := number | 'text' | "text" | [text] | .T. | .F. | TRUE | FALSE
//            | "(" or ")" | FUNCTION "(" [or { "," or }] ")" | field name
// Values are logical, number, text or date. Types are checked when the expression is compiled;
// an error names its position (1 = first character). "=" compares texts the xBase way with SET
// EXACT OFF: the comparison runs to the end of the right text, so the left text equals the right
// one when it begins with it ('abc  ' = 'abc' holds, 'ab' = 'ab ' does not); "==" is exact.
// "%" and MOD() take the sign of the divisor (-7 % 3 is 2). A compiled tree holds at most 10,000
// nodes and 1,000 levels: longer expressions are refused with an error, never a crash.
// Field values of character fields keep their trailing blanks, as in every xBase dialect.
//
// The language is closed: no function reads files, the environment, the clock or processes.
// Functions: RECNO DELETED TRIM RTRIM LTRIM ALLTRIM UPPER LOWER PADR PADL PADC STR VAL DTOS STOD
// CTOD DTOC EMPTY SUBSTR LEFT RIGHT LEN IIF AT SPACE REPLICATE YEAR MONTH DAY ABS INT ROUND MOD.
// Texts made by functions are limited to 65535 characters. STR() also takes a logical value, as
// 1 (.T.) or 0 (.F.), so that a yes/no field can key an index.

#include "platform/table/FieldDef.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace corvanel
{

struct XValue {
    enum Kind : unsigned char { Logical, Number, Text, Date };
    Kind kind = Logical;
    bool b = false;
    double n = 0;
    QString s;
    qint64 d = 0; // Julian day number; 0 is the empty date

    static XValue logical(bool v)
    {
        XValue x;
        x.kind = Logical;
        x.b = v;
        return x;
    }
    static XValue number(double v)
    {
        XValue x;
        x.kind = Number;
        x.n = v;
        return x;
    }
    static XValue text(const QString &v)
    {
        XValue x;
        x.kind = Text;
        x.s = v;
        return x;
    }
    static XValue date(qint64 jd)
    {
        XValue x;
        x.kind = Date;
        x.d = jd;
        return x;
    }
};

// What an expression reads from the record it is evaluated on.
class ExprContext
{
  public:
    virtual ~ExprContext() = default;
    // The value of field i (an index into the field list given to compile()).
    virtual void fieldValue(int field, XValue &out) const = 0;
    virtual int recNo() const = 0;
    virtual bool deleted() const = 0;
};

class XbaseExpr
{
  public:
    XbaseExpr();
    ~XbaseExpr();
    XbaseExpr(const XbaseExpr &);
    XbaseExpr &operator=(const XbaseExpr &);

    // Compiles an expression over the given fields. Throws TableError with the position on error.
    static XbaseExpr compile(const QString &text, const QList<FieldDef> &fields);

    bool isNull() const { return !m_prog; }
    // The fields the expression reads (indexes into the field list given to compile()).
    std::vector<int> fieldsRead() const;
    QString text() const;
    XValue::Kind resultKind() const;

    XValue evaluate(const ExprContext &ctx) const;
    // For a logical expression; throws TableError when the expression is not logical.
    bool isTrue(const ExprContext &ctx) const;

    // Binds the expression to the record layout of a Windows-ANSI table (the fields given to
    // compile(), with their offsets): fields are then read straight from the record bytes, texts
    // are views of those bytes, and nothing is allocated per record. Only expressions whose every
    // part has such a form are bound (character, integer, numeric, double, currency, logical
    // and date fields; logic, comparison, "$", arithmetic, TRIM/LTRIM/ALLTRIM/RTRIM, EMPTY, LEN,
    // ABS, INT, IIF, RECNO, DELETED); true when it was. bigEndianIntegers: dBASE 7 integers.
    bool bindRecords(const QList<FieldDef> &fields, bool bigEndianIntegers = false);
    bool isBound() const { return m_bound != nullptr; }
    // A bound logical expression on one record: 1 true, 0 false, -1 when this record needs
    // evaluate() (a value the bound form does not read, or an error to report).
    int testRecord(const char *record, int recNo) const;
    // A bound logical expression over the records of positions [from, to): the record of
    // position p is record number order[p] (p + 1 without an order), its bytes at
    // records + (record number - 1) * recordLength. Counts the records that are not deleted and
    // pass; those that need evaluate() are appended to undecided (record numbers, in order).
    int countRecords(const char *records, qsizetype recordLength, const int *order, int from, int to,
                     std::vector<int> &undecided) const;

    // Text forms shared with the table: STR() of a number, DTOS() and DTOC() of a date.
    static QString strText(double value, int length = 10, int decimals = 0);
    static QString dtos(qint64 julianDay);
    static QString dtoc(qint64 julianDay);

    struct Program;
    struct Bound;

  private:
    std::shared_ptr<const Program> m_prog;
    std::shared_ptr<const Bound> m_bound;
};

} // namespace corvanel
