#pragma once
// The two small projects of the merge tests (made by python3-dbf and LibreOffice), copied into
// folders of their own: this project (PROJA) into a, the other (PROJB) into b, writable.

#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace testutil
{

inline void copyMergeProjects(const QString &a, const QString &b)
{
    QDir().mkpath(a);
    QDir().mkpath(b);
    for (const char *f : {"PROJA.DBF", "PROJA.FPT", "PROJA.lpj"})
        ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("merge/") + f), a + "/" + f));
    for (const char *f : {"PROJB.DBF", "PROJB.FPT", "PROJB.lpj", "PROJB.STR", "PROJB.VLB"})
        ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("merge/") + f), b + "/" + f));
    for (const QString &folder : {a, b})
        for (const QString &f : QDir(folder).entryList(QDir::Files))
            QFile(folder + "/" + f).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace testutil
