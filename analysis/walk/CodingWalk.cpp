#include "analysis/walk/CodingWalk.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/CaseWalk.h"
#include "store/Globals.h"
#include "store/TextHelpers.h"
#include "store/Users.h"
#include "workspace/coding/CodingName.h"

#include <QByteArray>
#include <QHash>
#include <QStringView>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvanel
{

namespace
{

// The codes and coders of codings, each text held once: segments share the strings of the codes
// and coders they repeat. One set is kept per thread from one document to the next, so the
// documents of a walk over a codebook make no new strings once its codes were met.
class PartTexts
{
  public:
    // The set kept on this thread, started again when it grew past MaxKept texts (a project of
    // very many distinct codes, or many walks over different ones).
    static PartTexts &forThread(int which)
    {
        thread_local PartTexts texts[2];
        PartTexts &t = texts[which];
        if (t.m_texts.size() > MaxKept)
            t = PartTexts();
        return t;
    }

    QString take(QStringView text)
    {
        // The few texts of most documents are found by comparing them; past Few texts they are
        // looked up by a hash of the whole text, so a document with many distinct codes costs
        // one lookup per coding. A null text and an empty one are told apart.
        if (!m_indexed) {
            for (const Known &k : m_texts)
                if (k.text.isNull() == text.isNull() && QStringView(k.text) == text)
                    return k.text;
            m_texts.push_back({text.toString(), -1});
            if (m_texts.size() > Few) {
                m_indexed = true;
                for (std::size_t i = 0; i < m_texts.size(); ++i) {
                    const QString &t = m_texts[i].text;
                    auto [it, added] = m_first.try_emplace(hashOf(t), int(i));
                    if (!added) {
                        m_texts[i].next = it->second;
                        it->second = int(i);
                    }
                }
            }
            return m_texts.back().text;
        }
        const std::size_t hash = hashOf(text);
        auto [it, added] = m_first.try_emplace(hash, int(m_texts.size()));
        if (!added) {
            for (int i = it->second; i >= 0; i = m_texts[std::size_t(i)].next) {
                const QString &known = m_texts[std::size_t(i)].text;
                if (known.isNull() == text.isNull() && QStringView(known) == text)
                    return known;
            }
            // Another text with the same hash: put in front of the chain.
            m_texts.push_back({text.toString(), it->second});
            it->second = int(m_texts.size()) - 1;
            return m_texts.back().text;
        }
        m_texts.push_back({text.toString(), -1});
        return m_texts.back().text;
    }

  private:
    static constexpr std::size_t Few = 16;
    static constexpr std::size_t MaxKept = 4096;
    static std::size_t hashOf(QStringView text) { return qHash(text) ^ (text.isNull() ? 0x9e3779b9u : 0u); }
    struct Known {
        QString text;
        int next; // the previous text of the same hash, -1 for none
    };
    bool m_indexed = false;
    std::vector<Known> m_texts;
    std::unordered_map<std::size_t, int> m_first; // hash -> latest text of that hash
};

// CountWords of the plain text of a range of a document's positions, read from the positions
// themselves. The plain text leaves out objects (marks, pictures) and turns paragraph, cell and
// line ends into characters that are no word characters, so the words are the runs of word
// characters among the positions other than objects.
// IsWordChar of the units below 256, looked up (accented letters need no Unicode look-up).
const std::array<bool, 256> &latin1WordChars()
{
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (int u = 0; u < 256; ++u)
            t[std::size_t(u)] = IsWordChar(QChar(char16_t(u)));
        return t;
    }();
    return table;
}

#if defined(__SSE2__)
// The number of bits set in each byte value.
constexpr std::array<unsigned char, 256> BitsSet = [] {
    std::array<unsigned char, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned v = b; v; v &= v - 1)
            ++t[b];
    return t;
}();

// One bit for each of 8 Latin-1 units that is a word character (IsWordChar: a digit, "$", an
// ASCII letter, or a Latin-1 letter: U+00AA, U+00B5, U+00BA, U+00C0 to U+00FF but U+00D7 and U+00F7).
inline unsigned latin1WordBits(__m128i x)
{
    const __m128i lower = _mm_or_si128(x, _mm_set1_epi16(0x20));
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi16(lower, _mm_set1_epi16('a' - 1)),
                                         _mm_cmpgt_epi16(_mm_set1_epi16('z' + 1), lower));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi16(x, _mm_set1_epi16('0' - 1)),
                                        _mm_cmpgt_epi16(_mm_set1_epi16('9' + 1), x));
    const __m128i upper = _mm_andnot_si128(
        _mm_or_si128(_mm_cmpeq_epi16(x, _mm_set1_epi16(0xD7)), _mm_cmpeq_epi16(x, _mm_set1_epi16(0xF7))),
        _mm_cmpgt_epi16(x, _mm_set1_epi16(0xBF)));
    const __m128i single = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(x, _mm_set1_epi16('$')), _mm_cmpeq_epi16(x, _mm_set1_epi16(0xAA))),
        _mm_or_si128(_mm_cmpeq_epi16(x, _mm_set1_epi16(0xB5)), _mm_cmpeq_epi16(x, _mm_set1_epi16(0xBA))));
    const __m128i word = _mm_or_si128(_mm_or_si128(letter, digit), _mm_or_si128(upper, single));
    return unsigned(_mm_movemask_epi8(_mm_packs_epi16(word, _mm_setzero_si128()))) & 0xFFu;
}
#endif

