#pragma once
// A small file system of our own for the full-disk tests: a tmpfs mounted on a temporary folder
// (root only; the test skips with a message elsewhere), which fill() fills to the last byte.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testutil
{

class SmallDisk
{
  public:
    explicit SmallDisk(int kilobytes = 512)
    {
        if (::geteuid() != 0) {
            m_why = QStringLiteral("full-disk tests need root to mount a small tmpfs");
            return;
        }
        if (!m_dir.isValid()) {
            m_why = QStringLiteral("no temporary folder for the small disk");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) !=
            0) {
            m_why =
                QStringLiteral("cannot mount a tmpfs here: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    std::string whyNot() const { return m_why.toStdString(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    // Takes every free block (a filler file grows until the file system refuses a byte).
    void fill()
    {
        const QByteArray name = QFile::encodeName(filePath(QStringLiteral(".filler")));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        static const char block[4096] = {};
        for (size_t chunk = sizeof block; chunk > 0; chunk /= 2)
            while (::write(fd, block, chunk) == ssize_t(chunk)) {
            }
        ::close(fd);
    }
    // Gives the space back.
    void release() { QFile::remove(filePath(QStringLiteral(".filler"))); }

  private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

} // namespace testutil

#define CORVANEL_NEED_SMALL_DISK(disk)                                                                       \
    if (!(disk).mounted())                                                                                   \
    GTEST_SKIP() << (disk).whyNot()
