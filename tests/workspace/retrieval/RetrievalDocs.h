#pragma once
// Documents for the retrieval tests: paragraphs of text with codings marked inline.
//   "{A1}alpha{/A1} one"  puts the bookmark named names["A1"] around "alpha".
// Keys in braces open and close bookmarks; everything else is text, "\n" ends a paragraph.

#include "platform/richtext/RtfWriter.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace testdocs
{

// A coding name as the program writes it: code ":" day "&" coder "%" random, character 166,
// comment.
inline QString codingName(const QString &code, const QString &coder = QStringLiteral("Marie"), int n = 1,
                          const QString &comment = QString())
{
    return code + QStringLiteral(":45000&") + coder + QLatin1Char('%') + QString::number(n) + QChar(0x00A6) +
           comment;
}

inline QByteArray markedRtf(const QString &marked, const QMap<QString, QString> &names)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\pard ";
    QString text;
    const auto flush = [&] {
        out += corvanel::RtfWriter::escapeText(text);
        text.clear();
    };
    for (qsizetype i = 0; i < marked.size(); ++i) {
        const QChar c = marked[i];
        if (c == QLatin1Char('{')) {
            const qsizetype close = marked.indexOf(QLatin1Char('}'), i);
            QString key = marked.mid(i + 1, close - i - 1);
            const bool end = key.startsWith(QLatin1Char('/'));
            if (end)
                key.remove(0, 1);
            flush();
            out += corvanel::RtfWriter::bookmarkGroup(names.value(key, key), !end);
            i = close;
        } else if (c == QLatin1Char('\n')) {
            flush();
            out += "\\par\r\n";
        } else {
            text.append(c);
        }
    }
    flush();
    out += "\\par}";
    return out;
}

} // namespace testdocs
