#pragma once
// Pictures of windows for looking at their layout: saved only when CORVANEL_GRAB_DIR names a
// folder.

#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <initializer_list>

namespace testutil
{

inline void grabIfAsked(QWidget &w, const QString &name)
{
    const QString folder = qEnvironmentVariable("CORVANEL_GRAB_DIR");
    if (!folder.isEmpty())
        w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Several windows in one picture, each where it stands on the screen (later ones on top).
inline void grabWindowsIfAsked(std::initializer_list<QWidget *> windows, const QString &name)
{
    const QString folder = qEnvironmentVariable("CORVANEL_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QRect all;
    for (QWidget *w : windows)
        all = all.united(w->frameGeometry());
    QImage picture(all.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    for (QWidget *w : windows)
        p.drawPixmap(w->geometry().topLeft() - all.topLeft(), w->grab());
    p.end();
    picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace testutil
