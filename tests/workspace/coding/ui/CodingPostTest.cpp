// Posting a coding to the case table when the document's save takes the shorter way (the new
// coding's groups put into the bytes of the last save): killed at any write of the post, or on a
// full disk, the case's document is the one before the coding or the one after it, whole.
//
// The test executable stands in for the system's pwrite, so that a child process can be killed
// halfway through a chosen write of its post.

#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "support/ForkedRun.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/MainState.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>

using namespace corvanel;

namespace
{

// The write at which the process kills itself, halfway through it (-1: none).
int killAtWrite = -1;

ssize_t writeOrDie(int fd, const void *buf, size_t n, off_t offset)
{
    if (killAtWrite == 0) {
        ::syscall(SYS_pwrite64, fd, buf, n / 2, offset);
        testutil::killNow();
    }
    if (killAtWrite > 0)
        --killAtWrite;
    return ssize_t(::syscall(SYS_pwrite64, fd, buf, n, offset));
}

} // namespace

extern "C" ssize_t pwrite(int fd, const void *buf, size_t n, off_t offset)
{
    return writeOrDie(fd, buf, n, offset);
}

extern "C" ssize_t pwrite64(int fd, const void *buf, size_t n, off_t offset)
{
    return writeOrDie(fd, buf, n, offset);
}

namespace
{

class CodingPost : public ::testing::Test
{
  protected:
    QTemporaryDir temp;
    QString folder; // the project's folder
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;

    void TearDown() override
    {
        if (main)
            main->close();
        main.reset();
        ProjectFileName.clear();
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        QCoreApplication::processEvents();
    }
    void copySample(const QString &to)
    {
        folder = to;
        const QString sample = QStringLiteral(CORVANEL_FIXTURES "/../../samples/Sample");
        for (const QString &name : QDir(sample).entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(sample + "/" + name, QDir(folder).filePath(name)));
            QFile::setPermissions(QDir(folder).filePath(name), QFile::ReadOwner | QFile::WriteOwner);
        }
        ProgramIniFile = temp.filePath("CORVANEL.INI");
        ProgramFolder = temp.path() + "/";
        ProjectFolder = folder + "/";
        TempFolder = temp.path() + "/";
        FirstActivation = false;
    }
    void open()
    {
        if (!main) {
            main = std::make_unique<TMain>();
            main->resize(1100, 720);
            main->show();
        }
        main->OpenTheFile(QDir(folder).filePath("SAMPLE.lpj"));
        CoderName = QStringLiteral("Ann");
        UserRights = AllRights;
        QCoreApplication::processEvents();
        ASSERT_FALSE(ProjectFileName.isEmpty());
    }
    RichEditor &memo() { return *main->TheMemo; }
    int field() { return DM.Table1.fieldIndex(main->Document().fieldName()); }
    // The coding button over length positions from start.
    void code(int start, int length)
    {
        memo().setSelection(start, length);
        main->CodeList2->setEditText(QStringLiteral("Life domains\\Work"));
        ASSERT_TRUE(main->CodeBtn->isEnabled());
        QTest::mouseClick(main->CodeBtn, Qt::LeftButton);
    }
    // The shown case's document as the files hold it, read from a copy of them (the open project
    // holds its table locked).
    QByteArray storedOnDisk(int rec)
    {
        const QString copy = temp.filePath(QStringLiteral("copy%1").arg(++copies));
        QDir().mkpath(copy);
        for (const char *name : {"SAMPLE.dbf", "SAMPLE.FPT"})
            QFile::copy(QDir(folder).filePath(name), QDir(copy).filePath(name));
        DbfTable t;
        t.setFileName(QDir(copy).filePath("SAMPLE.dbf"));
        t.open();
        t.go(rec);
        const QByteArray bytes = t.blob(t.fieldIndex(QStringLiteral("INTERVIEW")));
        t.close();
        return bytes;
    }
    int copies = 0;
};

