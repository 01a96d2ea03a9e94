/*
 * Converts the text of xBase tables between bytes and Unicode for the code page that a table's
 * mark names. forMark looks the mark up in kMarks and builds the CodePage for it on first use,
 * keeping it in a static map that nothing here empties. A cp1252 page hands its work to the cp1252
 * functions. Other single-byte pages fill a 256-entry table and its reverse map through iconv in
 * the constructor. Multi-byte pages call convert() on each text. decode and encode pick one of
 * these three paths from the fields that the constructor set.
 */
#include "platform/text/CodePage.h"

#include "platform/text/Cp1252.h"

#include <QHash>

#include <array>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <mutex>

namespace corvanel
{

// Built only for single-byte pages other than cp1252; the ANSI and multi-byte pages keep m_tables
// null.
struct CodePage::Tables {
    // Indexed by byte value, holding the UTF-16 unit that byte decodes to.
    std::array<char16_t, 256> chars{};
    // Reverse of chars, used by encode; a character that no byte decodes to has no entry, so
    // encode fails on it.
    QHash<char16_t, unsigned char> bytes;
};

namespace
{

// One row of kMarks: name becomes CodePage::name, iconvName is what iconv_open is given, and
// singleByte chooses between the table path and the per-text conversion.
struct MarkInfo {
    unsigned char mark;
    const char *name;
    const char *iconvName;
    bool singleByte;
};

// Marks of the code pages as xBase writers set them.
constexpr MarkInfo kMarks[] = {
    {0x01, "cp437", "CP437", true},
    {0x02, "cp850", "CP850", true},
    {0x03, "cp1252", "CP1252", true},
    {0x04, "mac-roman", "MACINTOSH", true},
    {0x08, "cp865", "CP865", true},
    {0x09, "cp437", "CP437", true},
    {0x0A, "cp850", "CP850", true},
    {0x0B, "cp437", "CP437", true},
    {0x0D, "cp437", "CP437", true},
    {0x0E, "cp850", "CP850", true},
    {0x0F, "cp437", "CP437", true},
    {0x10, "cp850", "CP850", true},
    {0x11, "cp437", "CP437", true},
    {0x12, "cp850", "CP850", true},
    {0x13, "cp932", "CP932", false},
    {0x14, "cp850", "CP850", true},
    {0x15, "cp437", "CP437", true},
    {0x16, "cp850", "CP850", true},
    {0x17, "cp865", "CP865", true},
    {0x18, "cp437", "CP437", true},
    {0x19, "cp437", "CP437", true},
    {0x1A, "cp850", "CP850", true},
    {0x1B, "cp437", "CP437", true},
    {0x1C, "cp863", "CP863", true},
    {0x1D, "cp850", "CP850", true},
    {0x1F, "cp852", "CP852", true},
    {0x22, "cp852", "CP852", true},
    {0x23, "cp852", "CP852", true},
    {0x24, "cp860", "CP860", true},
    {0x25, "cp850", "CP850", true},
    {0x26, "cp866", "CP866", true},
    {0x37, "cp850", "CP850", true},
    {0x40, "cp852", "CP852", true},
    {0x4D, "cp936", "CP936", false},
    {0x4E, "cp949", "CP949", false},
    {0x4F, "cp950", "BIG5", false},
    {0x50, "cp874", "CP874", true},
    {0x57, "cp1252", "CP1252", true},
    {0x58, "cp1252", "CP1252", true},
    {0x59, "cp1252", "CP1252", true},
    {0x64, "cp852", "CP852", true},
    {0x65, "cp866", "CP866", true},
    {0x66, "cp865", "CP865", true},
    {0x67, "cp861", "CP861", true},
    {0x6A, "cp737", "CP737", true},
    {0x6B, "cp857", "CP857", true},
    {0x6C, "cp863", "CP863", true},
    {0x78, "cp950", "BIG5", false},
    {0x79, "cp949", "CP949", false},
    {0x7A, "cp936", "CP936", false},
    {0x7B, "cp932", "CP932", false},
    {0x7C, "cp874", "CP874", true},
    {0x7D, "cp1255", "CP1255", true},
    {0x7E, "cp1256", "CP1256", true},
    {0x86, "cp737", "CP737", true},
    {0x87, "cp852", "CP852", true},
    {0x88, "cp857", "CP857", true},
    {0x96, "mac-cyrillic", "MAC-CYRILLIC", true},
    {0x97, "mac-latin2", "MAC-CENTRALEUROPE", true},
    {0xC8, "cp1250", "CP1250", true},
    {0xC9, "cp1251", "CP1251", true},
    {0xCA, "cp1254", "CP1254", true},
    {0xCB, "cp1253", "CP1253", true},
    {0xCC, "cp1257", "CP1257", true},
};

// Linear search that returns the first row with this mark. No row holds 0x00, so mark 0 gives
// nullptr here and forMark falls back to 0x03.
const MarkInfo *infoOf(unsigned char mark)
{
    for (const MarkInfo &m : kMarks)
        if (m.mark == mark)
            return &m;
    return nullptr;
}

// One conversion through iconv; false on a sequence the target cannot hold (or a converter that
// is missing). Input that the source cannot read stops the conversion as well.
bool convert(const char *to, const char *from, const char *in, size_t inLen, QByteArray &out,
             size_t *consumed)
{
    // The outputs are reset first, so a caller sees an empty result and 0 consumed when iconv_open
    // fails.
    out.clear();
    if (consumed)
        *consumed = 0;
    // A converter that iconv lacks fails here, and the function returns false with nothing
    // consumed.
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return false;
    // Room for four output bytes per input byte plus 16 for the closing shift sequence, so that
    // one iconv call is meant to take the whole input; a full buffer also ends as a failure.
    QByteArray buf(qsizetype(inLen * 4 + 16), Qt::Uninitialized);
    // POSIX iconv takes the input as char ** although it does not write through it, hence the
    // cast.
    char *inp = const_cast<char *>(in);
    size_t inLeft = inLen;
    char *outp = buf.data();
    size_t outLeft = size_t(buf.size());
    // One call for the whole input; it stops at the first sequence it cannot convert and leaves
    // inLeft at what was not read.
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    bool ok = r != size_t(-1);
    if (ok) // flush a shift state
        ok = iconv(cd, nullptr, nullptr, &outp, &outLeft) != size_t(-1);
    iconv_close(cd);
    // The output written so far is kept even on failure; decode relies on this to keep the
    // characters before a bad byte.
    buf.truncate(buf.size() - qsizetype(outLeft));
    out = buf;
    // Bytes read before the stop: with 6 input bytes and a failure at the fourth, consumed is 3.
    if (consumed)
        *consumed = inLen - inLeft;
    return ok;
}

} // namespace

// m_ansi is decided by the iconv name, so every mark whose row names CP1252 (0x03, 0x57, 0x58,
// 0x59) takes the cp1252 path.
CodePage::CodePage(unsigned char mark, const char *name, const char *iconvName, bool singleByte)
    : m_mark(mark), m_name(QString::fromLatin1(name)), m_iconvName(iconvName),
      m_ansi(qstrcmp(iconvName, "CP1252") == 0), m_singleByte(singleByte)
{
    // The ANSI and multi-byte pages need no table: the former uses the cp1252 functions and the
    // latter uses convert() on each text.
    if (!singleByte || m_ansi)
        return;
    m_tables = std::make_unique<Tables>();
    // If iconv lacks the page, the loop still runs and every byte keeps its own number, so decode
    // then reads the bytes as Latin-1.
    iconv_t cd = iconv_open("UTF-16LE", m_iconvName.constData());
    for (int b = 0; b < 256; ++b) {
        char16_t ch = char16_t(b); // a byte the code page leaves undefined keeps its number
        if (cd != iconv_t(-1)) {
            char in = char(b);
            unsigned char out[8];
            char *inp = &in;
            char *outp = reinterpret_cast<char *>(out);
            size_t inLeft = 1, outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr); // a fresh state for every byte
            // Only a result of exactly one UTF-16 unit (2 bytes) is taken; a byte that fails, or
            // that gives a surrogate pair or nothing, keeps its number.
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1) && sizeof out - outLeft == 2)
                ch = char16_t(out[0] | (out[1] << 8));
        }
        m_tables->chars[size_t(b)] = ch;
    }
    if (cd != iconv_t(-1))
        iconv_close(cd);
    for (int b = 255; b >= 0; --b) // the lowest byte wins for a character two bytes share
        m_tables->bytes.insert(m_tables->chars[size_t(b)], static_cast<unsigned char>(b));
}

