#pragma once
// Field descriptions of the case table: the kinds of field with the type numbers of the data-set
// layer, the raw xBase field they are stored in, and the two texts that define fields: the
// definition text of a new table ("AGE,I,4,0;NAME,C,40,0;INTERVIEW,BINARY,10,0;") and the
// restructure texts ("CHAR,40", "INTEGER,4", "DOUBLE,10,0", ...).

#include <QList>
#include <QString>
#include <QStringList>

namespace corvanel
{

// Type numbers of the data-set layer, as the variable dictionary keeps them.
enum class FieldType : int {
    Unknown = 0,
    String = 1,
    SmallInt = 2,
    Integer = 3,
    Boolean = 5,
    Float = 6,
    Date = 9,
    Time = 10,
    DateTime = 11,
    Blob = 15, // a document: rich text in a binary memo
    Memo = 16, // plain long text
};

inline int FieldTypeNumber(FieldType t)
{
    return static_cast<int>(t);
}

// One field of a table as stored in the file.
struct FieldDef {
    QString name;       // as written in the header (at most 10 characters)
    char dbfType = 'C'; // the xBase type letter in the file
    int length = 0;     // bytes in the record
    int decimals = 0;
    unsigned char flags = 0; // field flags of the header (0x04: binary memo)
    int offset = 0;          // byte offset inside the record (the deletion flag is byte 0)
    FieldType type = FieldType::Unknown;
    // Bits in the record's null-flags field (Visual FoxPro), -1 when none: the value is null;
    // a varchar or varbinary value is shorter than the field (its length is the field's last byte).
    int nullBit = -1;
    int varBit = -1;

    bool isMemo() const { return type == FieldType::Blob || type == FieldType::Memo; }
};

// A field asked for by a definition or restructure text, before it has a place in a record.
struct FieldSpec {
    QString name;
    FieldType type = FieldType::String;
    char dbfType = 'C'; // how it is stored: C I L B D M N Y T
    int length = 0;     // bytes in the record
    int decimals = 0;
};

// The field kind of an xBase type letter, given the field's flags and the table's version byte.
FieldType FieldTypeOf(char dbfType, int length, int decimals, unsigned char flags, unsigned char version);

// Parses a definition text: entries "name,type,length,decimals" each ended by ";". The type is a
// definition letter ("C", "I", "L", "B", "D", "T", "M") or an engine type name ("CHAR", "INTEGER",
// "LOGICAL", "DOUBLE", "DATE", "BINARY", "MEMO", ...). Throws TableError on a bad entry.
QList<FieldSpec> ParseFieldDefinitions(const QString &text);

// Parses one type with its length and decimals ("CHAR,40" or "C,40,0"); throws on a bad type.
FieldSpec ParseFieldType(const QString &type, const QString &length, const QString &decimals);

// Checks a field name (1..10 characters, letter or "_" first, then letters, digits, "_").
bool IsValidFieldName(const QString &name);

// The restructure text of a field kind: "CHAR,40", "INTEGER,4", "LOGICAL,1", "DOUBLE,10,0",
// "DATE,8", "BINARY,10", "MEMO,10"; '' for kinds without one.
QString RestructureText(FieldType type, int length);

} // namespace corvanel
