/*
 * Keeps the recent list in memory and moves it to and from the [MRU] section of an IniFile, one
 * numbered key per entry.
 */
#include "workspace/main/RecentFiles.h"

#include "platform/ini/IniFile.h"

#include <QFileInfo>

namespace corvanel
{

namespace
{
const QString Mru = QStringLiteral("MRU");
}

void RecentFiles::add(const QString &path)
{
    if (path.isEmpty())
        return;
    // Walking backwards lets removeAt drop every matching entry without skipping the one after it.
    for (int i = count() - 1; i >= 0; --i) {
        if (m_paths[i].compare(path, Qt::CaseInsensitive) == 0)
            m_paths.removeAt(i);
    }
    m_paths.prepend(path);
    while (count() > MaxCount)
        m_paths.removeLast();
}

void RecentFiles::read(const IniFile &ini)
{
    // Keys are read from 10 down because add prepends: key 1 is added last and so ends first.
    for (int key = MaxCount; key >= 1; --key) {
        const QString path = ini.readString(Mru, QString::number(key), QString());
        if (!path.isEmpty() && QFileInfo(path).isFile())
            add(path);
    }
}

QStringList RecentFiles::stored(const IniFile &ini)
{
    QStringList paths;
    for (int key = 1; key <= MaxCount; ++key) {
        const QString path = ini.readString(Mru, QString::number(key), QString());
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

bool RecentFiles::write(IniFile &ini) const
{
    bool ok = true;
    for (int i = 0; i < count(); ++i)
        ok = ini.writeString(Mru, QString::number(i + 1), m_paths[i]) && ok;
    return ok;
}

} // namespace corvanel