int CountRangeWords(QStringView units)
{
    const std::array<bool, 256> &latin1 = latin1WordChars();
    int count = 0;
    bool inWord = false;
    const char16_t *u = reinterpret_cast<const char16_t *>(units.utf16());
    const qsizetype n = units.size();
    qsizetype i = 0;
    while (i < n) {
#if defined(__SSE2__)
        // Eight Latin-1 units and objects at a time (a unit beyond Latin-1: one by one).
        if (i + 8 <= n) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + i));
            const __m128i object = _mm_cmpeq_epi16(x, _mm_set1_epi16(short(RtfScanner::ObjectChar)));
            const __m128i latin1 =
                _mm_cmpeq_epi16(_mm_and_si128(x, _mm_set1_epi16(short(0xFF00))), _mm_setzero_si128());
            if (_mm_movemask_epi8(_mm_or_si128(latin1, object)) == 0xFFFF) {
                const unsigned bits = latin1WordBits(x); // an object is no word character
                // An object takes the state of the unit before it, so it splits no word.
                unsigned through = bits;
                for (unsigned o =
                         unsigned(_mm_movemask_epi8(_mm_packs_epi16(object, _mm_setzero_si128()))) & 0xFFu;
                     o; o &= o - 1) {
                    const int k = std::countr_zero(o);
                    const unsigned before = k == 0 ? (inWord ? 1u : 0u) : (through >> (k - 1)) & 1u;
                    through |= before << k;
                }
                const unsigned before = ((through << 1) | (inWord ? 1u : 0u)) & 0xFFu;
                count += BitsSet[bits & ~before];
                inWord = (through >> 7) != 0;
                i += 8;
                continue;
            }
        }
        const qsizetype stop = std::min(n, i + 8);
#else
        const qsizetype stop = n;
#endif
        for (; i < stop; ++i) {
            const char16_t c = u[i];
            if (c == RtfScanner::ObjectChar)
                continue;
            const bool w = c < 256 ? latin1[c] : IsWordChar(QChar(c));
            count += w && !inWord;
            inWord = w;
        }
    }
    return count;
}

// The same count for any range, from one pass over the whole document (for documents whose
// codings together are much longer than the document): the runs that start inside the range,
// plus one when the range begins inside a run.
class RangeWords
{
  public:
    explicit RangeWords(QStringView units) : m_kind(std::size_t(units.size())), m_starts(m_kind.size() + 1, 0)
    {
        const std::array<bool, 256> &latin1 = latin1WordChars();
        bool inWord = false;
        for (qsizetype i = 0; i < units.size(); ++i) {
            const QChar c = units[i];
            Kind kind = Object;
            if (c.unicode() != RtfScanner::ObjectChar) {
                const bool w = c.unicode() < 256 ? latin1[c.unicode()] : IsWordChar(c);
                kind = !w ? Other : inWord ? WordGoesOn : WordStarts;
                inWord = w;
            }
            m_kind[std::size_t(i)] = kind;
            m_starts[std::size_t(i) + 1] = m_starts[std::size_t(i)] + (kind == WordStarts ? 1 : 0);
        }
    }
    // Words of the positions [from, to).
    int count(int from, int to) const
    {
        const int n = int(m_kind.size());
        from = std::clamp(from, 0, n);
        to = std::clamp(to, from, n);
        int words = m_starts[std::size_t(to)] - m_starts[std::size_t(from)];
        int first = from;
        while (first < to && m_kind[std::size_t(first)] == Object)
            ++first;
        if (first < to && m_kind[std::size_t(first)] == WordGoesOn)
            ++words;
        return words;
    }

  private:
    enum Kind : unsigned char { Object, Other, WordStarts, WordGoesOn };
    std::vector<Kind> m_kind;
    std::vector<int> m_starts; // m_starts[p]: runs that start before p
};

