#include "store/base/KilledRuns.h"

#include "platform/table/SwapJournal.h"
#include "platform/text/AppError.h"
#include "platform/text/AtomicFile.h"
#include "store/base/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace corvanel
{

namespace
{

const QString ExportMarkerName = QStringLiteral("EXPORT");

bool isLetterOrDigit(QChar c)
{
    return c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// A file of the folder that no running program holds goes.
void removeUnheld(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || IsHeldByRunningProgram(path))
        return;
    QFile::remove(path);
}

// The files an xBase export to target makes beside it under a hidden name of its own: the staged
// table ".<name>~ex.DBF" and its memo file, the files its creation writes first ("~nw"), the
// journals of their swaps; each also as the temporary file of an atomic write.
bool isStagedExportFile(const QString &name, const QString &targetBase)
{
    static const QStringList endings = {QStringLiteral(".DBF"),      QStringLiteral(".FPT"),
                                        QStringLiteral("~nw.DBF"),   QStringLiteral("~nw.FPT"),
                                        QStringLiteral(".DBF.swap"), QStringLiteral(".DBF.swap.tmp")};
    const QString stem = QLatin1Char('.') + targetBase + QStringLiteral("~ex");
    if (!name.startsWith(stem))
        return false;
    for (const QString &ending : endings) {
        const QString exact = stem + ending;
        if (name == exact || IsLeftoverTemporary(name, exact))
            return true;
    }
    return false;
}

} // namespace

bool IsPrivateTempFolderName(const QString &name)
{
    static const QString prefix = QStringLiteral("corvanel-");
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i)
        if (!isLetterOrDigit(name.at(i)))
            return false;
    return true;
}

ExportUnderWay::ExportUnderWay(const QString &target)
{
    // Only a private folder of this run can speak for it after a kill.
    if (TempFolder.isEmpty() || !IsPrivateTempFolderName(QFileInfo(QDir::cleanPath(TempFolder)).fileName()))
        return;
    const QString marker = QDir(TempFolder).filePath(ExportMarkerName);
    if (ReplaceFileAtomically(marker, QFileInfo(target).absoluteFilePath().toUtf8()))
        m_marker = marker;
}

ExportUnderWay::~ExportUnderWay()
{
    if (!m_marker.isEmpty())
        QFile::remove(m_marker);
}

void RemoveExportLeftovers(const QString &target)
{
    const QFileInfo info(target);
    if (info.fileName().isEmpty() || !info.absoluteDir().exists())
        return;
    const QDir folder = info.absoluteDir();
    const QString path = info.absoluteFilePath();
    RemoveStaleTemporaries(path);
    if (info.suffix().compare(QLatin1String("DBF"), Qt::CaseInsensitive) != 0)
        return;
    const QString base = info.completeBaseName();
    const QString staged = folder.filePath(QLatin1Char('.') + base + QStringLiteral("~ex.DBF"));
    // An export to that name running now is left alone: its staged table is open.
    if (IsHeldByRunningProgram(staged))
        return;
    try {
        SwapJournal::recover(path); // the old export or the new one stands whole again
    } catch (const AppError &) {
        return; // in use by a running program, or not to be finished now: nothing is touched
    }
    removeUnheld(SwapJournal::journalPath(path) + QStringLiteral(".tmp"));
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (isStagedExportFile(name, base))
            removeUnheld(folder.filePath(name));
}

int RemoveLeftoversOfKilledRuns(const QString &tempFolder)
{
    const QDir dir(tempFolder);
    int removed = 0;
    const QStringList folders =
        dir.entryList({QStringLiteral("corvanel-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : folders) {
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        if (!IsPrivateTempFolderName(name) || info.isSymLink() || info.ownerId() != ::geteuid() ||
            IsHeldByRunningProgram(path))
            continue;
        QFile marker(QDir(path).filePath(ExportMarkerName));
        if (marker.open(QIODevice::ReadOnly)) {
            const QString target = QString::fromUtf8(marker.read(4096));
            if (QDir::isAbsolutePath(target))
                RemoveExportLeftovers(target);
        }
        if (RemoveStaleFolder(path))
            ++removed;
    }
    return removed;
}

} // namespace corvanel
