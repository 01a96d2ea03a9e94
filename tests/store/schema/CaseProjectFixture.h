#pragma once
// A test project: a case table in a temporary folder, opened on DM.Table1 with ProjectFileName
// set and VarList loaded; everything is closed and cleared again afterwards.

#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvanel::testing
{

class CaseProjectFixture : public ::testing::Test
{
  protected:
    // AGE integer, NAME text 40, SCORE number, BORN date, ALIVE yes/no, INTERVIEW document,
    // NOTES plain memo, DOUBLEAGE number, GENDER integer.
    static QString definitions()
    {
        return QStringLiteral("AGE,I,4,0;NAME,C,40,0;SCORE,DOUBLE,10,1;BORN,D,10,0;ALIVE,L,1,0;"
                              "INTERVIEW,BINARY,10,0;NOTES,MEMO,10,0;DOUBLEAGE,DOUBLE,10,1;GENDER,I,4,0;");
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("CASES.dbf"));
        DbfTable::createFromDefinitions(path, definitions());
    }

    // Copies fixture companions (e.g. "store/dictionary/CASES.STR") beside the table.
    void copyFixture(const QString &relative)
    {
        const QString target = dir.filePath(relative.section(u'/', -1));
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANEL_FIXTURES "/") + relative, target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }

    void openProject()
    {
        ProjectFileName = path;
        OpenCaseTableFile(path);
        LoadStructure();
        LoadValueLabels();
    }

    void TearDown() override
    {
        DM.Table1.close();
        DM.Hooks = DataModuleHooks();
        ClearVarList();
        ProjectFileName.clear();
        DictionaryHeader.clear();
        RecordWalkBusy = false;
        ImportInProgress = false;
        ClearFieldDefinitions();
    }

    QTemporaryDir dir;
    QString path;
};

} // namespace corvanel::testing
