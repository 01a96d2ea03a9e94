// Fuzzes the expression compiler and evaluator over a fixed record. Any failure must be a
// TableError; nothing may crash, hang or allocate without bound.

#include "platform/table/TableError.h"
#include "platform/table/XbaseExpr.h"

#include <QDate>
#include <QString>

#include <cstddef>
#include <cstdint>

using namespace corvanel;

namespace {

QList<FieldDef> fields()
{
    QList<FieldDef> out;
    const struct {
        const char *name;
        char dbfType;
        FieldType type;
    } defs[] = {{"NAME", 'C', FieldType::String}, {"AGE", 'I', FieldType::Integer},
                {"BORN", 'D', FieldType::Date},   {"ALIVE", 'L', FieldType::Boolean},
                {"SCORE", 'B', FieldType::Float}, {"DOC", 'M', FieldType::Blob}};
    for (const auto &d : defs) {
        FieldDef f;
        f.name = QString::fromLatin1(d.name);
        f.dbfType = d.dbfType;
        f.type = d.type;
        out.append(f);
    }
    return out;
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
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const XbaseExpr e = XbaseExpr::compile(text, kFields);
        e.evaluate(Record());
    } catch (const TableError &) {
    }
    return 0;
}
