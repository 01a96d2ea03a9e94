/*
 * Turns doubles into fixed-width column text and pads UTF-8 text to a character width.
 * FormatNumber first writes the value with "." as the point, in fixed form or, from 1e36 up, in
 * scientific form. It then shortens the text step by step (a tighter exponent, cut decimals, a
 * compact scientific form) until it fits in width minus one. Only at the end does it put in the
 * caller's separator. The padding functions count characters by UTF-8 lead bytes, so a cut never
 * splits a multibyte character.
 */
#include "analysis/numeric/NumberText.h"

#include "analysis/numeric/Missing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace corvanel
{

bool DropLeadingZero = true;

namespace
{

// Number texts are built with "." as the point (always one character) and the caller's
// separator is put in at the end. Conversions are locale-independent.

std::string FixedText(double value, int decimals)
{
    decimals = std::max(decimals, 0);
    // 330 extra bytes cover the sign, the point and the up to 309 integer digits of the largest
    // double, so to_chars has room for any value.
    std::vector<char> buf(static_cast<std::size_t>(decimals) + 330);
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
    return std::string(buf.data(), res.ptr);
}

// A sign position ("-" or blank), one digit, the point, digits - 1 more digits, "E", the
// exponent's sign and four exponent digits.
std::string ScientificText(double value, int digits)
{
    digits = std::clamp(digits, 2, 18);
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, digits - 1);
    const std::string s(buf, res.ptr); // d.ddde+XX
    const auto e = s.find('e');
    const int exponent = std::atoi(s.c_str() + e + 1);
    std::string expDigits = std::to_string(std::abs(exponent));
    expDigits.insert(0, 4 - std::min<std::size_t>(4, expDigits.size()), '0');
    return std::string(value < 0 ? "-" : " ") + s.substr(0, e) + "E" + (exponent < 0 ? "-" : "+") + expDigits;
}

std::string AlignRight(std::string s, int width)
{
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width - static_cast<int>(s.size())), ' ');
    return s;
}

std::size_t Utf8Length(std::string_view s)
{
    // Counts each byte that is not a continuation byte (10xxxxxx), which gives one per character.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Byte offset of the character at position chars (or the end).
std::size_t Utf8Offset(std::string_view s, std::size_t chars)
{
    std::size_t i = 0;
    for (; i < s.size(); ++i)
        if ((s[i] & 0xC0) != 0x80 && chars-- == 0)
            break;
    return i;
}

} // namespace

std::string FormatNumber(double value, unsigned width, unsigned decimals, std::string_view separator)
{
    const int w = static_cast<int>(width);
    std::string t;
    if (value != MissingDouble && std::isfinite(value)) {
        // -0.0 compares equal to 0.0, so this assignment replaces it with positive zero.
        if (value == 0.0)
            value = 0.0; // no "-0"
        const double magnitude = std::fabs(value);
        // Every shortening step aims at w - 1 characters, so the final alignment to w leaves at
        // least one leading blank.
        const int room = w - 1;
        if (magnitude >= 1e36)
            t = AlignRight(ScientificText(value, w - 9), room);
        else
            t = AlignRight(FixedText(value, static_cast<int>(decimals)), room);

        const auto longer = [&] { return static_cast<int>(t.size()) > room; };

        // Exponent without leading zeros and without "+"; a mantissa too long is written again
        // with fewer decimals.
        if (auto e = t.find('E'); e != std::string::npos) {
            std::size_t d = e + 1;
            if (d < t.size() && (t[d] == '+' || t[d] == '-'))
                ++d;
            const std::size_t nz = t.find_first_not_of('0', d);
            // For example, " 1.23E+0036" becomes " 1.23E+36" here and " 1.23E36" once the "+" is
            // dropped.
            t.erase(d, (nz == std::string::npos ? t.size() : nz) - d);
            if (e + 1 < t.size() && t[e + 1] == '+')
                t.erase(e + 1, 1);
            if (longer()) {
                const int p = static_cast<int>(e) + 1;
                const int len = static_cast<int>(t.size());
                // The mantissa is parsed back and rewritten in width mw, which shrinks as the part
                // from E on grows; it gets mw - 1 decimals, or mw - 2 when it is negative.
                const int mw = w + p - len - 3;
                const std::size_t first = t.find_first_not_of(' ');
                double mantissa = 0.0;
                std::from_chars(t.data() + first, t.data() + e, mantissa);
                const int mdec = mantissa < 0 ? mw - 2 : mw - 1;
                t = AlignRight(FixedText(mantissa, mdec), mw) + t.substr(e);
            }
        }

        // Cut digits (no rounding) while the text is too long and still has a point.
        if (magnitude > 1 && longer()) {
            // Each round removes the digit just before E, or else the last character, so decimals
            // are truncated; a point left at the end is dropped further down.
            while (longer() && t.find('.') != std::string::npos) {
                const auto e = t.find('E');
                if (e != std::string::npos && e > 0)
                    t.erase(e - 1, 1);
                else
                    t.pop_back();
            }
        }

        // Still too long: scientific notation, its exponent shortened by three characters.
        if (magnitude > 1 && longer()) {
            t = ScientificText(value, w - 5);
            if (!t.empty() && t[0] == ' ')
                t.erase(0, 1);
            // Each round removes a leading zero of the exponent or, failing that, a mantissa
            // digit. For example, with w 8, 123456789 with 0 decimals has no point to cut. It
            // becomes "1.23E+0008", then "1.23E+8", and " 1.23E+8" once aligned.
            for (int k = 0; k < 3; ++k) {
                const auto e = t.find('E');
                if (e + 2 < t.size() && t[e + 2] == '0')
                    t.erase(e + 2, 1);
                else if (e > 0)
                    t.erase(e - 1, 1);
            }
        }

        if (DropLeadingZero && magnitude < 1) {
            // Only the first "0." is touched, so "-0.5" becomes "-.5".
            if (const auto z = t.find("0."); z != std::string::npos)
                t.erase(z, 1);
        }
        if (!t.empty() && t.back() == '.')
            t.pop_back();
    }
    // Missing and non-finite values leave t empty, so they come out as w blanks.
    t = AlignRight(std::move(t), w);

    // The separator goes in after all width checks, so a separator of several bytes can make the
    // text longer in bytes than width.
    if (separator != ".") {
        std::string out;
        out.reserve(t.size() + separator.size());
        for (char c : t) {
            if (c == '.')
                out.append(separator);
            else
                out.push_back(c);
        }
        return out;
    }
    return t;
}

std::string PadRight(std::string_view text, unsigned width)
{
    const std::size_t len = Utf8Length(text);
    if (len >= width)
        return std::string(text.substr(0, Utf8Offset(text, width)));
    return std::string(text) + std::string(width - len, ' ');
}

std::string PadLeft(std::string_view text, unsigned width)
{
    const std::size_t len = Utf8Length(text);
    if (len >= width)
        return std::string(text.substr(0, Utf8Offset(text, width)));
    return std::string(width - len, ' ') + std::string(text);
}

} // namespace corvanel
