// An in-place sort (introsort) for the module's own arrays; no runtime library needed.
#pragma once

#include "sys/abi.h"

#include <utility>

namespace mirel {

namespace detail {

// Restores the max-heap below `start`, where the children of i are 2i + 1 and 2i + 2; both
// subtrees must already be heaps.
template <typename T, typename Less>
void sift_down(T* a, usize start, usize n, Less& less) {
    usize root = start;
    while (2 * root + 1 < n) {
        usize child = 2 * root + 1;
        if (child + 1 < n && less(a[child], a[child + 1])) ++child;
        if (!less(a[root], a[child])) return;
        std::swap(a[root], a[child]);
        root = child;
    }
}

template <typename T, typename Less>
void heap_sort(T* a, usize n, Less& less) {
    for (usize i = n / 2; i > 0; --i) sift_down(a, i - 1, n, less);
    for (usize end = n; end > 1; --end) {
        std::swap(a[0], a[end - 1]);
        sift_down(a, 0, end - 1, less);
    }
}

template <typename T, typename Less>
void insertion_sort(T* a, usize n, Less& less) {
    for (usize i = 1; i < n; ++i)
        for (usize j = i; j > 0 && less(a[j], a[j - 1]); --j) std::swap(a[j], a[j - 1]);
}

template <typename T, typename Less>
void intro_sort(T* a, usize n, int depth, Less& less) {
    while (n > 16) {
        // Too many uneven splits use up the depth; heap sort then finishes this part in n log n
        // time.
        if (depth-- == 0) {
            heap_sort(a, n, less);
            return;
        }
        usize mid = n / 2;
        // Orders the first, middle and last elements, then parks their median at n - 2 as the
        // pivot.
        if (less(a[mid], a[0])) std::swap(a[mid], a[0]);
        if (less(a[n - 1], a[0])) std::swap(a[n - 1], a[0]);
        if (less(a[n - 1], a[mid])) std::swap(a[n - 1], a[mid]);
        std::swap(a[mid], a[n - 2]);
        T& pivot = a[n - 2];
        usize i = 0, j = n - 2;
        for (;;) {
            // Needs no bound: the scan stops at the pivot itself at the latest, as long as less(x,
            // x) is false.
            while (less(a[++i], pivot)) {}
            while (j > 0 && less(pivot, a[--j])) {}
            if (i >= j) break;
            std::swap(a[i], a[j]);
        }
        // Puts the pivot in its final place, so neither half includes it. Recursing only into the
        // smaller half keeps the stack logarithmic.
        std::swap(a[i], a[n - 2]);
        // Recurse into the smaller half, loop on the larger.
        if (i < n - i - 1) {
            intro_sort(a, i, depth, less);
            a += i + 1;
            n -= i + 1;
        } else {
            intro_sort(a + i + 1, n - i - 1, depth, less);
            n = i;
        }
    }
    insertion_sort(a, n, less);
}

} // namespace detail

// Not stable: equal elements may change order. Less must be a strict weak ordering.
template <typename T, typename Less>
void sort(T* data, usize count, Less less) {
    int depth = 0;
    // Allows two levels per halving: 1000 elements take 9 halvings, so the depth is 18.
    for (usize n = count; n > 1; n >>= 1) depth += 2;
    detail::intro_sort(data, count, depth, less);
}

} // namespace mirel
