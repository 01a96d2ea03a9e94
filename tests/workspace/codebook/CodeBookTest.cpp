/*
 * Tests the codebook model: reading and rewriting the [CODES] section of a project's .lpj settings
 * file, moving items by drag and drop, lookup by name and position, picker checks, and the naming
 * and colour helpers. The CodeBookFile fixture writes raw bytes beside a temporary project path.
 * Each file test then calls CodeBook::loadFile and saveFile with the .dbf path and asserts on the
 * .lpj bytes. The tree tests build their book in memory with loadSection and address items by flat
 * index, where each category is followed by its codes. Several tests also read the
 * NewCategoryCount and NewCodeCount globals that a load sets.
 */
#include "workspace/codebook/CodeBook.h"
#include "platform/text/Cp1252.h"
#include "store/base/Globals.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"
#include "workspace/coding/ui/KeepNote.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

CodeTreeItem codeNamed(const QString &name)
{
    CodeTreeItem item;
    item.Text = name;
    return item;
}

class CodeBookFile : public ::testing::Test
{
  protected:
    // Each test gets its own empty folder; the fixture tests only ever write the .lpj, never the
    // project file itself.
    QTemporaryDir dir;

    // The codebook of NAME.dbf lives in NAME.lpj in the same folder; loadFile and saveFile take
    // the .dbf path, while the tests check the .lpj that lpj() names for the same base name.
    QString project(const QString &name = QStringLiteral("PROJ")) const
    {
        return dir.filePath(name + ".dbf");
    }
    QString lpj(const QString &name = QStringLiteral("PROJ")) const { return dir.filePath(name + ".lpj"); }

    // Loads the file's codebook and saves it again; returns the bytes written.
    QByteArray roundTrip(const QByteArray &bytes)
    {
        // EXPECT rather than ASSERT, because ASSERT cannot return from a helper that returns a
        // value; a failed step is recorded and the bytes read back are still compared.
        EXPECT_TRUE(testutil::writeBytes(lpj(), bytes));
        CodeBook book;
        EXPECT_TRUE(book.loadFile(project(), false));
        EXPECT_TRUE(book.saveFile(project()));
        return testutil::readBytes(lpj());
    }
};

// Byte strings of the section's examples: cp1252 with CR LF, character 134 inside columns.
const char *const RoundTripCases[] = {
    // the sample project's codebook, with the empty line before the last section
    "[DATA]\r\nSingle=0\r\n[OPTIONS]\r\nDescription={NAME} ({AGE})\r\nCase Panel=33\r\n\r\n[CODES]\r\n"
    "Life domains\r\n\\Work\tPaid work, jobs, looking for work\t0-93012\t\t255\tF\r\n"
    "\\Family\tPartners, children, parents\t0-93044\t\t32768\tF\r\n"
    "Feelings\r\n\\Positive\tPositive feelings\t0-93201\t\t65280\tT\r\n",
    // a code before any category, multi-line description, third column, negative colour,
    // accented letters and blanks kept in names
    "\r\n[CODES]\r\n\\Loose\tfirst line\x86second line\x86\t0-000\tthird\x86"
    "col\t-16777211\tF\r\n"
    "Cat\xe9gorie  \r\n\\ R\xe9sum\xe9 \t\t0-235959\t\t0\tT\r\n\\\x80uro\t\t\t\t16777215\tF\r\n"
    "Empty category\r\n",
    // an empty codebook
    "[OPTIONS]\r\nLast hue=110\r\n\r\n[CODES]\r\n",
};

// Each case must come back unchanged. That covers the empty line before [CODES], blanks around
// names, the negative colour and the empty codebook, so the load and the save between them may
// lose or reformat nothing.
TEST_F(CodeBookFile, RoundTripsTheSectionByteForByte)
{
    for (const char *c : RoundTripCases) {
        const QByteArray bytes(c);
        EXPECT_EQ(roundTrip(bytes), bytes) << c;
    }
}

