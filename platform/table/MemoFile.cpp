#include "platform/table/MemoFile.h"
#include "platform/table/FileIo.h"

#include "platform/table/TableError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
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

void MemoFile::setReadAhead(qint64 bytes)
{
    m_readAhead = qMax<qint64>(0, bytes);
    m_window = QByteArray();
    m_windowStart = 0;
}

// How far after the last memo read the next may start for a new window to be read: other
// fields' memos stored between two of a walked field's.
constexpr qint64 kReadAheadGap = 16 * 1024;

const char *MemoFile::windowSpan(qint64 start, qint64 *length, bool *binary) const
{
    const auto inWindow = [&](qint64 from, qint64 n) {
        return from >= m_windowStart && from + n <= m_windowStart + m_window.size();
    };
    if (!inWindow(start, 8)) {
        // A new window only when reading goes forward from the last memo; a jump reads the
        // memo by itself.
        if (start < m_lastEnd || start - m_lastEnd > kReadAheadGap)
            return nullptr;
        const qint64 n = qMin(m_size - start, m_readAhead);
        if (n < 8)
            return nullptr;
        m_window.resize(qsizetype(n));
        if (!preadAll(m_fd, m_window.data(), n, start)) {
            m_window.clear();
            return nullptr;
        }
        m_windowStart = start;
    }
    const auto *h = reinterpret_cast<const unsigned char *>(m_window.constData() + (start - m_windowStart));
    const quint32 type = be32(h);
    const qint64 n = qint64(be32(h + 4));
    if (!inWindow(start + 8, n))
        return nullptr; // longer than what the window holds: read by itself
    if (binary)
        *binary = type != 1;
    m_lastLength = quint32(n);
    m_lastEnd = start + 8 + n;
    *length = n;
    return reinterpret_cast<const char *>(h) + 8;
}

bool MemoFile::readFromWindow(qint64 start, QByteArray *data, bool *binary) const
{
    qint64 length = 0;
    const char *p = windowSpan(start, &length, binary);
    if (!p)
        return false;
    *data = QByteArray(p, qsizetype(length));
    return true;
}

void MemoFile::readShared(quint32 block, QByteArray &out) const
{
    const qint64 previous = out.size();
    out.resize(0);
    qint64 available = 0;
    if (block == 0)
        return;
    if (m_kind != Kind::Fpt || pendingBlock(block, &available)) {
        out = read(block); // a DBT memo is read with no state kept either
        return;
    }
    const qint64 start = qint64(block) * m_blockSize;
    if (start >= m_size)
        throw pastEndError(block);
    // The first read takes as much as the memo read into out before was long and an eighth more
    // (the memos of one field are much alike); a longer memo takes a second read for the rest.
    readFpt(block, 8 + qMax<qint64>(4096, previous + previous / 8), out, nullptr);
}

void MemoFile::readFpt(quint32 block, qint64 firstRead, QByteArray &out, bool *binary) const
{
    const qint64 start = qint64(block) * m_blockSize;
    const qint64 first = qMin<qint64>(m_size - start, firstRead);
    if (first < 8)
        throw pastEndError(block);
    // One call reads the header aside and the text straight into out.
    unsigned char h[8];
    out.resize(qsizetype(first - 8));
    iovec parts[2] = {{h, 8}, {out.data(), std::size_t(first - 8)}};
    ssize_t got = -1;
    do
        got = ::preadv(m_fd, parts, 2, start);
    while (got < 0 && errno == EINTR);
    if (got < 8 || (got < first && !preadAll(m_fd, out.data() + (got - 8), first - got, start + got)))
        throw pastEndError(block);
    const quint32 type = be32(h);
    const qint64 length = qint64(be32(h + 4));
    if (length > m_size - start - 8)
        throw pastEndError(block);
    if (binary)
        *binary = type != 1;
    if (8 + length > first) {
        out.resize(qsizetype(length));
        if (!preadAll(m_fd, out.data() + (first - 8), 8 + length - first, start + first))
            throw pastEndError(block);
    }
    out.resize(qsizetype(length));
}

