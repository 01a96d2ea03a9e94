#pragma once
// Large buffers that are filled at once (a table's records read from its file) cost one page
// fault per 4 KB page when first written, and on a virtual machine a fault is dear. Where the
// system offers huge pages to the programs that ask for them, a buffer that asks takes one fault
// per 2 MB instead.

#include <cstddef>

namespace corvanel
{

// Asks for huge pages for the whole 2 MB pages inside [data, data + bytes); buffers below a few
// megabytes and systems without them are left as they are. Call it before the buffer is first
// written. Nothing changes in what the buffer holds.
void PreferHugePages(void *data, std::size_t bytes);

} // namespace corvanel
