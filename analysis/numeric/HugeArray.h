#pragma once
// Heap arrays of one element type, indexed from 1. One contiguous, zero-filled block per array;
// element access is a single address computation and is not range-checked: every caller keeps
// to the count it created.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace corvanel
{

// Raised when a heap array is asked for more elements than it can index.
class EHugeMemo : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// The common part of the four heap arrays. Self is the concrete class, so that Assign accepts
// only a source of the same class.
template <typename T, typename Self> class HugeArray
{
  public:
    static constexpr std::int64_t MaxCount = 2147483647;

    // count zero-filled elements. A negative count or one above MaxCount raises EHugeMemo;
    // an allocation failure raises std::bad_alloc.
    explicit HugeArray(std::int64_t count)
    {
        if (count < 0 || count > MaxCount)
            throw EHugeMemo("Error creating array, maximum size is " + std::to_string(MaxCount) +
                            ", requested size is " + std::to_string(count) + ".");
        m_count = static_cast<std::int32_t>(count);
        m_data = std::make_unique<T[]>(static_cast<std::size_t>(m_count)); // value-initialised
    }
    HugeArray(const HugeArray &) = delete;
    HugeArray &operator=(const HugeArray &) = delete;
    HugeArray(HugeArray &&) noexcept = default;
    HugeArray &operator=(HugeArray &&) noexcept = default;

    std::int32_t Count() const { return m_count; }
    static constexpr int ElementSize() { return sizeof(T); }

    // Element i, 1-based.
    T GetItem(std::int32_t i) const { return m_data[i - 1]; }
    void SetItem(std::int32_t i, T value) { m_data[i - 1] = value; }

    // Address of the element at 0-based position i, that is of GetItem(i + 1).
    T *ItemAddress(std::int32_t i) { return m_data.get() + i; }
    const T *ItemAddress(std::int32_t i) const { return m_data.get() + i; }

    // Copies elements 1..Count() of this array from source, which must hold at least as many.
    void Assign(const Self &source)
    {
        const HugeArray &src = source;
        std::copy(src.m_data.get(), src.m_data.get() + m_count, m_data.get());
    }

  private:
    std::unique_ptr<T[]> m_data;
    std::int32_t m_count = 0;
};

class THugeDoubleArray : public HugeArray<double, THugeDoubleArray>
{
  public:
    using HugeArray::HugeArray;
};

class THugeIntArray : public HugeArray<std::int32_t, THugeIntArray>
{
  public:
    using HugeArray::HugeArray;
};

// Holds the permutation that IndexSort produces.
class THugeLongIntArray : public HugeArray<std::int32_t, THugeLongIntArray>
{
  public:
    using HugeArray::HugeArray;
};

// Pointers to row arrays that the array does not own: it never frees what it points to, and
// Assign copies the pointers, not the rows.
class THugePointerArray : public HugeArray<THugeDoubleArray *, THugePointerArray>
{
  public:
    using HugeArray::HugeArray;
};

} // namespace corvanel
