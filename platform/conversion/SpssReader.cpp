/*
 * Reads SPSS files with readstat on a worker thread, while the caller pulls records one at a time.
 * The worker's callbacks build the columns, gather value labels by set name and collect complete
 * records into batches. Those batches go to a queue bounded in depth, so the worker blocks
 * whenever the reader falls behind. open starts the worker and waits until the dictionary is
 * published or the parse has ended. transfer takes batches off the queue and hands out their
 * records one by one, and close stops and joins the worker. A system file is first checked by
 * CheckSystemFileDictionary and is then read through SavFile, which can supply a missing case
 * count. One mutex and condition variable guard the queue, the flags, the result and the error
 * shared by the two threads.
 */
#include "platform/conversion/SpssReader.h"
#include "platform/conversion/SavCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <readstat.h>

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace corvanel
{

namespace
{

constexpr std::size_t BatchSize = 256; // records handed over at a time
// Besides the batch being served and the one being filled, at most 8 × 256 = 2048 records wait in
// the queue.
constexpr std::size_t QueueDepth = 8;  // batches read ahead at most

// Seconds from 14 October 1582 to 30 December 1899.
constexpr double SpssEpochDays = 115859.0;

// Numeric label keys use the shortest text that reads back as the same double, so 1.0 becomes "1"
// and 2.5 becomes "2.5".
QString numberKey(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Integer and float values widen to double; any other type yields 0, so callers test for the
// string class first.
double numericValue(readstat_value_t value)
{
    switch (readstat_value_type(value)) {
    case READSTAT_TYPE_INT8:
        return readstat_int8_value(value);
    case READSTAT_TYPE_INT16:
        return readstat_int16_value(value);
    case READSTAT_TYPE_INT32:
        return readstat_int32_value(value);
    case READSTAT_TYPE_FLOAT:
        return readstat_float_value(value);
    case READSTAT_TYPE_DOUBLE:
        return readstat_double_value(value);
    default:
        return 0;
    }
}

// Drops only trailing spaces, not tabs; a null pointer gives an empty string, and the rest is
// decoded as UTF-8.
QString trimmedRight(const char *s)
{
    if (!s)
        return {};
    std::size_t n = std::strlen(s);
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return QString::fromUtf8(s, qsizetype(n));
}

// The file as readstat reads it, through our own I/O: an uncompressed system file whose header
// leaves the case count at -1 gets the count its data size gives (readstat would read no case
// of such a file; compressed files it reads to the end by itself).
struct SavFile {
    int fd = -1;
    bool patched = false;
    // The patched case count as four little-endian bytes, laid over bytes 80 to 83 of every read
    // that covers them.
    char count[4] = {};

    static constexpr qint64 CountOffset = 80;

    static qint32 le32(const unsigned char *p)
    {
        return qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
    }

    // The case count of an uncompressed file from its size: the data are whole cases after the
    // dictionary termination record (999, 0).
    void findCaseCount()
    {
        // 84 bytes reach just past the count word at byte 80.
        unsigned char h[84];
        // Only "$FL2" files are considered, and since le32 reads little-endian, a big-endian
        // layout code fails the check below and leaves the file unpatched.
        if (pread(fd, h, sizeof h, 0) != qint64(sizeof h) || std::memcmp(h, "$FL2", 4) != 0)
            return;
        const qint32 layout = le32(h + 64);
        const qint32 caseSize = le32(h + 68);
        // A patch is made only when the word at 72 is 0, the count at 80 is -1 and the case size
        // is positive.
        if ((layout != 2 && layout != 3) || le32(h + 72) != 0 || le32(h + 80) != -1 || caseSize <= 0)
            return;
        const qint64 size = lseek(fd, 0, SEEK_END);
        // The case size is counted in 8-byte slots.
        const qint64 caseBytes = qint64(caseSize) * 8;
        static const unsigned char end[8] = {0xE7, 0x03, 0, 0, 0, 0, 0, 0};
        // Tries the largest possible case count first and keeps the first k whose termination
        // record lies exactly k cases before the end. Example: a case size of 2 (16 bytes) and a
        // file of 1000 bytes start at k = (1000 - 184) / 16 = 51, which looks for the marker at
        // byte 176.
        for (qint64 k = (size - 176 - 8) / caseBytes; k >= 0; --k) {
            unsigned char marker[8];
            const qint64 at = size - k * caseBytes - 8;
            if (at >= 176 && pread(fd, marker, 8, at) == 8 && std::memcmp(marker, end, 8) == 0) {
                // The count must fit a non-negative int32, otherwise the header is left unpatched.
                if (k > 0x7FFFFFFF)
                    return;
                const quint32 n = quint32(k);
                count[0] = char(n & 0xFF);
                count[1] = char((n >> 8) & 0xFF);
                count[2] = char((n >> 16) & 0xFF);
                count[3] = char((n >> 24) & 0xFF);
                patched = true;
                return;
            }
        }
    }

    // After the case-count scan, the file offset is set back to 0, because the scan's lseek to the
    // end moved it.
    static int onOpen(const char *path, void *ctx)
    {
        auto *self = static_cast<SavFile *>(ctx);
        self->fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (self->fd < 0)
            return -1;
        self->findCaseCount();
        lseek(self->fd, 0, SEEK_SET);
        return self->fd;
    }
    // Resets fd to -1, so the second call made after parsing closes nothing and returns 0.
    static int onClose(void *ctx)
    {
        auto *self = static_cast<SavFile *>(ctx);
        const int r = self->fd >= 0 ? ::close(self->fd) : 0;
        self->fd = -1;
        return r;
    }
    static readstat_off_t onSeek(readstat_off_t offset, readstat_io_flags_t whence, void *ctx)
    {
        const int how = whence == READSTAT_SEEK_SET   ? SEEK_SET
                        : whence == READSTAT_SEEK_CUR ? SEEK_CUR
                                                      : SEEK_END;
        return lseek(static_cast<SavFile *>(ctx)->fd, offset, how);
    }
    // Notes the offset before reading so that any part of bytes 80 to 83 inside the read can be
    // overwritten. Example: 32 bytes read from offset 64 get buf[16..19] replaced by count[0..3].
    static ssize_t onRead(void *buf, size_t nbyte, void *ctx)
    {
        auto *self = static_cast<SavFile *>(ctx);
        const qint64 from = lseek(self->fd, 0, SEEK_CUR);
        const ssize_t got = ::read(self->fd, buf, nbyte);
        if (self->patched && got > 0 && from < CountOffset + 4 && from + got > CountOffset)
            for (qint64 i = std::max(from, CountOffset); i < std::min<qint64>(from + got, CountOffset + 4);
                 ++i)
                static_cast<char *>(buf)[i - from] = self->count[i - CountOffset];
        return got;
    }
    // Progress is not reported; the handler always succeeds.
    static readstat_error_t onUpdate(long, readstat_progress_handler, void *, void *) { return READSTAT_OK; }
};

} // namespace

// Compares only the leading letters, upper-cased, so "sdate10" gives "SDATE" and "TIME8" gives
// "TIME", which is not in the list.
bool IsSpssDateFormat(const QString &format)
{
    static const QRegularExpression word(QStringLiteral("^[A-Za-z]+"));
    const QString kind = word.match(format).captured(0).toUpper();
    static const QStringList dates = {
        QStringLiteral("DATE"),  QStringLiteral("ADATE"),    QStringLiteral("EDATE"), QStringLiteral("JDATE"),
        QStringLiteral("SDATE"), QStringLiteral("DATETIME"), QStringLiteral("MOYR"),  QStringLiteral("QYR"),
        QStringLiteral("WKYR"),  QStringLiteral("YMDHMS")};
    return dates.contains(kind);
}

struct SpssReader::Impl {
    QString path;
    std::vector<ConversionColumn> columns;
    // For each column, the name of its value-label set; an empty string means none.
    std::vector<std::string> labelSetOf;
    std::map<std::string, std::vector<std::pair<QString, QString>>> labelSets;
    // -1 until readstat reports a count in its metadata.
    qint64 rows = -1;
    int varCount = 0;

    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<std::vector<ConversionValue>>> queue;
    bool dictionaryReady = false;
    bool finished = false;
    // stop is set by the reader to make the worker give up; queue, flags, result and error are
    // read and written under mutex.
    bool stop = false;
    int result = ConversionOk;
    QString error;

    // Worker side.
    std::vector<std::vector<ConversionValue>> batch;
    std::vector<ConversionValue> row;
    std::vector<bool> isDate;

    // Reader side.
    std::vector<std::vector<ConversionValue>> serving;
    std::size_t served = 0;

    // Must be called with no worker running; open closes any previous worker first. Columns and
    // labels are reset by run on the new thread.
    void start()
    {
        queue.clear();
        serving.clear();
        served = 0;
        dictionaryReady = finished = stop = false;
        result = ConversionOk;
        error.clear();
        worker = std::thread([this] { run(); });
    }

    // Sets stop under the lock and wakes a worker blocked in pushBatch, which then makes onValue
    // abort the parse; the join waits for run to finish. Does nothing when no thread was started.
    void halt()
    {
        if (!worker.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        changed.notify_all();
        worker.join();
    }

    // Called on the worker when the variables are all known.
    void publishDictionary()
    {
        // The columns are complete before dictionaryReady is set under the lock, so a reader woken
        // by it sees the final columns and value labels.
        if (dictionaryReady)
            return;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const auto it = labelSets.find(labelSetOf[i]);
            if (!labelSetOf[i].empty() && it != labelSets.end())
                columns[i].valueLabels = it->second;
        }
        isDate.assign(columns.size(), false);
        for (std::size_t i = 0; i < columns.size(); ++i)
            isDate[i] = columns[i].kind == ColumnKind::Date;
        row.assign(columns.size(), ConversionValue());
        {
            std::lock_guard<std::mutex> lock(mutex);
            dictionaryReady = true;
        }
        changed.notify_all();
    }

    // Hands the batch over; false when the reader asked to stop.
    bool pushBatch()
    {
        // Blocks while 8 batches are queued; this back-pressure bounds memory to what the reader
        // has not yet taken.
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return stop || queue.size() < QueueDepth; });
        if (stop)
            return false;
        queue.push_back(std::move(batch));
        // Leaves the moved-from batch in a known empty state for reuse.
        batch.clear();
        lock.unlock();
        changed.notify_all();
        return true;
    }

    void run()
    {
        columns.clear();
        labelSetOf.clear();
        labelSets.clear();
        rows = -1;
        varCount = 0;
        batch.clear();
        readstat_parser_t *parser = readstat_parser_init();
        readstat_set_metadata_handler(parser, &Impl::onMetadata);
        readstat_set_variable_handler(parser, &Impl::onVariable);
        readstat_set_value_label_handler(parser, &Impl::onValueLabel);
        readstat_set_value_handler(parser, &Impl::onValue);
        readstat_set_error_handler(parser, &Impl::onError);
        const QByteArray file = QFile::encodeName(path);
        readstat_error_t err;
        // Portable files use readstat's own I/O; all other extensions are parsed as system files
        // through SavFile.
        if (QFileInfo(path).suffix().compare(QLatin1String("por"), Qt::CaseInsensitive) == 0) {
            err = readstat_parse_por(parser, file.constData(), this);
        } else {
            SavFile io;
            readstat_set_open_handler(parser, &SavFile::onOpen);
            readstat_set_close_handler(parser, &SavFile::onClose);
            readstat_set_seek_handler(parser, &SavFile::onSeek);
            readstat_set_read_handler(parser, &SavFile::onRead);
            readstat_set_update_handler(parser, &SavFile::onUpdate);
            readstat_set_io_ctx(parser, &io);
            err = readstat_parse_sav(parser, file.constData(), this);
            // Closes the descriptor in case the parser left it open; the call is harmless when it
            // was already closed.
            SavFile::onClose(&io);
        }
        readstat_parser_free(parser);

        bool stopped;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopped = stop;
        }
        // A final partial batch is handed over only after a successful parse that was not stopped.
        if (err == READSTAT_OK && !batch.empty() && !stopped)
            pushBatch();
        // A file without values never reaches onValue, so its dictionary is published here.
        if (err == READSTAT_OK)
            publishDictionary();
        std::lock_guard<std::mutex> lock(mutex);
        if (err != READSTAT_OK) {
            // A stop or user abort counts as stopped with no message; otherwise the readstat
            // message is shown, with the first onError text in parentheses.
            if (stopped || err == READSTAT_ERROR_USER_ABORT) {
                result = ConversionStopped;
            } else {
                result = err == READSTAT_ERROR_OPEN ? ConversionOpenFailed : ConversionBadFile;
                const QString why = QString::fromUtf8(readstat_error_message(err));
                error =
                    QCoreApplication::translate("Conversion", "The SPSS file %1 cannot be read: %2")
                        .arg(QDir::toNativeSeparators(path),
                             error.isEmpty() ? why : why + QStringLiteral(" (") + error + QLatin1Char(')'));
            }
        }
        // Both flags are set so that open stops waiting even after a failure; the lock taken above
        // is held through the notify.
        finished = true;
        dictionaryReady = true;
        changed.notify_all();
    }

    static int onMetadata(readstat_metadata_t *metadata, void *ctx)
    {
        auto *self = static_cast<Impl *>(ctx);
        // For system files this count can come from SavFile's patched header.
        self->rows = readstat_get_row_count(metadata);
        self->varCount = readstat_get_var_count(metadata);
        return READSTAT_HANDLER_OK;
    }

    static int onVariable(int index, readstat_variable_t *variable, const char *valLabels, void *ctx)
    {
        auto *self = static_cast<Impl *>(ctx);
        ConversionColumn c;
        c.name = QString::fromUtf8(readstat_variable_get_name(variable));
        const char *label = readstat_variable_get_label(variable);
        c.label = label ? QString::fromUtf8(label) : QString();
        const char *format = readstat_variable_get_format(variable);
        c.format = format ? QString::fromUtf8(format) : QString();
        // Takes the trailing width and optional decimals: "F8.2" gives 8 and 2, "A20" gives 20,
        // and "DATE11" gives 11 and 0.
        static const QRegularExpression widthDecimals(QStringLiteral("(\\d+)(?:\\.(\\d+))?$"));
        const QRegularExpressionMatch m = widthDecimals.match(c.format);
        if (readstat_variable_get_type_class(variable) == READSTAT_TYPE_CLASS_STRING) {
            c.kind = ColumnKind::Text;
            // The format's width counts characters; the storage width rounds up to 8 bytes.
            c.width =
                m.hasMatch() ? m.captured(1).toInt() : int(readstat_variable_get_storage_width(variable));
        } else {
            c.kind = IsSpssDateFormat(c.format) ? ColumnKind::Date : ColumnKind::Number;
            c.width = m.hasMatch() ? m.captured(1).toInt() : 8;
            c.decimals = m.hasMatch() ? m.captured(2).toInt() : 0;
        }
        // Variables must arrive in index order; any gap or repeat aborts the parse.
        if (std::size_t(index) != self->columns.size())
            return READSTAT_HANDLER_ABORT;
        self->columns.push_back(std::move(c));
        self->labelSetOf.emplace_back(valLabels ? valLabels : "");
        return READSTAT_HANDLER_OK;
    }

    static int onValueLabel(const char *valLabels, readstat_value_t value, const char *label, void *ctx)
    {
        auto *self = static_cast<Impl *>(ctx);
        // String keys lose trailing spaces; labels on system-missing numbers are dropped; labels
        // stay in the order of arrival, repeats included.
        QString key;
        if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING)
            key = trimmedRight(readstat_string_value(value));
        else if (readstat_value_is_system_missing(value))
            return READSTAT_HANDLER_OK;
        else
            key = numberKey(numericValue(value));
        self->labelSets[valLabels ? valLabels : ""].emplace_back(key, QString::fromUtf8(label ? label : ""));
        return READSTAT_HANDLER_OK;
    }

    static int onValue(int obsIndex, readstat_variable_t *variable, readstat_value_t value, void *ctx)
    {
        auto *self = static_cast<Impl *>(ctx);
        // The first value means all variables are known, so the dictionary is published before the
        // first record is built.
        if (!self->dictionaryReady)
            self->publishDictionary();
        const int index = readstat_variable_get_index(variable);
        if (index < 0 || std::size_t(index) >= self->row.size())
            return READSTAT_HANDLER_ABORT;
        // One row buffer is reused for every record and filled field by field.
        ConversionValue &v = self->row[std::size_t(index)];
        if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING) {
            v.text = trimmedRight(readstat_string_value(value));
            v.missing = false;
        } else if (readstat_value_is_system_missing(value)) {
            v.missing = true;
        } else {
            double n = numericValue(value);
            if (self->isDate[std::size_t(index)])
                n = n / 86400.0 - SpssEpochDays;
            v.number = n;
            v.missing = false;
        }
        // A record is complete when its last column's value arrives; it is then copied into the
        // batch, and each 256 records are handed over.
        if (std::size_t(index) + 1 == self->row.size()) {
            self->batch.push_back(self->row);
            if (self->batch.size() >= BatchSize && !self->pushBatch())
                return READSTAT_HANDLER_ABORT;
        }
        return READSTAT_HANDLER_OK;
    }

    static void onError(const char *message, void *ctx)
    {
        auto *self = static_cast<Impl *>(ctx);
        // Only the first message is kept; run later adds it to the readstat error text.
        std::lock_guard<std::mutex> lock(self->mutex);
        if (self->error.isEmpty())
            self->error = QString::fromUtf8(message).trimmed();
    }
};

