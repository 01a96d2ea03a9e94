#pragma once
// Run-time switching of the user-interface language. Languages are known by the Windows
// primary language numbers the settings file keeps: 9 English (the source texts), 12 French.
// Activating a language installs or removes the program's translations; Qt then sends every
// window a LanguageChange event and each window sets its texts again.

#include <QList>
#include <QString>

namespace corvanel
{

class UiLanguage
{
  public:
    static constexpr int English = 9;
    static constexpr int French = 12;

    struct Entry {
        int id;
        QString name; // in its own language
    };
    // The languages offered, English first.
    static QList<Entry> available();
    // The active language number.
    static int active();
    // Switches the interface; throws std::runtime_error when the language is not offered or
    // its translations cannot be loaded (the interface then stays as it was).
    static void activate(int id);
    // Where the translations are looked for (a resource folder by default).
    static QString translationFolder();
    static void setTranslationFolder(const QString &folder);
};

} // namespace corvanel
