/*
 * Packs files into zip archives and restores archives into a folder through a journaled swap that
 * can be finished after a crash. WriteArchive hands each file to libzip through a BlockDeflater
 * source, which deflates 1 MB blocks on worker threads and feeds libzip the compressed stream in
 * order. A restore goes through ReadArchiveDirectory, which refuses bad names, links, folders,
 * duplicates and oversize archives. The UnpackedArchive constructor then unpacks into the "new"
 * subfolder of a hidden .restore-* folder inside the target, and moveIntoPlace writes the RESTORE
 * journal, moves old files into "old" and moves the new ones in. RecoverArchiveRestores completes
 * any restore whose journal was written whole and removes the leftover folders. The two step hooks
 * let a caller run code between the steps of writing and restoring.
 */
#include "platform/archive/ZipArchive.h"

#include "platform/text/Cpus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace corvanel
{

namespace
{

// The messages' translation context.
struct ZipText {
    Q_DECLARE_TR_FUNCTIONS(ZipArchive)
};

// Turns a libzip error code, as zip_open reports it when it returns no archive, into libzip's
// message; the error struct is set up and finished around the lookup.
QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// The message of the last error recorded on an open archive handle.
QString archiveErrorText(zip_t *za)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(za)));
}

// Closes a read-only archive when the reader leaves.
struct ReadHandle {
    zip_t *za = nullptr;
    ~ReadHandle()
    {
        // zip_discard closes the handle without writing anything, which suits a read-only archive.
        if (za)
            zip_discard(za);
    }
};

zip_t *openForReading(const QString &archive)
{
    int code = 0;
    // ZIP_CHECKCONS asks libzip to check the archive's consistency while opening.
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    // An open failing with ZIP_ER_EXISTS is shown as a name held twice; every other failure
    // carries libzip's own message.
    if (!za && code == ZIP_ER_EXISTS)
        throw ArchiveError(
            ZipText::tr("The archive %1 holds a file name twice; it is not restored.").arg(archive));
    if (!za)
        throw ArchiveError(
            ZipText::tr("%1 cannot be read as a zip archive: %2").arg(archive, zipErrorText(code)));
    return za;
}

// A name that can be joined onto the target folder as is: not empty, not "." or "..", and without
// a slash, backslash, colon or control character. For example "a/b", "C:x" and ".." are refused,
// while "NOTES.TXT" passes.
bool isBareName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            return false;
    }
    return true;
}

// Refuses entries whose stored attributes mark a link, a special file or a folder. Unix entries
// keep their mode in the top 16 bits of the external attributes; for other systems 0x10 is the DOS
// directory attribute.
void checkEntryKind(zip_t *za, zip_uint64_t index, const QString &name)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // Without readable attributes there is nothing to check, and the entry passes.
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0)
        return;
    const bool dosFolder = (attributes & 0x10u) != 0 && opsys != ZIP_OPSYS_UNIX;
    if (opsys == ZIP_OPSYS_UNIX) {
        const unsigned mode = attributes >> 16;
        const unsigned type = mode & S_IFMT;
        if (type == S_IFLNK)
            throw ArchiveError(
                ZipText::tr("The archive entry \"%1\" is a link; the archive is not restored.").arg(name));
        // A Unix type of 0, where no type bits are stored, is let through like a regular file.
        if (type != 0 && type != S_IFREG)
            throw ArchiveError(
                ZipText::tr("The archive entry \"%1\" is not a plain file; the archive is not restored.")
                    .arg(name));
    }
    if (dosFolder)
        throw ArchiveError(
            ZipText::tr("The archive entry \"%1\" is a folder; the archive is not restored.").arg(name));
}

// Names inside each hidden restore folder: unpacked files wait in "new", replaced files go to
// "old", and the journal lists the entries once everything is unpacked. The journal's first line
// must be the header.
const QString NewFolder = QStringLiteral("new");
const QString OldFolder = QStringLiteral("old");
const QString JournalName = QStringLiteral("RESTORE");
const QByteArray JournalHeader = "CORVANEL RESTORE 1";

