// The result rows keep their names and texts in the merge's pool: whatever was kept comes back
// unchanged, in one ANSI byte a unit or in two bytes, however many rows and however long the texts.
#include "workspace/merge/ProjectMerge.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvanel;

namespace
{

struct Kept {
    QString name, text;
};

void expectBack(const std::vector<MergeRow> &rows, const std::vector<Kept> &kept)
{
    ASSERT_EQ(rows.size(), kept.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].Name(), kept[i].name);
        EXPECT_EQ(rows[i].Text(), kept[i].text);
    }
}

} // namespace

TEST(MergeTextPool, RowsGiveBackTheirNamesAndTexts)
{
    const QString wide =
        QString::fromUtf8("c\u0153ur \u2020 \u65e5\u672c ") + QString::fromUcs4(U"\U0001F600");
    const std::vector<Kept> cases = {
        {"", ""},
        {"Lieu:45598&Jean%41709\u00a6important", "la maison et l\u2019\u00e9cole"},
        {QString::fromUtf8("Sant\u00e9:1&Zo\u00e9%2\u00a6"), wide},
        {wide, QString::fromUtf8("\u00ff\u00e0 la fin")},
        {QString(QChar(0x100)), QString(QChar(0xFF))},
        // A unit above 255 among the first eight, after them, or at the very end.
        {QString::fromUtf8("abcdefgh\u0100"), QString::fromUtf8("abcdefghijklmnop\u0101q")},
        {QString::fromUtf8("abc\u0152defgh"), QString::fromUtf8("abcdefghijklmnopqrstuvw\u2019")},
        // ANSI characters outside Latin-1 and C1 controls: those that have a cp1252 byte (the
        // five bytes it leaves undefined stand for themselves) and one that has none.
        {QString::fromUtf8("\u20ac \u0153 \u0081\u008d\u008f\u0090\u009d \u00a0\u00ff abcdefgh"),
         QString::fromUtf8("abcdefghijk \u2026\u2122\u0178 \u0080 ok")},
        {QString::fromUtf8("abcdefgh\u0080"), QString::fromUtf8("abcdefghijklmnop\u009f")},
        {QString::fromUtf8("abcdefgh\u0080ijklmnopq"), QString::fromUtf8("abcdefgh\u009fijklmnopq\u0153")},
        {"Code", QString(QChar(0))},
        // Longer than a block of the pool, before and after short ones.
        {"Long", QString(5'000'000, QChar(u'x')) + wide},
        {"Long\u00e9", QString(3'000'000, QChar(0x3b1))},
    };
    MergeTextPool pool;
    std::vector<MergeRow> rows;
    std::vector<Kept> kept;
    // Enough rows to fill several blocks, each kept as it comes.
    for (int round = 0; round < 40000; ++round) {
        const Kept &c = cases[std::size_t(round) % cases.size()];
        Kept k{c.name + QString::number(round), c.text};
        if (c.text.size() > 1000 && round >= int(cases.size()))
            k.text = c.text.left(100 + round % 50);
        MergeRow row;
        row.RecNo = round;
        pool.keep(row, k.name, k.text);
        rows.push_back(row);
        kept.push_back(k);
    }
    expectBack(rows, kept);

    // A cleared pool keeps new rows as well.
    pool.clear();
    rows.clear();
    kept.clear();
    for (const Kept &c : cases) {
        MergeRow row;
        pool.keep(row, c.name, c.text);
        rows.push_back(row);
        kept.push_back(c);
    }
    expectBack(rows, kept);
}

TEST(MergeTextPool, ARowNeverKeptIsEmpty)
{
    const MergeRow row;
    EXPECT_TRUE(row.Name().isEmpty());
    EXPECT_TRUE(row.Text().isEmpty());
}
