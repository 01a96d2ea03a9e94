// A typed text goes whole into its field or not at all: the width is counted in bytes of the
// table's code page (one a character in the ANSI code page, two for a Chinese character in
// cp936), and the refusal names the variable and the width.

#include "workspace/cases/TypedValues.h"
#include "platform/table/DbfTable.h"
#include "support/TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// A table with VILLE, a text of 6 bytes, and AGE; the code page mark written into its header.
void makeTable(const QString &path, unsigned char codePageMark)
{
    DbfTable::createFromDefinitions(path, QStringLiteral("VILLE,C,6,0;AGE,I,4,0;"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(29));
    const char mark = char(codePageMark);
    ASSERT_EQ(f.write(&mark, 1), 1);
}

TEST(TypedValues, ATextIsStoredWholeOrRefusedWithTheWidthInBytesOfTheCodePage)
{
    QTemporaryDir dir;
    struct Case {
        unsigned char mark;
        QString text;
        QString refusal; // '' when stored whole
    };
    const QString chars = QStringLiteral("VILLE holds at most 6 characters: the longer text was not stored.");
    const QString bytes = QStringLiteral("VILLE holds at most 6 bytes: the longer text was not stored.");
    const Case cases[] = {
        {0x03, QStringLiteral("Trois-Rivieres"), chars},
        {0x03, QStringLiteral("Trois-"), {}},
        {0x03, QStringLiteral("\u00c9vreux"), {}}, // 6 characters, 6 bytes in cp1252 (7 in UTF-8)
        {0x03, QStringLiteral("\u00c9vreux!"), chars},
        {0x7A, QStringLiteral("\u5317\u4eac\u5e02"), {}},          // 3 characters, 6 bytes
        {0x7A, QStringLiteral("\u5317\u4eac\u5927\u5b66"), bytes}, // 4 characters, 8 bytes
        {0x7A, QStringLiteral("Ab\u5317\u4eac\u5927"), bytes},     // 5 characters, 8 bytes
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString path = dir.filePath(QStringLiteral("T%1.dbf").arg(n++));
        makeTable(path, c.mark);
        DbfTable t;
        t.setFileName(path);
        t.open();
        const int ville = t.fieldIndex(QStringLiteral("VILLE"));
        EXPECT_EQ(TypedTextWidth(t, ville), 6);
        EXPECT_EQ(TypedTextWidth(t, t.fieldIndex(QStringLiteral("AGE"))), 0);
        EXPECT_EQ(TypedTextRefusal(t, ville, c.text), c.refusal);
        t.append();
        StoreTypedText(t, ville, QStringLiteral("Laval"));
        t.post();
        t.edit();
        if (c.refusal.isEmpty()) {
            StoreTypedText(t, ville, c.text);
            t.post();
            EXPECT_EQ(t.text(ville), c.text);
        } else {
            try {
                StoreTypedText(t, ville, c.text);
                ADD_FAILURE() << "stored";
            } catch (const TypedTextTooLong &e) {
                EXPECT_EQ(e.message(), c.refusal);
            }
            t.post();
            EXPECT_EQ(t.text(ville), QStringLiteral("Laval")); // nothing of it was stored
        }
        t.close();
    }
}

} // namespace