// Defined here and not in the header, because unique_ptr<Tables> needs the complete Tables type
// where it is destroyed.
CodePage::~CodePage() = default;

// Always the object for mark 0x03, not that of another mark whose row also names cp1252.
const CodePage &CodePage::ansi()
{
    return forMark(0x03);
}

// Mark 0 counts as known because forMark treats it as ANSI, like any mark it falls back on.
bool CodePage::knownMark(unsigned char mark)
{
    return mark == 0 || infoOf(mark) != nullptr;
}

// Returns a reference that stays valid for the rest of the program: entries are only ever added to
// pages, and the CodePage behind each unique_ptr never moves.
const CodePage &CodePage::forMark(unsigned char mark)
{
    // Function-local statics are initialised once even with several threads; the mutex then guards
    // the lookup and insertion in pages.
    static std::mutex lock;
    static std::map<unsigned char, std::unique_ptr<CodePage>> pages;
    const MarkInfo *info = infoOf(mark);
    // An unknown mark and mark 0 share the object of 0x03.
    if (!info)
        info = infoOf(0x03);
    const std::lock_guard<std::mutex> guard(lock);
    // Keyed by the row's mark, so 0x01 and 0x09 build two separate CP437 objects, each with its
    // own table.
    auto &slot = pages[info->mark];
    if (!slot)
        slot.reset(new CodePage(info->mark, info->name, info->iconvName, info->singleByte));
    return *slot;
}

