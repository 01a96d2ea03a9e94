/*
 * Keeps an INI file in memory as a preamble and a list of sections whose lines are held raw, with
 * a key parsed out of key=value lines, so lines that are not keys are written back unchanged.
 * Every read calls load, which parses the file again only when its size or time stamp has changed.
 * Every write first calls refuseUnreadable, edits the in-memory sections, and then save rewrites
 * the whole file atomically and marks the cache stale. Section and key lookups ignore case and
 * take the first match. Reads fall back to the caller's default; writes return false and leave a
 * message in m_error.
 */
#include "platform/ini/IniFile.h"

#include "platform/text/AtomicFile.h"

#include "platform/text/Cp1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace corvanel
{

namespace
{

// Accepts decimal, $hex and 0x hex after trimming: " 42 " gives 42, while "$1F" and "0x1f" both
// give 31. On failure, overflow included, out is left as it was.
bool parseInt(const QString &text, int &out)
{
    const QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    if (ok)
        out = v;
    return ok;
}

QString decodeUtf8OrCp1252(const QByteArray &bytes)
{
    // The stateless decoder reports an invalid sequence through hasError after decoding, so the
    // whole file falls back to cp1252 rather than a part of it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return cp1252::decode(bytes); // an older file written in cp1252
    // A leading U+FEFF would otherwise become part of the first preamble line or section name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The characters of a text that cp1252 cannot hold, each once.
QString foreignCharacters(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        unsigned char b = 0;
        // The contains test keeps each character once in the message, in order of first
        // appearance.
        if (!cp1252::fromUnicode(c.unicode(), b) && !out.contains(c))
            out.append(c);
    }
    return out;
}

} // namespace

IniFile::IniFile(const QString &fileName, IniEncoding encoding) : m_fileName(fileName), m_encoding(encoding)
{
}

void IniFile::refresh() const
{
    m_loaded = false;
}

void IniFile::load() const
{
    const QFileInfo fi(m_fileName);
    const bool exists = fi.exists();
    // -1 and an invalid time stand for a missing file, so a file that appears later no longer
    // matches the cache.
    const qint64 size = exists ? fi.size() : -1;
    const QDateTime modified = exists ? fi.lastModified() : QDateTime();
    // The cache is kept only while both size and time stamp match what was last parsed.
    if (m_loaded && size == m_size && modified == m_modified)
        return;

    m_preamble.clear();
    m_sections.clear();
    m_loaded = true;
    m_unreadable = false;
    m_size = size;
    m_modified = modified;
    if (!exists)
        return;

    QFile f(m_fileName);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    if (!f.isOpen() || f.error() != QFileDevice::NoError) {
        // Defaults for the reads; the writes refuse, and the next access tries again.
        m_unreadable = true;
        // m_sections is already empty here, so reads see their defaults; leaving m_loaded false
        // makes the next call try the file again.
        m_loaded = false;
        return;
    }
    QString text = m_encoding == IniEncoding::Utf8 ? decodeUtf8OrCp1252(bytes) : cp1252::decode(bytes);
    // Lines end in CR LF, LF or CR.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    Section *current = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // split gives an empty last element after a final line end; it is dropped so that each
        // save does not add one more blank line.
        if (i == lines.size() - 1 && line.isEmpty())
            break; // the end of the last line
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            const int close = trimmed.indexOf(QLatin1Char(']'));
            Section s;
            // "[Name]" gives Name, and a header without ']' takes the rest of the line, so "[Name"
            // also gives Name; text after ']' is lost.
            s.name = (close > 0 ? trimmed.mid(1, close - 1) : trimmed.mid(1)).trimmed();
            m_sections.push_back(std::move(s));
            current = &m_sections.back();
            continue;
        }
        // Lines before any header, blank ones included, go to the preamble and are written back
        // first.
        if (!current) {
            m_preamble.append(line);
            continue;
        }
        Line l;
        l.raw = line;
        const int eq = line.indexOf(QLatin1Char('='));
        // Only an '=' after the first character makes a key: "=x" and comment lines stay keyless
        // and are kept raw only.
        if (eq > 0)
            l.key = line.left(eq).trimmed();
        current->lines.push_back(std::move(l));
    }
}

bool IniFile::refuseUnreadable()
{
    load();
    // load runs first, so a file that has become readable again is accepted at once.
    if (!m_unreadable) {
        m_error.clear();
        return false;
    }
    m_error =
        QCoreApplication::translate("IniFile", "The settings file %1 exists but cannot be read; it is not "
                                               "written over, and the change is not saved.")
            .arg(QDir::toNativeSeparators(m_fileName));
    return true;
}

bool IniFile::save()
{
    QString out;
    for (const QString &l : std::as_const(m_preamble))
        out += l + QLatin1String("\r\n");
    for (const Section &s : m_sections) {
        out += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Line &l : s.lines)
            out += l.raw + QLatin1String("\r\n");
    }
    // After a refusal or failure below, that re-read also drops the unsaved edit from memory.
    m_loaded = false; // read back the file (or its old content after a failure) next time
    if (m_encoding == IniEncoding::Cp1252) {
        // Checked before anything touches the disk, so a refused write leaves the file untouched.
        const QString foreign = foreignCharacters(out);
        if (!foreign.isEmpty()) {
            m_error = QCoreApplication::translate("IniFile", "The file %1 cannot hold the characters \"%2\"; "
                                                             "the change is not saved.")
                          .arg(QDir::toNativeSeparators(m_fileName), foreign);
            return false;
        }
    }
    const QFileInfo fi(m_fileName);
    // The folder is created first, so a settings file in a folder that does not exist yet can be
    // written.
    QDir().mkpath(fi.absolutePath());
    const QByteArray bytes = m_encoding == IniEncoding::Utf8 ? out.toUtf8() : cp1252::encode(out);
    QString reason;
    const bool ok = ReplaceFileAtomically(m_fileName, bytes, &reason);
    if (!ok)
        m_error = QCoreApplication::translate("IniFile", "The file %1 cannot be written: %2")
                      .arg(QDir::toNativeSeparators(m_fileName), reason);
    else
        m_error.clear();
    return ok;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    // The non-const overload reuses the const search; the returned pointer points into m_sections
    // of this non-const object.
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

