#pragma once
// The opening of a bookmark mark's group, "{\*\bkmkstart name}" or "{\*\bkmkend name}" (the \*
// may be missing), as every reader of marks in the bytes recognises it.

#include <cstdint>
#include <cstring>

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

// False when the first bytes of the group whose brace is at p[i] (of the n bytes at p) show that
// it opens no mark ("{\\b ", "{\\*\\generator"): a cheap look before ReadRtfMarkWord, which most
// groups of a body do not need. True when it may (or when the bytes end too soon to tell).
inline bool MayOpenRtfMark(const unsigned char *p, int i, int n)
{
    if (i + 4 >= n)
        return true;
    const unsigned char *const q = p + i;
    return q[1] == '\\' && (q[2] == '*' ? q[3] == '\\' && q[4] == 'b' : q[2] == 'b' && q[3] == 'k');
}

// The group whose brace is at p[i], of the n bytes at p.
inline RtfMarkWord ReadRtfMarkWord(const unsigned char *p, int i, int n)
{
    int j = i + 1;
    if (j + 1 < n && p[j] == '\\' && p[j + 1] == '*')
        j += 2;
    RtfMarkWord w;
    // The words' first eight bytes are compared as one number ("\bkmkend" is all of its word).
    if (n - j < 8)
        return w;
    const auto eight = [](const void *bytes) {
        std::uint64_t v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    };
    const std::uint64_t first = eight(p + j);
    if (first == eight("\\bkmkend")) {
        j += 8;
    } else if (first == eight("\\bkmksta") && n - j >= 10 && p[j + 8] == 'r' && p[j + 9] == 't') {
        w.isStart = true;
        j += 10;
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