// Function-local statics, so each hook exists on first use; they are empty until set, and callers
// test them before calling.
std::function<void()> &restoreHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()> &writeHook()
{
    static std::function<void()> hook;
    return hook;
}

// Runs the restore hook, if one is set, between the steps of moveIntoPlace, so a caller can act
// between any two steps.
void restoreStep()
{
    if (restoreHook())
        restoreHook()();
}

// Why an unpacked file could not be written into the folder: the folder's fault, never the
// archive's (a full disk says so and where).
QString unpackWriteFailure(const QString &folder, int code)
{
    const QString shown = QDir::toNativeSeparators(folder);
    // ENOSPC is a full disk and EDQUOT an exhausted quota; both get the message that says the
    // archive is intact.
    if (code == ENOSPC || code == EDQUOT)
        return ZipText::tr("There is no room left on the disk of the folder %1 to unpack the archive; "
                           "nothing is restored. The archive itself is not damaged.")
            .arg(shown);
    return ZipText::tr("No file can be written in the folder %1 (%2); nothing is restored.")
        .arg(shown, QString::fromLocal8Bit(std::strerror(code)));
}

bool renameFile(const QString &from, const QString &to)
{
    // On POSIX, rename replaces an existing target in one step. It returns false on failure and
    // leaves errno set, which moveIntoPlace's failure path reads.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The entry names of a restore journal written whole; none when it is cut short or names
// anything but a bare file name.
std::optional<QStringList> readRestoreJournal(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The empty piece after the trailing newline matches neither the header nor any entry line, so
    // it is ignored.
    const QList<QByteArray> lines = f.readAll().split('\n');
    // The header must come first and a line reading exactly "end" must be present. A journal cut
    // short before "end" yields nothing.
    if (lines.value(0) != JournalHeader || !lines.contains("end"))
        return std::nullopt;
    QStringList names;
    for (const QByteArray &line : lines) {
        if (!line.startsWith("entry\t"))
            continue;
        // mid(6) skips the "entry" tag and its tab.
        const QString name = QString::fromUtf8(line.mid(6));
        // A single bad name throws the whole journal away, so recovery never renames through a
        // path.
        if (!isBareName(name))
            return std::nullopt;
        names << name;
    }
    return names;
}

// A file deflated in blocks on several threads, read by the archive writer as entry data that is
// compressed already. Each block is primed with the 32 KB of the file before it and ends on a
// byte boundary (a sync flush; the last one ends the stream), so the blocks join into one
// deflate stream that every inflater reads, hardly bigger than one pass over the file would
// make. The writer reads the blocks in order while the workers deflate the next ones; at most
// a few blocks per worker wait in memory. The checksum is made of the blocks' own.
class BlockDeflater
{
  public:
    // Blocks are 1 MB each, so a 2.5 MB file gives 3 blocks, the last one 0.5 MB long. Window is
    // deflate's largest back-reference distance, so a 32 KB dictionary lets a block refer back as
    // far as a single pass could.
    static constexpr qint64 BlockSize = qint64(1) << 20;
    static constexpr int Window = 32768;

    // The thread count is raised to at least 1, and the path is encoded once for the system calls.
    BlockDeflater(const QString &path, int level, int threads)
        : m_path(QFile::encodeName(path)), m_level(level), m_threads(qMax(1, threads))
    {
        // m_error keeps the last failure for ZIP_SOURCE_ERROR and is finished in the destructor.
        zip_error_init(&m_error);
    }
    ~BlockDeflater()
    {
        // stop joins the workers before the members they use are destroyed.
        stop();
        zip_error_fini(&m_error);
    }
    BlockDeflater(const BlockDeflater &) = delete;
    BlockDeflater &operator=(const BlockDeflater &) = delete;

    // The libzip source over the file; the source owns this object.
    static zip_int64_t callback(void *userdata, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto *self = static_cast<BlockDeflater *>(userdata);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            // start first stops any earlier run, so a repeated OPEN begins again from block 0.
            return self->start() ? 0 : -1;
        case ZIP_SOURCE_READ:
            // READ returns the number of bytes given, and 0 once every block has been handed out.
            return self->read(static_cast<char *>(data), length);
        case ZIP_SOURCE_CLOSE:
            self->stop();
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->m_error);
            if (!st)
                return -1;
            zip_stat_init(st);
            // STAT can come before OPEN, so the file is statted on its own when start has not done
            // it yet.
            if (!self->m_statted && !self->statFile())
                return -1;
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_MTIME;
            st->size = zip_uint64_t(self->m_size);
            // Reporting deflate as the method goes with the source's data being compressed
            // already.
            st->comp_method = ZIP_CM_DEFLATE;
            st->mtime = self->m_mtime;
            // The CRC and compressed size are summed as read hands out blocks, so they are
            // reported only after the last block has been taken.
            if (self->m_done) {
                st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
                st->crc = zip_uint32_t(self->m_crc);
                st->comp_size = zip_uint64_t(self->m_compressed);
            }
            return sizeof(*st);
        }
        case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
            auto *attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &self->m_error);
            if (!attributes)
                return -1;
            // Deflated at the maximum level (bits 1 and 2 of the entry's flags: 1 0) or not.
            attributes->valid |= ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
            attributes->general_purpose_bit_flags = self->m_level >= 8 ? 0x0002 : 0x0000;
            attributes->general_purpose_bit_mask = 0x0006;
            return 0;
        }
        case ZIP_SOURCE_ERROR:
            // Copies m_error into the buffer that libzip supplies.
            return zip_error_to_data(&self->m_error, data, length);
        case ZIP_SOURCE_FREE:
            // The source owns this object: once zip_source_function succeeds, only this command
            // deletes it.
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                  ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
        default:
            // Any other command is refused with ZIP_ER_OPNOTSUPP.
            zip_error_set(&self->m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

  private:
    // One block's deflated bytes together with the CRC and length of its own uncompressed bytes.
    // It can instead carry a failure, which read turns into the source's error.
    struct Block {
        QByteArray bytes;
        quint32 crc = 0;
        qint64 length = 0; // uncompressed
        int failure = 0;   // a zip error code
        int systemError = 0;
    };

    bool statFile()
    {
        struct stat st;
        if (::stat(m_path.constData(), &st) != 0) {
            zip_error_set(&m_error, ZIP_ER_OPEN, errno);
            return false;
        }
        // Records the size and time without opening the file; start takes them again from the open
        // descriptor.
        m_size = qint64(st.st_size);
        m_mtime = st.st_mtime;
        m_statted = true;
        return true;
    }

    bool start()
    {
        stop();
        m_fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            zip_error_set(&m_error, ZIP_ER_OPEN, errno);
            return false;
        }
        struct stat st;
        if (::fstat(m_fd, &st) != 0) {
            zip_error_set(&m_error, ZIP_ER_READ, errno);
            return false;
        }
        m_size = qint64(st.st_size);
        m_mtime = st.st_mtime;
        m_statted = true;
        // The block count is the size divided by BlockSize, rounded up and at least 1. An empty
        // file still gets one block of length 0, whose Z_FINISH writes the end of the stream.
        m_blocks = qMax<qint64>(1, (m_size + BlockSize - 1) / BlockSize);
        m_nextToDeflate = 0;
        m_nextToRead = 0;
        m_ready.clear();
        m_stopping = false;
        m_done = false;
        // crc32 with no data gives the starting CRC value.
        m_crc = quint32(crc32(0, nullptr, 0));
        m_compressed = 0;
        m_current = Block();
        m_offset = 0;
        // There are never more workers than blocks; for example, a 3-block file on 8 CPUs starts 3
        // workers.
        const int workers = int(qMin<qint64>(m_threads, m_blocks));
        for (int i = 0; i < workers; ++i)
            m_workers.emplace_back([this] { work(); });
        return true;
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The flag is set under the lock so that a worker waiting on m_wake sees it when
            // woken. A worker in the middle of deflating finishes its block first.
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_workers)
            t.join();
        m_workers.clear();
        // Blocks that were deflated but never read are dropped, and the descriptor is closed after
        // the last pread.
        m_ready.clear();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Blocks are taken in order; a worker waits while too many finished blocks wait for the
    // writer.
    void work()
    {
        // A worker takes block i only while i < nextToRead + 2 × threads. With 4 threads and the
        // writer about to read block 10, workers may take blocks up to 17, which bounds the memory
        // held.
        const qint64 ahead = qint64(m_threads) * 2;
        for (;;) {
            qint64 index;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] {
                    return m_stopping ||
                           (m_nextToDeflate < m_blocks && m_nextToDeflate < m_nextToRead + ahead);
                });
                if (m_stopping)
                    return;
                // The index is taken under the lock, so each block is deflated exactly once.
                index = m_nextToDeflate++;
            }
            Block block = deflateBlock(index);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Blocks are kept by index, so read takes them in order whatever order they finish
                // in.
                m_ready.emplace(index, std::move(block));
            }
            m_wake.notify_all();
        }
    }

    Block deflateBlock(qint64 index) const
    {
        Block block;
        const qint64 from = index * BlockSize;
        // Block 0 has no dictionary. Any later block also reads the 32 KB before it; for example,
        // block 1 starts at 1048576 and reads from 1015808.
        const qint64 primed = index == 0 ? 0 : qMin<qint64>(Window, from);
        // Only the last block can be shorter; for a 2.5 MB file, block 2 holds 524288 bytes.
        block.length = qMin(BlockSize, m_size - from);
        QByteArray input(qsizetype(primed + block.length), Qt::Uninitialized);
        qint64 got = 0;
        while (got < input.size()) {
            const ssize_t n =
                ::pread(m_fd, input.data() + got, size_t(input.size() - got), off_t(from - primed + got));
            if (n < 0 && errno == EINTR)
                continue;
            // n == 0 means the end of the file came before the expected length.
            if (n <= 0) {
                // A file that shrank while it was read is as bad as a failed read.
                block.failure = ZIP_ER_READ;
                block.systemError = n < 0 ? errno : EIO;
                return block;
            }
            got += n;
        }
        const auto *data = reinterpret_cast<const Bytef *>(input.constData());
        // The CRC covers only the block's own bytes, not the dictionary, so the CRCs of all blocks
        // chain over the whole file.
        block.crc = quint32(crc32(0, data + primed, uInt(block.length)));
        z_stream z{};
        // Negative window bits give raw deflate, with no zlib header or trailer, which is the form
        // a zip entry holds.
        if (deflateInit2(&z, m_level, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
            block.failure = ZIP_ER_MEMORY;
            return block;
        }
        // The dictionary lets back-references reach into the previous block's tail, so the joined
        // stream compresses almost as well as a single pass.
        if (primed > 0)
            deflateSetDictionary(&z, data, uInt(primed));
        const bool last = index == m_blocks - 1;
        // deflateBound plus 64 bytes leaves room for the flush marker; the loop below doubles the
        // buffer if that is still not enough.
        block.bytes.resize(qsizetype(deflateBound(&z, uLong(block.length)) + 64));
        z.next_in = const_cast<Bytef *>(data + primed);
        z.avail_in = uInt(block.length);
        qint64 out = 0;
        for (;;) {
            z.next_out = reinterpret_cast<Bytef *>(block.bytes.data() + out);
            z.avail_out = uInt(block.bytes.size() - out);
            // Only the last block uses Z_FINISH and sets the final-block bit. The others end with
            // Z_SYNC_FLUSH on a byte boundary, so the blocks joined end to end form one valid
            // stream.
            const int r = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
            // out counts the bytes written so far across all the calls to deflate.
            out = block.bytes.size() - qint64(z.avail_out);
            if (r == Z_STREAM_ERROR) {
                block.failure = ZIP_ER_INTERNAL;
                break;
            }
            // A flushed block is complete when deflate leaves output space unused; the last block
            // is complete only at Z_STREAM_END.
            if (last ? r == Z_STREAM_END : z.avail_out > 0)
                break;
            block.bytes.resize(block.bytes.size() * 2);
        }
        deflateEnd(&z);
        // Trims the buffer to the bytes actually produced.
        block.bytes.resize(qsizetype(out));
        return block;
    }

    // Copies bytes from the current block and, once it is used up, waits for the next block in
    // index order. It returns fewer than length bytes only after the last block.
    zip_int64_t read(char *out, zip_uint64_t length)
    {
        zip_uint64_t given = 0;
        while (given < length) {
            if (m_offset == m_current.bytes.size()) {
                if (m_nextToRead == m_blocks)
                    break;
                {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    // The writer can get ahead of the workers, so it waits until the block with
                    // the next index is ready.
                    m_wake.wait(lock, [&] { return m_ready.count(m_nextToRead) > 0; });
                    auto it = m_ready.find(m_nextToRead);
                    m_current = std::move(it->second);
                    m_ready.erase(it);
                    ++m_nextToRead;
                }
                // Advancing m_nextToRead opens room for the workers to take further blocks.
                m_wake.notify_all();
                m_offset = 0;
                if (m_current.failure != 0) {
                    // A block's failure becomes the source's error, carrying the system errno that
                    // the block recorded.
                    zip_error_set(&m_error, m_current.failure, m_current.systemError);
                    return -1;
                }
                if (writeHook())
                    writeHook()();
                // crc32_combine joins the running CRC with the block's CRC given the block's
                // length, so the result equals a CRC over the whole file.
                m_crc = quint32(crc32_combine(m_crc, m_current.crc, z_off_t(m_current.length)));
                m_compressed += m_current.bytes.size();
                // Once the last block is taken, STAT starts reporting the CRC and compressed size.
                if (m_nextToRead == m_blocks)
                    m_done = true;
                continue;
            }
            const zip_uint64_t n =
                qMin<zip_uint64_t>(length - given, zip_uint64_t(m_current.bytes.size() - m_offset));
            std::memcpy(out + given, m_current.bytes.constData() + m_offset, size_t(n));
            given += n;
            m_offset += qsizetype(n);
        }
        return zip_int64_t(given);
    }

    QByteArray m_path;
    int m_level;
    int m_threads;
    zip_error_t m_error;
    int m_fd = -1;
    bool m_statted = false;
    qint64 m_size = 0;
    time_t m_mtime = 0;
    qint64 m_blocks = 0;
    bool m_done = false;
    quint32 m_crc = 0;
    qint64 m_compressed = 0;
    Block m_current;
    qsizetype m_offset = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::thread> m_workers;
    // Finished blocks waiting for the writer, keyed by index. These, the two counters and
    // m_stopping are shared with the workers and accessed under m_mutex.
    std::map<qint64, Block> m_ready;
    qint64 m_nextToDeflate = 0;
    qint64 m_nextToRead = 0;
    bool m_stopping = false;
};

} // namespace

