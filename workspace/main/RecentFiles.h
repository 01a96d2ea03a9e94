#pragma once
// The recent-projects list: at most 10 full paths, most recent first, no path twice (paths
// compared without case). Kept in the program settings file, section [MRU], keys "1".."n".

#include <QStringList>

namespace corvanel
{

class IniFile;

class RecentFiles
{
  public:
    static constexpr int MaxCount = 10;

    const QStringList &paths() const { return m_paths; }
    bool isEmpty() const { return m_paths.isEmpty(); }
    int count() const { return static_cast<int>(m_paths.size()); }

    // Puts the path first; an entry naming the same path in another letter case gives way to
    // it; the oldest entry drops out beyond MaxCount. An empty path is ignored.
    void add(const QString &path);
    void clear() { m_paths.clear(); }

    // Reads [MRU] "10" down to "1", adding each path whose file exists, so that "1" ends first
    // and vanished projects drop out.
    void read(const IniFile &ini);
    // Every path [MRU] holds, "1" first, whether its file exists or not.
    static QStringList stored(const IniFile &ini);
    // Writes entry i under key i+1; keys beyond the list are left as they were.
    bool write(IniFile &ini) const;

  private:
    QStringList m_paths;
};

} // namespace corvanel