TableError MemoFile::pastEndError(quint32 block) const
{
    return TableError(QStringLiteral("The memo file %1 is damaged: a memo at block %2 lies past its end")
                          .arg(m_path)
                          .arg(block));
}

void MemoFile::readAppend(quint32 block, QByteArray &out) const
{
    const qint64 start = qint64(block) * m_blockSize;
    qint64 available = 0;
    if (block != 0 && m_kind == Kind::Fpt && m_readAhead > 0 && start < m_size &&
        !pendingBlock(block, &available)) {
        qint64 length = 0;
        if (const char *p = windowSpan(start, &length, nullptr)) {
            out.append(p, qsizetype(length));
            return;
        }
    }
    out.append(read(block));
}

void MemoFile::close()
{
    m_window = QByteArray();
    m_windowStart = 0;
    m_lastEnd = 0;
    m_bulk = false;
    m_bulkData.clear(); // not written: a table that closes writes its pending memos first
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
    qint64 available = 0;
    if (const char *p = pendingBlock(block, &available)) {
        // Appended in bulk and not written yet: read from memory, as the blocks were made.
        if (m_kind == Kind::Fpt) {
            if (available < 8)
                throw pastEndError(block);
            const auto *h = reinterpret_cast<const unsigned char *>(p);
            const qint64 length = qint64(be32(h + 4));
            if (8 + length > available)
                throw pastEndError(block);
            if (binary)
                *binary = be32(h) != 1;
            return QByteArray(p + 8, qsizetype(length));
        }
        const void *end = std::memchr(p, 0x1A, size_t(available));
        return QByteArray(p, end ? static_cast<const char *>(end) - p : qsizetype(available));
    }
    if (start >= m_size)
        throw pastEndError(block);
    if (m_kind == Kind::Fpt) {
        if (m_readAhead > 0) {
            QByteArray data;
            if (readFromWindow(start, &data, binary))
                return data;
        }
        // One read takes the block header with the memo when it is no longer than the last one
        // read (a walk reads memos of similar sizes); a longer memo reads its remainder after.
        const qint64 guess = (qint64(m_lastLength) + 8 + 4095) / 4096 * 4096;
        QByteArray data;
        readFpt(block, qMax<qint64>(4096, guess), data, binary);
        m_lastLength = quint32(data.size());
        m_lastEnd = start + 8 + data.size();
        if (data.capacity() - data.size() > 4096) // a short memo does not keep a large buffer
            data.squeeze();
        return data;
    }
    // DBT: dBASE IV block header, or dBASE III text ended by 0x1A.
    unsigned char h[8] = {};
    const qint64 avail = m_size - start;
    if (avail >= 8 && preadAll(m_fd, h, 8, start) && h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 &&
        h[3] == 0x00) {
        const quint32 length = le32(h + 4);
        if (length < 8 || qint64(length) > avail)
            throw pastEndError(block);
        QByteArray data(qsizetype(length - 8), Qt::Uninitialized);
        if (length > 8 && !preadAll(m_fd, data.data(), length - 8, start + 8))
            throw pastEndError(block);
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
    qint64 available = 0;
    if (const char *p = pendingBlock(block, &available)) {
        if (available < 8)
            throw pastEndError(block);
        const qint64 length = qint64(be32(reinterpret_cast<const unsigned char *>(p) + 4));
        return quint32((8 + length + m_blockSize - 1) / m_blockSize);
    }
    unsigned char h[8];
    if (start + 8 > m_size || !preadAll(m_fd, h, 8, start))
        throw pastEndError(block);
    const qint64 length = qint64(be32(h + 4));
    return quint32(qMin<qint64>((8 + length + m_blockSize - 1) / m_blockSize, 0xFFFFFFFFLL));
}

void MemoFile::checkRoom(qint64 blocks) const
{
    if (qint64(m_nextFree) + blocks > 0xFFFFFFFFLL)
        throw TableError(QStringLiteral("The memo file %1 is full").arg(m_path));
}

quint32 MemoFile::append(const QByteArray &data, bool binary)
{
    if (data.isEmpty())
        return 0;
    if (!m_writable)
        throw TableError(QStringLiteral("The memo file %1 is read-only").arg(m_path));
    const qsizetype stored = m_kind == Kind::Fpt ? 8 + data.size() : data.size() + 2;
    const qint64 blocks = (stored + m_blockSize - 1) / m_blockSize;
    checkRoom(blocks);
    // The blocks: FPT's header (type and length) and the data, or DBT's data and end marks, then
    // zeros to the end of the last block.
    const auto fill = [&](QByteArray &out) {
        const qsizetype at = out.size();
        const qsizetype size = at + qsizetype(blocks * m_blockSize);
        if (size > out.capacity()) // resize() alone grows to the exact size, copying every time
            out.reserve(qMax(size, 2 * out.capacity()));
        out.resize(size);
        char *p = out.data() + at;
        if (m_kind == Kind::Fpt) {
            auto *h = reinterpret_cast<unsigned char *>(p);
            putBe32(h, binary ? 0u : 1u);
            putBe32(h + 4, quint32(data.size()));
            std::memcpy(p + 8, data.constData(), size_t(data.size()));
        } else {
            std::memcpy(p, data.constData(), size_t(data.size()));
            p[data.size()] = 0x1A;
            p[data.size() + 1] = 0x1A;
        }
        std::memset(p + stored, 0, size_t(blocks * m_blockSize - stored));
    };
    const quint32 block = m_nextFree;
    if (m_bulk) {
        if (m_bulkData.isEmpty())
            m_bulkFrom = block;
        fill(m_bulkData);
        m_nextFree = quint32(block + blocks);
        return block;
    }
    QByteArray blockData;
    fill(blockData);
    const qint64 offset = qint64(block) * m_blockSize;
    // Data first, then the header that hands the blocks out.
    if (!pwriteAll(m_fd, blockData.constData(), size_t(blockData.size()), offset))
        throw TableError(
            QStringLiteral("Cannot write the memo file %1: %2").arg(m_path, fileio::lastError()));
    m_nextFree = quint32(block + blocks);
    m_size = qMax(m_size, offset + blockData.size());
    writeNextFree();
    return block;
}

// Writes the header's next free block (after the blocks it hands out).
void MemoFile::writeNextFree()
{
    unsigned char h[4];
    if (m_kind == Kind::Fpt)
        putBe32(h, m_nextFree);
    else
        putLe32(h, m_nextFree);
    if (!pwriteAll(m_fd, h, 4, 0))
        throw TableError(
            QStringLiteral("Cannot write the memo file %1: %2").arg(m_path, fileio::lastError()));
}

void MemoFile::beginBulk()
{
    if (!m_writable)
        throw TableError(QStringLiteral("The memo file %1 is read-only").arg(m_path));
    m_bulk = true;
}

void MemoFile::flushBulk()
{
    if (m_bulkData.isEmpty())
        return;
    const qint64 offset = qint64(m_bulkFrom) * m_blockSize;
    const qint64 size = m_bulkData.size();
    const bool written = pwriteAll(m_fd, m_bulkData.constData(), size_t(size), offset);
    m_bulkData.resize(0); // the buffer is kept for the next blocks
    if (!written) {
        // The blocks were never handed out on the disk: the header still ends before them.
        m_nextFree = m_bulkFrom;
        throw TableError(
            QStringLiteral("Cannot write the memo file %1: %2").arg(m_path, fileio::lastError()));
    }
    m_size = qMax(m_size, offset + size);
    writeNextFree();
}

void MemoFile::endBulk()
{
    flushBulk();
    m_bulk = false;
    m_bulkData = QByteArray();
}

const char *MemoFile::pendingBlock(quint32 block, qint64 *available) const
{
    if (m_bulkData.isEmpty() || block < m_bulkFrom)
        return nullptr;
    const qint64 at = qint64(block - m_bulkFrom) * m_blockSize;
    *available = qMax<qint64>(0, m_bulkData.size() - at);
    return m_bulkData.constData() + qMin<qint64>(at, m_bulkData.size());
}

} // namespace corvanel