void SetRestoreStepHook(std::function<void()> hook)
{
    // The hooks are process-wide; setting an empty function turns a hook off.
    restoreHook() = std::move(hook);
}

void SetArchiveWriteStepHook(std::function<void()> hook)
{
    writeHook() = std::move(hook);
}

// Finishes or clears the hidden restore folders left in folder and returns the number of restores
// it finished. Symbolic links and folders held by a running program are skipped. A folder without
// a whole journal never had its old files moved, so it is only removed.
int RecoverArchiveRestores(const QString &folder)
{
    const QDir dir(folder);
    int finished = 0;
    const QStringList restores =
        dir.entryList({QStringLiteral(".restore-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : restores) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isSymLink() || IsHeldByRunningProgram(path))
            continue;
        const QDir restore(path);
        if (const std::optional<QStringList> entries = readRestoreJournal(restore.filePath(JournalName))) {
            // The journal was written once every file was unpacked whole: the restore is finished
            // (a file still unpacked takes its name; one moved in already stays).
            const QDir unpacked(restore.filePath(NewFolder));
            bool whole = true;
            for (const QString &entry : *entries)
                if (unpacked.exists(entry) && !renameFile(unpacked.filePath(entry), dir.filePath(entry)))
                    whole = false;
            // Syncing makes the renames reach the disk before the restore folder is removed.
            SyncFolder(folder);
            if (!whole)
                continue; // kept for a later try; nothing is lost meanwhile
            ++finished;
        }
        // Also reached for restore folders without a readable journal.
        RemoveStaleFolder(path);
    }
    return finished;
}

// Adds each file under its bare name and overwrites any entry of the same name, including entries
// already in an existing archive opened by ZIP_CREATE. The level is clamped to 1..9.
void WriteArchive(const QString &archive, const QStringList &files, int level)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &code);
    if (!za)
        throw ArchiveError(
            ZipText::tr("The archive %1 cannot be written: %2").arg(archive, zipErrorText(code)));
    // Discarding drops every change, so a failed call leaves any existing archive as it was.
    const auto fail = [za](const QString &message) {
        zip_discard(za);
        throw ArchiveError(message);
    };
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable())
            fail(ZipText::tr("The file %1 cannot be read.").arg(file));
        // The file is deflated here, on every usable CPU, and handed to libzip compressed.
        auto *deflater = new BlockDeflater(file, qBound(1, level, 9), UsableCpuCount());
        // Once this succeeds the source owns the deflater, so the deflater is deleted here only
        // when creating the source fails.
        zip_source_t *source = zip_source_function(za, &BlockDeflater::callback, deflater);
        if (!source) {
            delete deflater;
            fail(ZipText::tr("The file %1 cannot be read: %2").arg(file, archiveErrorText(za)));
        }
        const QByteArray name = info.fileName().toUtf8();
        const zip_int64_t index =
            zip_file_add(za, name.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source that zip_file_add refuses stays with the caller; freeing it deletes the
            // deflater through ZIP_SOURCE_FREE.
            zip_source_free(source);
            fail(ZipText::tr("The file %1 cannot be added to the archive: %2")
                     .arg(file, archiveErrorText(za)));
        }
        // The entry's compression is set to deflate at the same clamped level the deflater uses.
        if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE,
                                     zip_uint32_t(qBound(1, level, 9))) != 0)
            fail(archiveErrorText(za));
        // A plain file readable by everyone, as unzip recreates it.
        zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFREG | 0644u) << 16);
    }
    // libzip writes a temporary file beside the archive and renames it at the end.
    if (zip_close(za) != 0) {
        // The message is read before zip_discard frees the handle.
        const QString message = archiveErrorText(za);
        zip_discard(za);
        throw ArchiveError(ZipText::tr("The archive %1 cannot be written: %2").arg(archive, message));
    }
}

