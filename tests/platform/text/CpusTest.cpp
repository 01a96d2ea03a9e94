/*
 * Checks how the CPU count for workers is found: the reading of a cgroup v2 cpu.max line and of a
 * v1 quota and period, the walk over a cgroup tree built under a temporary root, and the affinity
 * count. A quota is turned into whole CPUs by rounding up, and "no limit" and unreadable text both
 * give nullopt. The last two tests narrow the affinity mask, by sched_setaffinity in a forked
 * child or through the taskset program in a second run of this binary. In both, the child reports
 * its result through its exit code.
 */
#include "platform/text/Cpus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

using namespace corvanel;

namespace
{

void putFile(const QString &path, const QByteArray &bytes)
{
    // QFile does not create missing folders, so the parents (such as proc/self under the root) are
    // made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The CPUs of the process's affinity mask, in order.
std::vector<int> allowedCpus()
{
    std::vector<int> out;
    cpu_set_t set;
    CPU_ZERO(&set);
    // On failure the list stays empty, and the callers assert that it is not empty, so a failed
    // call fails the test instead of skipping it.
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return out;
    // The mask can have gaps, for example {0, 2, 5}, so every slot up to CPU_SETSIZE is tested,
    // not just the first count.
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set))
            out.push_back(c);
    return out;
}

} // namespace

