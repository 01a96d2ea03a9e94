#pragma once
// Documents and case tables for the code-operation tests.

#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/table/DbfTable.h"
#include "support/TestUtil.h"

#include <QRegularExpression>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace codeops
{

inline const QString Mark = QString(QChar(0x00A6));
inline const QString Break = QString(QChar(0x2020));

// An RTF document with a table and a field around which each name is a bookmark over one word;
// the bookmarks of odd index nest inside the one before.
inline QByteArray documentWith(const QStringList &names)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
                     "\\pard\\f0\\fs20 D\\'e9but {\\field{\\*\\fldinst DATE}{\\fldrslt 01/02/2024}} ";
    for (int i = 0; i < names.size(); ++i) {
        out += corvanel::RtfWriter::bookmarkGroup(names.at(i), true);
        out += "mot" + QByteArray::number(i) + " {\\b gras}";
        if (i % 2 == 0 && i + 1 < names.size())
            continue; // the next one opens inside this one
        if (i % 2 == 1)
            out += corvanel::RtfWriter::bookmarkGroup(names.at(i - 1), false) + " suite ";
        out += corvanel::RtfWriter::bookmarkGroup(names.at(i), false);
        out += "\\par\r\n";
    }
    out += "\\trowd\\cellx2000\\cellx4000 \\intbl A\\cell B\\cell\\row\\pard fin\\par\r\n}";
    return out;
}

// The bytes without any bookmark group: what must stay byte for byte when only names change.
inline QByteArray withoutBookmarks(const QByteArray &bytes)
{
    static const QRegularExpression group(QStringLiteral("\\{\\\\\\*\\\\bkmk(start|end) [^}]*\\}"));
    QString s = QString::fromLatin1(bytes);
    s.remove(group);
    return s.toLatin1();
}

inline QStringList namesOf(const QByteArray &bytes)
{
    return corvanel::BookmarkDoc(bytes).bookmarkNames();
}

// A case table with two document fields, a plain memo and a text field.
inline QString createTable(const QString &folder)
{
    const QString path = folder + QStringLiteral("/CASES.dbf");
    corvanel::DbfTable::createFromDefinitions(
        path, QStringLiteral("NAME,C,20,0;INTERVIEW,BINARY,10,0;NOTES,MEMO,10,0;SECOND,BINARY,10,0;"));
    return path;
}

inline void appendCase(corvanel::DbfTable &t, const QString &name, const QByteArray &interview,
                       const QByteArray &second = QByteArray(), const QByteArray &notes = QByteArray())
{
    t.append();
    t.setValue(0, name);
    t.setBlob(1, interview);
    t.setBlob(2, notes);
    t.setBlob(3, second);
    t.post();
}

} // namespace codeops