AnalysisDocument ReadAnalysisDocument(const BookmarkDoc &doc, bool wantText, bool wantWords,
                                      const CoderAccess &access, const QSet<QString> *codes)
{
    AnalysisDocument result;
    if (wantWords)
        result.words = doc.wordCount();
    const bool everyCoder = MaySeeOtherCoders(access.rights);
    const auto skipped = [&doc](int pos) { return doc.isObject(pos) || doc.isHidden(pos); };
    PartTexts &codeTexts = PartTexts::forThread(0);
    PartTexts &coderTexts = PartTexts::forThread(1);
    // Coded ranges much longer together than the document are counted from one pass over the
    // document, others from their own positions.
    std::optional<RangeWords> words;
    if (wantWords) {
        qint64 coded = 0;
        doc.forEachBookmark(
            [&coded](const QString &, const BookmarkRange &r) { coded += r.end - r.innerStart(); });
        if (coded > 2 * qint64(doc.length()))
            words.emplace(doc.positionText());
    }
    const auto rangeWords = [&](const BookmarkRange &r) {
        if (words)
            return words->count(r.innerStart(), r.end);
        const int from = std::clamp(r.innerStart(), 0, doc.length());
        const int to = std::clamp(r.end, from, doc.length());
        return CountRangeWords(QStringView(doc.positionText()).sliced(from, to - from));
    };
    result.segments.reserve(std::size_t(doc.bookmarkCount()));
    doc.forEachBookmark([&](const QString &name, const BookmarkRange &range) {
        // The code and coder as ParseCodeAndCoder finds them, read in place.
        const qsizetype mark = name.indexOf(CodingCommentMark);
        QStringView head = mark >= 0 ? QStringView(name).left(mark) : QStringView(name);
        const qsizetype colon = head.indexOf(u':');
        if (colon < 0 && !name.contains(QLatin1Char(':')))
            return;
        QStringView code, coder;
        bool hasAmpersand = false, hasPercent = false;
        if (colon >= 0) {
            code = head.left(colon);
            head = head.mid(colon + 1);
        }
        if (const qsizetype amp = head.indexOf(u'&'); amp >= 0) {
            hasAmpersand = true;
            head = head.mid(amp + 1);
        }
        if (const qsizetype percent = head.indexOf(u'%'); percent >= 0) {
            hasPercent = true;
            coder = head.left(percent);
        }
        if (codes && !codes->isEmpty() && !codes->contains(code.toString().toUpper()))
            return;
        AnalysisSegment s;
        s.code = codeTexts.take(code);
        s.coder = coderTexts.take(coder);
        if (!everyCoder) {
            CodingNameParts parts;
            parts.code = s.code;
            parts.coder = s.coder;
            parts.hasColon = colon >= 0;
            parts.hasAmpersand = hasAmpersand;
            parts.hasPercent = hasPercent;
            parts.hasCommentMark = mark >= 0;
            if (!CodingVisibleTo(parts, access.rights, access.coderName))
                return;
        }
        s.name = name;
        s.selStart = range.innerStart();
        s.selEnd = range.end;
        int start = s.selStart;
        int end = s.selEnd;
        while (start < end && skipped(start))
            ++start;
        while (end > start && skipped(end - 1))
            --end;
        s.startPos = start;
        s.endPos = end;
        s.startPara = doc.paragraphAt(start);
        s.endPara = doc.paragraphAt(end > start ? end - 1 : start);
        if (wantWords)
            s.words = rangeWords(range);
        if (wantText)
            s.text = doc.plainText(range.innerStart(), range.innerLength());
        result.segments.push_back(std::move(s));
    });
    return result;
}

} // namespace

AnalysisDocument ReadAnalysisDocument(const QByteArray &bytes, bool wantText, bool wantWords,
                                      const CoderAccess &access, const QSet<QString> *codes)
{
    if (bytes.isEmpty())
        return AnalysisDocument();
    return ReadAnalysisDocument(BookmarkDoc(bytes), wantText, wantWords, access, codes);
}

CodingWalkRun::CodingWalkRun(DbfTable &table, const CodingWalkOptions &options)
    : m_options(options), m_access(options.access ? *options.access : CoderAccess{UserRights, CoderName}),
      m_cases(table)
{
    m_cases.setFields(m_options.fields);
    m_cases.setThreads(m_options.threads);
    m_cases.setEventInterval(m_options.eventInterval);
    if (m_options.progress)
        m_cases.setProgress(m_options.progress);
    m_cases.setStopRequest([this] { return stopNow(); });
    if (m_options.records)
        m_cases.setRecordFilter(m_options.records);
}

AnalysisDocument CodingWalkRun::read(const QByteArray &bytes,
                                     const std::function<void(const BookmarkDoc &)> &more) const
{
    if (bytes.isEmpty())
        return AnalysisDocument();
    const BookmarkDoc doc(bytes);
    if (more)
        more(doc);
    return ReadAnalysisDocument(doc, m_options.wantText, m_options.wantWords, m_access, &m_options.codes);
}

bool CodingWalkRun::stopNow()
{
    if (!m_stopped && m_options.stop && m_options.stop())
        m_stopped = true;
    return m_stopped;
}

bool CodingWalkRun::handOn(const CaseDocument &d, AnalysisDocument &doc)
{
    if (m_stopped || (d.slot == 0 && stopNow()))
        return false;
    doc.recNo = d.recNo;
    doc.field = d.field;
    doc.slot = d.slot;
    return true;
}

bool WalkCodings(DbfTable &table, const CodingWalkOptions &options,
                 const std::function<void(AnalysisDocument &&)> &sink)
{
    CodingWalkRun run(table, options);
    run.cases().runParallel<AnalysisDocument>([&run](const CaseDocument &d) { return run.read(d.bytes); },
                                              [&](const CaseDocument &d, AnalysisDocument &doc) {
                                                  if (run.handOn(d, doc))
                                                      sink(std::move(doc));
                                              });
    return run.finished();
}

} // namespace corvanel
