#include "platform/table/MemoFile.h"
#include "platform/table/FileIo.h"

#include "platform/table/TableError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanel
{

namespace
{

quint32 be32(const unsigned char *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}
quint32 le32(const unsigned char *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
void putBe32(unsigned char *p, quint32 v)
{
    p[0] = uchar(v >> 24);
    p[1] = uchar(v >> 16);
    p[2] = uchar(v >> 8);
    p[3] = uchar(v);
}
void putLe32(unsigned char *p, quint32 v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
    p[2] = uchar(v >> 16);
    p[3] = uchar(v >> 24);
}

using fileio::preadAll;
using fileio::pwriteAll;

} // namespace

MemoFile::~MemoFile()
{
    close();
}

void MemoFile::create(const QString &path, Kind kind)
{
    QByteArray header(512, '\0');
    auto *h = reinterpret_cast<unsigned char *>(header.data());
    if (kind == Kind::Fpt) {
        putBe32(h, 512 / 64);
        h[6] = 0;
        h[7] = 64;
    } else {
        putLe32(h, 1);
    }
    QString error;
    if (!fileio::saveWholeFile(path, header, &error))
        throw TableError(QStringLiteral("Cannot create the memo file %1: %2").arg(path, error));
}

void MemoFile::open(const QString &path, Kind kind, bool writable)
{
    close();
    const QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0 && writable) {
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        writable = false;
    }
    if (fd < 0)
        throw TableError(QStringLiteral("Cannot open the memo file %1: %2").arg(path, fileio::lastError()));
    struct stat st {
    };
    unsigned char h[32] = {};
    if (::fstat(fd, &st) != 0 || st.st_size < 32 || !preadAll(fd, h, sizeof h, 0)) {
        ::close(fd);
        throw TableError(QStringLiteral("The memo file %1 is damaged: its header is incomplete").arg(path));
    }
    if (kind == Kind::Fpt) {
        m_nextFree = be32(h);
        m_blockSize = (int(h[6]) << 8) | h[7];
    } else {
        m_nextFree = le32(h);
        const int size = int(h[20]) | (int(h[21]) << 8);
        m_blockSize = (size >= 64 && size % 64 == 0) ? size : 512; // dBASE IV keeps it; dBASE III uses 512
    }
    if (m_blockSize <= 0) {
        ::close(fd);
        throw TableError(QStringLiteral("The memo file %1 is damaged: its block size is 0").arg(path));
    }
    m_fd = fd;
    m_path = path;
    m_kind = kind;
    m_size = st.st_size;
    m_writable = writable;
    // The first free block can never lie inside the header, nor be used before the file's end.
    const quint32 headerBlocks = quint32((512 + m_blockSize - 1) / m_blockSize);
    const quint32 endBlock = quint32((m_size + m_blockSize - 1) / m_blockSize);
    if (m_nextFree < headerBlocks || m_nextFree < endBlock)
        m_nextFree = qMax(headerBlocks, endBlock);
}

void MemoFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

QByteArray MemoFile::read(quint32 block, bool *binary) const
{
    if (binary)
        *binary = false;
    if (block == 0)
        return {};
    const qint64 start = qint64(block) * m_blockSize;
    const auto pastEnd = [&] {
        return TableError(QStringLiteral("The memo file %1 is damaged: a memo at block %2 lies past its end")
                              .arg(m_path)
                              .arg(block));
    };
    if (start >= m_size)
        throw pastEnd();
    if (m_kind == Kind::Fpt) {
        // One read takes the block header with the memo when it is no longer than the last one
        // read (a walk reads memos of similar sizes); a longer memo reads its remainder after.
        const qint64 guess = (qint64(m_lastLength) + 8 + 4095) / 4096 * 4096;
        const qint64 first = qMin<qint64>(m_size - start, qMax<qint64>(4096, guess));
        if (first < 8)
            throw pastEnd();
        QByteArray data(qsizetype(first), Qt::Uninitialized);
        if (!preadAll(m_fd, data.data(), first, start))
            throw pastEnd();
        const auto *h = reinterpret_cast<const unsigned char *>(data.constData());
        const quint32 type = be32(h);
        const quint32 length = be32(h + 4);
        if (qint64(length) > m_size - start - 8)
            throw pastEnd();
        if (binary)
            *binary = type != 1;
        m_lastLength = length;
        if (8 + qint64(length) <= first) {
            if (first - 8 - qint64(length) > 4096) // a short memo does not keep a large buffer
                return QByteArray(data.constData() + 8, qsizetype(length));
            data.remove(0, 8);
            data.truncate(qsizetype(length));
            return data;
        }
        QByteArray whole(qsizetype(length), Qt::Uninitialized);
        std::memcpy(whole.data(), data.constData() + 8, size_t(first - 8));
        if (!preadAll(m_fd, whole.data() + (first - 8), qint64(length) - (first - 8), start + first))
            throw pastEnd();
        return whole;
    }
    // DBT: dBASE IV block header, or dBASE III text ended by 0x1A.
    unsigned char h[8] = {};
    const qint64 avail = m_size - start;
    if (avail >= 8 && preadAll(m_fd, h, 8, start) && h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 &&
        h[3] == 0x00) {
        const quint32 length = le32(h + 4);
        if (length < 8 || qint64(length) > avail)
            throw pastEnd();
        QByteArray data(qsizetype(length - 8), Qt::Uninitialized);
        if (length > 8 && !preadAll(m_fd, data.data(), length - 8, start + 8))
            throw pastEnd();
        return data;
    }
    QByteArray out;
    qint64 pos = start;
    char buf[4096];
    while (pos < m_size) {
        const size_t n = size_t(qMin<qint64>(sizeof buf, m_size - pos));
        if (!preadAll(m_fd, buf, n, pos))
            break;
        const void *end = std::memchr(buf, 0x1A, n);
        if (end) {
            out.append(buf, static_cast<const char *>(end) - buf);
            return out;
        }
        out.append(buf, qsizetype(n));
        pos += qint64(n);
    }
    return out;
}

quint32 MemoFile::blocksAt(quint32 block) const
{
    if (block == 0)
        return 0;
    const qint64 start = qint64(block) * m_blockSize;
    if (m_kind != Kind::Fpt)
        return 1; // a DBT memo tells its length only by its end mark
    unsigned char h[8];
    if (start + 8 > m_size || !preadAll(m_fd, h, 8, start))
        throw TableError(QStringLiteral("The memo file %1 is damaged: a memo at block %2 lies past its end")
                             .arg(m_path)
                             .arg(block));
    const qint64 length = qint64(be32(h + 4));
    return quint32(qMin<qint64>((8 + length + m_blockSize - 1) / m_blockSize, 0xFFFFFFFFLL));
}

quint32 MemoFile::append(const QByteArray &data, bool binary)
{
    if (data.isEmpty())
        return 0;
    if (!m_writable)
        throw TableError(QStringLiteral("The memo file %1 is read-only").arg(m_path));
    QByteArray blockData;
    if (m_kind == Kind::Fpt) {
        blockData.resize(8);
        auto *h = reinterpret_cast<unsigned char *>(blockData.data());
        putBe32(h, binary ? 0u : 1u);
        putBe32(h + 4, quint32(data.size()));
        blockData += data;
    } else {
        blockData = data;
        blockData += "\x1A\x1A";
    }
    const qint64 blocks = (blockData.size() + m_blockSize - 1) / m_blockSize;
    if (qint64(m_nextFree) + blocks > 0xFFFFFFFFLL)
        throw TableError(QStringLiteral("The memo file %1 is full").arg(m_path));
    blockData.append(QByteArray(qsizetype(blocks * m_blockSize - blockData.size()), '\0'));
    const quint32 block = m_nextFree;
    const qint64 offset = qint64(block) * m_blockSize;
    // Data first, then the header that hands the blocks out.
    if (!pwriteAll(m_fd, blockData.constData(), size_t(blockData.size()), offset))
        throw TableError(
            QStringLiteral("Cannot write the memo file %1: %2").arg(m_path, fileio::lastError()));
    m_nextFree = quint32(block + blocks);
    m_size = qMax(m_size, offset + blockData.size());
    unsigned char h[4];
    if (m_kind == Kind::Fpt)
        putBe32(h, m_nextFree);
    else
        putLe32(h, m_nextFree);
    if (!pwriteAll(m_fd, h, 4, 0))
        throw TableError(
            QStringLiteral("Cannot write the memo file %1: %2").arg(m_path, fileio::lastError()));
    return block;
}

} // namespace corvanel
