// The keys of the main window, its document and the notes window pressed as a user presses them:
// on an X server with a window manager, typed by xdotool and read by Qt's xcb platform, whose key
// bindings are the desktop's (on X11 the system's redo key is Ctrl+Shift+Z, and Ctrl+Y is the
// program's own). The offscreen platform of the other tests binds the keys otherwise, so these
// tests run only under tests/support/run-under-x.sh, which CTest uses for them.

#include "WholeProgram.h"
#include "platform/richtext/RichEditor.h"
#include "support/KeyClashes.h"
#include "workspace/coding/ui/KeepNote.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <functional>

using namespace corvanel;

namespace
{

// Waits, handling events, until done holds or 5 s have passed.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Keys typed by the X server into the window that has the focus, e.g. "ctrl+y".
void press(const QString &keys)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}),
              0)
        << keys.toStdString();
    QTest::qWait(50);
}

void type(const QString &text)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                            QStringLiteral("20"), text}),
              0);
    QTest::qWait(50);
}

// Shows the window in front, with the focus in widget.
bool focusIn(QWidget *window, QWidget *widget)
{
    window->show();
    window->raise();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    widget->setFocus();
    return waitFor([widget] { return widget->hasFocus(); });
}

class StandardKeys : public testutil::WholeProgram
{
  protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the keys are checked on an X server: run through tests/support/run-under-x.sh";
        WholeProgram::SetUp();
    }
    QString documentText() const { return main->TheMemo->toPlainText(); }
};

} // namespace

// In the document, Ctrl+Z undoes and both Ctrl+Y and the system's Ctrl+Shift+Z redo, again and
// again; Ctrl+F and Ctrl+H open the find and replace windows, F3 the notes.
TEST_F(StandardKeys, DocumentUndoRedoFindReplaceAndNotes)
{
    RichEditor *memo = main->TheMemo;
    ASSERT_TRUE(focusIn(main.get(), memo));
    QTextCursor start(memo->document());
    memo->setTextCursor(start);
    const QString before = documentText();
    type(QStringLiteral("Zq"));
    ASSERT_TRUE(waitFor([&] { return documentText() == "Zq" + before; }));
    for (const char *redo : {"ctrl+y", "ctrl+shift+z", "ctrl+y"}) {
        press(QStringLiteral("ctrl+z"));
        EXPECT_TRUE(waitFor([&] { return documentText() == before; })) << "ctrl+z before " << redo;
        press(QLatin1String(redo));
        EXPECT_TRUE(waitFor([&] { return documentText() == "Zq" + before; })) << redo << " redoes";
    }
    EXPECT_TRUE(testutil::keyClashes(main.get()).isEmpty())
        << testutil::keyClashes(main.get()).join(QLatin1Char('\n')).toStdString();

    press(QStringLiteral("ctrl+f"));
    const auto shown = [this](const char *name) {
        auto *w = main->findChild<QWidget *>(QLatin1String(name));
        return w && w->isVisible();
    };
    EXPECT_TRUE(waitFor([&] { return shown("FindDialog2"); })) << "Ctrl+F: Find";
    if (auto *find = main->findChild<QWidget *>(QStringLiteral("FindDialog2")))
        find->hide();
    ASSERT_TRUE(focusIn(main.get(), memo));
    press(QStringLiteral("ctrl+h"));
    EXPECT_TRUE(waitFor([&] { return shown("FindDialog"); })) << "Ctrl+H: Replace";
    if (auto *replace = main->findChild<QWidget *>(QStringLiteral("FindDialog")))
        replace->hide();
    ASSERT_TRUE(focusIn(main.get(), memo));
    press(QStringLiteral("F3"));
    EXPECT_TRUE(waitFor([] { return KeepNote && KeepNote->isVisible(); })) << "F3: Notes";
}

// In the notes, Ctrl+Z undoes and Ctrl+Y (the hidden Redo) and Ctrl+Shift+Z redo; Ctrl+A and
// Ctrl+X cut everything, Ctrl+V brings it back, Ctrl+F asks for the text to find.
TEST_F(StandardKeys, NotesUndoRedoCutPasteAndFind)
{
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Notes1")));
    ASSERT_NE(KeepNote, nullptr);
    RichEditor *memo = KeepNote->Memo1;
    ASSERT_TRUE(focusIn(KeepNote, memo));
    memo->clear();
    const auto text = [memo] { return memo->toPlainText(); };
    type(QStringLiteral("ab"));
    ASSERT_TRUE(waitFor([&] { return text() == "ab"; }));
    // The Edit menu dropped down once: its states are those of that moment.
    KeepNote->EditMenuPopup();
    for (const char *redo : {"ctrl+y", "ctrl+shift+z", "ctrl+y"}) {
        press(QStringLiteral("ctrl+z"));
        EXPECT_TRUE(waitFor([&] { return text().isEmpty(); })) << "ctrl+z before " << redo;
        press(QLatin1String(redo));
        EXPECT_TRUE(waitFor([&] { return text() == "ab"; })) << redo << " redoes";
    }
    EXPECT_TRUE(testutil::keyClashes(KeepNote).isEmpty())
        << testutil::keyClashes(KeepNote).join(QLatin1Char('\n')).toStdString();

    press(QStringLiteral("ctrl+a"));
    press(QStringLiteral("ctrl+x"));
    EXPECT_TRUE(waitFor([&] { return text().isEmpty(); })) << "Ctrl+A, Ctrl+X";
    press(QStringLiteral("ctrl+v"));
    EXPECT_TRUE(waitFor([&] { return text() == "ab"; })) << "Ctrl+V";
    prompts->textAnswers = {QStringLiteral("b")};
    press(QStringLiteral("ctrl+f"));
    EXPECT_TRUE(waitFor([&] { return memo->selectedPlainText() == "b"; })) << "Ctrl+F";
}