TEST_F(CodeBookFile, RoundTripsTwoThousandCodesInAHundredCategories)
{
    // Builds 100 categories of 20 codes each. Every seventh code gets a two-line description, the
    // stamp is "0-" plus n % 2359, and the colour is n * 4099 % 16777216, so values vary but stay
    // below 2^24. For n = 0 the description has a second line, the stamp is "0-0", the colour is 0
    // and the flag is T, since 0 % 5 == 0.
    QByteArray bytes = "[DATA]\r\nSingle=0\r\n\r\n[CODES]\r\n";
    for (int c = 0; c < 100; ++c) {
        bytes += "Category " + QByteArray::number(c) + "\r\n";
        for (int k = 0; k < 20; ++k) {
            const int n = c * 20 + k;
            bytes += "\\Code " + QByteArray::number(n) + "\tDescription of " + QByteArray::number(n) +
                     (n % 7 == 0 ? "\x86with a second line" : "") + "\t0-" + QByteArray::number(n % 2359) +
                     "\t\t" + QByteArray::number(n * 4099 % 16777216) + "\t" + (n % 5 == 0 ? "T" : "F") +
                     "\r\n";
        }
    }
    EXPECT_EQ(roundTrip(bytes), bytes);

    // Loads again to inspect the tree. count() includes the categories, so it is 100 + 2000 =
    // 2100, and the load counters report every item as new.
    CodeBook book;
    book.loadFile(project(), false);
    EXPECT_EQ(book.topCount(), 100);
    EXPECT_EQ(book.count(), 2100);
    EXPECT_EQ(NewCategoryCount, 100);
    EXPECT_EQ(NewCodeCount, 2000);
    // Flat index 22 is Code 20: index 0 is Category 0, 1 to 20 are its codes, 21 is Category 1 and
    // 22 is its first code.
    EXPECT_EQ(book.itemAt(22)->Text, "Code 20");
    EXPECT_EQ(book.itemAt(22)->Parent->Text, "Category 1");
    // In memory the description holds CR LF where the file had the separator byte; CodeColumnText
    // gives that break back as LineBreakChar.
    EXPECT_EQ(book.itemAt(1)->Description, "Description of 0\r\nwith a second line");
    EXPECT_EQ(book.CodeColumnText(1, 0),
              QString("Description of 0") + QChar(LineBreakChar) + "with a second line");
    EXPECT_EQ(book.CodeColumnText(1, 1), "0-0");
    EXPECT_EQ(book.CodeColumnText(1, 3), "");
    // Index 0 is a category, and a category has no column text.
    EXPECT_EQ(book.CodeColumnText(0, 0), "");
}

TEST_F(CodeBookFile, ReaderKeepsWhatTheLinesSayAndDropsWhatCannotBeRead)
{
    // Early comes before any category and becomes a top-level code. The empty line is skipped.
    // ALPHA repeats Alpha in another case and is dropped. Beta's unreadable colour falls back to
    // DefaultCodeColor, and its flag X reads as unchecked. The tab-led line without a backslash is
    // neither a code nor a category. "cat a" continues Cat A. Gamma is kept although it ends in LF
    // alone and has no flag. [OTHER] ends the section.
    ASSERT_TRUE(testutil::writeBytes(lpj(), "[CODES]\r\n"
                                            "\\Early\tbefore any category\t\t\t12\tF\r\n"
                                            "Cat A\r\n"
                                            "\r\n"
                                            "\\Alpha\tfirst\t0-1\t\t7\tT\r\n"
                                            "\\ALPHA\tsecond\t0-2\t\t8\tF\r\n"
                                            "\\Beta\t\t\t\tred\tX\r\n"
                                            "\tno name\t\t\t5\tF\r\n"
                                            "cat a\r\n"
                                            "\\Gamma\t\t\t\t9\n"
                                            "[OTHER]\r\nKey=1\r\n"));
    CodeBook book;
    ASSERT_TRUE(book.loadFile(project(), false));
    ASSERT_EQ(book.topCount(), 2);
    const CodeTreeItem *early = book.topItem(0);
    EXPECT_EQ(early->Text, "Early");
    EXPECT_TRUE(early->IsCode());
    // The test pins image 2 for this unchecked top-level code and image 4 for the checked Alpha
    // under a category.
    EXPECT_EQ(early->ImageIndex(), 2);
    EXPECT_EQ(early->Level(), 0);
    const CodeTreeItem *cat = book.topItem(1);
    ASSERT_EQ(cat->Children.size(), 3u); // Alpha once, Beta, Gamma under the same category
    EXPECT_EQ(cat->Children[0]->Text, "Alpha");
    EXPECT_EQ(cat->Children[0]->Description, "first");
    EXPECT_TRUE(cat->Children[0]->Checked);
    EXPECT_EQ(cat->Children[0]->ImageIndex(), 4);
    EXPECT_EQ(cat->Children[1]->Data, DefaultCodeColor);
    EXPECT_FALSE(cat->Children[1]->Checked);
    EXPECT_EQ(cat->Children[2]->Text, "Gamma");
    // Only Cat A counts as a new category, and only Early, Alpha, Beta and Gamma count as new
    // codes; the dropped duplicate and the nameless line add nothing.
    EXPECT_EQ(NewCategoryCount, 1);
    EXPECT_EQ(NewCodeCount, 4);
}

