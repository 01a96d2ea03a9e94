// The placing's reading of a document against BookmarkDoc's and the scanner's: the same position
// text, the same bookmarks paired the same way (repeated starts, ends before their starts or
// without them, missing ends), and with offsets the same bytes for every item, whether the light
// reading or the scanner read the document.

#include "workspace/merge/PlacingDoc.h"
#include "bench/common/RtfDocGen.h"
#include "support/TestUtil.h"

#include <QDirIterator>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvanel;

namespace
{

// One bookmark as forEachBookmark reports it; the defaulted equality lets the two readings' lists
// be compared whole, order included.
struct Seen {
    QString name;
    BookmarkRange range;
    bool operator==(const Seen &) const = default;
};

// Returns whether the light reading read the document.
bool agreesWithBookmarkDoc(const QByteArray &bytes, const std::string &label)
{
    bool light = false;
    // Each document is read twice, without offsets against load and with offsets against
    // loadForEditing; light ends up holding the second pass's answer.
    for (const bool offsets : {false, true}) {
        PlacingDoc doc;
        doc.load(bytes, offsets);
        BookmarkDoc model;
        if (offsets)
            model.loadForEditing(bytes);
        else
            model.load(bytes);
        light = doc.readLightly();
        EXPECT_EQ(doc.positionText(), model.positionText()) << label;
        EXPECT_EQ(doc.isRtf(), model.isRtf()) << label;
        EXPECT_EQ(doc.bookmarkCount(), model.bookmarkCount()) << label;
        std::vector<Seen> mine, theirs;
        doc.forEachBookmark([&mine](const QString &name, const BookmarkRange &r) {
            mine.push_back({name, r});
        });
        model.forEachBookmark([&theirs](const QString &name, const BookmarkRange &r) {
            theirs.push_back({name, r});
        });
        EXPECT_TRUE(mine == theirs) << label;
        // Every name among the marks of the model's scan must be known to both readings alike,
        // whether or not the model paired it.
        for (const RtfMark &m : model.scan().marks)
            EXPECT_EQ(doc.hasBookmark(m.name), model.hasBookmark(m.name))
                << label << " " << m.name.toStdString();
        EXPECT_FALSE(doc.hasBookmark(QStringLiteral("no such name"))) << label;
        // Offsets exist only when they are asked for and the document is RTF, so a plain-text
        // document has none even on the second pass.
        EXPECT_EQ(doc.hasOffsets(), offsets && model.isRtf()) << label;
        if (!doc.hasOffsets())
            continue;
        // The scanner run over the whole document with offsets is the measure: each position's
        // item must begin and end at the same bytes, and the end insertion point must match.
        const RtfScan whole = RtfScanner::scan(bytes, RtfScanner::Offsets);
        std::vector<int> begins, ends;
        // Positions run from 0 to length minus one; a document of length 0 gives two empty lists,
        // compared with the scanner's.
        for (int pos = 0; pos < doc.length(); ++pos) {
            begins.push_back(doc.itemBegin(pos));
            ends.push_back(doc.itemEnd(pos));
        }
        EXPECT_EQ(begins, whole.itemBegin) << label;
        EXPECT_EQ(ends, whole.itemEnd) << label;
        EXPECT_EQ(doc.scan().endInsertOffset, whole.endInsertOffset) << label;
    }
    return light;
}

// A small RTF document with one font, the body placed just before the closing brace.
QByteArray rtf(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\\pard\\f0\\fs20 " + body + "}";
}

// The name is written as given, so escapes such as \'e9 reach the readers undecoded.
QByteArray start(const char *name)
{
    return QByteArray("{\\*\\bkmkstart ") + name + "}";
}

QByteArray end(const char *name)
{
    return QByteArray("{\\*\\bkmkend ") + name + "}";
}

} // namespace

TEST(PlacingDoc, BookmarksArePairedAsTheModelPairsThem)
{
    const std::vector<std::pair<const char *, QByteArray>> bodies = {
        {"one bookmark", "a" + start("x") + "bc" + end("x") + "d"},
        {"a repeated start", start("x") + "a" + start("x") + "b" + end("x") + "c"},
        {"a repeated end", start("x") + "a" + end("x") + "b" + end("x") + "c"},
        {"an end before its start", end("x") + "a" + start("x") + "b" + end("x")},
        {"an end without a start", "a" + end("y") + "b" + start("x") + "c" + end("x")},
        {"a missing end", "a" + start("x") + "bc"},
        {"nested and crossing", start("a") + "1" + start("b") + "2" + end("a") + "3" + end("b")},
        {"empty bookmarks", start("a") + end("a") + start("b") + end("b") + "x"},
        {"names with escapes", start("caf\\'e9") + "x" + end("caf\xe9") + "y"},
        {"marks at both ends", start("a") + "xyz\\par" + end("a")},
    };
    // Every body is checked twice; the returned flag shows which reader took it, so the light
    // reading must read the plain body and decline the one with \v0.
    for (const auto &[label, body] : bodies) {
        // Read by the light reading, and by the scanner (hidden text is left to it).
        EXPECT_TRUE(agreesWithBookmarkDoc(rtf(body), label)) << label;
        EXPECT_FALSE(agreesWithBookmarkDoc(rtf("\\v0 " + body), label)) << label;
    }
    // A plain-text document: no bookmarks, no offsets.
    EXPECT_FALSE(agreesWithBookmarkDoc("plain text\r\nsecond line", "plain text"));
}

TEST(PlacingDoc, FixturesAndCodedDocumentsAgreeWithTheModel)
{
    int documents = 0, light = 0;
    // Every .rtf file under the fixtures folder and its subfolders; whether the light reading
    // takes each one is counted, not required.
    QDirIterator it(QStringLiteral(CORVANEL_FIXTURES), {QStringLiteral("*.rtf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        light += agreesWithBookmarkDoc(testutil::readBytes(path), path.toStdString());
        ++documents;
    }
    // Four generated documents of about 3000 bytes with 20 codings each; a seed gives the same
    // document on every run, and each must be read lightly.
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        bench::RtfDocOptions o;
        o.seed = seed;
        o.approxBytes = 3000;
        o.codings = 20;
        EXPECT_TRUE(agreesWithBookmarkDoc(bench::generateCodedRtf(o), "seed " + std::to_string(seed)));
        ++documents;
    }
    // More than 8 documents with 4 generated means at least 5 fixtures, and light counts only
    // fixtures, so at least one fixture must be read lightly.
    EXPECT_GT(documents, 8);
    EXPECT_GT(light, 0);
}
