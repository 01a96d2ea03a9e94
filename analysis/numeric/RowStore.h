#pragma once
// The growable list of row buffers under the row matrices: count, item by 0-based index,
// append and exchange of two items, at most MaxRows items. Exchanges swap buffer pointers and
// never copy cells.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace corvanel
{

template <typename T> class RowStore
{
  public:
    static constexpr std::int32_t MaxRows = 2560000;

    std::int32_t Count() const { return static_cast<std::int32_t>(m_rows.size()); }

    // The buffer of item index (0-based); an index outside 0..Count()-1 raises std::out_of_range.
    T *Item(std::int32_t index) const
    {
        if (index < 0 || index >= Count())
            throw std::out_of_range("Row index out of bounds (" + std::to_string(index) + ").");
        return m_rows[static_cast<std::size_t>(index)].get();
    }

    // Appends a buffer of cols cells, each set to value; beyond MaxRows raises std::length_error.
    void Append(std::int32_t cols, T value)
    {
        if (Count() >= MaxRows)
            throw std::length_error("The row store holds at most " + std::to_string(MaxRows) + " rows.");
        std::unique_ptr<T[]> row; // a row without cells has no buffer
        if (cols > 0) {
            row = std::make_unique<T[]>(static_cast<std::size_t>(cols));
            for (std::int32_t c = 0; c < cols; ++c)
                row[c] = value;
        }
        m_rows.push_back(std::move(row));
    }

    void Exchange(std::int32_t a, std::int32_t b)
    {
        Item(a);
        Item(b);
        std::swap(m_rows[static_cast<std::size_t>(a)], m_rows[static_cast<std::size_t>(b)]);
    }

    void Clear() { m_rows.clear(); }

  private:
    std::vector<std::unique_ptr<T[]>> m_rows;
};

} // namespace corvanel