SpssReader::SpssReader() : d(std::make_unique<Impl>()) {}

// Joins the worker before Impl is destroyed, since the thread runs on this Impl.
SpssReader::~SpssReader()
{
    close();
}

int SpssReader::open(const QString &path)
{
    // Joins any earlier worker so that a reopen starts from empty buffers.
    close();
    d->path = path;
    if (!QFileInfo(path).isFile()) {
        m_error = QCoreApplication::translate("Conversion", "The file %1 cannot be read: %2")
                      .arg(QDir::toNativeSeparators(path),
                           QCoreApplication::translate("Conversion", "it does not exist"));
        return ConversionOpenFailed;
    }
    // The library trusts the lengths of a system file's dictionary: they are checked first.
    if (QFileInfo(path).suffix().compare(QLatin1String("por"), Qt::CaseInsensitive) != 0) {
        const QString why = CheckSystemFileDictionary(path);
        if (!why.isEmpty()) {
            m_error = QCoreApplication::translate("Conversion", "The SPSS file %1 cannot be read: %2")
                          .arg(QDir::toNativeSeparators(path), why);
            return ConversionBadFile;
        }
    }
    d->start();
    std::unique_lock<std::mutex> lock(d->mutex);
    // Waits until the first value publishes the dictionary or the parse ends.
    d->changed.wait(lock, [this] { return d->dictionaryReady || d->finished; });
    if (d->finished && d->result != ConversionOk) {
        m_error = d->error;
        const int code = d->result;
        // The lock is released before close, because halt takes the same mutex.
        lock.unlock();
        close();
        return code;
    }
    return ConversionOk;
}