// loadFile replaces the current tree, so the category added beforehand is gone. This holds whether
// the .lpj is missing or only lacks a [CODES] section, and both cases report success.
TEST_F(CodeBookFile, MissingFileOrSectionGivesAnEmptyCodebook)
{
    CodeBook book;
    book.addCategory("Old");
    EXPECT_TRUE(book.loadFile(project(), false));
    EXPECT_TRUE(book.isEmpty());

    book.addCategory("Old");
    ASSERT_TRUE(testutil::writeBytes(lpj(), "[OPTIONS]\r\nA=1\r\n"));
    EXPECT_TRUE(book.loadFile(project(), false));
    EXPECT_TRUE(book.isEmpty());
}

TEST_F(CodeBookFile, WriterPutsTheSectionLastAfterOneEmptyLine)
{
    // The section header is matched in any case, as [codes] shows. On save the old section is cut
    // out and the trailing empty lines of the rest collapse to one. [CODES] is then written last,
    // in upper case.
    ASSERT_TRUE(testutil::writeBytes(lpj(), "[DATA]\r\nSingle=0\r\n[codes]\r\nOld\r\n\\X\t\t\t\t1\tF\r\n"
                                            "[FILTER]\r\nExpression=( ??? )\r\n\r\n\r\n"));
    CodeBook book;
    book.loadFile(project(), false);
    CodeTreeItem *cat = book.addCategory("New");
    CodeTreeItem fields;
    fields.Text = "Y";
    // The expected bytes show how the writer escapes descriptions: a tab becomes a space, and LF,
    // CR and CR LF each become the separator byte. The unset stamp and third column stay empty,
    // and the flag is F.
    fields.Description = "tab\there\nlone LF\rlone CR\r\nCR LF";
    fields.Data = 65280;
    book.addCode(cat, fields);
    ASSERT_TRUE(book.saveFile(project()));
    EXPECT_EQ(testutil::readBytes(lpj()),
              QByteArray("[DATA]\r\nSingle=0\r\n[FILTER]\r\nExpression=( ??? )\r\n\r\n[CODES]\r\nOld\r\n"
                         "\\X\t\t\t\t1\tF\r\nNew\r\n\\Y\ttab here\x86lone LF\x86lone CR\x86"
                         "CR LF\t\t\t65280\tF\r\n"));
}

TEST_F(CodeBookFile, AFileThatCannotBeReadIsNeitherLoadedNorOverwritten)
{
    // A directory in the .lpj's place makes reading fail. loadFile returns false and leaves the
    // tree as it was, and saveFile fails rather than replace the directory.
    ASSERT_TRUE(QDir().mkpath(lpj())); // exists, but cannot be read as a file
    CodeBook book;
    book.addCategory("Kept");
    EXPECT_FALSE(book.loadFile(project(), false));
    EXPECT_EQ(book.topCount(), 1);
    EXPECT_FALSE(book.saveFile(project()));
    EXPECT_TRUE(QFileInfo(lpj()).isDir());
}

