#pragma once
// One check of an analysis window in both interface languages, for the tables of windows in the
// rooms' tests: at its size, which must fit a 1024 x 768 screen with a frame, every text and the
// caption are whole in English;
// switched to French at run time, no text it shows (captions, buttons, lists, the headings of its
// result tables, and what the window draws) stays English and every text is whole again; switched
// back, the English texts come back.

#include "support/GrabUtil.h"
#include "support/LanguageCheck.h"
#include "support/ScreenFit.h"
#include "support/WholeTexts.h"
#include "workspace/program/UiLanguage.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

#include <functional>

namespace analysistest
{

// What shownTextsByPlace lists, and the headings of the window's tables: the header when it is
// shown, else the first row, which the result tables keep for their headings.
inline QMap<QString, QString> textsWithHeadings(QWidget *window)
{
    QMap<QString, QString> texts = testutil::shownTextsByPlace(window);
    for (QTableView *view : window->findChildren<QTableView *>()) {
        const QAbstractItemModel *model = view->model();
        if (!model)
            continue;
        const bool header = !view->horizontalHeader()->isHidden();
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString text =
                header ? model->headerData(c, Qt::Horizontal).toString()
                       : (model->rowCount() > 0 ? model->index(0, c).data().toString() : QString());
            if (!text.isEmpty())
                texts.insert(testutil::widgetPath(view) + QStringLiteral(":heading[%1]").arg(c), text);
        }
    }
    return texts;
}

struct WindowCheck {
    // The texts that come from the project (codes, variables and their values, documents).
    QStringList data;
    // Shows page i and returns true, or returns false when the window has no page i (none: one page).
    std::function<bool(int)> showPage;
    // What the window draws rather than shows in widgets (chart titles, axes), keyed by place.
    std::function<QMap<QString, QString>()> drawn;
};

inline void expectWholeInBothLanguages(QWidget *window, const QString &name, const WindowCheck &check = {})
{
    using corvanel::UiLanguage;
    SCOPED_TRACE(name.toStdString());
    const auto texts = [&] {
        QMap<QString, QString> all = textsWithHeadings(window);
        if (check.drawn)
            all.insert(check.drawn());
        return all;
    };
    const auto wholeOnEveryPage = [&](const char *language) {
        for (int page = 0;; ++page) {
            if (check.showPage && !check.showPage(page))
                break;
            QCoreApplication::processEvents();
            EXPECT_LE(window->width(), 1024) << language << " page " << page;
            EXPECT_LE(window->height(), 768) << language << " page " << page;
            const QStringList cut = testutil::cutTexts(window) + testutil::screenFitFaults(window);
            EXPECT_TRUE(cut.isEmpty())
                << language << " page " << page << ": " << cut.join("; ").toStdString();
            testutil::grabIfAsked(*window, QStringLiteral("%1-%2-%3").arg(name, language).arg(page));
            if (!check.showPage)
                break;
        }
    };
    wholeOnEveryPage("en");
    const QMap<QString, QString> english = texts();

    UiLanguage::activate(UiLanguage::French);
    QCoreApplication::processEvents();
    const QMap<QString, QString> french = texts();
    const QStringList left = testutil::textsLeftOver(
        english, french, testutil::textsAlikeInBothLanguages(CORVANEL_TS_DIR "/corvanel_fr.ts"), check.data);
    EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
    EXPECT_EQ(english.keys(), french.keys());
    wholeOnEveryPage("fr");

    UiLanguage::activate(UiLanguage::English);
    QCoreApplication::processEvents();
    const QMap<QString, QString> back = texts();
    QStringList changed;
    for (auto it = english.cbegin(); it != english.cend(); ++it)
        if (back.value(it.key()) != it.value())
            changed << it.key() + QStringLiteral(": ") + it.value() + QStringLiteral(" -> ") +
                           back.value(it.key());
    EXPECT_TRUE(changed.isEmpty()) << changed.join(u'\n').toStdString();
    EXPECT_EQ(back.keys(), english.keys());
}

} // namespace analysistest
