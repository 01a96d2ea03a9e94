#pragma once
// The one rule for a value a user types for a field of a case (the variables grid, the add-case
// window): a text is stored whole or not at all. A text that takes more bytes in the table's code
// page than its text field holds (one byte a character in the ANSI code page) is refused whole,
// with a message that names the variable and the field's width; it is never cut.

#include "platform/text/AppError.h"

#include <QString>

namespace corvanel
{

class DbfTable;

// The bytes a text field of the table holds; 0 for a field of any other kind (nothing to keep).
int TypedTextWidth(const DbfTable &table, int field);

// The message that refuses a text longer than the field of variable name: it names the width, in
// characters (bytes, for a code page with characters of several bytes).
QString TextTooLongMessage(const QString &name, int width, bool singleByte = true);

// '' when the text goes whole into the field; otherwise the message that refuses it. A character
// the code page cannot hold is no matter of width: storing it fails on its own.
QString TypedTextRefusal(const DbfTable &table, int field, const QString &text);

// A typed text refused whole; message() is TypedTextRefusal's.
class TypedTextTooLong : public AppError
{
  public:
    using AppError::AppError;
};

// Puts a typed text into the field of the record being edited or appended, whole: throws
// TypedTextTooLong, storing nothing, when it does not fit.
void StoreTypedText(DbfTable &table, int field, const QString &text);

} // namespace corvanel