TEST_F(CodeBookFile, EveryLineEndReadsAndACodeSavedStaysVisible)
{
    // Loops over CR, LF and CR LF line ends. Each time, the added code must survive a save and a
    // fresh load, and the rewritten file must use CR LF from its first line.
    for (const QByteArray &eol : {QByteArray("\r"), QByteArray("\n"), QByteArray("\r\n")}) {
        SCOPED_TRACE(eol.toHex().toStdString());
        ASSERT_TRUE(testutil::writeBytes(lpj(), "[OPTIONS]" + eol + "A=1" + eol + "[CODES]" + eol + "Cat" +
                                                    eol + "\\Alpha\t\t\t\t7\tF" + eol));
        CodeBook book;
        ASSERT_TRUE(book.loadFile(project(), false));
        ASSERT_EQ(book.codeNames(), QStringList{"Alpha"});
        book.addCode(book.findCategory("Cat"), codeNamed("Beta"));
        ASSERT_TRUE(book.saveFile(project()));
        CodeBook again;
        ASSERT_TRUE(again.loadFile(project(), false));
        EXPECT_EQ(again.codeNames(), (QStringList{"Alpha", "Beta"}));
        EXPECT_EQ(again.categoryNames(), QStringList{"Cat"});
        EXPECT_TRUE(testutil::readBytes(lpj()).startsWith("[OPTIONS]\r\nA=1\r\n"));
    }
}

TEST_F(CodeBookFile, ASecondCodesSectionIsReportedAndDroppedAtTheNextSave)
{
    // Only the first of the two [CODES] sections is loaded, and secondSection() flags the
    // duplicate. Saving removes both from the rest of the file and writes the kept one at the end,
    // so [OPTIONS] stays and the second section disappears.
    ASSERT_TRUE(testutil::writeBytes(lpj(), "[CODES]\r\nFirst\r\n\\One\t\t\t\t1\tF\r\n[OPTIONS]\r\nA=1\r\n"
                                            "[CODES]\r\nSecond\r\n\\Two\t\t\t\t2\tF\r\n"));
    CodeBook book;
    ASSERT_TRUE(book.loadFile(project(), false));
    EXPECT_TRUE(book.secondSection());
    EXPECT_EQ(book.codeNames(), QStringList{"One"});
    // Saving twice keeps the first section: no flip between the two.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(book.saveFile(project()));
        CodeBook again;
        ASSERT_TRUE(again.loadFile(project(), false));
        EXPECT_FALSE(again.secondSection());
        EXPECT_EQ(again.codeNames(), QStringList{"One"});
    }
    EXPECT_EQ(testutil::readBytes(lpj()),
              QByteArray("[OPTIONS]\r\nA=1\r\n\r\n[CODES]\r\nFirst\r\n\\One\t\t\t\t1\tF\r\n"));
}

TEST_F(CodeBookFile, NamesTheRulesRefuseAreLeftOutAndListed)
{
    // Names with a colon, an ampersand, a bar, or only blanks are refused. They are left out of
    // the tree and kept in refusedNames() in file order, until a later load that meets none.
    ASSERT_TRUE(testutil::writeBytes(lpj(),
                                     "[CODES]\r\nCat\r\n\\a:b\t\t\t\t1\tF\r\n\\Good\t\t\t\t1\tF\r\n"
                                     "\\x&y\t\t\t\t1\tF\r\n\\   \t\t\t\t1\tF\r\n\\p|q\t\t\t\t1\tF\r\n"));
    CodeBook book;
    ASSERT_TRUE(book.loadFile(project(), false));
    EXPECT_EQ(book.codeNames(), QStringList{"Good"});
    EXPECT_EQ(book.refusedNames(), (QStringList{"a:b", "x&y", "   ", "p|q"}));
    // A later clean load forgets them.
    ASSERT_TRUE(book.saveFile(project()));
    ASSERT_TRUE(book.loadFile(project(), false));
    EXPECT_TRUE(book.refusedNames().isEmpty());
}

TEST_F(CodeBookFile, ManyCategoriesAndCodesLoadInOrder)
{
    // Each category once, each code under its own; a repeated category (any case) continues.
    QByteArray bytes = "[CODES]\r\n";
    // With 20000 categories, "CATEGORY 7" at the end matches category 7 in spite of its case. It
    // adds no category, and Late becomes that category's second child, giving n + 1 codes.
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        bytes +=
            "Category " + QByteArray::number(i) + "\r\n\\Code " + QByteArray::number(i) + "\t\t\t\t1\tF\r\n";
    bytes += "CATEGORY 7\r\n\\Late\t\t\t\t1\tF\r\n";
    ASSERT_TRUE(testutil::writeBytes(lpj(), bytes));
    CodeBook book;
    ASSERT_TRUE(book.loadFile(project(), false));
    ASSERT_EQ(book.topCount(), n);
    EXPECT_EQ(NewCategoryCount, n);
    EXPECT_EQ(NewCodeCount, n + 1);
    EXPECT_EQ(book.topItem(n - 1)->Children.at(0)->Text, QStringLiteral("Code %1").arg(n - 1));
    ASSERT_EQ(book.topItem(7)->Children.size(), 2u);
    EXPECT_EQ(book.topItem(7)->Children.at(1)->Text, QStringLiteral("Late"));
}

