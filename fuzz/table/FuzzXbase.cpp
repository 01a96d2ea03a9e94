// Fuzzes the expression compiler and evaluator over a fixed record. Any failure must be a
// TableError; nothing may crash, hang or allocate without bound. Where the expression binds to
// the record layout, the bound form must agree with the general evaluator (or leave the record
// to it).

#include "platform/table/TableError.h"
#include "platform/table/XbaseExpr.h"

#include <QDate>
#include <QString>

#include <cstddef>
#include <cstdint>

using namespace corvanel;

namespace
{

QList<FieldDef> fields()
{
    QList<FieldDef> out;
    const struct {
        const char *name;
        char dbfType;
        FieldType type;
        int length;
    } defs[] = {{"NAME", 'C', FieldType::String, 20}, {"AGE", 'I', FieldType::Integer, 4},
                {"BORN", 'D', FieldType::Date, 8},    {"ALIVE", 'L', FieldType::Boolean, 1},
                {"SCORE", 'B', FieldType::Float, 8},  {"DOC", 'M', FieldType::Blob, 4}};
    int offset = 1;
    for (const auto &d : defs) {
        FieldDef f;
        f.name = QString::fromLatin1(d.name);
        f.dbfType = d.dbfType;
        f.type = d.type;
        f.length = d.length;
        f.offset = offset;
        offset += d.length;
        out.append(f);
    }
    return out;
}

// The record the bound form reads: the same values as Record below, in their stored bytes.
QByteArray recordBytes()
{
    QByteArray r(" Maxine              ", 21);
    const qint32 age = 42;
    r.append(reinterpret_cast<const char *>(&age), 4);
    r.append("19830709T", 9);
    const double score = -1.66e308;
    r.append(reinterpret_cast<const char *>(&score), 8);
    r.append(4, '\0');
    return r;
}

class Record : public ExprContext
{
  public:
    void fieldValue(int field, XValue &out) const override
    {
        switch (field) {
        case 0:
            out = XValue::text(QStringLiteral("Maxine              "));
            return;
        case 1:
            out = XValue::number(42);
            return;
        case 2:
            out = XValue::date(QDate(1983, 7, 9).toJulianDay());
            return;
        case 3:
            out = XValue::logical(true);
            return;
        case 4:
            out = XValue::number(-1.66e308);
            return;
        default:
            out = XValue::text(QStringLiteral("{\\rtf1 text}"));
            return;
        }
    }
    int recNo() const override { return 7; }
    bool deleted() const override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QList<FieldDef> kFields = fields();
    static const QByteArray kRecord = recordBytes();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    XbaseExpr e;
    try {
        e = XbaseExpr::compile(text, kFields);
    } catch (const TableError &) {
        return 0;
    }
    const int fast = e.bindRecords(kFields) ? e.testRecord(kRecord.constData(), 7) : -1;
    try {
        const XValue v = e.evaluate(Record());
        if (fast >= 0 && (v.kind != XValue::Logical || v.b != (fast == 1)))
            __builtin_trap(); // the bound form disagrees with the general evaluator
    } catch (const TableError &) {
        if (fast >= 0)
            __builtin_trap(); // the bound form decided a record the general evaluator refuses
    }
    return 0;
}
