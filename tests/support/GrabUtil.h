#pragma once
// Pictures of windows for looking at their layout: saved only when CORVANEL_GRAB_DIR names a
// folder.

#include <QString>
#include <QWidget>

namespace testutil
{

inline void grabIfAsked(QWidget &w, const QString &name)
{
    const QString folder = qEnvironmentVariable("CORVANEL_GRAB_DIR");
    if (!folder.isEmpty())
        w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace testutil
