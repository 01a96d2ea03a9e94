#pragma once
// Tests of the coder list: a temporary folder holding the program settings file of the test,
// whose password hashes take a cheap work factor; the settings file is forgotten afterwards.

#include "platform/ini/IniFile.h"
#include "store/base/Globals.h"
#include "support/TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvanel::testing
{

class UsersFixture : public ::testing::Test
{
  protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        ProgramIniFile = dir.filePath(QStringLiteral("Corvanel.INI"));
        IniFile(ProgramIniFile)
            .writeInteger(QStringLiteral("SECURITY"), QStringLiteral("Hash iterations"), 1000);
    }
    void TearDown() override
    {
        ProgramIniFile.clear();
        ProjectFileName.clear();
    }

    // A writable copy of a fixture project (tests/fixtures/users) in the temporary folder.
    QString copyFixture(const QString &name)
    {
        const QString target = dir.filePath(name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(testutil::fixturePath(QStringLiteral("users/") + name), target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }
};

} // namespace corvanel::testing