TEST(Cpus, CpuMaxLines)
{
    // A fraction rounds up: "150000 100000" is 1.5 CPUs and gives 2. "50000 100000" is half a CPU
    // and still gives 1. A zero period, a negative or non-numeric quota and an empty line give
    // nullopt, the same as "max".
    const struct {
        const char *text;
        std::optional<int> cpus;
    } cases[] = {
        {"max 100000\n", std::nullopt},
        {"200000 100000\n", 2},
        {"150000 100000", 2},
        {"50000 100000\n", 1},
        {"100000 100000\n", 1},
        {"800000 100000\n", 8},
        {"", std::nullopt},
        {"max", std::nullopt},
        {"abc 100000", std::nullopt},
        {"100000 0", std::nullopt},
        {"-5 100000", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cpus::CpusOfCpuMax(c.text), c.cpus) << c.text;
}

TEST(Cpus, CfsQuotas)
{
    // In v1, a quota of -1 means no limit. 250000 over 100000 is 2.5 CPUs and rounds up to 3, and
    // an empty period gives nullopt.
    const struct {
        const char *quota;
        const char *period;
        std::optional<int> cpus;
    } cases[] = {
        {"-1\n", "100000\n", std::nullopt}, {"200000\n", "100000\n", 2},   {"250000", "100000", 3},
        {"10000\n", "100000\n", 1},         {"x", "100000", std::nullopt}, {"100000", "", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cpus::CpusOfCfsQuota(c.quota, c.period), c.cpus) << c.quota << " / " << c.period;
}

// Control groups laid out as the kernel shows them, under a folder: the process's group, the
// mounts, and quotas on the group and its parents.
TEST(Cpus, CgroupLimitsFromTheGroupAndItsParents)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    // A mountinfo line for a cgroup2 hierarchy mounted at /sys/fs/cgroup with root "/". Its fields
    // are the mount root, then the mount point, and after "-" the type.
    const QByteArray v2Mount = "29 22 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
    // The tmpfs at /sys/fs/cgroup is no cgroup. The cpu,cpuacct and cpuset hierarchies have their
    // own mounts, and only the one carrying the cpu controller may give a quota.
    const QByteArray v1Mounts =
        "31 22 0:28 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
        "32 31 0:29 / /sys/fs/cgroup/cpu,cpuacct rw,relatime - cgroup cgroup rw,cpu,cpuacct\n"
        "34 31 0:31 / /sys/fs/cgroup/cpuset rw,relatime - cgroup cgroup rw,cpuset\n";
    const struct {
        const char *name;
        QByteArray cgroup;
        QByteArray mountinfo;
        std::vector<std::pair<const char *, const char *>> files;
        std::optional<int> cpus;
    } cases[] = {
        {"v2 without a limit",
         "0::/user.slice/app\n",
         v2Mount,
         {{"sys/fs/cgroup/user.slice/app/cpu.max", "max 100000\n"},
          {"sys/fs/cgroup/cpu.max", "max 100000\n"}},
         std::nullopt},
        {"v2 limit on the group",
         "0::/user.slice/app\n",
         v2Mount,
         {{"sys/fs/cgroup/user.slice/app/cpu.max", "200000 100000\n"}},
         2},
        {"v2 tighter limit on a parent",
         "0::/user.slice/app\n",
         v2Mount,
         {{"sys/fs/cgroup/user.slice/app/cpu.max", "400000 100000\n"},
          {"sys/fs/cgroup/user.slice/cpu.max", "150000 100000\n"}},
         2},
        {"v2 in a namespace whose root is the group",
         "0::/\n",
         "29 22 0:26 /docker/abc /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         {{"sys/fs/cgroup/cpu.max", "100000 100000\n"}},
         1},
        {"v1 quota on the group",
         "5:cpuset:/\n4:cpu,cpuacct:/job/7\n0::/\n",
         v1Mounts,
         {{"sys/fs/cgroup/cpu,cpuacct/job/7/cpu.cfs_quota_us", "300000\n"},
          {"sys/fs/cgroup/cpu,cpuacct/job/7/cpu.cfs_period_us", "100000\n"},
          {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
          {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
         3},
        {"v1 without a quota",
         "4:cpu,cpuacct:/job/7\n",
         v1Mounts,
         {{"sys/fs/cgroup/cpu,cpuacct/job/7/cpu.cfs_quota_us", "-1\n"},
          {"sys/fs/cgroup/cpu,cpuacct/job/7/cpu.cfs_period_us", "100000\n"}},
         std::nullopt},
        {"v1 quota on the cpuset hierarchy is no CPU quota",
         "5:cpuset:/job/7\n4:cpu,cpuacct:/\n",
         v1Mounts,
         {{"sys/fs/cgroup/cpuset/job/7/cpu.cfs_quota_us", "100000\n"},
          {"sys/fs/cgroup/cpuset/job/7/cpu.cfs_period_us", "100000\n"}},
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty tree, so files written by an earlier case cannot change a
        // later one.
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        putFile(root + "/proc/self/cgroup", c.cgroup);
        putFile(root + "/proc/self/mountinfo", c.mountinfo);
        for (const auto &[path, text] : c.files)
            putFile(root + "/" + QString::fromLatin1(path), text);
        // CgroupCpuLimit reads proc/self and sys/fs/cgroup below the given root. The root is
        // passed in the file-system encoding.
        EXPECT_EQ(cpus::CgroupCpuLimit(QFile::encodeName(root).toStdString()), c.cpus);
    }
}

// A process given fewer CPUs than the machine has (what taskset does) gets that many workers.
TEST(Cpus, FollowsTheAffinityMask)
{
    const std::vector<int> allowed = allowedCpus();
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ(cpus::AffinityCpuCount(), int(allowed.size()));
    // A cgroup limit can bring the usable count below the affinity count, but never above it, and
    // never below one.
    EXPECT_LE(UsableCpuCount(), int(allowed.size()));
    EXPECT_GE(UsableCpuCount(), 1);
    // Each run is for 1 and for 2 CPUs, and is skipped where the process may use fewer than that.
    for (std::size_t n : {std::size_t(1), std::size_t(2)}) {
        if (allowed.size() < n)
            continue;
        // The mask is narrowed in a child so that the test process keeps its own mask.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (std::size_t i = 0; i < n; ++i)
                CPU_SET(allowed[i], &set);
            if (sched_setaffinity(0, sizeof set, &set) != 0)
                ::_exit(10);
            if (cpus::AffinityCpuCount() != int(n))
                ::_exit(11);
            // A cgroup limit can lie below n. For example, with n = 2 and a limit of 1 the
            // expected count is 1, and with no limit it is n.
            const int expected = std::min(int(n), cpus::CgroupCpuLimit().value_or(int(n)));
            ::_exit(UsableCpuCount() == expected ? 0 : 12);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << n << " CPUs";
    }
}

// The same through the taskset program: this test runs itself again on one CPU and the child
// checks its count.
TEST(Cpus, UnderTaskset)
{
    // The variable marks the run that taskset started. That run checks its count and returns
    // instead of starting another child.
    if (const char *expect = std::getenv("CORVANEL_CPUS_EXPECTED")) {
        EXPECT_EQ(UsableCpuCount(), std::atoi(expect));
        EXPECT_LT(UsableCpuCount(), int(std::thread::hardware_concurrency()) + 1);
        return;
    }
    const QString taskset = QStandardPaths::findExecutable(QStringLiteral("taskset"));
    if (taskset.isEmpty())
        GTEST_SKIP() << "no taskset program";
    const std::vector<int> allowed = allowedCpus();
    ASSERT_FALSE(allowed.empty());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANEL_CPUS_EXPECTED"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // taskset pins the child to the first CPU the parent may use. The filter makes the child run
    // only this test.
    child.start(taskset, {QStringLiteral("-c"), QString::number(allowed.front()),
                          QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=Cpus.UnderTaskset")});
    // The wait is limited to 60 seconds. On failure, the child's test output is shown with the
    // exit code.
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}
