#pragma once
// A shown window checked in both interface languages: switched to French, every text it shows
// takes the other language (the texts the translations leave alike, texts without a letter and
// the project's own data aside); switched back, every text is the English one again; and at the
// size the window gets on a 1024 x 768 screen (its own size, or the screen's when larger) every
// label, button, group title and shown choice is whole in each language; the window's smallest
// size fits that screen with a frame, and its caption is whole (support/ScreenFit.h).

#include "support/LanguageCheck.h"
#include "support/ScreenFit.h"
#include "support/WholeTexts.h"

#include <QCoreApplication>
#include <QSize>
#include <QStringList>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <functional>

namespace testutil
{

// Switches the interface to French (true) or back to English (false) the way the program does.
using LanguageSwitch = std::function<void(bool french)>;

// Lets the windows settle as they would before the user looks again: a change of language reaches
// them through posted events, and each widget whose size hint changes asks its parent for a new
// layout by an event posted in turn, one level of the window at each pass.
inline void settle()
{
    for (int pass = 0; pass < 20; ++pass)
        QCoreApplication::processEvents();
}

// The size a window of this size gets on a 1024 x 768 screen.
inline QSize sizeOn1024By768(const QWidget *window)
{
    return window->size().boundedTo(QSize(1024, 768));
}

// The tool bars of a window too narrow for their buttons: those that do not fit are put away
// behind the bar's extension button, out of sight.
inline QStringList crowdedToolBars(QWidget *window)
{
    QStringList crowded;
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        if (!bar->isVisibleTo(window))
            continue;
        for (QWidget *child : bar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
            if (child->objectName() == QLatin1String("qt_toolbar_ext_button") && child->isVisibleTo(window))
                crowded << QStringLiteral("%1: buttons put away behind the extension button (%2 wide)")
                               .arg(bar->objectName())
                               .arg(bar->width());
    }
    return crowded;
}

// The cut texts of a window on each page of its tab widgets, and its crowded tool bars, each told
// once.
inline QStringList cutTextsOnEveryPage(QWidget *window)
{
    QStringList cut = cutTexts(window) + crowdedToolBars(window);
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(window))
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            settle();
            for (const QString &c : cutTexts(window) + crowdedToolBars(window))
                if (!cut.contains(c))
                    cut << c;
        }
        tabs->setCurrentIndex(shown);
        settle();
    }
    return cut;
}

// The texts the translations leave alike, with the tool tips Qt makes of them for actions that
// have none of their own (the text without its '&' marks and a trailing "...").
inline QSet<QString> alikeTextsAndTheirTips(const QString &tsPath)
{
    QSet<QString> alike = textsAlikeInBothLanguages(tsPath);
    for (const QString &text : QSet<QString>(alike)) {
        QString tip = text;
        tip.remove(QLatin1Char('&'));
        if (tip.endsWith(QLatin1String("...")))
            tip.chop(3);
        else if (tip.endsWith(QChar(0x2026)))
            tip.chop(1);
        alike.insert(tip.trimmed());
    }
    return alike;
}

// The faults of a shown window in both languages, one line each, empty when there is none. The
// window is left in English at the size it gets on a 1024 x 768 screen.
inline QStringList bothLanguagesFaults(QWidget *window, const LanguageSwitch &switchTo, const QString &tsPath,
                                       const QStringList &data = {})
{
    QStringList faults;
    const auto switchAndWait = [&switchTo](bool french) {
        switchTo(french);
        settle();
    };
    switchAndWait(false);
    window->resize(sizeOn1024By768(window));
    settle();

    // The texts in English, in French, then in English again, with no page turned in between.
    const QMap<QString, QString> english = shownTextsByPlace(window);
    switchAndWait(true);
    const QMap<QString, QString> french = shownTextsByPlace(window);
    switchAndWait(false);
    const QMap<QString, QString> back = shownTextsByPlace(window);
    for (const QString &left : textsLeftOver(english, french, alikeTextsAndTheirTips(tsPath), data))
        faults << QStringLiteral("left in English: ") + left;
    for (auto it = english.cbegin(); it != english.cend(); ++it)
        if (back.value(it.key()) != it.value())
            faults << QStringLiteral("not English again: %1: %2 -> %3")
                          .arg(it.key(), it.value(), back.value(it.key()));

    // Each page whole in each language, the window within the screen with its whole caption.
    for (const QString &cut : cutTextsOnEveryPage(window) + screenFitFaults(window))
        faults << QStringLiteral("cut in English: ") + cut;
    switchAndWait(true);
    window->resize(sizeOn1024By768(window));
    settle();
    for (const QString &cut : cutTextsOnEveryPage(window) + screenFitFaults(window))
        faults << QStringLiteral("cut in French: ") + cut;
    switchAndWait(false);
    return faults;
}

} // namespace testutil