const std::vector<ConversionColumn> &SpssReader::dictionary() const
{
    // Valid once open has returned ConversionOk; after that the worker no longer changes the
    // columns.
    return d->columns;
}

qint64 SpssReader::recordCount() const
{
    return d->rows;
}

int SpssReader::transfer(std::vector<ConversionValue> &values)
{
    // Takes a new batch only when the current one is used up; the notify wakes a worker waiting on
    // a full queue.
    if (d->served >= d->serving.size()) {
        std::unique_lock<std::mutex> lock(d->mutex);
        d->changed.wait(lock, [this] { return !d->queue.empty() || d->finished; });
        // Once the queue is drained and the worker has finished, a failed parse reports its code
        // and message; otherwise the end of the records is reported.
        if (d->queue.empty()) {
            if (d->result != ConversionOk) {
                m_error = d->error;
                return d->result;
            }
            return d->worker.joinable() || d->finished ? ConversionEnd : ConversionOpenFailed;
        }
        d->serving = std::move(d->queue.front());
        d->queue.pop_front();
        d->served = 0;
        lock.unlock();
        d->changed.notify_all();
    }
    // Each record is moved out once and left empty in the served batch.
    values = std::move(d->serving[d->served++]);
    return ConversionOk;
}

int SpssReader::rewind()
{
    // Reparses from the start with a new worker; the dictionary is rebuilt as well.
    const QString path = d->path;
    return open(path);
}

void SpssReader::close()
{
    // Stops and joins the worker, then drops the records not yet served; the dictionary and path
    // are kept.
    d->halt();
    d->queue.clear();
    d->serving.clear();
    d->served = 0;
}

} // namespace corvanel
