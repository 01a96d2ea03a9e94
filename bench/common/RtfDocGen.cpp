/*
 * Builds a coded RTF document from a seeded generator. First it draws tokens: words from the fixed
 * list or from a cached Zipf vocabulary, each with a style and a paragraph break, until the
 * estimated size reaches approxBytes. Then each coding gets a bookmark start group before a random
 * word and an end group after a later one. Header, tokens and bookmark groups are then written in
 * one pass. Every draw goes through one Random whose state advances on each next(), so the order
 * of the draws fixes the bytes.
 */
#include "bench/common/RtfDocGen.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace corvanel::bench
{

namespace
{

// splitmix64: small, fast and the same everywhere.
struct Random {
    // The whole generator state: each next() adds a fixed step to it and mixes the sum, so two
    // generators started from equal states give equal sequences.
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Maps a draw to 0..n-1 by remainder. An n of 0 or less returns 0 without drawing, so the
    // sequence is not advanced.
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
};

// Words as they stand in cp1252 RTF (accents escaped).
const char *const Words[] = {
    "le",          "la",          "les",          "un",        "une",          "des",        "et",
    "mais",        "donc",        "nous",         "vous",      "ils",          "travail",    "famille",
    "\\'e9t\\'e9", "r\\'e9ponse", "d\\'e9j\\'e0", "tr\\'e8s",  "probl\\'e8me", "ann\\'e9e",  "fran\\'e7ais",
    "o\\'f9",      "ma\\'eetre",  "for\\'eat",    "na\\'efve", "c\\'9cur",     "entretien",  "quartier",
    "\\'e9cole",   "enfants",     "souvenir",     "conflit",   "voisins",      "maison",     "projet",
    "toujours",    "jamais",      "parfois",      "ensemble",  "ville",        "campagne",   "m\\'e9tier",
    "sant\\'e9",   "the",         "work",         "family",    "school",       "neighbours", "because",
    "when",        "we",          "said",
};
// Each coding name takes one entry from each of these tables. Three of the six comments are empty,
// so about half the codings carry no comment.
const char *const Codes[] = {"Conflit",   "Famille", "Travail", "Sant\\'e9", "\\'c9cole",
                             "Voisinage", "Memory",  "Emotion", "Lieu",      "Argent"};
const char *const Coders[] = {"Marie", "Jean", "Anouk", "Paul", "Zo\\'e9"};
const char *const Comments[] = {"", "", "", "\\'e0 revoir", "important\\'86second line", "see p. 3"};

// Made-up words with Zipf frequencies: the words as they stand in the RTF, and the running sums of
// their shares for drawing one.
struct Vocabulary {
    // Holds the words in rank order, most frequent first; the made-up words may contain escaped
    // accents.
    std::vector<QByteArray> words;
    // Running share of the first k+1 words, divided by the total so the last entry is 1; drawWord
    // searches it with a uniform number.
    std::vector<double> cumulative;
};

// Builds or returns the vocabulary of a size. Map entries are never erased and map insertion keeps
// references valid, so the returned reference stays usable after the lock is released and later
// callers share it.
const Vocabulary &vocabulary(int size)
{
    static std::mutex lock;
    static std::map<int, Vocabulary> made;
    const std::lock_guard<std::mutex> guard(lock);
    auto it = made.find(size);
    if (it != made.end())
        return it->second;
    Vocabulary &v = made[size];
    // Seeded from the size alone, so a given size gives the same words in every document and run.
    Random rnd{0x5EEDull + std::uint64_t(size)};
    // Letters by rough frequency; some accented (cp1252, escaped).
    const char *const letters[] = {"e", "e", "e", "a", "a", "i", "i",     "o",     "n",     "n",    "r", "r",
                                   "s", "s", "t", "t", "l", "u", "d",     "c",     "m",     "p",    "g", "h",
                                   "b", "v", "f", "y", "w", "k", "\\'e9", "\\'e8", "\\'e0", "\\'e7"};
    std::set<QByteArray> seen;
    while (int(v.words.size()) < size) {
        // Frequent words are short.
        const int rank = int(v.words.size());
        // Ranks below 50 get 1 to 4 letters, ranks 50 to 499 get 2 to 8, and later ranks get 2 to
        // 11. For example, rank 600 drawing 3 from below(10) gives 1 + 3 + 1 = 5 letters; an
        // escaped accent counts as one letter.
        const int length = 1 + rnd.below(rank < 50 ? 4 : rank < 500 ? 7 : 10) + (rank >= 50);
        QByteArray w;
        for (int i = 0; i < length; ++i)
            w += letters[rnd.below(int(std::size(letters)))];
        // A repeated string is dropped and the same rank drawn again, so the words stay distinct.
        if (seen.insert(w).second)
            v.words.push_back(w);
    }
    double sum = 0;
    // Harmonic sums: for size 3 the sums 1, 1.5 and 1.833 become 0.545, 0.818 and 1 after the
    // division, so the first word is drawn about 55% of the time.
    for (int k = 1; k <= size; ++k) {
        sum += 1.0 / k;
        v.cumulative.push_back(sum);
    }
    for (double &c : v.cumulative)
        c /= sum;
    return v;
}

} // namespace

QByteArray generateCodedRtf(const RtfDocOptions &options)
{
    // Scaled and offset so that a seed of 0 still starts from state 7.
    Random rnd{options.seed * 0x2545F4914F6CDD1Dull + 7};
    // Words first, with paragraph ends and formatting decided per word.
    struct Token {
        int word;
        char style; // 'n' plain, 'b' bold, 'i' italic
        bool paragraphEnd;
    };
    std::vector<Token> tokens;
    int bytes = 0;
    const Vocabulary *zipf = options.vocabulary > 0 ? &vocabulary(options.vocabulary) : nullptr;
    const auto word = [zipf](int index) {
        return zipf ? zipf->words[std::size_t(index)].constData() : Words[index];
    };
    const auto drawWord = [&rnd, zipf] {
        if (!zipf)
            return rnd.below(int(std::size(Words)));
        // The top 53 bits give u uniform in [0,1), and upper_bound picks the first word whose
        // running share exceeds u. The min keeps a last sum that rounds short of 1 from indexing
        // past the end.
        const double u = double(rnd.next() >> 11) * 0x1.0p-53;
        const auto it = std::upper_bound(zipf->cumulative.begin(), zipf->cumulative.end(), u);
        return std::min(int(it - zipf->cumulative.begin()), int(zipf->words.size()) - 1);
    };
    while (bytes < options.approxBytes) {
        Token t{drawWord(), 'n', false};
        const int r = rnd.below(100);
        if (r < 4)
            t.style = 'b';
        else if (r < 7)
            t.style = 'i';
        t.paragraphEnd = rnd.below(60) == 0;
        // Size estimate per word: its bytes, a space, and an allowance of 6 for a style group or a
        // paragraph mark. Bookmark groups are not counted, so the output grows beyond approxBytes
        // by about their size.
        bytes += int(qstrlen(word(t.word))) + 1 + (t.style != 'n' ? 6 : 0) + (t.paragraphEnd ? 6 : 0);
        tokens.push_back(t);
    }
    const int n = int(tokens.size());
    // Codings: random word ranges, so that they nest and overlap.
    std::vector<std::vector<QByteArray>> opens(std::size_t(n) + 1), closes(std::size_t(n) + 1);
    for (int c = 0; c < options.codings; ++c) {
        const int first = rnd.below(n);
        // Ranges cover 1 to 40 words, clipped at the last word.
        const int last = std::min(n - 1, first + rnd.below(40));
        QByteArray name(Codes[rnd.below(int(std::size(Codes)))]);
        name += ':';
        name += QByteArray::number(45000 + rnd.below(900));
        name += '&';
        name += Coders[rnd.below(int(std::size(Coders)))];
        name += '%';
        // Adding a multiple of the coding's index varies the number with c. Names can still repeat
        // when every other part matches as well.
        name += QByteArray::number((rnd.below(100000) + c * 7919) % 100000);
        name += "\\'a6";
        name += Comments[rnd.below(int(std::size(Comments)))];
        opens[std::size_t(first)].push_back("{\\*\\bkmkstart " + name + "}");
        closes[std::size_t(last)].push_back("{\\*\\bkmkend " + name + "}");
    }
    QByteArray out;
    // Room for the text, about 90 bytes of bookmark groups per coding, and the header.
    out.reserve(options.approxBytes + options.codings * 90 + 512);
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
           "{\\f1\\froman\\fcharset0 Times New Roman;}}\r\n"
           "{\\colortbl ;\\red0\\green0\\blue128;\\red192\\green0\\blue0;}\r\n"
           "{\\*\\generator Corvanel bench;}\\viewkind4\\uc1\\pard\\sa120\\f0\\fs20 ";
    // Counts about 8 per word; past 200 a bare line break is written, which RTF readers ignore in
    // text, so the text read back is unchanged.
    int column = 0;
    for (int i = 0; i < n; ++i) {
        const Token &t = tokens[std::size_t(i)];
        for (const QByteArray &o : opens[std::size_t(i)])
            out += o;
        if (t.style == 'b')
            out += "{\\b ";
        else if (t.style == 'i')
            out += "{\\i ";
        out += word(t.word);
        if (t.style != 'n')
            out += '}';
        for (const QByteArray &c : closes[std::size_t(i)])
            out += c;
        if (t.paragraphEnd) {
            out += "\\par\r\n";
            column = 0;
        } else {
            out += ' ';
            column += 8;
            if (column > 200) {
                out += "\r\n";
                column = 0;
            }
        }
    }
    // A last paragraph mark and the brace closing the document group.
    out += "\\par\r\n}\r\n";
    return out;
}

} // namespace corvanel::bench