int IniFile::findKey(const Section &s, const QString &key)
{
    // Keyless lines never match, so an empty key finds nothing; with duplicate keys the first line
    // wins.
    for (int i = 0; i < int(s.lines.size()); ++i)
        if (!s.lines[i].key.isEmpty() && s.lines[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString IniFile::valueOf(const QString &raw)
{
    // Everything after the first '=' is the value, so "a=b=c" gives "b=c"; key = 'x' gives x,
    // while a value that opens with one quote kind and closes with the other keeps both.
    QString v = raw.mid(raw.indexOf(QLatin1Char('=')) + 1).trimmed();
    // A value in matching quotes is given without them.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
        v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    load();
    const Section *s = findSection(section);
    if (!s)
        return def;
    const int i = findKey(*s, key);
    return i < 0 ? def : valueOf(s->lines[i].raw);
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    // parseInt writes v only on success, and an empty or missing value returns def before any
    // parsing.
    int v = def;
    const QString text = readString(section, key, QString());
    if (!text.isEmpty() && parseInt(text, v))
        return v;
    return def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Any nonzero integer is true: "2" reads as true, "abc" falls back to def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double def) const
{
    bool ok = false;
    const double v = readString(section, key, QString()).trimmed().toDouble(&ok);
    return ok ? v : def;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (refuseUnreadable())
        return false;
    Section *s = findSection(section);
    if (!s) {
        // A missing section is appended at the end of the file.
        m_sections.push_back(Section{section, {}});
        s = &m_sections.back();
    }
    // Written without spaces around '='; an existing line takes the new raw text and the key as
    // spelled here, and only the first matching line is replaced.
    Line line{key + QLatin1Char('=') + value, key};
    const int i = findKey(*s, key);
    if (i >= 0) {
        s->lines[i] = std::move(line);
    } else {
        // After the section's last non-empty line, so blank separators stay at its end.
        int at = int(s->lines.size());
        // With the lines a=1, b=2, blank, blank, at stops at 2, so the new key follows b=2.
        while (at > 0 && s->lines[at - 1].raw.trimmed().isEmpty())
            --at;
        s->lines.insert(s->lines.begin() + at, std::move(line));
    }
    return save();
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    // 15 significant digits: 0.1 is written "0.1" and 1e20 as "1e+20".
    return writeString(section, key, QString::number(value, 'g', 15));
}

bool IniFile::sectionExists(const QString &section) const
{
    load();
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    load();
    const Section *s = findSection(section);
    return s && findKey(*s, key) >= 0;
}

QStringList IniFile::readSection(const QString &section) const
{
    load();
    QStringList keys;
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty())
                keys.append(l.key);
    return keys;
}

QStringList IniFile::readSectionValues(const QString &section) const
{
    load();
    QStringList out;
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty())
                out.append(l.key + QLatin1Char('=') + valueOf(l.raw));
    return out;
}

QStringList IniFile::readSections() const
{
    load();
    QStringList names;
    for (const Section &s : m_sections)
        names.append(s.name);
    return names;
}

bool IniFile::eraseSection(const QString &section)
{
    if (refuseUnreadable())
        return false;
    bool found = false;
    for (auto it = m_sections.begin(); it != m_sections.end();) {
        if (it->name.compare(section, Qt::CaseInsensitive) == 0) {
            // Every section of that name is removed, duplicates included.
            it = m_sections.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    // When nothing matched the file is not rewritten and the call still succeeds.
    return found ? save() : true;
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    if (refuseUnreadable())
        return false;
    Section *s = findSection(section);
    // A missing section or key counts as success without a write; only the first matching line is
    // removed.
    if (!s)
        return true;
    const int i = findKey(*s, key);
    if (i < 0)
        return true;
    s->lines.erase(s->lines.begin() + i);
    return save();
}

QStringList IniFile::readRawSection(const QString &section) const
{
    // Blank lines are left out, while comment and other keyless lines are kept.
    load();
    QStringList out;
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (!l.raw.trimmed().isEmpty())
                out.append(l.raw);
    return out;
}

bool IniFile::writeRawSection(const QString &section, const QStringList &lines)
{
    if (refuseUnreadable())
        return false;
    Section *s = findSection(section);
    if (!s) {
        m_sections.push_back(Section{section, {}});
        s = &m_sections.back();
    }
    // All old lines go, blank separators included; keys are parsed from the new lines the same way
    // load does.
    s->lines.clear();
    for (const QString &raw : lines) {
        Line l{raw, {}};
        const int eq = raw.indexOf(QLatin1Char('='));
        if (eq > 0)
            l.key = raw.left(eq).trimmed();
        s->lines.push_back(std::move(l));
    }
    return save();
}

} // namespace corvanel
