/*
 * Holds the project description and the coder list while the properties window edits them, and
 * reads and writes both in the project settings file. The constructor gives a default list, and
 * load replaces it and the flags from the file. The edit methods change m_rows in memory until
 * save writes them back. m_current is the row whose rights boxes are shown, and options,
 * setOptions, optionEnabled and addUser work on it. Renames and removals are also logged in
 * m_changes in the order made.
 */
#include "store/project/ProjectProperties.h"

#include "platform/ini/IniFile.h"
#include "store/base/Globals.h"
#include "store/base/TextHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvanel
{

namespace
{

const QString OptionsSection = QStringLiteral("OPTIONS");

// Any line end becomes CR LF, the form the one-line encoding knows.
QString crlfLines(const QString &text)
{
    // Order matters: CR LF is first reduced to LF so it does not become two breaks, then a lone CR
    // becomes LF, then every LF becomes CR LF. For example "a\rb\nc\r\nd" gives
    // "a\r\nb\r\nc\r\nd".
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

} // namespace

ProjectProperties::ProjectProperties(const SecuritySettings &settings) : m_settings(settings)
{
    // Passwords are typed and compared in capitals.
    m_rows.push_back({QStringLiteral("Admin"), settings.defaultPassword.toUpper(), AllRights, QString()});
    m_rows.push_back(
        {QStringLiteral("Guest"), QString(), QString(RightsLength, QLatin1Char('0')), QString()});
}

void ProjectProperties::load(const QString &lpjPath)
{
    // A missing file is not an error, and every value then takes its default; only an existing
    // file that cannot be opened throws.
    if (QFileInfo::exists(lpjPath)) {
        QFile f(lpjPath);
        if (!f.open(QIODevice::ReadOnly))
            throw UsersError(QCoreApplication::translate("Users", "Cannot read the project settings file %1")
                                 .arg(QDir::toNativeSeparators(lpjPath)));
    }
    const IniFile ini(lpjPath);
    description = DecodeLineBreaks(ini.readString(OptionsSection, QStringLiteral("File desc"), QString()));
    showDescription = ini.readBool(OptionsSection, QStringLiteral("Show description"), false);

    // The flags come from whichever section holds the list (unset when neither does); the
    // default rows stay when the file lists nobody.
    CoderList list = ReadCoderList(lpjPath, m_settings.scrambleKey);
    userLogon = list.logonRequired;
    logFromList = list.fromList;
    if (!list.entries.empty())
        m_rows = std::move(list.entries);
    // The current row goes back to the first, which exists whether the file's list or the earlier
    // rows are kept.
    m_current = 0;
}

void ProjectProperties::save(const QString &lpjPath) const
{
    CoderList list;
    list.logonRequired = userLogon;
    list.fromList = logFromList;
    list.entries = m_rows;
    CheckCoderListText(list); // nothing is written when the list cannot be stored
    IniFile ini(lpjPath);
    // Line ends are normalised before the one-line encoding. When the ini has its own error text,
    // the message uses it.
    if (!ini.writeString(OptionsSection, QStringLiteral("File desc"),
                         EncodeLineBreaks(crlfLines(description))) ||
        !ini.writeBool(OptionsSection, QStringLiteral("Show description"), showDescription))
        throw UsersError(
            ini.errorString().isEmpty()
                ? QCoreApplication::translate("Users", "Cannot write the project settings file %1")
                      .arg(QDir::toNativeSeparators(lpjPath))
                : ini.errorString());
    // The coder list is written last, so it is not written when the description could not be.
    WriteCoderList(lpjPath, list, m_settings);
}

void ProjectProperties::setCurrentRow(int r)
{
    // An out-of-range row is ignored and the current row stays.
    if (r >= 0 && r < rowCount())
        m_current = r;
}

bool ProjectProperties::canDelete(int r) const
{
    // canSetAdmin also rejects an out-of-range r, so canDelete does too.
    return rowCount() > 1 && canSetAdmin(r);
}

bool ProjectProperties::canSetAdmin(int r) const
{
    return r >= 0 && r < rowCount() && m_rows[r].rights.startsWith(QLatin1Char('0'));
}

QStringList ProjectProperties::otherNames(int r) const
{
    QStringList names;
    for (int i = 0; i < rowCount(); ++i)
        if (i != r)
            names << m_rows[i].name;
    return names;
}

void ProjectProperties::addUser(const QString &name, const QString &password, const QString &colour)
{
    // Rights are copied from the current row, or set to all zeros when there is none, with the
    // admin right cleared so a new row is never a second administrator.
    QString rights = m_current >= 0 && m_current < rowCount() ? m_rows[m_current].rights
                                                              : QString(RightsLength, QLatin1Char('0'));
    rights = SetRight(rights, RightAdmin, false);
    m_rows.push_back({TrimSpaces(name), password, rights, colour});
}

void ProjectProperties::editUser(int r, const QString &name, const std::optional<QString> &password,
                                 const QString &colour)
{
    if (r < 0 || r >= rowCount())
        return;
    CoderEntry &e = m_rows[r];
    const QString newName = TrimSpaces(name);
    // Names are compared after trimming, so a name changed only by spaces around it logs nothing.
    // Renaming A to B and then to C logs two lines.
    if (newName != e.name)
        m_changes << CoderRenameLine(e.name, newName);
    e.name = newName;
    if (password)
        e.password = *password;
    e.colour = colour;
}

bool ProjectProperties::deleteUser(int r)
{
    if (!canDelete(r))
        return false;
    // The name is logged before the erase, while the row still exists.
    m_changes << CoderRemovalLine(m_rows[r].name);
    m_rows.erase(m_rows.begin() + r);
    // Keeps the current row valid: with 3 rows and row 2 current, deleting row 2 makes row 1
    // current.
    if (m_current >= rowCount())
        m_current = rowCount() - 1;
    return true;
}

bool ProjectProperties::setAdmin(int r)
{
    if (!canSetAdmin(r))
        return false;
    // The admin right is set on r and cleared on every other row.
    for (int i = 0; i < rowCount(); ++i)
        m_rows[i].rights = SetRight(m_rows[i].rights, RightAdmin, i == r);
    return true;
}

std::array<bool, RightsOptionCount> ProjectProperties::options() const
{
    std::array<bool, RightsOptionCount> boxes{};
    if (m_current < 0 || m_current >= rowCount())
        return boxes;
    // Box k is stored at index k-1 and reads rights position k+1, so box 1 reads position 2 and
    // position 1 (admin) is never shown.
    for (int k = 1; k <= RightsOptionCount; ++k)
        boxes[k - 1] = HasRight(m_rows[m_current].rights, k + 1);
    return boxes;
}

void ProjectProperties::setOptions(const std::array<bool, RightsOptionCount> &boxes)
{
    if (m_current < 0 || m_current >= rowCount())
        return;
    QString rights = PadRights(m_rows[m_current].rights);
    for (int k = 1; k <= RightsOptionCount; ++k)
        rights = SetRight(rights, k + 1, boxes[k - 1]);
    m_rows[m_current].rights = rights;
}

bool ProjectProperties::optionEnabled(int option) const
{
    // With no valid current row, every option reads as disabled.
    if (m_current < 0 || m_current >= rowCount())
        return false;
    return RightsOptionEnabled(option, m_rows[m_current].rights);
}

} // namespace corvanel