// Checks every entry before anything is unpacked and returns them in the archive's index order,
// which the unpacker relies on. Names are compared in upper case, so "a.txt" and "A.TXT" count as
// the same name.
std::vector<ArchiveEntry> ReadArchiveDirectory(const QString &archive, qint64 sizeCap)
{
    ReadHandle handle;
    handle.za = openForReading(archive);
    zip_t *za = handle.za;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    std::vector<ArchiveEntry> entries;
    QSet<QString> seen;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // ZIP_FL_ENC_GUESS lets libzip decide the encoding of names not marked as UTF-8.
        if (zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw ArchiveError(
                ZipText::tr("The archive %1 is damaged: %2").arg(archive, archiveErrorText(za)));
        const QString name = QString::fromUtf8(st.name);
        // A trailing slash or backslash marks a folder entry.
        if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
            throw ArchiveError(
                ZipText::tr("The archive entry \"%1\" is a folder; the archive is not restored.").arg(name));
        if (!isBareName(name))
            throw ArchiveError(
                ZipText::tr("The archive entry \"%1\" is not a bare file name; the archive is not restored.")
                    .arg(name));
        checkEntryKind(za, zip_uint64_t(i), name);
        const QString key = name.toUpper();
        if (seen.contains(key))
            throw ArchiveError(
                ZipText::tr("The archive holds \"%1\" twice; the archive is not restored.").arg(name));
        seen.insert(key);
        if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_CRC))
            throw ArchiveError(ZipText::tr("The archive %1 is damaged: %2").arg(archive, name));
        total += qint64(st.size);
        // Each entry and the running sum must stay within the cap; with a cap of 100, two entries
        // of 60 bytes fail on the second. These sizes come from the headers and are counted again
        // while unpacking.
        if (qint64(st.size) > sizeCap || total > sizeCap)
            throw ArchiveError(
                ZipText::tr("The archive %1 unpacks to more than %2 bytes; it is not restored.")
                    .arg(archive)
                    .arg(sizeCap));
        entries.push_back({name, qint64(st.size), quint32(st.crc), int(st.comp_method)});
    }
    return entries;
}