QString CodePage::decode(QByteArrayView bytes) const
{
    // Each byte becomes exactly one character through the cp1252 table.
    if (m_ansi)
        return cp1252::decode(bytes);
    // Table path: the result has as many UTF-16 units as there are bytes.
    if (m_tables) {
        QString s(bytes.size(), Qt::Uninitialized);
        char16_t *d = reinterpret_cast<char16_t *>(s.data());
        for (qsizetype i = 0; i < bytes.size(); ++i)
            d[i] = m_tables->chars[quint8(bytes[i])];
        return s;
    }
    // Multi-byte: convert what reads, and let a byte that does not read stand for U+FFFD.
    QString out;
    // Multi-byte path: with a byte that iconv cannot read at offset 3 of 6, the first call gives
    // the characters of bytes 0 to 2 and stops with used 3; U+FFFD stands for byte 3; the next
    // call converts bytes 4 and 5.
    qsizetype at = 0;
    while (at < bytes.size()) {
        QByteArray u16;
        size_t used = 0;
        const bool ok = convert("UTF-16LE", m_iconvName.constData(), bytes.data() + at,
                                size_t(bytes.size() - at), u16, &used);
        // The characters converted before a stop are appended whether or not the call succeeded.
        out += QString(reinterpret_cast<const QChar *>(u16.constData()), u16.size() / 2);
        at += qsizetype(used);
        if (ok)
            break;
        // When a failing call has still consumed everything (at equals the size), no U+FFFD is
        // added and the loop ends.
        if (at < bytes.size()) {
            out += QChar(QChar::ReplacementCharacter);
            ++at;
        }
    }
    return out;
}

// On failure out is cleared, so a caller never sees a partly encoded text.
bool CodePage::encode(QStringView text, QByteArray &out, QChar *bad) const
{
    out.clear();
    // Single-byte path: each UTF-16 unit maps to one byte, so a character outside the basic plane
    // fails on its first unit.
    if (m_ansi || m_tables) {
        out.resize(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            unsigned char b = 0;
            const char16_t ch = text[i].unicode();
            bool ok;
            if (m_ansi) {
                ok = cp1252::fromUnicode(ch, b);
            } else {
                const auto it = m_tables->bytes.constFind(ch);
                ok = it != m_tables->bytes.constEnd();
                if (ok)
                    b = it.value();
            }
            if (!ok) {
                // bad receives the first unit that has no byte; the rest of the text is not
                // checked.
                if (bad)
                    *bad = text[i];
                out.clear();
                return false;
            }
            out[i] = char(b);
        }
        return true;
    }
    // The text's UTF-16 units are handed to iconv as raw bytes, two per unit.
    const QByteArray u16(reinterpret_cast<const char *>(text.data()), text.size() * 2);
    size_t used = 0;
    if (convert(m_iconvName.constData(), "UTF-16LE", u16.constData(), size_t(u16.size()), out, &used))
        return true;
    // used counts input bytes, so used / 2 is the index of the first unit not converted: with "ab"
    // accepted and the third unit refused, used is 4 and bad is text[2].
    if (bad)
        *bad = text[qsizetype(used / 2) < text.size() ? qsizetype(used / 2) : text.size() - 1];
    out.clear();
    return false;
}

} // namespace corvanel
