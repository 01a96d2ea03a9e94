#pragma once
// Large buffers that are filled at once (a table's records read from its file) cost one page
// fault per 4 KB page when first written, and on a virtual machine a fault is dear. Where the
// system offers huge pages to the programs that ask for them, a buffer that asks takes one fault
// per 2 MB instead.

#include <cstddef>
#include <new>

namespace corvanel
{

// Asks for huge pages for the whole 2 MB pages inside [data, data + bytes); buffers below a few
// megabytes and systems without them are left as they are. Call it before the buffer is first
// written. Nothing changes in what the buffer holds.
void PreferHugePages(void *data, std::size_t bytes);

// A block of at least `bytes` for data that is written once and kept. From 4 MB on it starts on a
// 2 MB boundary, is a whole number of 2 MB pages and asks for huge pages; below, it is an ordinary
// block. Throws std::bad_alloc. Given back by FreeLargeBlock with the same size.
void *AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void *block, std::size_t bytes) noexcept;

// An allocator for containers that grow large (hundreds of thousands of rows): their large blocks
// are taken by AllocateLargeBlock.
template <class T> struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U> LargeBlockAllocator(const LargeBlockAllocator<U> &) noexcept {}
    T *allocate(std::size_t n)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T *>(AllocateLargeBlock(n * sizeof(T)));
    }
    void deallocate(T *p, std::size_t n) noexcept { FreeLargeBlock(p, n * sizeof(T)); }
    template <class U> bool operator==(const LargeBlockAllocator<U> &) const noexcept { return true; }
};

} // namespace corvanel