UnpackedArchive::UnpackedArchive(const QString &archive, const QString &targetFolder, qint64 sizeCap)
    : m_target(QDir(targetFolder).absolutePath())
{
    // The directory is read first, so a refused archive creates nothing in the target folder.
    m_entries = ReadArchiveDirectory(archive, sizeCap);
    if (!QFileInfo(m_target).isDir())
        throw ArchiveError(ZipText::tr("The folder %1 does not exist.").arg(m_target));
    // The work folder sits inside the target, so the later renames stay on one file system.
    m_temp = std::make_unique<QTemporaryDir>(m_target + QStringLiteral("/.restore-XXXXXX"));
    if (!m_temp->isValid() || !QDir(m_temp->path()).mkdir(NewFolder) ||
        !QDir(m_temp->path()).mkdir(OldFolder))
        throw ArchiveError(ZipText::tr("No file can be written in the folder %1.").arg(m_target));
    m_hold.hold(m_temp->path());
    const QDir unpacked(QDir(m_temp->path()).filePath(NewFolder));

    ReadHandle handle;
    handle.za = openForReading(archive);
    qint64 total = 0;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    // Index i opens archive entry i, which matches the order ReadArchiveDirectory returned.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const ArchiveEntry &entry = m_entries[i];
        zip_file_t *zf = zip_fopen_index(handle.za, zip_uint64_t(i), 0);
        if (!zf)
            throw ArchiveError(ZipText::tr("The archive entry \"%1\" cannot be read: %2")
                                   .arg(entry.name, archiveErrorText(handle.za)));
        // The name has been checked as bare, so the file lands in "new" and nowhere else.
        const int out = ::open(QFile::encodeName(unpacked.filePath(entry.name)).constData(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out < 0) {
            const int code = errno;
            zip_fclose(zf);
            throw ArchiveError(unpackWriteFailure(m_target, code));
        }
        qint64 written = 0;
        QString failure;   // the archive's fault
        int writeCode = 0; // the folder's: the unpacked copy could not be written
        for (;;) {
            const zip_int64_t n = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) {
                failure = QString::fromUtf8(zip_error_strerror(zip_file_get_error(zf)));
                break;
            }
            if (n == 0)
                break;
            written += n;
            total += n;
            // Counted, not taken from the headers, which may lie.
            if (written > entry.size || total > sizeCap) {
                failure = ZipText::tr("more bytes than the archive declares");
                break;
            }
            if (!WriteWhole(out, buffer.constData(), n)) {
                writeCode = errno;
                break;
            }
        }
        zip_fclose(zf);
        // An entry that ends early counts as damaged as well.
        if (failure.isEmpty() && writeCode == 0 && written != entry.size)
            failure = ZipText::tr("fewer bytes than the archive declares");
        // On the disk before the journal that names it.
        if (failure.isEmpty() && writeCode == 0 && ::fsync(out) != 0)
            writeCode = errno;
        // A close error is kept only when nothing failed before it.
        if (::close(out) != 0 && failure.isEmpty() && writeCode == 0)
            writeCode = errno;
        // A write failure is reported before any archive damage. On a throw the members already
        // built, m_temp among them, are destroyed, and QTemporaryDir removes its folder by
        // default.
        if (writeCode != 0)
            throw ArchiveError(unpackWriteFailure(m_target, writeCode));
        if (!failure.isEmpty())
            throw ArchiveError(
                ZipText::tr("The archive entry \"%1\" is damaged (%2); the archive is not restored.")
                    .arg(entry.name, failure));
    }
    adoptFolderCase();
}

