#pragma once
// Coders (users) of a project: their scrambled list in the project settings file, passwords,
// the 20-character rights string, log-on and the choice of the current coder.
//
// The list lives in section [COLORS] of <project>.lpj: "Custom" (log-on required, "1"/"0"),
// "Background" (log-on offers the names in a list), "Foreground" (number of entries) and
// "Color #1".."Color #n", each an entry "name/password/rights/colour" scrambled by
// EncryptString with the coder-list key. Older projects keep a plain list in [CODERS]
// ("User Logon", "From list", "Nb", "User#1".."User#n" as "name/password/rights"); it is read
// when [COLORS] has no "Foreground" and erased when the list is saved.

#include "platform/text/AppError.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace corvanel
{

// The current coder's name: "None" until a coder is chosen. Set by log-on, by the choice of a
// default coder when a project opens and by the project properties; stamped into codings.
extern QString CoderName;
// "None" from the string table, in the interface language: for display only (codings and files
// keep "None" in every language).
QString NoCoderName();
// The name of a coder as windows show it: the stored "None" (the same in every language, in
// codings and files) in the interface's language, any other name as it is.
QString CoderDisplayName(const QString &stored);

// A failure to read or write a project's coder list.
class UsersError : public AppError
{
  public:
    using AppError::AppError;
};

// ---- Program settings of this unit (section [SECURITY] of the program settings file) ----

struct SecuritySettings {
    std::uint16_t scrambleKey = 0; // "Coder list key"
    QString masterPassword;        // "Master password" (plain or a hash; empty: none)
    QString defaultPassword;       // "Default password" of the "Admin" row of a new list
    int hashIterations = 0;        // "Hash iterations" of new password hashes
};

inline constexpr std::uint16_t DefaultScrambleKey = 7919;
// The program settings (ProgramIniFile); a missing or unreadable value gives its default.
SecuritySettings ReadSecuritySettings();

// ---- Scrambling ----

// The keyed, position-dependent character shift of stored entries, on the ANSI codes of the
// characters (a character without an ANSI code is taken as "?"). The result has the source's
// length. Codes 0..30 (the tab among them) stay as they are; the others shift within
// 31..254 by key + position (1-based), code 31 being stored as 255. Every one of the 256
// codes comes back from DecryptString; entries written by the older form, which stored the
// tab in the place of code 254 and code 255 in the place of code 31, read back with those
// two places taken as codes 254 and 255.
QString EncryptString(const QString &source, std::uint16_t key);
QString DecryptString(const QString &source, std::uint16_t key);

// ---- Entries and rights ----

inline constexpr int RightsLength = 20;

// Rights positions (1-based) that the program tests.
enum Right : int {
    RightAdmin = 1,
    RightCases = 2,
    RightVariables = 3,
    RightDocuments = 4,
    RightCoding = 5,
    RightCodebook = 6,
    RightAssignCodings = 7,
    RightOtherCoders = 8,
    RightRetrieval = 9,
    RightContentAnalysis = 10,
    RightStatistics = 11,
    RightViewVariables = 14,
    RightModifyVariables = 15,
};

// Pads a rights string with '1' to 20 characters; a longer one stays as it is.
QString PadRights(const QString &rights);
// True when the 1-based position of the rights string is '1'.
bool HasRight(const QString &rights, int position);
// The rights string with the 1-based position set to '1' or '0' (padded first).
QString SetRight(const QString &rights, int position, bool allowed);

// The rights check boxes of the properties window: box K (1..14) edits position K+1.
inline constexpr int RightsOptionCount = 14;
// True when box K may be changed, given the rights shown: boxes 5..8 need box 4 (coding
// features), boxes 1, 2, 9, 10 and 14 need box 13 (view the content of variables).
bool RightsOptionEnabled(int option, const QString &rights);

struct CoderEntry {
    QString name;
    QString password; // the password slot: empty, a hash, or an older plain password
    QString rights;   // padded to 20 characters when read
    QString colour;   // decimal colour number ("255" is red); may be empty
};

// The colour number of an entry as an integer; empty or no number gives 0.
int CoderColourValue(const CoderEntry &entry);
// The colour number of an entry into colour (0 when empty); false, colour unchanged, when the
// field holds something that is not a whole number.
bool ReadCoderColour(const CoderEntry &entry, int &colour);
// Colour numbers hold red in the low byte, then green, then blue.
QColor ColorFromNumber(int number);
int NumberFromColor(const QColor &color);

// Splits an unscrambled entry ("name/password/rights[/colour]"); the rights are padded.
CoderEntry ParseCoderEntry(const QString &plain);
// "name/password/rights/colour".
QString JoinCoderEntry(const CoderEntry &entry);

struct CoderList {
    bool found = false;              // the file holds a list (in [COLORS] or [CODERS])
    bool fromColors = false;         // the list came from [COLORS]
    bool logonRequired = false;      // "Custom" / "User Logon"
    bool fromList = false;           // "Background" / "From list"
    std::vector<CoderEntry> entries; // in list order; entries without a name are left out
};

// Reads the coder list of a project settings file. A file that does not exist gives an empty
// list; a file that exists but cannot be read throws UsersError.
CoderList ReadCoderList(const QString &lpjPath, std::uint16_t key);

// Throws UsersError naming the characters when an entry's name or password holds characters
// that the project file (cp1252) cannot store; a scrambled entry would turn them into "?".
void CheckCoderListText(const CoderList &list);

// Writes [COLORS] (log-on flags, count and scrambled entries) and then erases [CODERS].
// Every password slot that is not yet a hash is stored hashed. Throws UsersError when the
// file cannot be written; the file then keeps its list.
void WriteCoderList(const QString &lpjPath, const CoderList &list, const SecuritySettings &settings);

// True when the project asks for log-on: [COLORS] "Custom" is not 0; when [COLORS] has no
// "Custom" value, [CODERS] "User Logon" is not 0. A missing file asks for none. Throws
// UsersError when the file exists but cannot be read or the value is not a number: such a
// project must not open.
bool IsLogonRequired(const QString &lpjPath);

// The current coder without log-on: the first entry whose rights begin with '1' gives name
// and rights (padded); false and both unchanged when there is none. Throws UsersError when
// the file cannot be read.
bool SelectDefaultCoder(const QString &lpjPath, QString &coderName, QString &rights);

// The same two rules for the open project (ProjectFileName with ".lpj"). SelectDefaultCoder
// sets CoderName and UserRights; when the file cannot be read it shows "Last error 0  >",
// keeps both and returns false (the open sequence goes on).
bool IsLogonRequired();
bool SelectDefaultCoder();

// After the properties window: the last entry whose rights begin with '1' gives name and
// rights; false and both unchanged when there is none.
bool SelectAdministrator(const std::vector<CoderEntry> &entries, QString &coderName, QString &rights);

// ---- Log-on ----

enum class LogonResult { Accepted, UnknownUser, InvalidPassword };

struct LogonOutcome {
    LogonResult result = LogonResult::UnknownUser;
    QString name;   // the entry's name as stored (set once an entry is found)
    QString rights; // the entry's rights (set once an entry is found)
};

// Checks a typed name and password (both trimmed of blanks) against the entries: the first
// entry whose name equals the name without regard to case is taken; the password opens it
// when it opens the entry's slot or equals the master password.
LogonOutcome CheckLogon(const std::vector<CoderEntry> &entries, const QString &name, const QString &password,
                        const QString &masterPassword);

// ---- Typing names and passwords ----

// Characters refused in names and passwords: "%", "&", "/", ":", "=", "|", character 166, and
// control characters and characters without an ANSI code, which the list cannot hold.
bool IsRefusedUserChar(QChar c);
QString StripRefusedUserChars(const QString &text);

enum class UserCheck { Passed, PasswordsDiffer, NameEmpty, NameExists };
// The checks of the user window's OK, in this order: the two passwords differ, the name
// (trimmed of blanks) is empty, another row holds the name without regard to case.
// otherNames are the names of the other rows (the edited row left out).
UserCheck ValidateUser(const QString &name, const QString &password1, const QString &password2,
                       const QStringList &otherNames);

// ---- Coder changes ----

// Lines of the coder change list: "old<TAB>new" for a rename, "old<TAB>" for a removal.
QString CoderRenameLine(const QString &oldName, const QString &newName);
QString CoderRemovalLine(const QString &name);

} // namespace corvanel