TEST(CodeBookFullDisk, CodebookAndNotesKeepTheirFilesAndSaySo)
{
    // Writes a codebook and a note, fills the small disk, then checks both failed saves. Each must
    // report failure and leave the earlier bytes in place, and the note must also give an error
    // text.
    testutil::SmallDisk disk;
    CORVANEL_NEED_SMALL_DISK(disk);
    const QString project = disk.filePath(QStringLiteral("P.DBF"));
    const QString lpj = disk.filePath(QStringLiteral("P.lpj"));
    const QByteArray settings = "[OPTIONS]\r\nA=1\r\n\r\n[CODES]\r\nCat\r\n\\One\t\t\t\t1\tF\r\n";
    ASSERT_TRUE(testutil::writeBytes(lpj, settings));
    ProjectNoteFile note;
    ASSERT_TRUE(note.load(ProjectNoteFile::pathFor(project)));
    ASSERT_TRUE(note.save("{\\rtf1 old note}"));
    const QByteArray noteBytes = testutil::readBytes(ProjectNoteFile::pathFor(project));
    ASSERT_FALSE(noteBytes.isEmpty());

    disk.fill();
    CodeBook book;
    ASSERT_TRUE(book.loadFile(project, false));
    book.addCode(book.findCategory("Cat"), codeNamed("Two"));
    EXPECT_FALSE(book.saveFile(project));
    EXPECT_EQ(testutil::readBytes(lpj), settings);
    EXPECT_FALSE(note.save("{\\rtf1 new note}"));
    EXPECT_FALSE(note.error().isEmpty());
    EXPECT_EQ(testutil::readBytes(ProjectNoteFile::pathFor(project)), noteBytes);
}

TEST_F(CodeBookFile, MergeAddsNewCodesUnderTheSameCategoryInOtherCase)
{
    // FEELINGS matches Feelings and positive matches Positive, so the merge adds only Anger under
    // it, plus Places with Home. The existing Positive keeps its own description and colour.
    ASSERT_TRUE(testutil::writeBytes(lpj("OTHER"),
                                     "[CODES]\r\nFEELINGS\r\n\\positive\t\t\t\t1\tF\r\n"
                                     "\\Anger\tnew\t\t\t2\tF\r\nPlaces\r\n\\Home\t\t\t\t3\tF\r\n"));
    ASSERT_TRUE(testutil::writeBytes(lpj(), "[CODES]\r\nFeelings\r\n\\Positive\tmine\t\t\t4\tF\r\n"));
    CodeBook book;
    book.loadFile(project(), false);
    book.loadFile(project("OTHER"), true);
    EXPECT_EQ(NewCategoryCount, 1);
    EXPECT_EQ(NewCodeCount, 2);
    EXPECT_EQ(book.sectionLines(), QStringList({"Feelings", "\\Positive\tmine\t\t\t4\tF",
                                                "\\Anger\tnew\t\t\t2\tF", "Places", "\\Home\t\t\t\t3\tF"}));
}

// ---------------------------------------------------------------------------------------------

CodeBook *sampleBook(QObject *parent = nullptr)
{
    auto *book = new CodeBook(parent);
    book->loadSection({"\\Loose\t\t\t\t1\tF", "Domains", "\\Work\t\t\t\t1\tF", "\\Family\t\t\t\t1\tF",
                       "\\Health\t\t\t\t1\tF", "Feelings", "\\Positive\t\t\t\t1\tF", "Empty"},
                      false);
    // Every line is added with flag F; Empty is the only category with no codes.
    return book; // 0 Loose, 1 Domains, 2 Work, 3 Family, 4 Health, 5 Feelings, 6 Positive, 7 Empty
}

