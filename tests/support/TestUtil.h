#pragma once
// Small helpers shared by the tests.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>

namespace testutil
{

// Folder of the checked-in fixtures.
QString fixturePath(const QString &relative);

// Reads a whole file as bytes ("" when it cannot be read).
QByteArray readBytes(const QString &path);

// Writes bytes to a file, creating it; returns false on failure.
bool writeBytes(const QString &path, const QByteArray &bytes);

// The files of a folder (hidden ones too, not its subfolders) by name, with their bytes.
std::map<QString, QByteArray> filesOf(const QString &folder);

} // namespace testutil
