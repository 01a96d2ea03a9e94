// Feeds arbitrary bytes to the scanner and to its judge, the scanner as it was before its latest
// speed work (kept in the tests): every field of the scan must be the same, with every option.
#include "tests/platform/richtext/ScanDifference.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace corvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::string difference = reference_scanner::differenceForAllOptions(bytes);
    if (!difference.empty()) {
        std::fprintf(stderr, "the scanner differs from its judge: %s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
