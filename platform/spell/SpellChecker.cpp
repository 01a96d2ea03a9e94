/*
 * Checks words against a hunspell dictionary loaded from an .aff/.dic pair, converting between Qt
 * strings and the dictionary's own encoding through encode and decode. load drops any previous
 * dictionary and adds the personal words to the new one, and setPersonalList adds them to a
 * dictionary already loaded, so either order of the two calls leaves personal words known to
 * hunspell. check accepts words without letters, personal words and ignored words before asking
 * hunspell; misspelled splits text with isWordChar and checks each word in turn.
 */
#include "platform/spell/SpellChecker.h"

#include "platform/text/AtomicFile.h"

#include <hunspell/hunspell.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace corvanel
{

namespace
{

// A letter, or an apostrophe, right single quote or hyphen with letters on both sides: in "don't"
// the apostrophe counts, but a hyphen at the last position never does, since i + 1 reaches
// text.size().
bool isWordChar(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isLetter())
        return true;
    // An apostrophe or a hyphen between two letters belongs to the word.
    if ((c == u'\'' || c == u'\u2019' || c == u'-') && i > 0 && i + 1 < text.size())
        return text[i - 1].isLetter() && text[i + 1].isLetter();
    return false;
}

} // namespace

SpellChecker::SpellChecker() = default;
SpellChecker::~SpellChecker() = default;

QStringList SpellChecker::systemFolders()
{
    QStringList out;
    for (const char *folder : {"/usr/share/hunspell", "/usr/share/myspell", "/usr/share/myspell/dicts"})
        if (QFileInfo(QString::fromLatin1(folder)).isDir())
            out.append(QString::fromLatin1(folder));
    return out;
}

QStringList SpellChecker::languages(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    for (const QString &aff : dir.entryList({QStringLiteral("*.aff")}, QDir::Files)) {
        // "en_US.aff" gives "en_US", which is kept only when "en_US.dic" also exists.
        const QString language = QFileInfo(aff).completeBaseName();
        if (dir.exists(language + QStringLiteral(".dic")))
            out.append(language);
    }
    out.sort();
    return out;
}

bool SpellChecker::load(const QString &folder, const QString &language)
{
    // The old dictionary goes first, so a failed load leaves none, and check then accepts every
    // word.
    m_hunspell.reset();
    m_language.clear();
    const QString base = QDir(folder).filePath(language);
    const QString aff = base + QStringLiteral(".aff"), dic = base + QStringLiteral(".dic");
    if (language.isEmpty() || !QFileInfo::exists(aff) || !QFileInfo::exists(dic))
        return false;
    m_hunspell =
        std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    // Upper-cased so "utf-8" and "UTF8" both select the UTF-8 path of encode and decode.
    const QString encoding = QString::fromLatin1(m_hunspell->get_dict_encoding().c_str()).toUpper();
    m_utf8 = encoding == QLatin1String("UTF-8") || encoding == QLatin1String("UTF8");
    m_language = language;
    // Each new Hunspell instance starts without the personal words, so they are added again here.
    for (const QString &word : std::as_const(m_personal))
        m_hunspell->add(encode(word).toStdString());
    return true;
}

void SpellChecker::setPersonalList(const QString &path)
{
    m_personalPath = path;
    m_personal.clear();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        // Lines are split on LF and trimmed, so CR LF files read the same; blank lines and
        // duplicates are dropped.
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            const QString word = line.trimmed();
            if (!word.isEmpty() && !m_personal.contains(word))
                m_personal.append(word);
        }
    }
    if (m_hunspell)
        for (const QString &word : std::as_const(m_personal))
            m_hunspell->add(encode(word).toStdString());
}

bool SpellChecker::addPersonalWord(const QString &word)
{
    const QString w = word.trimmed();
    // An empty word is reported as written without touching the file.
    if (w.isEmpty())
        return true;
    if (!m_personal.contains(w)) {
        m_personal.append(w);
        if (m_hunspell)
            m_hunspell->add(encode(w).toStdString());
    }
    if (m_personalPath.isEmpty())
        return true;
    // Whole or not at all: a full disk keeps the list as it was and says so.
    return ReplaceFileAtomically(m_personalPath, (m_personal.join(u'\n') + u'\n').toUtf8());
}

QByteArray SpellChecker::encode(const QString &word) const
{
    if (m_utf8)
        return word.toUtf8();
    // A dictionary encoding name Qt does not know falls back to Latin-1.
    QStringEncoder enc(m_hunspell ? m_hunspell->get_dict_encoding().c_str() : "ISO-8859-1");
    return enc.isValid() ? QByteArray(enc.encode(word)) : word.toLatin1();
}

QString SpellChecker::decode(const char *bytes) const
{
    if (m_utf8)
        return QString::fromUtf8(bytes);
    QStringDecoder dec(m_hunspell ? m_hunspell->get_dict_encoding().c_str() : "ISO-8859-1");
    return dec.isValid() ? QString(dec.decode(QByteArrayView(bytes))) : QString::fromLatin1(bytes);
}

void SpellChecker::ignoreForRun(const QString &word)
{
    if (!word.isEmpty() && !m_ignored.contains(word))
        m_ignored.append(word);
}

bool SpellChecker::check(const QString &word) const
{
    if (!m_hunspell)
        return true;
    // A word with no letter, such as "42" or "--", is accepted without asking hunspell.
    bool letters = false;
    for (const QChar c : word)
        letters = letters || c.isLetter();
    // The personal and ignored lists match the exact string, so a word differing only in case goes
    // to hunspell.
    if (!letters || m_personal.contains(word) || m_ignored.contains(word))
        return true;
    return m_hunspell->spell(encode(word).toStdString());
}

QStringList SpellChecker::suggest(const QString &word) const
{
    QStringList out;
    if (!m_hunspell)
        return out;
    for (const std::string &s : m_hunspell->suggest(encode(word).toStdString()))
        out.append(decode(s.c_str()));
    return out;
}

std::vector<SpellChecker::Miss> SpellChecker::misspelled(QStringView text, int maxCount) const
{
    std::vector<Miss> out;
    if (!m_hunspell)
        return out;
    // The scan stops once maxCount misses are found; a maxCount of 0 returns none.
    for (qsizetype i = 0; i < text.size() && (maxCount < 0 || int(out.size()) < maxCount);) {
        if (!isWordChar(text, i)) {
            ++i;
            continue;
        }
        qsizetype j = i;
        // For "it's ok" this gives "it's" at 0 with length 4, then "ok" at 5 with length 2.
        while (j < text.size() && isWordChar(text, j))
            ++j;
        if (!check(text.mid(i, j - i).toString()))
            out.push_back({int(i), int(j - i)});
        i = j;
    }
    return out;
}

} // namespace corvanel
