// The case keys and the counts of the match against what they are made of, computed the long way:
// a key's text is the letters of the plain text of the document's opening units, and a coding of
// the other project counts as existing when a document of this project has a bookmark of its name
// (each name once a document). The documents are read by the light passes and by the scanner
// where those decline.

#include "MergeFixtureCopy.h"
#include "workspace/merge/ProjectMerge.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RtfScanner.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "store/schema/VariableDictionary.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

using namespace corvanel;

namespace
{

// The key's text the long way: the plain text of the first 400 units, cut at 400 characters, its
// letters upper-cased, at most 200.
QString keyTextTheLongWay(QStringView units)
{
    return NormalizeKeyText(BookmarkDoc::plainTextOf(units.left(400)).left(400));
}

const QString ParagraphEnd(QChar(RtfScanner::ParagraphEnd));
const QString LineBreak(QChar(RtfScanner::LineBreak));
const QString Object(QChar(RtfScanner::ObjectChar));
const QString CellStart(QChar(RtfScanner::CellStart));
const QString TableEnd(QChar(RtfScanner::TableEnd));

} // namespace

TEST(CaseKey, TheOpeningsKeyTextIsTheLettersOfItsPlainText)
{
    const QString letters400 = QStringView(u"ab\u00e9").toString().repeated(134).left(400);
    const struct {
        const char *label;
        QString units;
    } cases[] = {
        {"nothing", QString()},
        {"no letter", QStringLiteral("12, 34; -- ?!")},
        {"letters and blanks", QStringLiteral("Hello, w\u00f6rld 42! \u00ff\u00df\u00b5")},
        {"more than 200 letters", QString(300, QLatin1Char('a'))},
        {"more than 400 units, none a letter past 150",
         QString(150, QLatin1Char('.')) + QString(500, QLatin1Char('z'))},
        {"a paragraph end's CR the 400th character, its LF the 401st",
         QString(399, QLatin1Char('.')) + ParagraphEnd + QStringLiteral("abc")},
        {"paragraph ends before letters far on", ParagraphEnd.repeated(150) + QString(200, QLatin1Char('q'))},
        {"cell starts and table ends", (CellStart + QStringLiteral("ab") + TableEnd).repeated(120)},
        {"line breaks", (LineBreak + QStringLiteral("x")).repeated(250)},
        {"marks take no character", Object.repeated(300) + QString(150, QLatin1Char('m'))},
        {"marks past the 400th unit", Object.repeated(399) + QStringLiteral("abc")},
        {"letters of other scripts",
         QStringView(u"\u03b1\u03b2\u0434\u4e2d\u0663\u00aa").toString().repeated(80)},
        {"surrogates and private use", QStringView(u"a\U0001D400b\uE000c\uFFFD").toString().repeated(70)},
        {"400 letters and accents", letters400},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OpeningKeyText(c.units), keyTextTheLongWay(c.units)) << c.label;
    // Mixtures drawn from the characters that count differently.
    const QString alphabet = QStringLiteral("aZ\u00e9\u00df1 .\u0394\u4e2d") + ParagraphEnd + LineBreak +
                             Object + CellStart + TableEnd + QChar(0xD835) + QChar(0xDC00);
    std::uint32_t state = 7;
    for (int round = 0; round < 400; ++round) {
        QString units;
        const int length = int((state = state * 1664525u + 1013904223u) >> 22);
        for (int k = 0; k < length; ++k)
            units += alphabet[int((state = state * 1664525u + 1013904223u) >> 16) % alphabet.size()];
        EXPECT_EQ(OpeningKeyText(units), keyTextTheLongWay(units)) << round;
    }
}

namespace
{

QByteArray rtf(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\\pard\\f0\\fs20 " +
           body + "\\par}";
}

// A word for each case (the keys are letters alone).
QByteArray caseWord(int k)
{
    static const char *const words[] = {"alpha", "bravo",   "charlie", "delta",
                                        "echo",  "foxtrot", "golf",    "hotel"};
    return words[(k - 1) % 8] + QByteArray::number((k - 1) / 8);
}

QByteArray mark(const QByteArray &name, const QByteArray &text)
{
    return "{\\*\\bkmkstart " + name + "}" + text + "{\\*\\bkmkend " + name + "}";
}

// The start names of a document as the scanner reads them, each once.
std::set<QString> startNames(const QByteArray &bytes)
{
    std::set<QString> names;
    for (const RtfMark &m : RtfScanner::scan(bytes).marks)
        if (m.isStart)
            names.insert(m.name);
    return names;
}

} // namespace

