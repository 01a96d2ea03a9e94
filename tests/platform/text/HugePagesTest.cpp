// Large blocks: a container that grows through them keeps what it holds, and the large ones start
// on a huge-page boundary so that the system can give them whole huge pages.
#include "platform/text/HugePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

using namespace corvanel;

TEST(LargeBlocks, AVectorGrowingThroughLargeBlocksKeepsItsValues)
{
    std::vector<std::uint64_t, LargeBlockAllocator<std::uint64_t>> v;
    bool sawLarge = false;
    for (std::uint64_t i = 0; i < 3'000'000; ++i) {
        v.push_back(i * 7);
        if (v.capacity() * sizeof(std::uint64_t) >= (std::size_t(4) << 20)) {
            sawLarge = true;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % (std::uintptr_t(2) << 20), 0u) << v.size();
        }
    }
    EXPECT_TRUE(sawLarge);
    for (std::uint64_t i = 0; i < v.size(); ++i)
        ASSERT_EQ(v[i], i * 7);
    // Copies and shrinking go through the same allocator and back to small blocks.
    auto copy = v;
    copy.resize(10);
    copy.shrink_to_fit();
    EXPECT_EQ(std::accumulate(copy.begin(), copy.end(), std::uint64_t(0)), 7u * 45);
}

TEST(LargeBlocks, SizesAtTheLimitsAreRefusedOrServed)
{
    for (const std::size_t bytes : {std::size_t(1), (std::size_t(4) << 20) - 1, std::size_t(4) << 20,
                                    (std::size_t(4) << 20) + 1, std::size_t(9) << 20}) {
        void *block = AllocateLargeBlock(bytes);
        ASSERT_NE(block, nullptr);
        static_cast<char *>(block)[0] = 1;
        static_cast<char *>(block)[bytes - 1] = 2;
        FreeLargeBlock(block, bytes);
    }
    EXPECT_THROW(AllocateLargeBlock(std::size_t(-1) - 100), std::bad_alloc);
}
