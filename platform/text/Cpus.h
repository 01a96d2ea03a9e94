#pragma once
// How many worker threads a parallel path starts: the CPUs this process may actually use, not the
// CPUs the machine has. A process pinned with taskset, a container's cpuset or a CPU quota of its
// control group gets fewer than the machine's count, and more threads than that only take turns.

#include <optional>
#include <string>
#include <string_view>

namespace corvanel
{

// The CPUs the process may run on (its affinity mask), lowered to the CPU time its control group
// may use (cgroup v2 cpu.max, or v1 cpu.cfs_quota_us over cpu.cfs_period_us, the tightest of the
// group and its parents, rounded up); at least 1. Every parallel path takes its worker count here.
int UsableCpuCount();

// The parts of it, for tests.
namespace cpus
{

// CPUs in the process's affinity mask; nullopt when the system does not say.
std::optional<int> AffinityCpuCount();

// The CPU limit of the process's control group read under root ("" for the running system; a
// test passes a folder holding proc/self/cgroup, proc/self/mountinfo and the mounted groups):
// the quota divided by the period, rounded up, of the tightest limit from the process's group up
// to the mount's root; nullopt when no group sets a limit.
std::optional<int> CgroupCpuLimit(const std::string &root = {});

// A cgroup v2 cpu.max line ("max 100000", "150000 100000"): the quota in CPUs, rounded up;
// nullopt for no limit or a line that cannot be read.
std::optional<int> CpusOfCpuMax(std::string_view text);

// A cgroup v1 quota and period as read from cpu.cfs_quota_us and cpu.cfs_period_us ("-1" for no
// limit): the quota in CPUs, rounded up; nullopt for no limit or a value that cannot be read.
std::optional<int> CpusOfCfsQuota(std::string_view quota, std::string_view period);

} // namespace cpus

} // namespace corvanel
