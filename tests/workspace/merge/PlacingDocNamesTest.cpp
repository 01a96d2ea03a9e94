// The names of a document the placing reads lightly are views of the document's own memory: a
// document loaded again and again (one after another, longer and shorter, read lightly or by the
// scanner) gives each time the names the bookmark model gives, and a name kept in the merge's
// pool of row texts stays whole when the document is loaded again or gone.

#include "workspace/merge/PlacingDoc.h"
#include "workspace/merge/ProjectMerge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace corvanel;

namespace
{

QByteArray namesDoc(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\\pard\\f0\\fs20 " +
           body + "\\par\r\n}";
}

QByteArray namesMark(const char *word, const QByteArray &name)
{
    return QByteArray("{\\*\\") + word + " " + name + "}";
}

// Text coded by each name in turn, the name written as given (escapes, \u characters).
QByteArray codedBy(const std::vector<QByteArray> &names)
{
    QByteArray body;
    for (const QByteArray &n : names)
        body += namesMark("bkmkstart", n) + "some words " + namesMark("bkmkend", n) + "between ";
    return namesDoc(body);
}

std::vector<std::pair<QString, BookmarkRange>> bookmarksOf(const PlacingDoc &doc)
{
    std::vector<std::pair<QString, BookmarkRange>> out;
    doc.forEachBookmark([&out](const QString &name, const BookmarkRange &r) { out.push_back({name, r}); });
    return out;
}

std::vector<std::pair<QString, BookmarkRange>> bookmarksOf(const BookmarkDoc &doc)
{
    std::vector<std::pair<QString, BookmarkRange>> out;
    doc.forEachBookmark([&out](const QString &name, const BookmarkRange &r) { out.push_back({name, r}); });
    return out;
}

} // namespace

TEST(PlacingDocNames, OneDocumentLoadedAgainGivesEachDocumentsNames)
{
    const std::string longName(300, 'x');
    const struct {
        const char *label;
        QByteArray bytes;
        bool light;
    } documents[] = {
        {"many long names",
         codedBy({"Conflit:45001&Marie%1\\'a6\\'e0 revoir", QByteArray(longName.c_str()), "b", "c"}), true},
        {"fewer, shorter", codedBy({"z", "Sant\\'e9:1"}), true},
        {"a \\u name", codedBy({"na\\u239?ve", "caf\\'e9"}), true},
        {"a table: the scanner",
         namesDoc("\\trowd\\cellx1000 " + namesMark("bkmkstart", "t") + "cell\\cell\\row " +
                  namesMark("bkmkend", "t") + "after"),
         false},
        {"light again", codedBy({"again", "x\\'e9y"}), true},
        {"no names", namesDoc("plain text"), true},
        {"the longest last",
         codedBy({QByteArray(longName.c_str()) + "1", QByteArray(longName.c_str()) + "2"}), true},
    };
    PlacingDoc doc;
    for (const bool offsets : {false, true})
        for (const auto &d : documents) {
            doc.load(d.bytes, offsets);
            BookmarkDoc model;
            model.load(d.bytes);
            EXPECT_EQ(doc.readLightly(), d.light) << d.label;
            EXPECT_EQ(bookmarksOf(doc), bookmarksOf(model)) << d.label;
            EXPECT_EQ(doc.bookmarkCount(), model.bookmarkCount()) << d.label;
            model.forEachBookmark([&](const QString &name, const BookmarkRange &) {
                EXPECT_TRUE(doc.hasBookmark(name)) << d.label << " " << name.toStdString();
            });
            for (const RtfMark &m : doc.scan().marks)
                EXPECT_TRUE(model.hasBookmark(m.name)) << d.label << " " << m.name.toStdString();
        }
}

TEST(PlacingDocNames, KeptNamesOutliveTheDocument)
{
    const QByteArray first = codedBy({"Travail:45002&Jean%2\\'a6see p. 3", "na\\u239?ve", "court"});
    std::vector<QString> expected;
    MergeTextPool pool;
    std::vector<MergeRow> kept;
    {
        BookmarkDoc model;
        model.load(first);
        model.forEachBookmark(
            [&expected](const QString &name, const BookmarkRange &) { expected.push_back(name); });
    }
    {
        auto doc = std::make_unique<PlacingDoc>();
        doc->load(first, true);
        ASSERT_TRUE(doc->readLightly());
        doc->forEachBookmark([&](const QString &name, const BookmarkRange &) {
            MergeRow row;
            pool.keep(row, name, QString());
            kept.push_back(row);
        });
        // Other names written over the same memory, then the document gone.
        doc->load(codedBy({"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"}), true);
        ASSERT_TRUE(doc->readLightly());
        doc.reset();
    }
    std::vector<QString> noise; // memory given out again
    for (int k = 0; k < 64; ++k)
        noise.push_back(QString(64, QLatin1Char('#')));
    std::vector<QString> names;
    for (const MergeRow &row : kept)
        names.push_back(row.Name());
    EXPECT_EQ(names, expected);
}
