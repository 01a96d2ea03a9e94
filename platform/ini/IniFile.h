#pragma once
// INI profile files with the semantics the program relies on:
// - section and key names compare without case;
// - every write reaches the file at once (the whole file is replaced atomically);
// - reads fall back to the default on any error (missing file, missing key, bad number);
// - Booleans are written "1"/"0" and read as integer <> 0;
// - files are cp1252 (project files) or UTF-8 (the program's own settings) with CR LF line
//   ends; lines may end in CR LF, LF or CR when read. A UTF-8 file whose bytes are not valid
//   UTF-8 (an older settings file written in cp1252) is read as cp1252 and written back in
//   UTF-8. A cp1252 file refuses a write of text it cannot hold (nothing is turned into "?");
// - a file that exists but cannot be read is never written over: every write then fails;
// - a failed write leaves the file as it was and tells why in errorString();
// - lines that are not key=value (the codebook lines of a project's [CODES]) are kept as they
//   are through writes elsewhere, and a section's lines can be read and replaced raw.
//
// The parsed file is cached and read again when the file's size or time stamp changes.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvanel
{

enum class IniEncoding { Cp1252, Utf8 };

class IniFile
{
  public:
    explicit IniFile(const QString &fileName, IniEncoding encoding = IniEncoding::Cp1252);

    const QString &fileName() const { return m_fileName; }

    QString readString(const QString &section, const QString &key, const QString &def) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    double readFloat(const QString &section, const QString &key, double def) const;

    // Writes return false when the file cannot be written; the file then stays as it was.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);
    bool writeFloat(const QString &section, const QString &key, double value);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    // Key names of a section, in file order.
    QStringList readSection(const QString &section) const;
    // "key=value" lines of a section's keys, in file order.
    QStringList readSectionValues(const QString &section) const;
    // Names of all sections, in file order.
    QStringList readSections() const;

    bool eraseSection(const QString &section);
    bool deleteKey(const QString &section, const QString &key);

    // Every non-empty line of a section as it stands in the file (key lines included).
    QStringList readRawSection(const QString &section) const;
    // Replaces a section's lines by the given raw lines (the section is created at the end of
    // the file when missing).
    bool writeRawSection(const QString &section, const QStringList &lines);

    // Forgets the cached content (the next access reads the file again).
    void refresh() const;

    // Why the last write failed (a message for the user); empty after a write that succeeded.
    const QString &errorString() const { return m_error; }

  private:
    struct Line {
        QString raw;
        QString key; // empty for a line that is not key=value
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };

    void load() const;
    bool save();
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    static int findKey(const Section &s, const QString &key);
    static QString valueOf(const QString &raw);

    bool refuseUnreadable();

    QString m_fileName;
    IniEncoding m_encoding = IniEncoding::Cp1252;
    QString m_error;
    mutable bool m_unreadable = false; // the file exists but could not be read
    mutable bool m_loaded = false;
    mutable qint64 m_size = -1;
    mutable QDateTime m_modified;
    mutable QStringList m_preamble; // lines before the first section
    mutable std::vector<Section> m_sections;
};

} // namespace corvanel
