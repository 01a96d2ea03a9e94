// The spell checker against hunspell's own answers (tests/fixtures/spell/hunspell_answers.tsv,
// written by tools/refgen/hunspell_answers.py with the hunspell program), the personal word list
// and the misspelled words of a text.

#include "platform/spell/SpellChecker.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// The system folder the tests load dictionaries from; tests that need both en_US and fr skip when
// either is missing there.
const QString Folder = QStringLiteral("/usr/share/hunspell");

bool haveDictionaries()
{
    // languages() lists the dictionaries found in Folder, and both must be present because the
    // first test uses both.
    return SpellChecker::languages(Folder).contains(QStringLiteral("en_US")) &&
           SpellChecker::languages(Folder).contains(QStringLiteral("fr"));
}

TEST(SpellChecker, AnswersAsHunspellItselfInEnglishAndFrench)
{
    if (!haveDictionaries())
        GTEST_SKIP() << "the en_US and fr hunspell dictionaries are not installed";
    // Each row holds a language, a word, then 1 or 0 for correct, then hunspell's suggestions for
    // an incorrect word; empty lines are skipped.
    QFile f(QStringLiteral(CORVANEL_FIXTURES "/spell/hunspell_answers.tsv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    SpellChecker en, fr;
    ASSERT_TRUE(en.load(Folder, QStringLiteral("en_US")));
    ASSERT_TRUE(fr.load(Folder, QStringLiteral("fr")));
    int rows = 0;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u'\t');
        ASSERT_GE(cells.size(), 3);
        // Any language cell other than fr goes to the English checker.
        const SpellChecker &checker = cells[0] == QLatin1String("fr") ? fr : en;
        const QString word = cells[1];
        EXPECT_EQ(checker.check(word), cells[2] == QLatin1String("1")) << word.toStdString();
        if (cells[2] == QLatin1String("0")) {
            // Suggestions are compared in order as a whole list; for rows marked correct any extra
            // cells are ignored.
            EXPECT_EQ(checker.suggest(word), cells.mid(3)) << word.toStdString();
        }
        ++rows;
    }
    // The fixture's row count, so a shortened file fails instead of passing on fewer checks.
    EXPECT_EQ(rows, 30);
}

TEST(SpellChecker, PersonalWordsCountAsCorrectAndAreKept)
{
    if (!haveDictionaries())
        GTEST_SKIP() << "the en_US hunspell dictionary is not installed";
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("personal.txt"));
    SpellChecker a;
    ASSERT_TRUE(a.load(Folder, QStringLiteral("en_US")));
    // Here the list is set after the dictionary; checker b below sets it before, and both orders
    // must give the same words.
    a.setPersonalList(list);
    EXPECT_FALSE(a.check(QStringLiteral("Corvanel")));
    EXPECT_TRUE(a.addPersonalWord(QStringLiteral("Corvanel")));
    // Adding a word that is already there still reports success, and the list read back below
    // holds it only once.
    EXPECT_TRUE(a.addPersonalWord(QStringLiteral("Corvanel")));
    EXPECT_TRUE(a.check(QStringLiteral("Corvanel")));
    // Another checker reads the list, before or after its dictionary.
    SpellChecker b;
    b.setPersonalList(list);
    ASSERT_TRUE(b.load(Folder, QStringLiteral("en_US")));
    EXPECT_TRUE(b.check(QStringLiteral("Corvanel")));
    EXPECT_EQ(b.personalWords(), QStringList{QStringLiteral("Corvanel")});
    // An unwritable list: the word counts for this run, the failure is told.
    SpellChecker c;
    // The folders in this path do not exist, so the list cannot be written.
    c.setPersonalList(dir.filePath(QStringLiteral("missing/folder/list.txt")));
    // Writing fails and returns false, yet the word still counts for this checker.
    EXPECT_FALSE(c.addPersonalWord(QStringLiteral("Zorblat")));
    EXPECT_TRUE(c.check(QStringLiteral("Zorblat"))); // no dictionary either: nothing is wrong
}

TEST(SpellChecker, MisspelledWordsOfATextAndMissingDictionaries)
{
    SpellChecker none;
    // A language with no dictionary in Folder fails to load and leaves the checker unloaded.
    EXPECT_FALSE(none.load(Folder, QStringLiteral("xx_NOPE")));
    EXPECT_FALSE(none.isLoaded());
    // An unloaded checker reports no misspelled words, whatever the text.
    EXPECT_TRUE(none.misspelled(u"teh recieve").empty());
    if (!haveDictionaries())
        GTEST_SKIP() << "the en_US and fr hunspell dictionaries are not installed";
    SpellChecker en;
    ASSERT_TRUE(en.load(Folder, QStringLiteral("en_US")));
    // A contraction, a number, a hyphenated word and a trailing ellipsis must not be reported;
    // only the three misspelt words are.
    const QString text = QStringLiteral("I recieve teh mail; it's 42 well-known wordz\u2026");
    std::vector<QString> missed;
    for (const SpellChecker::Miss &m : en.misspelled(text))
        missed.push_back(text.mid(m.start, m.length));
    // Misses come back in text order, each as a start and length into the text.
    EXPECT_EQ(missed, (std::vector<QString>{"recieve", "teh", "wordz"}));
    SpellChecker fr;
    ASSERT_TRUE(fr.load(Folder, QStringLiteral("fr")));
    // "ecole" lacks its accent and is the only word the French dictionary rejects.
    const QString phrase = QString::fromUtf8("Je travaille dans une ecole depuis trois ans");
    ASSERT_EQ(fr.misspelled(phrase).size(), 1u);
    EXPECT_EQ(phrase.mid(fr.misspelled(phrase)[0].start, fr.misspelled(phrase)[0].length), "ecole");
    EXPECT_TRUE(SpellChecker::systemFolders().contains(Folder));
}

} // namespace

// A full disk: the word is not kept on the disk, the failure is told, and the list written
// before is there whole.
TEST(SpellChecker, APersonalListThatCannotBeWrittenOnAFullDiskStaysAsItWas)
{
    // The test runs on a small disk that it fills partway through.
    testutil::SmallDisk disk;
    CORVANEL_NEED_SMALL_DISK(disk);
    const QString list = disk.filePath(QStringLiteral("personal.txt"));
    SpellChecker a;
    a.setPersonalList(list);
    // No dictionary is loaded, but the personal list is written all the same.
    ASSERT_TRUE(a.addPersonalWord(QStringLiteral("Corvanel")));
    const QByteArray before = testutil::readBytes(list);
    ASSERT_EQ(before, QByteArray("Corvanel\n"));
    disk.fill();
    // A word of more than 5000 characters, so the write cannot complete on the full disk.
    EXPECT_FALSE(a.addPersonalWord(QStringLiteral("Hestermoor") + QString(5000, u'x')));
    EXPECT_EQ(testutil::readBytes(list), before);
    // The list and one other file make two; a leftover temporary file would make three.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";
}
