/*
 * Works out how many CPUs this process can use: the count in its affinity mask, lowered by any CPU
 * quota found in its control groups. CgroupCpuLimit reads /proc/self/cgroup for the process's v2
 * group and its v1 group with the cpu controller, and /proc/self/mountinfo for the cgroup mounts.
 * It then walks from each group's folder up to the mount point, reading cpu.max or the cfs quota
 * and period. cpusOf turns each readable limit into whole CPUs, and the smallest one wins. Every
 * path is prefixed with a root so that tests can supply a tree of their own.
 */
#include "platform/text/Cpus.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace corvanel
{

namespace
{

// Leading blanks or tabs and trailing newlines, carriage returns or blanks are dropped; the rest
// must be one whole integer, so "100000\n" reads as 100000 and "10 0" fails.
std::optional<long long> readNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// A quota or period of zero or less means no limit; a v1 quota of -1 ends here.
std::optional<int> cpusOf(long long quota, long long period)
{
    if (quota <= 0 || period <= 0)
        return std::nullopt;
    // Rounded up: a quota of 150000 over a period of 100000 gives (150000 + 99999) / 100000 = 2.
    const long long cpus = (quota + period - 1) / period;
    return int(std::clamp<long long>(cpus, 1, 1 << 20));
}

// The whole file as text; nullopt only when the file cannot be opened.
std::optional<std::string> readFile(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Empty parts are kept, so "a,,b" gives "a", "", "b", and a text ending in '\n' gives a last empty
// part.
std::vector<std::string_view> split(std::string_view text, char by)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(by);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// Whole-token match: "cpu,cpuacct" holds cpu, while "cpuacct" alone does not.
bool hasToken(std::string_view list, std::string_view token)
{
    for (std::string_view t : split(list, ','))
        if (t == token)
            return true;
    return false;
}

// A mounted control group hierarchy: where it is mounted and which group its root is.
struct Mount {
    // root is the group path at the mount's root, and point is where the mount sits in the file
    // tree.
    std::string root;
    std::string point;
    bool v2 = false;
};

// Keeps every cgroup2 mount, and only those v1 mounts whose super options list the cpu controller.
std::vector<Mount> cgroupMounts(std::string_view mountinfo)
{
    std::vector<Mount> mounts;
    for (std::string_view line : split(mountinfo, '\n')) {
        // ID PARENT MAJ:MIN ROOT POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
        const std::size_t dash = line.find(" - ");
        if (dash == std::string_view::npos)
            continue;
        std::vector<std::string_view> head;
        for (std::string_view f : split(line.substr(0, dash), ' '))
            if (!f.empty())
                head.push_back(f);
        std::vector<std::string_view> tail;
        for (std::string_view f : split(line.substr(dash + 3), ' '))
            if (!f.empty())
                tail.push_back(f);
        // Fields are split on blanks with empty ones dropped, and the optional fields before " - "
        // vary in number, so root and point are fields 3 and 4, counted from 0, of the part before
        // it.
        if (head.size() < 5 || tail.empty())
            continue;
        Mount m{std::string(head[3]), std::string(head[4]), false};
        // tail[0] is the file-system type and tail[2] the super options, such as "rw,cpu,cpuacct".
        if (tail[0] == "cgroup2")
            m.v2 = true;
        else if (tail[0] != "cgroup" || tail.size() < 3 || !hasToken(tail[2], "cpu"))
            continue;
        mounts.push_back(std::move(m));
    }
    return mounts;
}

// The folder of group path in a mount. A group outside the mount's root (a mount made inside a
// cgroup namespace, or a bind mount of the process's own group) is taken as the mount itself.
std::string groupFolder(const Mount &m, const std::string &group)
{
    // A mount of the whole hierarchy: group "/" is the mount point itself, and "/a/b" is point +
    // "/a/b".
    if (m.root == "/")
        return m.point + (group == "/" ? std::string() : group);
    if (group == m.root)
        return m.point;
    // The root has to be followed by '/', so with root "/docker/abc" the group "/docker/abc/x"
    // gives point + "/x", while "/docker/abcd" does not match.
    if (group.size() > m.root.size() && group.compare(0, m.root.size(), m.root) == 0 &&
        group[m.root.size()] == '/')
        return m.point + group.substr(m.root.size());
    // Any other group is taken to be the mount itself.
    return m.point;
}

} // namespace

namespace cpus
{

// "150000 100000\n" gives 2; "max 100000" and a line without a blank give nullopt.
std::optional<int> CpusOfCpuMax(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const std::string_view quota = text.substr(0, space);
    if (quota == "max")
        return std::nullopt;
    const auto q = readNumber(quota);
    const auto p = readNumber(text.substr(space + 1));
    if (!q || !p)
        return std::nullopt;
    return cpusOf(*q, *p);
}

// A v1 quota of "-1\n" reads as -1 and gives nullopt through cpusOf.
std::optional<int> CpusOfCfsQuota(std::string_view quota, std::string_view period)
{
    const auto q = readNumber(quota);
    const auto p = readNumber(period);
    if (!q || !p)
        return std::nullopt;
    return cpusOf(*q, *p);
}

std::optional<int> AffinityCpuCount()
{
    // The mask grows until it holds every CPU the kernel knows of.
    for (int size = 1024; size <= (1 << 20); size *= 2) {
        // Starting at 1024 CPUs and doubling up to 1 << 20 makes at most 11 tries.
        cpu_set_t *set = CPU_ALLOC(size);
        if (!set)
            return std::nullopt;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        // sched_getaffinity fails with EINVAL while the mask is smaller than the kernel's, which
        // is the only error that leads to a larger try.
        if (sched_getaffinity(0, bytes, set) == 0) {
            const int count = CPU_COUNT_S(bytes, set);
            CPU_FREE(set);
            // An empty mask counts as no answer.
            return count > 0 ? std::optional<int>(count) : std::nullopt;
        }
        CPU_FREE(set);
        if (errno != EINVAL)
            return std::nullopt;
    }
    return std::nullopt;
}

// Returns nullopt when either proc file is missing, or when no group on the walk sets a limit.
std::optional<int> CgroupCpuLimit(const std::string &root)
{
    const auto groups = readFile(root + "/proc/self/cgroup");
    const auto mountinfo = readFile(root + "/proc/self/mountinfo");
    if (!groups || !mountinfo)
        return std::nullopt;
    // The process's group in the v2 hierarchy and in the v1 hierarchy that holds the cpu controller.
    std::string v1Group, v2Group;
    // Each line is "id:controllers:path". The v2 line is "0::path"; a v1 line whose controllers
    // include cpu gives the v1 group, and a line without two colons, such as the empty one after
    // the last newline, is skipped.
    for (std::string_view line : split(*groups, '\n')) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string path(line.substr(second + 1));
        if (id == "0" && controllers.empty())
            v2Group = path;
        else if (hasToken(controllers, "cpu"))
            v1Group = path;
    }
    std::optional<int> limit;
    // Keeps the smallest limit across all mounts and levels, so a v2 limit of 2 and a v1 limit of
    // 3 give 2.
    const auto tighten = [&limit](std::optional<int> cpus) {
        if (cpus && (!limit || *cpus < *limit))
            limit = cpus;
    };
    // Mounts of a hierarchy where the process has no group are skipped.
    for (const Mount &m : cgroupMounts(*mountinfo)) {
        const std::string &group = m.v2 ? v2Group : v1Group;
        if (group.empty())
            continue;
        // top is the mount point under root, the level where the walk upward stops.
        const std::string top = root + m.point;
        std::string folder = root + groupFolder(m, group);
        // From the process's group up to the mount's root: a parent's limit binds its children.
        for (;;) {
            if (m.v2) {
                if (const auto text = readFile(folder + "/cpu.max"))
                    tighten(CpusOfCpuMax(*text));
            } else {
                const auto quota = readFile(folder + "/cpu.cfs_quota_us");
                const auto period = readFile(folder + "/cpu.cfs_period_us");
                if (quota && period)
                    tighten(CpusOfCfsQuota(*quota, *period));
            }
            // Walk upward: with top "/sys/fs/cgroup" and folder "/sys/fs/cgroup/a/b", the limits
            // of b, then a, then top itself are read.
            if (folder.size() <= top.size())
                break;
            const std::size_t slash = folder.rfind('/');
            if (slash == std::string::npos || slash < top.size())
                break;
            // Cutting at the last '/' never goes below top: for ".../cgroup/a" the slash sits
            // exactly at top.size(), and the folder becomes top.
            folder.resize(std::max(slash, top.size()));
        }
    }
    return limit;
}

} // namespace cpus

// Calls the Linux proc files at the root of the running system.
int UsableCpuCount()
{
    // hardware_concurrency may give 0; the final max keeps the result at 1 or more.
    int count = cpus::AffinityCpuCount().value_or(int(std::thread::hardware_concurrency()));
    if (const auto limit = cpus::CgroupCpuLimit())
        count = std::min(count, *limit);
    // A limit can only lower the count, never raise it above the affinity count.
    return std::max(1, count);
}

} // namespace corvanel
