/*
 * These tests cover the coding-name helpers. A bookmark name holds a code, then a day after ":", a
 * coder after "&", a random part after "%", and a comment after the Mark character, in which Break
 * stands for a line break. Parsing and then building must give back every name exactly, including
 * names missing separators and names that are no coding. Changing one part must leave the
 * comment's text as it was, even when that text holds separators.
 */
#include "workspace/coding/CodingName.h"

#include "CodeOpsTestUtil.h"

#include <gtest/gtest.h>

using namespace corvanel;
using codeops::Break;
using codeops::Mark;

TEST(CodingName, ParseTakesEachPartAtTheFirstSeparatorBeforeTheComment)
{
    // The ":", "&" and "%" after Mark belong to the comment, so they split nothing.
    const CodingNameParts p =
        ParseCodingString("Anger:45000&Marie%123" + Mark + "see: a&b 50%" + Break + "x");
    EXPECT_EQ(p.code, "Anger");
    EXPECT_EQ(p.day, "45000");
    EXPECT_EQ(p.coder, "Marie");
    EXPECT_EQ(p.random, "123");
    EXPECT_EQ(p.comment, "see: a&b 50%" + Break + "x");
    // CodingComment turns each Break into "\r\n".
    EXPECT_EQ(CodingComment("A:1&B%2" + Mark + "l1" + Break + "l2"), "l1\r\nl2");
}

TEST(CodingName, BuildGivesBackEveryNameExactly)
{
    const QStringList names = {
        "Anger:45000&Marie%123" + Mark,
        "Anger:45000&Marie%123" + Mark + "x:y&z%w" + Mark + "again",
        "Anger:45000&Marie%123", // no comment mark
        "Anger:Marie%5" + Mark,  // no "&"
        "Anger:45000&Marie",     // no "%"
        "_Toc12345",             // a bookmark that is no coding
        ":&%" + Mark,
        "",
    };
    for (const QString &n : names) {
        // Round trip for each name, the empty one included.
        EXPECT_EQ(BuildCodingString(ParseCodingString(n)), n);
        // The short parse of the walks reads the code, the coder and the flags alike.
        const CodingNameParts full = ParseCodingString(n);
        // The short parse must agree with the full one on code, coder and every flag.
        const CodingNameParts head = ParseCodeAndCoder(n);
        EXPECT_EQ(head.code, full.code) << n.toStdString();
        EXPECT_EQ(head.coder, full.coder) << n.toStdString();
        EXPECT_EQ(head.hasColon, full.hasColon);
        EXPECT_EQ(head.hasAmpersand, full.hasAmpersand);
        EXPECT_EQ(head.hasPercent, full.hasPercent);
        EXPECT_EQ(head.hasCommentMark, full.hasCommentMark);
    }
}

TEST(CodingName, ChangesOfOnePartLeaveTheCommentAlone)
{
    const QString name = "Anger:45000&Marie%123" + Mark + "Anger:45000&Marie%9 &Marie%";
    EXPECT_EQ(WithCode(name, "Rage"), "Rage:45000&Marie%123" + Mark + "Anger:45000&Marie%9 &Marie%");
    EXPECT_EQ(WithCoder(name, "Jean"), "Anger:45000&Jean%123" + Mark + "Anger:45000&Marie%9 &Marie%");
    // WithComment stores "\r\n" as Break, adds the Mark when the name lacks one, and keeps the
    // bare Mark for an empty comment.
    EXPECT_EQ(WithComment(name, "a:b\r\nc&d%"), "Anger:45000&Marie%123" + Mark + "a:b" + Break + "c&d%");
    EXPECT_EQ(WithComment("Anger:45000&Marie%123", "n"), "Anger:45000&Marie%123" + Mark + "n");
    EXPECT_EQ(WithComment(name, ""), "Anger:45000&Marie%123" + Mark);
    // A name without ":" gets the new code put before it with a colon.
    EXPECT_EQ(WithCode("_Toc1", "Rage"), "Rage:_Toc1");
    EXPECT_EQ(CodingCode("x" + Mark + "a:b"), ""); // a ":" inside a comment is no code separator
}

TEST(CodingName, FreeNameDrawsAnotherRandomPartOnlyWhenTaken)
{
    const QString name = "A:1&B%7" + Mark + "c";
    EXPECT_EQ(FreeCodingName(
                  name, [](const QString &) { return false; }, [] { return 1; }),
              name);
    // The name with random part 7 is taken, so the draws 7 and 7 are refused and 42 is kept.
    int draws[] = {7, 7, 42};
    int i = 0;
    const QString taken = name;
    const QString free = FreeCodingName(
        name, [&](const QString &n) { return n == taken || n == "A:1&B%7" + Mark + "c"; },
        [&] { return draws[i++]; });
    EXPECT_EQ(free, "A:1&B%42" + Mark + "c");
}
