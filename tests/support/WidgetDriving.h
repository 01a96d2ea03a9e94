#pragma once
// Driving windows as a user would, shared by the window tests.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace testutil
{

// Runs an action on the next modal window of type T as soon as it shows (a window of another
// type that is modal meanwhile, such as the one that opens it, is passed over).
template <typename T> void onNextModal(const std::function<void(T *)> &action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(w);
        }
    });
    timer->start();
}

// Runs an action on the next modal dialog as soon as it shows.
inline void onNextDialog(const std::function<void(QDialog *)> &action)
{
    onNextModal<QDialog>(action);
}

// Chooses an item of a drop-down list with the keyboard.
inline void choose(QComboBox *box, const QString &text)
{
    const int at = box->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < at; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), text);
}

} // namespace testutil
