#pragma once
// Helpers shared by the rich-text tests.

#include "platform/richtext/RtfScanner.h"
#include "support/TestUtil.h"

#include <QString>
#include <QStringList>

#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace rttest
{

// The position text with its structure units made visible:
// paragraph end "|", line break "/", object or mark "@", cell start "[", table end "]", tab "~".
inline QString visible(const QString &t)
{
    QString o;
    for (QChar c : t) {
        switch (c.unicode()) {
        case corvanel::RtfScanner::ParagraphEnd:
            o += QLatin1Char('|');
            break;
        case corvanel::RtfScanner::LineBreak:
            o += QLatin1Char('/');
            break;
        case corvanel::RtfScanner::ObjectChar:
            o += QLatin1Char('@');
            break;
        case corvanel::RtfScanner::CellStart:
            o += QLatin1Char('[');
            break;
        case corvanel::RtfScanner::TableEnd:
            o += QLatin1Char(']');
            break;
        case u'\t':
            o += QLatin1Char('~');
            break;
        default:
            o += c;
        }
    }
    return o;
}

// The corpus of hand-written documents in tests/fixtures/rtf.
inline QStringList corpus()
{
    return {QStringLiteral("basic.rtf"),
            QStringLiteral("unicode.rtf"),
            QStringLiteral("table.rtf"),
            QStringLiteral("picture.rtf"),
            QStringLiteral("hidden_field.rtf"),
            QStringLiteral("coded.rtf"),
            QStringLiteral("whole_paragraphs.rtf"),
            QStringLiteral("header_footer.rtf"),
            QStringLiteral("plain.txt")};
}

inline QByteArray fixture(const QString &name)
{
    return testutil::readBytes(testutil::fixturePath(QStringLiteral("rtf/") + name));
}

} // namespace rttest
