// The grid text of long runs of units, eight and more at a time: random texts of ordinary
// characters with the position model's own units, line ends and control characters spread among
// them, against the plain text cleaned as the word count cleans it.

#include "platform/richtext/BookmarkDoc.h"
#include "store/base/TextHelpers.h"
#include "workspace/merge/ProjectMerge.h"

#include <QString>
#include <gtest/gtest.h>

#include <cstdint>

using namespace corvanel;

TEST(GridText, LongTextsAreThePlainTextCleaned)
{
    // Ordinary characters at the edges of the range read eight at a time (U+0020, U+2027), and
    // every unit read one by one.
    const QString ordinary = QStringLiteral("abc xyz ") + QChar(0x20) + QChar(0x7f) + QChar(0xe9) +
                             QChar(0x2020) + QChar(0x2027) + QChar(0x1fff);
    const QString awkward = QStringLiteral("\r\n\t\x01\x1f ") + QChar(RtfScanner::ParagraphEnd) +
                            QChar(RtfScanner::LineBreak) + QChar(RtfScanner::ObjectChar) +
                            QChar(RtfScanner::CellStart) + QChar(RtfScanner::TableEnd) + QChar(0x2028 + 2) +
                            QChar(0xfffd) + QChar(0xffff);
    std::uint32_t state = 12345;
    const auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
    for (int round = 0; round < 4000; ++round) {
        const int length = int(next() % 70);
        const int rare = 1 + int(next() % 24); // one awkward unit in about this many
        QString units;
        for (int k = 0; k < length; ++k)
            units += next() % std::uint32_t(rare) == 0
                         ? awkward[qsizetype(next() % std::uint32_t(awkward.size()))]
                         : ordinary[qsizetype(next() % std::uint32_t(ordinary.size()))];
        QString clean;
        CountWords(BookmarkDoc::plainTextOf(units), &clean);
        ASSERT_EQ(GridText(units), clean) << round;
    }
}
