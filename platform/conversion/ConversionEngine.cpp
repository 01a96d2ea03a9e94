/*
 * Maps a format code to a new reader: the delimited reader takes the given options, the SPSS
 * reader none, and any other code gives nullptr.
 */
#include "platform/conversion/DataFileReader.h"
#include "platform/conversion/DelimitedReader.h"
#include "platform/conversion/SpssReader.h"

namespace corvanel
{

std::unique_ptr<DataFileReader> CreateDataFileReader(int formatCode, const DelimitedOptions &options)
{
    switch (formatCode) {
    case FormatDelimited:
        return std::make_unique<DelimitedReader>(options);
    case FormatSpss:
        return std::make_unique<SpssReader>();
    default:
        return nullptr;
    }
}

} // namespace corvanel
