#include "store/schema/DataModule.h"

#include "platform/table/FileIo.h"
#include "platform/table/TableError.h"
#include "store/base/Globals.h"
#include "store/schema/VariableDictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace corvanel
{

TDM DM;

namespace
{

QString g_fieldDefinitions;

} // namespace

TDM::TDM()
{
    Table1.setAfterScroll([this] { Table1AfterScroll(); });
}

void TDM::Table1AfterScroll()
{
    if ((Hooks.CaseListBusy && *Hooks.CaseListBusy) || ImportInProgress || RecordWalkBusy)
        return;
    if (Hooks.ReadRecord)
        Hooks.ReadRecord(false);
}

bool ClearFieldDefinitions()
{
    g_fieldDefinitions.clear();
    return true;
}

void AddFieldDefinition(const QString &name, const QString &typeLetter, int length, int decimals)
{
    QString type = typeLetter;
    if (type == u"B")
        type = QStringLiteral("DOUBLE");
    else if (type == u"T")
        type = QStringLiteral("BINARY");
    g_fieldDefinitions += QStringLiteral("%1,%2,%3,%4;").arg(name, type).arg(length).arg(decimals);
}

QString FieldDefinitions()
{
    return g_fieldDefinitions;
}

bool CreateTableFromDefinitions(DbfTable &table, const QString &fileName)
{
    Q_UNUSED(table);
    DbfTable::createFromDefinitions(fileName, g_fieldDefinitions);
    g_fieldDefinitions.clear();
    return true;
}

QString FieldTypeDefinition(const QString &fieldName)
{
    const int i = DM.Table1.fieldIndex(fieldName);
    if (i < 0)
        return {};
    const FieldDef &f = DM.Table1.field(i);
    return RestructureText(f.type, f.length);
}

void ChangeFieldDefinition(const QString &tableFile, const QString &oldName, const QString &newName,
                           const QString &definition)
{
    Q_UNUSED(tableFile);
    DM.Table1.restructure(QString(), QString(),
                          oldName + QLatin1Char(',') + newName + QLatin1Char(',') + definition);
}

void AddFieldsToProject(const DbfTable::RecordFill &fill, const QList<DbfTable::CompanionWrite> &companions)
{
    DataModuleHooks &h = DM.Hooks;
    if (h.SetGridLoading)
        h.SetGridLoading(true);
    DM.Table1.disableControls();
    bool reopenTried = false;
    try {
        DM.Table1.close();
        if (h.SetBusyCursor)
            h.SetBusyCursor(true);
        try {
            // New number fields of the cases already in the table hold the missing value, not
            // a 0 that would pass for an entered value.
            QList<QVariant> values;
            for (const FieldSpec &f : ParseFieldDefinitions(g_fieldDefinitions)) {
                if (f.type == FieldType::Integer)
                    values.append(QVariant(MissingInteger));
                else if (f.type == FieldType::Float)
                    values.append(QVariant(MissingDouble));
                else
                    values.append(QVariant());
            }
            DM.Table1.restructure(g_fieldDefinitions, QString(), QString(), values, fill, companions);
        } catch (...) {
            if (h.SetBusyCursor)
                h.SetBusyCursor(false);
            throw;
        }
        if (h.SetBusyCursor)
            h.SetBusyCursor(false);
        g_fieldDefinitions.clear();
        reopenTried = true;
        if (h.ReopenDataFile)
            h.ReopenDataFile();
    } catch (...) {
        if (!reopenTried && h.ReopenDataFile) {
            try {
                h.ReopenDataFile(); // open again, as it was or with the new fields
            } catch (...) {
            }
        }
        if (h.SetGridLoading)
            h.SetGridLoading(false);
        DM.Table1.enableControls();
        throw;
    }
    if (h.SetGridLoading)
        h.SetGridLoading(false);
    DM.Table1.enableControls();
}

bool IsValidVariableName(const QString &name)
{
    if (name.isEmpty() || name.size() > 10)
        return false;
    const QChar first = name.at(0);
    if (first < u'A' || first > u'Z')
        return false;
    for (const QChar c : name) {
        // Upper-cased the ASCII way: a letter whose Unicode upper case happens to be A to Z
        // (the dotless i, the long s) is not a letter of a field name.
        const char16_t u =
            c.unicode() >= u'a' && c.unicode() <= u'z' ? char16_t(c.unicode() - 32) : c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'))
            return false;
    }
    for (const VariableRef &v : VarList)
        if (v && v->Name.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

void DeleteProjectFiles(const QString &dataFile, bool keepProjectFile)
{
    const QFileInfo fi(dataFile);
    const QString base = fi.completeBaseName();
    // The data file is also found without regard to the case of its extension ("P.dbf" for
    // "P.DBF"): removing its memo file and leaving it would leave a table that cannot open.
    QStringList extensions = {fi.suffix(),           QStringLiteral("STR"), QStringLiteral("VLB"),
                              QStringLiteral("NTX"), QStringLiteral("SET"), QStringLiteral("SMT"),
                              QStringLiteral("OPT"), QStringLiteral("FPT"), QStringLiteral("IDX")};
    if (!keepProjectFile)
        extensions << QStringLiteral("LPJ");
    // Only the extension's case is free: "p.STR" belongs to another project "p.dbf".
    const QDir folder = fi.absoluteDir();
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden);
    QStringList doomed;
    for (const QString &ext : extensions)
        for (const QString &e : entries)
            if (e.size() == base.size() + 1 + ext.size() && e.startsWith(base + QLatin1Char('.')) &&
                e.endsWith(ext, Qt::CaseInsensitive) && !doomed.contains(e))
                doomed << e;
    // Every file is locked as a table open locks it before it goes. A data table that another
    // handle or program holds is in use: nothing is deleted and the caller hears of it. Another
    // locked file is skipped without a message.
    std::vector<std::unique_ptr<fileio::FileLock>> locks;
    QStringList removable;
    for (const QString &e : std::as_const(doomed)) {
        auto lock = std::make_unique<fileio::FileLock>();
        const auto result = lock->lock(folder.filePath(e));
        if (result == fileio::FileLock::Result::InUse) {
            if (e.endsWith(fi.suffix(), Qt::CaseInsensitive))
                throw TableError(QStringLiteral("The table %1 is in use").arg(folder.filePath(e)));
            continue;
        }
        locks.push_back(std::move(lock));
        removable << e;
    }
    for (const QString &e : std::as_const(removable))
        QFile::remove(folder.filePath(e)); // a vanished file is skipped
}

void OpenCaseTableFile(const QString &path)
{
    DM.Table1.close();
    const QFileInfo fi(path);
    DM.Table1.setFileName(fi.absoluteFilePath());
    DM.Table1.open();
}

} // namespace corvanel
