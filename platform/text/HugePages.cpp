/*
 * Rounds buffers of 4 MB and more to whole 2 MB pages on 2 MB boundaries and asks the kernel
 * through madvise for transparent huge pages over them. Smaller buffers go through plain operator
 * new. AllocateLargeBlock and FreeLargeBlock pick the same branch from the size, so a block has to
 * be freed with the size it was allocated with.
 */
#include "platform/text/HugePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace corvanel
{

void PreferHugePages(void *data, std::size_t bytes)
{
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    if (!data || bytes < 2 * huge)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // The start is rounded up and the end rounded down to 2 MB, so data at 1 MB with 5 MB gives
    // the 4 MB from 2 MB to 6 MB.
    const std::uintptr_t first = (begin + huge - 1) & ~(huge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(huge - 1);
#ifdef MADV_HUGEPAGE
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE); // only a wish
#endif
}

namespace
{
constexpr std::size_t HugePage = std::size_t(2) << 20;
constexpr std::size_t LargeFrom = 2 * HugePage;

std::size_t largeSize(std::size_t bytes)
{
    return (bytes + HugePage - 1) & ~(HugePage - 1);
}
} // namespace

void *AllocateLargeBlock(std::size_t bytes)
{
    if (bytes < LargeFrom)
        return ::operator new(bytes);
    // This keeps the rounding up to 2 MB from wrapping around; 5 MB becomes 6 MB.
    if (bytes > std::size_t(-1) - HugePage)
        throw std::bad_alloc();
    const std::size_t size = largeSize(bytes);
    void *block = ::operator new(size, std::align_val_t(HugePage));
    PreferHugePages(block, size);
    return block;
}

void FreeLargeBlock(void *block, std::size_t bytes) noexcept
{
    if (bytes < LargeFrom)
        ::operator delete(block);
    else
        ::operator delete(block, std::align_val_t(HugePage));
}

} // namespace corvanel