// Lists the flat order with codes indented by two spaces, so a drop's result can be compared as
// one string list.
QStringList order(const CodeBook &book)
{
    QStringList out;
    for (const CodeTreeItem *item : book.items())
        out.append((item->Parent ? "  " : "") + item->Text);
    return out;
}

TEST(CodeBookTree, DropsFollowTheTreeRules)
{
    struct Case {
        int dragged, target;
        bool accepted;
        QStringList after;
    };
    const Case cases[] = {
        // a code on a code of another category: before it
        {3,
         6,
         true,
         {"Loose", "Domains", "  Work", "  Health", "Feelings", "  Family", "  Positive", "Empty"}},
        // a code on a category: its last child
        {2,
         7,
         true,
         {"Loose", "Domains", "  Family", "  Health", "Feelings", "  Positive", "Empty", "  Work"}},
        // a code on its own category when it is the only child: nothing moves
        {6,
         5,
         true,
         {"Loose", "Domains", "  Work", "  Family", "  Health", "Feelings", "  Positive", "Empty"}},
        // a category on a category: before it
        {7,
         1,
         true,
         {"Loose", "Empty", "Domains", "  Work", "  Family", "  Health", "Feelings", "  Positive"}},
        // a category on a code: refused
        {5,
         2,
         false,
         {"Loose", "Domains", "  Work", "  Family", "  Health", "Feelings", "  Positive", "Empty"}},
        // the loose code into a category
        {0,
         5,
         true,
         {"Domains", "  Work", "  Family", "  Health", "Feelings", "  Positive", "  Loose", "Empty"}},
    };
    // Each case starts from a fresh sample book. drop runs only when canDrop accepts, so a refused
    // case must leave the order as it was.
    for (const Case &c : cases) {
        std::unique_ptr<CodeBook> book(sampleBook());
        CodeTreeItem *dragged = book->itemAt(c.dragged);
        CodeTreeItem *target = book->itemAt(c.target);
        // AllRights grants every right, so these cases test only the tree rules.
        const bool accepted = book->canDrop(dragged, target, AllRights);
        EXPECT_EQ(accepted, c.accepted) << c.dragged << " on " << c.target;
        if (accepted)
            book->drop(dragged, target);
        EXPECT_EQ(order(*book), c.after) << c.dragged << " on " << c.target;
    }
}

// Clearing the flag at position 4 or at position 5 of the rights string each refuses the same
// move, and a null target is refused even with all rights.
TEST(CodeBookTree, DropsNeedCodingAndCodebookRights)
{
    std::unique_ptr<CodeBook> book(sampleBook());
    QString rights = AllRights;
    EXPECT_TRUE(book->canDrop(book->itemAt(2), book->itemAt(5), rights));
    rights[4] = '0';
    EXPECT_FALSE(book->canDrop(book->itemAt(2), book->itemAt(5), rights));
    rights = AllRights;
    rights[5] = '0';
    EXPECT_FALSE(book->canDrop(book->itemAt(2), book->itemAt(5), rights));
    EXPECT_FALSE(book->canDrop(book->itemAt(2), nullptr, AllRights));
}

