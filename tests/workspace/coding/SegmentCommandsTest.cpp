// The commands that change one coding of a document: remove, comment, recode and resize, on
// names whose comments hold ":", "&" and "%".

#include "workspace/coding/SegmentCommands.h"
#include "workspace/coding/CodingName.h"

#include "CodeOpsTestUtil.h"

#include <gtest/gtest.h>

using namespace corvanel;
using namespace codeops;

namespace
{

const QString Tricky = "Anger:45000&Marie%12" + Mark + "why: a&b 50%" + Break + "Anger:1&X%2";
const QString Strong = "Anger (strong):45001&Jean%13" + Mark;
const QString Plain = "Anger:45002&Jean%14" + Mark;

} // namespace

TEST(SegmentCommands, CommentAndRecodeRebuildTheNameAndKeepTheOtherParts)
{
    BookmarkDoc doc(documentWith({Tricky, Strong, Plain}));
    const QByteArray before = doc.bytes();
    const auto range = doc.bookmark(Tricky);
    BookmarkDocSegments seg(doc);

    QString renamed;
    EXPECT_FALSE(SetCodingComment(seg, Tricky, "why: a&b 50%\r\nAnger:1&X%2", &renamed)); // unchanged
    EXPECT_EQ(doc.bytes(), before);
    ASSERT_TRUE(SetCodingComment(seg, Tricky, "new: x&y%\r\nz", &renamed));
    EXPECT_EQ(renamed, "Anger:45000&Marie%12" + Mark + "new: x&y%" + Break + "z");
    EXPECT_EQ(doc.bookmark(renamed), range);
    EXPECT_EQ(CodingComment(renamed), "new: x&y%\r\nz");

    QString recoded;
    ASSERT_TRUE(RecodeCoding(seg, renamed, "Rage", &recoded));
    EXPECT_EQ(recoded, "Rage:45000&Marie%12" + Mark + "new: x&y%" + Break + "z");
    EXPECT_EQ(doc.bookmark(recoded), range);

    // An empty comment keeps the mark: the coding counts as not commented.
    ASSERT_TRUE(SetCodingComment(seg, recoded, "", &renamed));
    EXPECT_EQ(renamed, "Rage:45000&Marie%12" + Mark);
    EXPECT_EQ(withoutBookmarks(doc.bytes()), withoutBookmarks(before));
}

TEST(SegmentCommands, RemovingByCodeTakesExactlyThatCode)
{
    const QStringList names = {Tricky, Strong, Plain, "_Toc1"};
    BookmarkDoc doc(documentWith(names));
    BookmarkDocSegments seg(doc);
    const QStringList rows = CodeCountRows(names);
    EXPECT_EQ(rows, (QStringList{"Anger (2)", "Anger (strong) (1)", "_Toc1 (1)"}));
    EXPECT_EQ(RowCode(rows.at(1)), "Anger (strong)");
    EXPECT_EQ(RemoveCodingsOfCodes(seg, names, {RowCode(rows.at(1))}), 1);
    EXPECT_EQ(doc.bookmarkNames(), (QStringList{Tricky, Plain, "_Toc1"}));
    // A bookmark without ":" is listed under its whole name and can be removed too.
    EXPECT_EQ(RemoveCodingsOfCodes(seg, doc.bookmarkNames(), {"_Toc1", "Anger"}), 3);
    EXPECT_TRUE(doc.bookmarkNames().isEmpty());
}

TEST(SegmentCommands, RemoveOneCodingKeepsItsText)
{
    BookmarkDoc doc(documentWith({Tricky, Strong}));
    const QString text = doc.plainText();
    BookmarkDocSegments seg(doc);
    doc.selectBookmark(Tricky);
    EXPECT_TRUE(RemoveCoding(seg, Tricky));
    EXPECT_EQ(doc.bookmarkNames(), QStringList{Strong});
    EXPECT_EQ(doc.plainText(), text);
    EXPECT_FALSE(RemoveCoding(seg, Tricky));
}

TEST(SegmentResize, UnmovedBoundariesChangeNothing)
{
    BookmarkDoc doc(documentWith({Tricky}));
    const QByteArray before = doc.bytes();
    BookmarkDocSegments seg(doc);
    ASSERT_TRUE(doc.selectBookmark(Tricky));
    const int s = doc.selectionStart(), l = doc.selectionLength();
    SegmentResize resize(seg);
    resize.endRight();
    resize.endLeft();
    EXPECT_EQ(resize.start(), s);
    EXPECT_EQ(resize.length(), l);
    EXPECT_FALSE(ApplySegmentResize(seg, Tricky, s, l, resize.start(), resize.length()));
    EXPECT_EQ(doc.bytes(), before);
}

TEST(SegmentResize, StepsPassOverMarksAndTheCodingCoversTheNewText)
{
    // "a" {X: "bc" } {Y: "de" } "f": X's end mark and Y's start mark stand side by side.
    const QString x = "X:1&c%1" + Mark + "k:&%", y = "Y:1&c%2" + Mark;
    QByteArray rtf = "{\\rtf1\\ansi a" + RtfWriter::bookmarkGroup(x, true) + "bc" +
                     RtfWriter::bookmarkGroup(x, false) + RtfWriter::bookmarkGroup(y, true) + "de" +
                     RtfWriter::bookmarkGroup(y, false) + "f\\par}";
    BookmarkDoc doc(rtf);
    ASSERT_EQ(doc.plainText(), "abcdef\r\n");
    BookmarkDocSegments seg(doc);
    ASSERT_TRUE(doc.selectBookmark(x)); // "bc": positions 2..3
    const int s = doc.selectionStart(), l = doc.selectionLength();
    SegmentResize resize(seg);
    resize.endRight(); // over X's end mark and Y's start mark onto "d" in one press
    EXPECT_EQ(doc.selectedText(), "bcd");
    EXPECT_EQ(resize.length(), l + 3);
    resize.startLeft(); // over X's start mark onto "a"
    EXPECT_EQ(doc.selectedText(), "abcd");
    ASSERT_TRUE(ApplySegmentResize(seg, x, s, l, resize.start(), resize.length()));
    EXPECT_EQ(doc.bookmarkText(x), "abcd");
    EXPECT_EQ(doc.bookmarkText(y), "de");
    EXPECT_EQ(doc.selectedText(), "abcd");
    EXPECT_EQ(doc.plainText(), "abcdef\r\n");

    // Shrinking from both ends.
    ASSERT_TRUE(doc.selectBookmark(x));
    const int s2 = doc.selectionStart(), l2 = doc.selectionLength();
    resize.startRight();
    resize.endLeft(); // steps back over Y's start mark onto "c"
    EXPECT_EQ(doc.selectedText(), "bc");
    ASSERT_TRUE(ApplySegmentResize(seg, x, s2, l2, resize.start(), resize.length()));
    EXPECT_EQ(doc.bookmarkText(x), "bc");
    EXPECT_EQ(doc.bookmarkText(y), "de");
    // A boundary never passes the other one.
    for (int i = 0; i < 5; ++i)
        resize.endLeft();
    EXPECT_EQ(resize.length(), 1);
}