// The stored document after a coding's post was cut short: the one before, or the one before with
// that one coding over start .. start + length, written whole.
void expectOldOrNew(const QByteArray &stored, const QByteArray &before, int start, int length, bool mustBeNew)
{
    if (stored == before) {
        EXPECT_FALSE(mustBeNew) << "the post that finished is not stored";
        return;
    }
    QStringList added = BookmarkDoc(stored).bookmarkNames();
    for (const QString &name : BookmarkDoc(before).bookmarkNames())
        added.removeOne(name);
    ASSERT_EQ(added.size(), 1) << stored.toStdString();
    RichDocument expected;
    expected.loadRtf(before);
    expected.addBookmark(added.front(), start, length);
    EXPECT_EQ(stored, expected.saveWholeRtf());
}

} // namespace

// The second coding of a document posts the shorter way. A child process posts it and is killed
// halfway through its first write, its second, and so on, until it finishes: each time the next
// open finds the document before the coding or the document after it, whole.
TEST_F(CodingPost, ACodingKilledHalfwayThroughAnyWriteOfItsPostLeavesTheOldOrTheNewDocument)
{
    ASSERT_TRUE(QDir().mkpath(temp.filePath("project")));
    copySample(temp.filePath("project"));
    int killed = 0;
    for (int k = 0; k < 40; ++k) {
        SCOPED_TRACE(k);
        open();
        ASSERT_EQ(main->Document().fieldName(), QStringLiteral("INTERVIEW"));
        const int rec = DM.Table1.recNo();
        code(40 + 30 * k, 12); // written whole: the next save may take the shorter way
        const QByteArray before = DM.Table1.blob(field());
        ASSERT_EQ(storedOnDisk(rec), before);
        const int start = 20 + 30 * k, length = 15;
        const quint64 whole = memo().richDocument()->wholeSaves();
        const testutil::ChildEnd end = testutil::runInChild([&] {
            killAtWrite = k;
            code(start, length);
            killAtWrite = -1;
            // The child tells by its end whether its post took the shorter way.
            if (memo().richDocument()->wholeSaves() != whole)
                throw std::runtime_error("the post wrote the whole document");
        });
        ASSERT_NE(end, testutil::ChildEnd::Failed);
        // This process's document is stored as it is (the coding button leaves it marked
        // modified): closing must not post it over what the child left.
        memo().setModified(false);
        main->CloseThefile();
        expectOldOrNew(storedOnDisk(rec), before, start, length, end == testutil::ChildEnd::Finished);
        if (end == testutil::ChildEnd::Finished)
            break;
        ++killed;
    }
    // The post writes the memo, its free-block pointer and the record at least.
    EXPECT_GE(killed, 3);
    EXPECT_LT(killed, 40);
}

// On a full disk the shorter post fails with a message and the stored document stays the one
// before; once there is room, the next coding's post stores both.
TEST_F(CodingPost, ACodingPostedOnAFullDiskTellsAndKeepsTheOldDocument)
{
    testutil::SmallDisk disk(1024);
    CORVANEL_NEED_SMALL_DISK(disk);
    copySample(disk.path());
    open();
    const int rec = DM.Table1.recNo();
    code(40, 12);
    const QByteArray before = DM.Table1.blob(field());
    const quint64 whole = memo().richDocument()->wholeSaves();
    disk.fill();
    code(20, 15);
    EXPECT_EQ(memo().richDocument()->wholeSaves(), whole) << "the post wrote the whole document";
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().contains(QStringLiteral("Cannot write")))
        << prompts->errors.first().toStdString();
    EXPECT_EQ(DM.Table1.blob(field()), before);
    EXPECT_EQ(storedOnDisk(rec), before);

    // With room again, the next coding's post (the shorter way again) stores both.
    disk.release();
    code(60, 10);
    EXPECT_EQ(memo().richDocument()->wholeSaves(), whole) << "the post wrote the whole document";
    const QByteArray after = DM.Table1.blob(field());
    EXPECT_EQ(BookmarkDoc(after).bookmarkNames().size(), BookmarkDoc(before).bookmarkNames().size() + 2);
    EXPECT_EQ(after, memo().richDocument()->saveWholeRtf());
    EXPECT_EQ(storedOnDisk(rec), after);
    testutil::grabIfAsked(*main, QStringLiteral("coding-posted-after-full-disk"));
}
