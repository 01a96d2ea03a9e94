// The windows of coding on a copy of the sample project: the project notes, opened by their
// command, and the windows of a coded segment (comment, resize, codes to delete, recode), each
// on codes of the project. Switched to French at run time no text stays in English, switched
// back every text is English again, and at the size each gets on a 1024 x 768 screen every text
// is whole in both languages.

#include "workspace/SampleWindowsFixture.h"

#include "workspace/codebook/CodeBook.h"
#include "workspace/coding/ui/KeepNote.h"
#include "workspace/coding/ui/SegmentDialogs.h"

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

class CodingWindowsLanguage : public corvanel::testing::SampleWindowsFixture
{
};

} // namespace

TEST_F(CodingWindowsLanguage, EveryWindowIsWholeAndTranslatedInBothLanguages)
{
    const QStringList codes = main->Codes->codeNames();
    ASSERT_GE(codes.size(), 2);
    // The rows of the delete window: codes of the segment, with their counts.
    const QStringList rows = {codes[0] + QStringLiteral(" (2)"), codes[1] + QStringLiteral(" (1)")};
    struct Case {
        const char *name;
        std::function<QWidget *()> open;
    } cases[] = {
        {"coding-notes",
         [this] {
             main->ExecuteCommand(QStringLiteral("Notes1"));
             return static_cast<QWidget *>(KeepNote);
         }},
        {"coding-comment",
         [this] {
             auto *w = new TCommentDlg(main.get());
             w->setCommentText(QStringLiteral("…"));
             return w;
         }},
        {"coding-resize",
         [this, codes] {
             auto *w = new TResizeDlg(main.get());
             w->setCode(codes[0]);
             return w;
         }},
        {"coding-delete-codes",
         [this, rows] {
             auto *w = new TDelCodeDlg(main.get());
             w->setRows(rows, false);
             return w;
         }},
        {"coding-recode",
         [this, codes] {
             auto *w = new TRecodeDlg(main.get());
             w->setCodes(codes, codes[0]);
             return w;
         }},
    };
    for (const Case &c : cases) {
        QWidget *window = c.open();
        ASSERT_NE(window, nullptr) << c.name;
        window->show();
        QCoreApplication::processEvents();
        const QStringList faults = faultsOf(QString::fromLatin1(c.name), window, rows);
        EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n" << faults.join(u'\n').toStdString();
        window->close();
    }
}
