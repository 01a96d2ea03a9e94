#include "analysis/numeric/IndexSort.h"

#include <utility>

namespace corvanel
{

void IndexSort(THugeDoubleArray &values, THugeLongIntArray &order)
{
    const std::int32_t n = values.Count();
    double *v = values.ItemAddress(0);
    std::int32_t *o = order.ItemAddress(0);
    for (std::int32_t i = 0; i < n; ++i)
        o[i] = i;
    if (n < 2)
        return;

    const auto swapAt = [&](std::int32_t a, std::int32_t b) {
        std::swap(v[a], v[b]);
        std::swap(o[a], o[b]);
    };

    // Pending ranges; pushing the larger part and going on with the smaller one keeps the depth
    // below log2(n), so 32 ranges cover any count an array can hold.
    std::int32_t stack[64];
    int top = 0;
    std::int32_t l = 0;
    std::int32_t r = n - 1;
    for (;;) {
        if (r - l < 7) {
            // Straight insertion; everything left of l is already no greater than this range.
            for (std::int32_t j = l + 1; j <= r; ++j) {
                const double a = v[j];
                const std::int32_t b = o[j];
                std::int32_t i = j - 1;
                while (i >= 0 && v[i] > a) {
                    v[i + 1] = v[i];
                    o[i + 1] = o[i];
                    --i;
                }
                v[i + 1] = a;
                o[i + 1] = b;
            }
            if (top == 0)
                break;
            r = stack[--top];
            l = stack[--top];
            continue;
        }
        // Median of three, arranged so that v[l + 1] <= v[l] <= v[r]; v[l] is the partition.
        const std::int32_t m = (l + r) / 2;
        swapAt(m, l + 1);
        if (v[l + 1] > v[r])
            swapAt(l + 1, r);
        if (v[l] > v[r])
            swapAt(l, r);
        if (v[l + 1] > v[l])
            swapAt(l + 1, l);
        const double a = v[l];
        const std::int32_t b = o[l];
        std::int32_t i = l + 1;
        std::int32_t j = r;
        for (;;) {
            do
                ++i;
            while (v[i] < a);
            do
                --j;
            while (v[j] > a);
            if (j < i)
                break;
            swapAt(i, j);
        }
        v[l] = v[j];
        o[l] = o[j];
        v[j] = a;
        o[j] = b;
        // Left part l..j-1, right part j+1..r.
        if (r - j >= j - l) {
            stack[top++] = j + 1;
            stack[top++] = r;
            r = j - 1;
        } else {
            stack[top++] = l;
            stack[top++] = j - 1;
            l = j + 1;
        }
    }
}

} // namespace corvanel