// An entry whose name matches a present file exactly keeps its name. Otherwise, a present file
// whose name matches ignoring case gives the unpacked copy its spelling, so the copy replaces that
// file instead of sitting beside it. For example, "notes.txt" becomes "NOTES.TXT".
void UnpackedArchive::adoptFolderCase()
{
    const QDir folder(m_target);
    const QStringList present =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QDir unpacked(QDir(m_temp->path()).filePath(NewFolder));
    for (ArchiveEntry &entry : m_entries) {
        if (present.contains(entry.name))
            continue;
        for (const QString &name : present) {
            if (name.compare(entry.name, Qt::CaseInsensitive) != 0)
                continue;
            // Both paths lie inside "new", so the rename only changes the copy's spelling.
            if (!renameFile(unpacked.filePath(entry.name), unpacked.filePath(name)))
                throw ArchiveError(ZipText::tr("No file can be written in the folder %1.").arg(m_target));
            entry.name = name;
            break;
        }
    }
}

// Destroying m_temp removes the restore folder, including the old copies set aside in "old".
UnpackedArchive::~UnpackedArchive() = default;

// The paths come in the same order as m_entries, which moveIntoPlace indexes in parallel.
QStringList UnpackedArchive::targetPaths() const
{
    QStringList paths;
    for (const ArchiveEntry &entry : m_entries)
        paths.append(m_target + QLatin1Char('/') + entry.name);
    return paths;
}