TEST(CodeBookTree, FindsItemsByNameAndIndex)
{
    std::unique_ptr<CodeBook> book(sampleBook());
    // With 1, "family" is found as the code at index 3. With 0 it is not found, while "FEELINGS"
    // finds the category at 5. The match ignores case.
    EXPECT_EQ(book->FindCodeItem("family", 1), 3);
    EXPECT_EQ(book->FindCodeItem("family", 0), -1);
    EXPECT_EQ(book->FindCodeItem("FEELINGS", 0), 5);
    EXPECT_EQ(book->absoluteIndex(book->itemAt(6)), 6);
    // Index 8 is one past the last item and gives null.
    EXPECT_EQ(book->itemAt(8), nullptr);

    struct Case {
        const char *text;
        int tag;
        int found;
    };
    // findNext starts after the item at tag, ignores case and wraps round; a tag of -1 starts from
    // the top. With "oo" only Loose matches, so a search starting after it at index 0 gives -1
    // instead of returning the start item.
    const Case cases[] = {
        {"l", -1, 0},  // Loose
        {"L", 0, 3},   // Family after Loose
        {"l", 4, 5},   // Feelings
        {"l", 5, 0},   // wraps round to the first item
        {"oo", 0, -1}, // only the item found last holds it
        {"oo", 1, 0},  // wrapping reaches the first item
        {"xyz", 3, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(book->findNext(c.text, c.tag), c.found) << c.text << " after " << c.tag;
}

TEST(CodeBookTree, PickerChecksFollowCategoriesAndNames)
{
    std::unique_ptr<CodeBook> book(sampleBook());
    const QStringList names = {"WORK", "family", "Health", "Positive", "Feelings"};
    // A category's Picked state follows its codes, not its own entry in the list. Domains is
    // picked because Work, family and Health are all true. Feelings is not, because Positive is
    // false. Empty has no codes and is picked.
    book->loadPicks(names, {true, true, true, false, true});
    EXPECT_TRUE(book->itemAt(1)->Picked);  // all its codes checked
    EXPECT_FALSE(book->itemAt(5)->Picked); // one code unchecked, whatever the list says
    EXPECT_TRUE(book->itemAt(7)->Picked);  // no codes

    book->loadPicks(names, {true, false, true, true, true});
    EXPECT_FALSE(book->itemAt(1)->Picked);

    // setPicked on a category passes the state down to its codes, while unpicking a code leaves
    // its category picked. savePicks then returns the states by name: Work true, family false,
    // Health true, Positive true (picked through Feelings) and Feelings true.
    book->setPicked(book->itemAt(5), true); // a category passes its state to its codes
    EXPECT_TRUE(book->itemAt(6)->Picked);
    book->setPicked(book->itemAt(1), true);
    EXPECT_TRUE(book->itemAt(3)->Picked);
    book->setPicked(book->itemAt(3), false);
    EXPECT_TRUE(book->itemAt(1)->Picked) << "a code leaves its category as it is";
    EXPECT_EQ(book->savePicks(names), QList<bool>({true, false, true, true, true}));
}

TEST(CodeBookRules, HueToColorStepsAroundTheWheel)
{
    // Hues 0 and 360 give the same colour, and each 120 degrees moves the full 255 up one byte.
    // For 110, in the falling part of the second sixth, the low byte is 255 - floor(255 * 50 / 60)
    // = 43 and the middle byte is full. Hues outside 0 to 360 give 0.
    EXPECT_EQ(HueToColor(0), 255);
    EXPECT_EQ(HueToColor(360), 255);
    EXPECT_EQ(HueToColor(120), 255 * 256);
    EXPECT_EQ(HueToColor(240), 255 * 65536);
    EXPECT_EQ(HueToColor(110), 43 + 255 * 256);
    EXPECT_EQ(HueToColor(30), 255 + 128 * 256); // rising: 255 - floor(255 * 30 / 60)
    EXPECT_EQ(HueToColor(-1), 0);
    EXPECT_EQ(HueToColor(400), 0);
}

TEST(CodeBookRules, NamesTheFileCannotHoldAreRefused)
{
    // The refused names include empty and blank names, and a leading "[" even after blanks. They
    // also include the backslash and tab that the line format uses, ":", "&", "%", "|", the broken
    // bar, a character outside cp1252, and a line break. Inner brackets and padding blanks are
    // accepted.
    for (const QString &bad :
         {QString(""), QString("   "), QString("[Section"), QString(" [x"), QString("a\\b"), QString("a\tb"),
          QString("a:b"), QString("a&b"), QString("a%b"), QString("a|b"), QString("a\u00a6b"),
          QString("\u4e2d"), QString("a\nb")})
        EXPECT_FALSE(IsValidCodeName(bad)) << bad.toStdString();
    for (const QString &good :
         {QString("Work"), QString(" padded "), QString("R\u00e9sum\u00e9 \u20ac"), QString("a[b]")})
        EXPECT_TRUE(IsValidCodeName(good)) << good.toStdString();
    // The stamp joins its three numbers after "0-" without padding, so (0, 0, 5) gives "0-005".
    EXPECT_EQ(CreationStamp(9, 30, 12), "0-93012");
    EXPECT_EQ(CreationStamp(0, 0, 5), "0-005");
}

} // namespace
