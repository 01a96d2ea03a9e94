/*
 * Gives fixture paths and reads or writes whole files as bytes for the tests. filesOf reads each
 * entry through readBytes, so a file that cannot be read is still listed, with empty bytes.
 */
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>

namespace testutil
{

QString fixturePath(const QString &relative)
{
#ifdef CORVANEL_FIXTURES
    return QStringLiteral(CORVANEL_FIXTURES "/") + relative;
#else
    return QStringLiteral("tests/fixtures/") + relative;
#endif
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure too, not only a failed open.
    return f.write(bytes) == bytes.size();
}

std::map<QString, QByteArray> filesOf(const QString &folder)
{
    std::map<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files[name] = readBytes(QDir(folder).filePath(name));
    return files;
}

} // namespace testutil
