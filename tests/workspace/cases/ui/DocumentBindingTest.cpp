// The document binding: the current case's document in the editor, posted back only when it was
// changed, memos as plain text, and a pending change never lost when the table moves.

#include "workspace/cases/CasesFixture.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RichEditor.h"
#include "support/TestUtil.h"
#include "workspace/cases/ui/DocumentBinding.h"

#include <QFileInfo>

using namespace corvanel;

namespace
{

// Two cases, "a" and "b", each with its own interview document. The table stands on record 1
// before each test.
class DocumentBindingTest : public corvanel::testing::CasesFixture
{
  protected:
    void SetUp() override
    {
        CasesFixture::SetUp();
        addCases({{"a", 1, {}, "First interview."}, {"b", 2, {}, "Second interview."}});
        openProject();
        DM.Table1.first();
    }
    // Reads the stored RTF bytes of one record straight from the file. DM.Table1 is closed first
    // and reopened afterwards, so tests check the binding's own state before calling this.
    QByteArray storedDocument(int recNo)
    {
        DbfTable t;
        DM.Table1.close(); // the table is opened exclusively
        t.setFileName(path);
        t.open();
        t.go(recNo);
        const QByteArray bytes = t.blob(t.fieldIndex("INTERVIEW"));
        t.close();
        OpenCaseTableFile(path);
        return bytes;
    }
    // The memo file beside CASES.dbf. Comparing its bytes before and after shows whether anything
    // was written.
    QString memoPath() { return dir.filePath("CASES.FPT"); }

    RichEditor editor;
};

TEST_F(DocumentBindingTest, ShowsTheCurrentCasesDocument)
{
    DocumentBinding b(&editor, DM.Table1);
    b.bind("INTERVIEW");
    EXPECT_TRUE(b.isDocument());
    EXPECT_EQ(editor.toPlainText(), "First interview.");
    EXPECT_EQ(b.shownRecord(), 1);
    DM.Table1.next();
    b.refresh();
    EXPECT_EQ(editor.toPlainText(), "Second interview.");
    b.unbind();
    EXPECT_TRUE(editor.toPlainText().isEmpty());
}

TEST_F(DocumentBindingTest, AnUnchangedDocumentIsNotPosted)
{
    DocumentBinding b(&editor, DM.Table1);
    b.bind("INTERVIEW");
    // Taken before any move, so the comparison below covers postIfModified and both refreshes.
    const QByteArray before = testutil::readBytes(memoPath());
    EXPECT_FALSE(b.postIfModified());
    DM.Table1.next();
    b.refresh();
    DM.Table1.first();
    b.refresh();
    EXPECT_EQ(testutil::readBytes(memoPath()), before);
}

TEST_F(DocumentBindingTest, AChangedDocumentIsPostedWithItsBookmarks)
{
    DocumentBinding b(&editor, DM.Table1);
    b.bind("INTERVIEW");
    // Selects the first five characters ("First") so the bookmark covers them.
    editor.setSelection(0, 5);
    editor.addBookmark("Work:46000&None%1\xA6");
    editor.moveCursor(QTextCursor::End);
    editor.insertPlainText(" More.");
    ASSERT_TRUE(editor.isModified());
    EXPECT_TRUE(b.postIfModified());
    EXPECT_FALSE(editor.isModified());
    // Read from the file, so the bookmark is shown to have survived the post, not only to be
    // present in the editor.
    const BookmarkDoc doc(storedDocument(1));
    EXPECT_EQ(doc.plainText(), "First interview. More.");
    EXPECT_EQ(doc.bookmarkNames().size(), 1);
}

TEST_F(DocumentBindingTest, APendingChangeIsPostedToItsOwnRecordWhenTheTableMoves)
{
    DocumentBinding b(&editor, DM.Table1);
    b.bind("INTERVIEW");
    editor.moveCursor(QTextCursor::End);
    editor.insertPlainText(" Edited.");
    // The edit is still pending when the table moves.
    DM.Table1.next(); // someone else moved the table
    // refresh writes the pending text to record 1, the record it was shown for, before loading
    // record 2.
    b.refresh();
    EXPECT_EQ(DM.Table1.recNo(), 2);
    EXPECT_EQ(editor.toPlainText(), "Second interview.");
    EXPECT_EQ(BookmarkDoc(storedDocument(1)).plainText(), "First interview. Edited.");
    EXPECT_EQ(BookmarkDoc(storedDocument(2)).plainText(), "Second interview.");
}

TEST_F(DocumentBindingTest, AMemoIsPlainText)
{
    DM.Table1.edit();
    // CRLF line breaks and text that looks like RTF are stored as written.
    DM.Table1.setValue("NOTES", "line one\r\n{\\rtf1 not rtf}");
    DM.Table1.post();
    DocumentBinding b(&editor, DM.Table1);
    b.bind("NOTES");
    EXPECT_FALSE(b.isDocument());
    // The editor shows a single LF, and the "{\rtf1" text stays literal, so the memo is not parsed
    // as RTF.
    EXPECT_EQ(editor.toPlainText(), "line one\n{\\rtf1 not rtf}");
    editor.moveCursor(QTextCursor::End);
    editor.insertPlainText("!");
    EXPECT_TRUE(b.postIfModified());
    // Posting restores the CRLF break and adds the typed "!".
    EXPECT_EQ(DM.Table1.text("NOTES"), "line one\r\n{\\rtf1 not rtf}!");
}

} // namespace
