/*
 * Checks the French translation two ways. readTs parses the Qt Linguist .ts source into one
 * Message per translation element. The first test requires each entry to be finished, non-empty
 * and to keep its source's %N placeholders. The French fixture points UiLanguage at the
 * translations in the :/i18n resources and switches to French. The second test then asks
 * QCoreApplication::translate for known texts in the contexts the program uses, and the fixture
 * switches back to English afterwards.
 */
#include "workspace/program/UiLanguage.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// One entry per translation element; type holds that element's type attribute and is empty for a
// finished entry.
struct Message {
    QString context, source, translation, type;
};

// Returns an empty list when the file cannot be opened, which the caller's ASSERT then reports.
// The context carries over from the last name element read, and m restarts at each message so no
// earlier source remains.
QList<Message> readTs(const QString &path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            m = Message{context, {}, {}, {}};
        else if (xml.name() == QLatin1String("source"))
            m.source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            // The attribute is taken before readElementText, which moves the reader past the
            // element and its attributes.
            m.type = xml.attributes().value(QLatin1String("type")).toString();
            m.translation = xml.readElementText();
            messages << m;
        }
    }
    // A malformed file fails the test here, but the entries read before the error are still
    // returned and checked.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

// Sorted so that a translation may reorder its arguments: "%2 de %1" and "%1 of %2" both give "%1
// %2". Duplicates are kept, so "%1 %1" does not match "%1".
QStringList placeholders(const QString &text)
{
    static const QRegularExpression arg(QStringLiteral("%\\d+"));
    QStringList found;
    for (auto it = arg.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found.sort();
    return found;
}

class French : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The resource folder is set before French is activated.
        UiLanguage::setTranslationFolder(QStringLiteral(":/i18n"));
        UiLanguage::activate(UiLanguage::French);
    }
    // Restores English so that tests run after this one see untranslated texts.
    void TearDown() override { UiLanguage::activate(UiLanguage::English); }
};

} // namespace

TEST(Translations, EveryFrenchEntryIsFinishedAndKeepsItsPlaceholders)
{
    // CORVANEL_TS_DIR is a macro that expands to a string literal, so it joins the file name at
    // compile time.
    const QList<Message> messages = readTs(QStringLiteral(CORVANEL_TS_DIR "/corvanel_fr.ts"));
    ASSERT_FALSE(messages.isEmpty());
    for (const Message &m : messages) {
        const std::string where = (m.context + QStringLiteral(" / ") + m.source).toStdString();
        // Any type attribute, such as unfinished or obsolete, fails the entry and names its
        // context and source.
        EXPECT_TRUE(m.type.isEmpty()) << where << " is " << m.type.toStdString();
        EXPECT_FALSE(m.translation.isEmpty()) << where;
        EXPECT_EQ(placeholders(m.translation).join(u' ').toStdString(),
                  placeholders(m.source).join(u' ').toStdString())
            << where;
    }
}

TEST_F(French, TextsAreFoundInTheContextsTheProgramAsksIn)
{
    struct Case {
        const char *context, *source, *french;
    };
    // The contexts are either namespace-qualified class names or a plain name such as "Users".
    // QPlatformTheme is the context Qt looks up for its standard buttons.
    const Case cases[] = {
        {"corvanel::TMain", "&Exit", "&Quitter"},
        {"corvanel::TProgress2", "Execute", "Ex\u00e9cuter"},
        {"Users", "Cannot read the project settings file %1",
         "Impossible de lire le fichier de param\u00e8tres du projet %1"},
        {"Users", "The log-on setting of %1 cannot be read",
         "Le param\u00e8tre d'ouverture de session de %1 est illisible"},
        // Qt's own texts: the buttons of every question and message box
        {"QPlatformTheme", "&Yes", "&Oui"},
        {"QPlatformTheme", "&No", "&Non"},
        {"QPlatformTheme", "Cancel", "Annuler"},
    };
    // An empty or wrong result names the context and source that were asked.
    for (const Case &c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source).toStdString(), c.french)
            << c.context << " / " << c.source;
}
