/*
 * Maps xBase type letters to field kinds, checks field names, and turns definition texts into
 * field specifications. ParseFieldDefinitions splits the text into entries at ";" and each entry
 * into parts at ",". It checks the name, hands type, length and decimals to ParseFieldType, and
 * rejects duplicate names. ParseFieldType reads the numbers through toInt and lets FieldTypeOf
 * choose the kind of a numeric field. RestructureText goes the other way, from a kind to its
 * restructure text. Every rejection is a TableError.
 */
#include "platform/table/FieldDef.h"

#include "platform/table/TableError.h"

namespace corvanel
{

FieldType FieldTypeOf(char dbfType, int length, int decimals, unsigned char flags, unsigned char version)
{
    // Version bytes 0x30 to 0x32 mark FoxPro tables, where 'B' is an 8-byte double; in other
    // versions 'B' is a binary memo.
    const bool foxPro = version == 0x30 || version == 0x31 || version == 0x32;
    switch (dbfType) {
    case 'C':
    case 'V':
        return FieldType::String;
    case 'I':
    case '+':
        return FieldType::Integer;
    case 'L':
        return FieldType::Boolean;
    case 'N':
    case 'F':
        // Without decimals, the length picks the integer width: N,4,0 gives SmallInt, N,9,0 gives
        // Integer, and N,10,0 falls through to Float, as does any field with decimals.
        if (decimals == 0 && length <= 4)
            return FieldType::SmallInt;
        if (decimals == 0 && length <= 9)
            return FieldType::Integer;
        return FieldType::Float;
    case 'Y':
    case 'O':
        return FieldType::Float;
    case 'B':
        return foxPro ? FieldType::Float : FieldType::Blob;
    case 'D':
        return FieldType::Date;
    case 'T':
    case '@':
        return FieldType::DateTime;
    case 'M':
        // Only the binary flag separates a document (Blob) from plain memo text in the same 'M'
        // field.
        return (flags & 0x04) ? FieldType::Blob : FieldType::Memo;
    case 'W':
    case 'G':
    case 'P':
        return FieldType::Blob;
    default:
        return FieldType::Unknown;
    }
}

bool IsValidFieldName(const QString &name)
{
    if (name.isEmpty() || name.size() > 10)
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        const bool digit = c >= u'0' && c <= u'9';
        // A digit is accepted only after the first character, so "AGE1" passes and "1AGE" fails;
        // letters outside A to Z are refused.
        if (!(letter || c == u'_' || (digit && i > 0)))
            return false;
    }
    return true;
}

namespace
{

// An empty text gives the fallback; a negative number or a non-number throws, so "-1" is an error
// rather than a default.
int toInt(const QString &text, const QString &what, int fallback)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return fallback;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok || v < 0)
        throw TableError(QStringLiteral("Invalid %1 \"%2\" in field definition").arg(what, text));
    return v;
}

} // namespace

FieldSpec ParseFieldType(const QString &typeText, const QString &lengthText, const QString &decimalsText)
{
    const QString t = typeText.trimmed().toUpper();
    FieldSpec f;
    // Missing length or decimals texts arrive empty and become 0.
    const int len = toInt(lengthText, QStringLiteral("length"), 0);
    const int dec = toInt(decimalsText, QStringLiteral("decimals"), 0);
    if (t == u"C" || t == u"CHAR" || t == u"CHARACTER" || t == u"STRING") {
        if (len < 1 || len > 255)
            throw TableError(QStringLiteral("Invalid length %1 for a character field").arg(len));
        f = {{}, FieldType::String, 'C', len, 0};
    } else if (t == u"I" || t == u"INTEGER" || t == u"INT") {
        f = {{}, FieldType::Integer, 'I', 4, 0};
    } else if (t == u"L" || t == u"LOGICAL") {
        f = {{}, FieldType::Boolean, 'L', 1, 0};
    } else if (t == u"B" || t == u"DOUBLE") {
        // The length text is ignored (always 8 bytes), and decimals are clamped to 0..15 rather
        // than refused.
        f = {{}, FieldType::Float, 'B', 8, qBound(0, dec, 15)};
    } else if (t == u"N" || t == u"NUMERIC" || t == u"F") {
        // A missing length gives 10. With decimals the length must exceed them by at least two:
        // N,5,3 passes and N,5,4 is refused.
        const int l = len == 0 ? 10 : len;
        if (l > 20 || dec > 15 || (dec > 0 && dec >= l - 1))
            throw TableError(QStringLiteral("Invalid size %1,%2 for a numeric field").arg(l).arg(dec));
        f = {{}, FieldTypeOf('N', l, dec, 0, 0x30), 'N', l, dec};
    } else if (t == u"Y" || t == u"CURDOUBLE" || t == u"CURRENCY" || t == u"MONEY") {
        f = {{}, FieldType::Float, 'Y', 8, 4};
    } else if (t == u"D" || t == u"DATE") {
        f = {{}, FieldType::Date, 'D', 8, 0};
    } else if (t == u"TIMESTAMP" || t == u"DATETIME") {
        f = {{}, FieldType::DateTime, 'T', 8, 0};
    } else if (t == u"T" || t == u"BINARY" || t == u"BLOB" || t == u"IMAGE") {
        f = {{}, FieldType::Blob, 'M', 4, 0};
    } else if (t == u"M" || t == u"MEMO") {
        f = {{}, FieldType::Memo, 'M', 4, 0};
    } else {
        throw TableError(QStringLiteral("Unknown field type \"%1\"").arg(typeText));
    }
    return f;
}

QList<FieldSpec> ParseFieldDefinitions(const QString &text)
{
    QList<FieldSpec> out;
    const QStringList entries = text.split(QLatin1Char(';'));
    for (const QString &raw : entries) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        const QStringList parts = entry.split(QLatin1Char(','));
        // An entry needs a name and a type; length and decimals are optional, so "FLAG,L" is
        // accepted.
        if (parts.size() < 2 || parts.size() > 4)
            throw TableError(QStringLiteral("Invalid field definition \"%1\"").arg(entry));
        const QString name = parts.at(0).trimmed();
        if (!IsValidFieldName(name))
            throw TableError(QStringLiteral("Invalid field name \"%1\"").arg(name));
        FieldSpec f = ParseFieldType(parts.at(1), parts.value(2), parts.value(3));
        f.name = name;
        // Names are compared without regard to case, so "Age" after "AGE" throws. This check runs
        // after the type is parsed, so a bad type is reported first.
        for (const FieldSpec &other : out)
            if (other.name.compare(name, Qt::CaseInsensitive) == 0)
                throw TableError(QStringLiteral("Duplicate field name \"%1\"").arg(name));
        out.append(f);
    }
    return out;
}

QString RestructureText(FieldType type, int length)
{
    switch (type) {
    case FieldType::String:
        return QStringLiteral("CHAR,%1").arg(length);
    case FieldType::Integer:
        return QStringLiteral("INTEGER,4");
    case FieldType::Boolean:
        return QStringLiteral("LOGICAL,1");
    case FieldType::Float:
        // The length matters only for String; a float always gives "DOUBLE,10,0". SmallInt, Time
        // and DateTime fall to the default and give an empty text.
        return QStringLiteral("DOUBLE,10,0");
    case FieldType::Date:
        return QStringLiteral("DATE,8");
    case FieldType::Blob:
        return QStringLiteral("BINARY,10");
    case FieldType::Memo:
        return QStringLiteral("MEMO,10");
    default:
        return {};
    }
}

} // namespace corvanel
