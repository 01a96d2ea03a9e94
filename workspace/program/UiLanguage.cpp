/*
 * Switches the interface language by installing Qt translators kept in file-scope state: g_program
 * for the program's own texts and, when one is found, g_qt for Qt's standard texts. activate loads
 * the new translators before it removes the old ones, so a failed load throws while the previous
 * language is still installed. English is the source language and needs only the removal.
 */
#include "workspace/program/UiLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <stdexcept>

namespace corvanel
{

namespace
{

// Changes only once a switch has fully succeeded, so active() never reports a language whose
// translators failed to load.
int g_active = UiLanguage::English;
QString g_folder = QStringLiteral(":/i18n");
std::unique_ptr<QTranslator> g_program;
std::unique_ptr<QTranslator> g_qt; // Qt's own texts (standard buttons), when installed

// Uninstalls and deletes both translators and resets each pointer, so a second call does nothing.
void removeTranslators()
{
    if (g_program) {
        QCoreApplication::removeTranslator(g_program.get());
        g_program.reset();
    }
    if (g_qt) {
        QCoreApplication::removeTranslator(g_qt.get());
        g_qt.reset();
    }
}

} // namespace

QList<UiLanguage::Entry> UiLanguage::available()
{
    return {{English, QStringLiteral("English")}, {French, QStringLiteral("Fran\u00e7ais")}};
}

int UiLanguage::active()
{
    return g_active;
}

QString UiLanguage::translationFolder()
{
    return g_folder;
}

void UiLanguage::setTranslationFolder(const QString &folder)
{
    g_folder = folder;
}

void UiLanguage::activate(int id)
{
    if (id == English) {
        removeTranslators();
        g_active = English;
        return;
    }
    if (id != French)
        throw std::runtime_error("language " + std::to_string(id) + " is not offered");

    auto program = std::make_unique<QTranslator>();
    // The program's translation is required: without it the call throws before anything already
    // installed is touched.
    if (!program->load(QStringLiteral("corvanel_fr"), g_folder))
        throw std::runtime_error("cannot load the French translation");
    // Qt's own texts: those built into the program, else the ones installed with Qt.
    auto qt = std::make_unique<QTranslator>();
    // The installed Qt copy is tried only when the program's own folder has none. Finding neither
    // is not an error; Qt's texts then stay in English.
    const bool haveQt =
        qt->load(QStringLiteral("qtbase_fr"), g_folder) ||
        qt->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));

    // Old translators go only now, after both loads, so the interface switches in one step.
    removeTranslators();
    g_program = std::move(program);
    QCoreApplication::installTranslator(g_program.get());
    if (haveQt) {
        g_qt = std::move(qt);
        QCoreApplication::installTranslator(g_qt.get());
    }
    g_active = French;
}

} // namespace corvanel
