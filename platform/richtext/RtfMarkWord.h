#pragma once
// The opening of a bookmark mark's group, "{\*\bkmkstart name}" or "{\*\bkmkend name}" (the \*
// may be missing), as every reader of marks in the bytes recognises it.

#include <string_view>

namespace corvanel
{

struct RtfMarkWord {
    enum Kind {
        NotAMark, // the group opens with another word
        Longer,   // the word goes on (a letter, a digit or a parameter): a reader takes it as a whole group
        Mark,
    } kind = NotAMark;
    bool isStart = false;
    int nameBegin = 0; // after the word and the blank that ends it
};

// The group whose brace is at p[i], of the n bytes at p.
inline RtfMarkWord ReadRtfMarkWord(const unsigned char *p, int i, int n)
{
    int j = i + 1;
    if (j + 1 < n && p[j] == '\\' && p[j + 1] == '*')
        j += 2;
    static constexpr std::string_view Start("\\bkmkstart"), End("\\bkmkend");
    const std::string_view rest(reinterpret_cast<const char *>(p + j), std::size_t(n - j));
    RtfMarkWord w;
    if (rest.starts_with(Start)) {
        w.isStart = true;
        j += int(Start.size());
    } else if (rest.starts_with(End)) {
        j += int(End.size());
    } else {
        return w;
    }
    if (j >= n) {
        w.kind = RtfMarkWord::Longer;
        return w;
    }
    const unsigned char c = p[j];
    if (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9') || c == '-') {
        w.kind = RtfMarkWord::Longer;
        return w;
    }
    w.kind = RtfMarkWord::Mark;
    w.nameBegin = c == ' ' ? j + 1 : j;
    return w;
}

} // namespace corvanel