TEST(CaseKey, TheKeysAndCountsOfTheMatchAreThoseOfTheScannedDocuments)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("tmp");
    TempFolder = dir.filePath("tmp") + "/";
    const QString a = dir.filePath("a"), b = dir.filePath("b");
    ASSERT_NO_FATAL_FAILURE(testutil::copyMergeProjects(a, b));

    // The documents of each project: openings alike for the odd cases, and names of this
    // project's, new ones, one twice in a document, escaped and \u ones; a few documents that the
    // light passes decline (a bookmark word without its \*, hidden text, plain text).
    const auto ownDocument = [](int k) {
        const QByteArray n = QByteArray::number(k);
        QByteArray body = "Interview " + caseWord(k) + ": we talk about the " + (k % 2 ? "odd" : "even") +
                          " case " + mark("Same%1", "school") + " and " + mark("Own%" + n, "work") +
                          " then " + mark("Shared%" + n, "fam\\'e9lie") + mark("Sant\\'e9%" + n, "x");
        if (k == 2)
            body = "\\v0 " + body; // the light opening declines it
        return rtf(body);
    };
    const auto otherDocument = [](int k) -> QByteArray {
        const QByteArray n = QByteArray::number(k);
        if (k == 3)
            return "Interview " + caseWord(k) + " in plain text: no bookmark";
        // The text of this project's document of the same number when that is odd.
        QByteArray body = "Interview " + caseWord(k) + ": we talk about the " + (k % 2 ? "odd" : "other") +
                          " case " + mark("Same%1", "school") + " and " + mark("New%" + n, "work") +
                          mark("New%" + n, "") + " then " + mark("Shared%" + n, "fam\\'e9lie") +
                          mark("Own%1", "") + mark("\\u8364?uro%" + n, "") + mark("Sant\\'e9%" + n, "x");
        if (k == 2)
            body += "{\\bkmkstart Declined%2}x{\\bkmkend Declined%2}"; // the light name pass declines it
        return rtf(body);
    };
    std::vector<QByteArray> own, other;
    for (const auto &[table, documents, make] :
         {std::tuple{a + "/PROJA.DBF", &own, std::function<QByteArray(int)>(ownDocument)},
          std::tuple{b + "/PROJB.DBF", &other, std::function<QByteArray(int)>(otherDocument)}}) {
        DbfTable t;
        t.setFileName(table);
        t.open();
        const int field = t.fieldIndex("INTERVIEW");
        ASSERT_GE(field, 0);
        for (int rec = 1; rec <= t.recordCount(); ++rec) {
            documents->push_back(make(rec));
            t.go(rec);
            t.edit();
            t.setBlob(field, documents->back());
            t.post();
        }
        t.close();
    }
    ASSERT_GE(own.size(), 3u);
    ASSERT_GE(other.size(), 3u);

    // What the match should find.
    std::set<QString> ownNames, ownKeys, otherKeys;
    for (const QByteArray &d : own) {
        const std::set<QString> names = startNames(d);
        ownNames.insert(names.begin(), names.end());
        ownKeys.insert(QLatin1Char('\t') + keyTextTheLongWay(RtfScanner::scan(d).text));
    }
    int existingCodings = 0, newCodings = 0, existingCases = 0;
    for (const QByteArray &d : other) {
        for (const QString &name : startNames(d))
            ++(ownNames.count(name) ? existingCodings : newCodings);
        const QString key = QLatin1Char('\t') + keyTextTheLongWay(RtfScanner::scan(d).text);
        otherKeys.insert(key);
        existingCases += int(ownKeys.count(key));
    }
    ASSERT_EQ(ownKeys.size(), own.size());
    ASSERT_EQ(otherKeys.size(), other.size());
    ASSERT_GT(existingCodings, 0);
    ASSERT_GT(newCodings, 0);
    ASSERT_GT(existingCases, 0);

    ProjectFileName = a + "/PROJA.DBF";
    OpenCaseTableFile(ProjectFileName);
    LoadStructure();
    {
        ProjectMerge merge(b + "/PROJB.lpj");
        merge.ReadFileInfo();
        merge.CheckForMatches({}, {"INTERVIEW"});
        EXPECT_FALSE(merge.IdenticalKeys);
        EXPECT_EQ(merge.ExistingCodingCount, existingCodings);
        EXPECT_EQ(merge.NewCodingCount, newCodings);
        EXPECT_EQ(merge.ExistingCaseCount, existingCases);
        EXPECT_EQ(merge.NewCaseCount, int(other.size()) - existingCases);
        const QList<QString> ownFound = merge.ProjectCaseKeys.keys(),
                             otherFound = merge.MergedCaseKeys.keys();
        EXPECT_EQ(std::set<QString>(ownFound.begin(), ownFound.end()), ownKeys);
        EXPECT_EQ(std::set<QString>(otherFound.begin(), otherFound.end()), otherKeys);
        for (auto k = merge.ProjectCaseKeys.cbegin(); k != merge.ProjectCaseKeys.cend(); ++k)
            EXPECT_EQ(k.key(), QLatin1Char('\t') +
                                   keyTextTheLongWay(RtfScanner::scan(own[std::size_t(k.value() - 1)]).text));

        // A key repeated in this project is found as such.
        merge.CheckForMatches({}, {});
        EXPECT_TRUE(merge.IdenticalKeys);
    }
    DM.Table1.close();
    DM.Table2.close();
    ProjectFileName.clear();
    VarList.clear();
    TempFolder.clear();
}