QStringList UnpackedArchive::existingTargets() const
{
    QStringList existing;
    for (const QString &path : targetPaths()) {
        // isSymLink also catches a dangling link, for which exists() is false.
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            existing.append(path);
    }
    return existing;
}

void UnpackedArchive::moveIntoPlace()
{
    adoptFolderCase(); // a file that came meanwhile
    const QStringList targets = targetPaths();
    for (const QString &path : targets) {
        const QFileInfo info(path);
        // A folder in the way is refused before the journal exists, so nothing has been moved yet.
        if (info.isDir() && !info.isSymLink())
            throw ArchiveError(ZipText::tr("%1 is a folder; the archive is not restored.").arg(path));
    }
    const QDir work(m_temp->path());
    const QDir unpacked(work.filePath(NewFolder));
    const QDir aside(work.filePath(OldFolder));
    {
        // The journal names the final spellings after case adoption and is replaced atomically, so
        // recovery sees either a whole journal or none. From this point on, RecoverArchiveRestores
        // would finish the restore.
        QByteArray text = JournalHeader + "\n";
        for (const ArchiveEntry &entry : m_entries)
            text += "entry\t" + entry.name.toUtf8() + "\n";
        text += "end\n";
        QString why;
        if (!ReplaceFileAtomically(work.filePath(JournalName), text, &why))
            throw ArchiveError(ZipText::tr("No file can be written in the folder %1: %2").arg(m_target, why));
        restoreStep();
    }
    // The old files step aside, then the new ones move in; a failure puts the old ones back.
    QStringList setAside, movedIn;
    const auto fail = [&](const QString &target) {
        // errno is taken before the renames back can change it.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        for (const QString &name : std::as_const(movedIn))
            renameFile(QDir(m_target).filePath(name), unpacked.filePath(name));
        for (const QString &name : std::as_const(setAside))
            renameFile(aside.filePath(name), QDir(m_target).filePath(name));
        // Removing the journal stops recovery from moving the new files in after a failure.
        QFile::remove(work.filePath(JournalName));
        SyncFolder(m_target);
        throw ArchiveError(ZipText::tr("%1 cannot be replaced: %2").arg(target, why));
    };
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const QString &name = m_entries[i].name;
        const QFileInfo target(targets[int(i)]);
        // A missing target has nothing to set aside.
        if (!target.exists() && !target.isSymLink())
            continue;
        if (!renameFile(targets[int(i)], aside.filePath(name)))
            fail(targets[int(i)]);
        setAside << name;
        restoreStep();
    }
    // Every old file is out of the way before any new one moves in, so a failure part way can put
    // back exactly what moved.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const QString &name = m_entries[i].name;
        if (!renameFile(unpacked.filePath(name), targets[int(i)]))
            fail(targets[int(i)]);
        movedIn << name;
        restoreStep();
    }
    // Syncing first makes sure the moves reach the disk before the journal disappears.
    SyncFolder(m_target);
    QFile::remove(work.filePath(JournalName));
}

} // namespace corvanel
