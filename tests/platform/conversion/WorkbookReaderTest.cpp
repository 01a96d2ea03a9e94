#include "platform/conversion/WorkbookReader.h"

#include "support/TestUtil.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace corvanel;

namespace
{

QString fixture(const QString &name)
{
    return testutil::fixturePath(QStringLiteral("workbooks/") + name);
}

// The sheets of a workbook as openpyxl read them back (tools/refgen/workbook_fixtures.py).
QJsonArray reference(const char *workbook)
{
    QFile f(fixture(QStringLiteral("book_ref.json")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String(workbook)).toArray();
}

// The cells of book.xlsx that hold a formula or a Boolean, per sheet.
std::set<std::pair<int, int>> formulasAndBooleans(qsizetype sheet)
{
    QFile f(fixture(QStringLiteral("book_ref.json")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::set<std::pair<int, int>> cells;
    const QJsonArray sheets =
        QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String("formulas_and_booleans")).toArray();
    for (const QJsonValue &c : sheets.at(sheet).toArray())
        cells.insert({c.toArray().at(0).toInt(), c.toArray().at(1).toInt()});
    return cells;
}

enum Quirk {
    None,
    BooleansAsNumbers,     // LibreOffice writes the Booleans of an .ods as the numbers 1 and 0
    NoFormulasNorBooleans, // freexl reads neither formulas nor Booleans from an .xls
};

// Every cell of the reference has our text, and no other cell holds anything.
void expectSheetsLikeReference(const Workbook &book, const QJsonArray &ref, Quirk quirk)
{
    ASSERT_EQ(book.sheets.size(), std::size_t(ref.size()));
    for (qsizetype s = 0; s < ref.size(); ++s) {
        const QJsonObject r = ref.at(s).toObject();
        const WorkbookSheet &sheet = book.sheets[std::size_t(s)];
        SCOPED_TRACE(sheet.name.toStdString());
        EXPECT_EQ(sheet.name, r.value(QLatin1String("name")).toString());
        const std::set<std::pair<int, int>> unread =
            quirk == NoFormulasNorBooleans ? formulasAndBooleans(s) : std::set<std::pair<int, int>>();
        int matched = 0;
        int rows = 0;
        int columns = 0;
        for (const QJsonValue &v : r.value(QLatin1String("cells")).toArray()) {
            const QJsonArray c = v.toArray();
            const int row = c.at(0).toInt();
            const int column = c.at(1).toInt();
            QString expected = c.at(2).toString();
            const WorkbookCell &cell = sheet.cell(row, column);
            if (unread.count({row, column})) {
                EXPECT_EQ(cell.kind, WorkbookCell::Empty);
                continue;
            }
            if (quirk == BooleansAsNumbers &&
                (expected == QLatin1String("True") || expected == QLatin1String("False")))
                expected = expected == QLatin1String("True") ? QStringLiteral("1") : QStringLiteral("0");
            EXPECT_EQ(WorkbookCellText(cell), expected)
                << WorkbookColumnName(column).toStdString() << row + 1;
            ++matched;
            rows = std::max(rows, row + 1);
            columns = std::max(columns, column + 1);
        }
        EXPECT_EQ(sheet.rowCount(), rows);
        EXPECT_EQ(sheet.columnCount(), columns);
        int used = 0;
        for (int row = 0; row < sheet.rowCount(); ++row)
            for (int column = 0; column < sheet.columnCount(); ++column)
                used += sheet.cell(row, column).kind != WorkbookCell::Empty;
        EXPECT_EQ(used, matched) << "cells the reference does not hold";
    }
}

} // namespace

TEST(Workbook, ReadsWhatOpenpyxlReadsInEveryFormat)
{
    struct Case {
        const char *file;
        const char *reference;
        Quirk quirk;
    };
    const Case cases[] = {
        {"book_lo.xlsx", "book_lo.xlsx", None}, // written by LibreOffice: formulas cached
        {"book.ods", "book_lo.xlsx", BooleansAsNumbers},
        {"book.xls", "book_lo.xlsx", NoFormulasNorBooleans},
        {"book1904.xlsx", "book1904.xlsx", None}, // the 1904 date system
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const Workbook book = Workbook::read(fixture(QString::fromUtf8(c.file)));
        expectSheetsLikeReference(book, reference(c.reference), c.quirk);
    }
    EXPECT_TRUE(Workbook::read(fixture(QStringLiteral("book1904.xlsx"))).date1904);
    EXPECT_FALSE(Workbook::read(fixture(QStringLiteral("book_lo.xlsx"))).date1904);
}

TEST(Workbook, KindsOfCells)
{
    const Workbook book = Workbook::read(fixture(QStringLiteral("book.ods")));
    const WorkbookSheet &s = book.sheets.at(0);
    EXPECT_EQ(s.cell(1, 2).kind, WorkbookCell::Number);
    EXPECT_EQ(s.cell(1, 4).kind, WorkbookCell::Date);
    EXPECT_EQ(s.cell(1, 6).kind, WorkbookCell::Number) << "a formula's cached value";
    EXPECT_EQ(s.cell(1, 1).kind, WorkbookCell::Text);
    EXPECT_EQ(s.cell(3, 0).kind, WorkbookCell::Empty) << "the empty row";
    EXPECT_EQ(s.cell(5, 9).kind, WorkbookCell::Empty) << "the merged cell's covered part";
    const Workbook xlsx = Workbook::read(fixture(QStringLiteral("book_lo.xlsx")));
    EXPECT_EQ(xlsx.sheets.at(0).cell(1, 5).kind, WorkbookCell::Boolean);
    EXPECT_EQ(xlsx.sheets.at(0).cell(1, 9).kind, WorkbookCell::Date);
    EXPECT_EQ(xlsx.sheets.at(0).cell(1, 6).kind, WorkbookCell::Number);
}

TEST(Workbook, RefusesDamagedAndHostileFiles)
{
    struct Case {
        const char *file;
        const char *message;
    };
    const Case cases[] = {
        {"bomb.xlsx", "larger than 512 MB"},
        {"truncated.xlsx", "is damaged or is not a workbook"},
        {"missing.xlsx", "cannot be opened"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        try {
            Workbook::read(fixture(QString::fromUtf8(c.file)));
            ADD_FAILURE() << "read";
        } catch (const WorkbookError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.file))) << e.message().toStdString();
        }
    }
    // A text file under a workbook's name.
    QTemporaryDir dir;
    const QString fake = dir.filePath(QStringLiteral("fake.xlsx"));
    ASSERT_TRUE(testutil::writeBytes(fake, "ID,Name\r\n1,x\r\n"));
    EXPECT_THROW(Workbook::read(fake), WorkbookError);
    const QString fakeXls = dir.filePath(QStringLiteral("fake.xls"));
    ASSERT_TRUE(testutil::writeBytes(fakeXls, "ID,Name\r\n1,x\r\n"));
    EXPECT_THROW(Workbook::read(fakeXls), WorkbookError);
    const QString lotus = dir.filePath(QStringLiteral("old.wk1"));
    ASSERT_TRUE(testutil::writeBytes(lotus, QByteArray(64, '\0')));
    try {
        Workbook::read(lotus);
        ADD_FAILURE() << "read";
    } catch (const WorkbookError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("cannot be read on this system")));
    }
}

