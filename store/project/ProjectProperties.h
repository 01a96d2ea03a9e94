#pragma once
// What the project properties window edits: the project description and the coder list with
// its rights. The window shows this model; a test drives it without a screen.

#include "store/users/Users.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace corvanel
{

class ProjectProperties
{
  public:
    // The list of a project that has none: "Admin" (the default password, all rights) and
    // "Guest" (no password, no rights); row 0 is current.
    explicit ProjectProperties(const SecuritySettings &settings = ReadSecuritySettings());

    // Reads the description, its display flag and the coder list (when the file holds one)
    // from the project settings file. Throws UsersError when the file cannot be read.
    void load(const QString &lpjPath);
    // Writes the description and the coder list (passwords hashed); [CODERS] is erased.
    // Throws UsersError when the file cannot be written.
    void save(const QString &lpjPath) const;

    QString description;          // with CR LF line ends
    bool showDescription = false; // show the description when the project opens
    bool userLogon = false;       // users must log on
    bool logFromList = false;     // the log-on offers the names in a list

    const std::vector<CoderEntry> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    const CoderEntry &row(int r) const { return m_rows.at(r); }

    int currentRow() const { return m_current; }
    void setCurrentRow(int r);

    // An administrator row (rights beginning with '1') can neither be deleted nor be made
    // administrator again. The last row is never deleted either: a list without rows would
    // shut every coder out of a project that asks for log-on (and would be read back as the
    // default list), and the grid would have no row to show the rights of.
    bool canDelete(int r) const;
    bool canSetAdmin(int r) const;

    // Names of the rows other than r (r = -1: of all rows).
    QStringList otherNames(int r) const;

    // A new row: the name, password and colour given, the rights of the current row with its
    // first character '0'. The current row stays current.
    void addUser(const QString &name, const QString &password, const QString &colour);
    // Changes a row; password nullopt keeps the stored one. A name that differs from the old
    // one (exact comparison) adds "old<TAB>new" to the change list.
    void editUser(int r, const QString &name, const std::optional<QString> &password, const QString &colour);
    // Removes a row (when canDelete) and adds "name<TAB>" to the change list.
    bool deleteUser(int r);
    // The row becomes the only administrator.
    bool setAdmin(int r);

    // The rights check boxes of the current row: box K (1..14) is position K+1.
    std::array<bool, RightsOptionCount> options() const;
    // Stores the boxes into the current row (its rights padded to 20 first).
    void setOptions(const std::array<bool, RightsOptionCount> &boxes);
    bool optionEnabled(int option) const;

    // One line per rename ("old<TAB>new") or removal ("old<TAB>"), in the order made.
    const QStringList &coderChangeList() const { return m_changes; }

  private:
    SecuritySettings m_settings;
    std::vector<CoderEntry> m_rows;
    int m_current = 0;
    QStringList m_changes;
};

} // namespace corvanel
