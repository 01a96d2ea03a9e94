// The merge flushes its files as it goes, so that its commit finds little left to write; a flush
// that fails there fails the merge, which then puts the project back. The failure is the system's
// own: a filter on the test's child process makes every such flush fail with an input/output
// error, as a failing disk does.

#include "MergeFixtureCopy.h"
#include "workspace/merge/ProjectMerge.h"

#include "platform/text/AppError.h"
#include "store/base/Globals.h"
#include "store/project/ProjectSnapshot.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "support/ForkedRun.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

using namespace corvanel;

namespace
{

// From now on, in this process and the threads it starts, fdatasync fails with EIO.
bool failDataFlushes()
{
#if defined(__x86_64__)
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    return false;
#endif
}

} // namespace

TEST(MergeFlush, AFailedFlushDuringTheMergeFailsItAndPutsTheProjectBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("tmp");
    TempFolder = dir.filePath("tmp") + "/";
    MergeOptions options;
    options.MatchVars = {"NAME"};
    options.DocVars = {"INTERVIEW"};
    options.ImportCoding = true;
    // The same merge with flushes that work changes the project (so the one below had work to
    // flush), and the failing one leaves it as it was.
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing flushes" : "working flushes");
        const QString a = dir.filePath(failing ? "a1" : "a0"), b = dir.filePath(failing ? "b1" : "b0");
        ASSERT_NO_FATAL_FAILURE(testutil::copyMergeProjects(a, b));
        const QString own = a + "/PROJA.DBF", other = b + "/PROJB.lpj";
        const auto before = testutil::filesOf(a);
        const testutil::ChildEnd end = testutil::runInChild([&] {
            if (failing && !failDataFlushes())
                throw std::runtime_error("no filter");
            ProjectFileName = own;
            OpenCaseTableFile(own);
            LoadStructure();
            LoadValueLabels();
            MergeSnapshot snapshot(own);
            ProjectMerge merge(other);
            merge.ReadFileInfo();
            merge.CheckForMatches({"NAME"}, {"INTERVIEW"});
            try {
                merge.DoMerge(options, {});
                snapshot.commit();
            } catch (const AppError &) {
                snapshot.restore();
                if (!failing)
                    throw;
                return;
            }
            if (failing)
                throw std::runtime_error("merged although its flushes failed");
        });
        EXPECT_EQ(end, testutil::ChildEnd::Finished);
        EXPECT_TRUE(QDir(a).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        const auto now = testutil::filesOf(a);
        if (failing)
            EXPECT_TRUE(now == before);
        else
            EXPECT_FALSE(now == before);
    }
}
