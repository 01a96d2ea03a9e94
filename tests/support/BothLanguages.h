#pragma once
// A shown window checked in both interface languages: switched to French, every text it shows
// takes the other language (the texts the translations leave alike, texts without a letter and
// the project's own data aside); switched back, every text is the English one again; and at the
// size the window gets on a 1024 x 768 screen (its own size, or the screen's when larger) every
// label, button, group title and shown choice is whole in each language.

#include "support/LanguageCheck.h"
#include "support/WholeTexts.h"

#include <QCoreApplication>
#include <QSize>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include <functional>

namespace testutil
{

// Switches the interface to French (true) or back to English (false) the way the program does.
using LanguageSwitch = std::function<void(bool french)>;

// The size a window of this size gets on a 1024 x 768 screen.
inline QSize sizeOn1024By768(const QWidget *window)
{
    return window->size().boundedTo(QSize(1024, 768));
}

// The cut texts of a window on each page of its tab widgets, each told once.
inline QStringList cutTextsOnEveryPage(QWidget *window)
{
    QStringList cut = cutTexts(window);
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(window))
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            for (const QString &c : cutTexts(window))
                if (!cut.contains(c))
                    cut << c;
        }
        tabs->setCurrentIndex(shown);
        QCoreApplication::processEvents();
    }
    return cut;
}

// The faults of a shown window in both languages, one line each, empty when there is none. The
// window is left in English at the size it gets on a 1024 x 768 screen.
inline QStringList bothLanguagesFaults(QWidget *window, const LanguageSwitch &switchTo, const QString &tsPath,
                                       const QStringList &data = {})
{
    QStringList faults;
    // The language change reaches the windows through posted events, and the layouts they ask
    // for are done by events posted in turn.
    const auto switchAndWait = [&switchTo](bool french) {
        switchTo(french);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    switchAndWait(false);
    window->resize(sizeOn1024By768(window));
    QCoreApplication::processEvents();

    // The texts in English, in French, then in English again, with no page turned in between.
    const QMap<QString, QString> english = shownTextsByPlace(window);
    switchAndWait(true);
    const QMap<QString, QString> french = shownTextsByPlace(window);
    switchAndWait(false);
    const QMap<QString, QString> back = shownTextsByPlace(window);
    for (const QString &left : textsLeftOver(english, french, textsAlikeInBothLanguages(tsPath), data))
        faults << QStringLiteral("left in English: ") + left;
    for (auto it = english.cbegin(); it != english.cend(); ++it)
        if (back.value(it.key()) != it.value())
            faults << QStringLiteral("not English again: %1: %2 -> %3")
                          .arg(it.key(), it.value(), back.value(it.key()));

    // Each page whole in each language.
    for (const QString &cut : cutTextsOnEveryPage(window))
        faults << QStringLiteral("cut in English: ") + cut;
    switchAndWait(true);
    for (const QString &cut : cutTextsOnEveryPage(window))
        faults << QStringLiteral("cut in French: ") + cut;
    switchAndWait(false);
    return faults;
}

} // namespace testutil