TEST(Workbook, ColumnNames)
{
    const std::pair<int, const char *> cases[] = {{0, "A"},   {25, "Z"},   {26, "AA"},
                                                  {27, "AB"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto &[column, name] : cases)
        EXPECT_EQ(WorkbookColumnName(column), QString::fromLatin1(name));
}

TEST(Workbook, TabFileOfARangeKeepsLineBreaksAndTabs)
{
    const Workbook book = Workbook::read(fixture(QStringLiteral("book_lo.xlsx")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.TAB"));
    // B2:C3 of the second sheet: two lines of two cells, from column B.
    WriteWorkbookTabFile(book.sheets.at(1), 1, 1, 2, 2, path);
    EXPECT_EQ(testutil::readBytes(path), QByteArray("\xEF\xBB\xBF"
                                                    "B2\tC2\r\nB3\tC3\r\n"));
    // Texts holding a tab, a quote or a line break are quoted; the empty row stays a line.
    WriteWorkbookTabFile(book.sheets.at(0), 2, 0, 4, 1, path);
    EXPECT_EQ(testutil::readBytes(path), QByteArray("\xEF\xBB\xBF"
                                                    "B7\tDupré, Anne\r\n\t\r\nC3\t\"Tab\there\"\r\n"));
    WriteWorkbookTabFile(book.sheets.at(0), 4, 8, 4, 8, path);
    EXPECT_EQ(testutil::readBytes(path), QByteArray("\xEF\xBB\xBF"
                                                    "\"said \"\"yes\"\"\nthen left\"\r\n"));
}

TEST(Workbook, APreviewReadsTheFirstRowsOnly)
{
    for (const char *file : {"book_lo.xlsx", "book.ods", "book.xls"}) {
        SCOPED_TRACE(file);
        const QString path = fixture(QString::fromUtf8(file));
        const Workbook whole = Workbook::read(path);
        EXPECT_FALSE(whole.limited);
        const Workbook preview = Workbook::read(path, 3);
        EXPECT_TRUE(preview.limited);
        ASSERT_EQ(preview.sheets.size(), whole.sheets.size());
        for (std::size_t s = 0; s < whole.sheets.size(); ++s) {
            EXPECT_EQ(preview.sheets[s].rowCount(), 3);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < whole.sheets[s].columnCount(); ++c)
                    EXPECT_EQ(WorkbookCellText(preview.sheets[s].cell(r, c)),
                              WorkbookCellText(whole.sheets[s].cell(r, c)));
        }
    }
}
