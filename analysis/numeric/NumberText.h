#pragma once
// Fixed-width number text of the result tables and the delimited-text import and export.

#include <string>
#include <string_view>

namespace corvanel
{

// While true, FormatNumber writes numbers of magnitude below 1 without the "0" before the
// decimal separator. True at start; the SPSS import clears it and nothing sets it back.
extern bool DropLeadingZero;

// value right-aligned in at least width characters with decimals digits after the separator
// (the caller passes the user's decimal separator). Decimals that do not fit are cut, not
// rounded; numbers that still do not fit go to scientific notation; the text is never cut to
// width. MissingDouble (and any value that is not finite) gives width blanks. The result is
// UTF-8 (only the separator can be outside ASCII).
std::string FormatNumber(double value, unsigned width, unsigned decimals, std::string_view separator = ".");

// text cut to width characters or padded with blanks on the right (UTF-8, counted in
// characters).
std::string PadRight(std::string_view text, unsigned width);
// text right-aligned in width characters; a longer text is cut to its first width characters.
std::string PadLeft(std::string_view text, unsigned width);

} // namespace corvanel
