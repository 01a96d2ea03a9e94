#include "support/TestUtil.h"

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
    return f.write(bytes) == bytes.size();
}

} // namespace testutil
