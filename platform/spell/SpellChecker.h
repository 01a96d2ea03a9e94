#pragma once
// Spell checking on hunspell. A dictionary is the pair <language>.aff / <language>.dic in a folder
// (the system's hunspell folders by default); words of the personal word list (one word a line,
// UTF-8) count as correct and are kept in a file of their own. The checker only answers: it
// never changes a text.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

class Hunspell;

namespace corvanel
{

class SpellChecker
{
  public:
    SpellChecker();
    ~SpellChecker();
    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    // The folders the system keeps hunspell dictionaries in (those that exist).
    static QStringList systemFolders();
    // The languages with both files in a folder ("en_US", "fr", ...), sorted.
    static QStringList languages(const QString &folder);

    // Loads a dictionary; false (and no dictionary) when its files are missing.
    bool load(const QString &folder, const QString &language);
    bool isLoaded() const { return bool(m_hunspell); }
    QString language() const { return m_language; }

    // The personal word list: read from path (missing file: empty), added words are written there
    // at once (the file replaced whole).
    void setPersonalList(const QString &path);
    QStringList personalWords() const { return m_personal; }
    // False when the file cannot be written (the word still counts for this run).
    bool addPersonalWord(const QString &word);

    // A word taken as correct until the program ends ("Ignore All"); not written anywhere.
    void ignoreForRun(const QString &word);

    // True for a correct word, for a word of the personal list or ignored for the run, and for a
    // word without letters;
    // true for everything when no dictionary is loaded.
    bool check(const QString &word) const;
    QStringList suggest(const QString &word) const;

    struct Miss {
        int start = 0;
        int length = 0;
    };
    // The misspelled words of a text (words: runs of letters, with inner apostrophes and hyphens),
    // the first maxCount of them when maxCount is not negative.
    std::vector<Miss> misspelled(QStringView text, int maxCount = -1) const;

  private:
    QByteArray encode(const QString &word) const;
    QString decode(const char *bytes) const;

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_language;
    bool m_utf8 = true;
    QString m_personalPath;
    QStringList m_personal;
    QStringList m_ignored;
};

} // namespace corvanel
