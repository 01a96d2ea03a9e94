/*
 * Reads and writes the coder list kept in a project's .lpj file and holds the rules around it:
 * security settings, the keyed character shift of stored entries, the rights string, log-on checks
 * and checks on typed names. ReadCoderList prefers [COLORS] and falls back to [CODERS].
 * WriteCoderList always writes [COLORS], hashing plain passwords and scrambling each entry, and
 * then erases [CODERS]. Reading and writing must use the same scramble key from
 * ReadSecuritySettings, or entries decode to other text. CoderName is shared state that the
 * default-coder choice overwrites.
 */
#include "store/users/Users.h"

#include "platform/ini/IniFile.h"
#include "platform/text/Cp1252.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/base/TextHelpers.h"
#include "store/users/Passwords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace corvanel
{

// QT_TRANSLATE_NOOP only marks the text for translation, so the variable holds the untranslated
// "None" that codings store.
QString CoderName = QStringLiteral(QT_TRANSLATE_NOOP("Users", "None"));

namespace
{

const QString ColorsSection = QStringLiteral("COLORS");
const QString CodersSection = QStringLiteral("CODERS");
const QString SecuritySection = QStringLiteral("SECURITY");

// Codes from ShiftBase upward are shifted; codes below it pass through unchanged.
constexpr int ShiftBase = 31;
constexpr int ShiftRange = 224; // codes 31..254

unsigned char ansiCode(QChar c)
{
    // b starts at '?', the code the header gives to characters without an ANSI code.
    unsigned char b = '?';
    cp1252::fromUnicode(c.unicode(), b);
    return b;
}

int positiveMod(long long a, int m)
{
    // The C++ remainder keeps the sign of a, so a negative remainder is moved up by m. For
    // example, -7806 % 224 is -190, which becomes 34.
    const long long r = a % m;
    return static_cast<int>(r < 0 ? r + m : r);
}

// The file must exist and open for reading; otherwise the project's list cannot be known.
void checkReadable(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw UsersError(QCoreApplication::translate("Users", "Cannot read the project settings file %1")
                             .arg(QDir::toNativeSeparators(path)));
}

// A section's key=value lines with the values exactly as written (no trimming, no quotes
// removed): scrambled entries may begin or end with a blank or a quote.
QHash<QString, QString> rawValues(const IniFile &ini, const QString &section)
{
    QHash<QString, QString> values;
    for (const QString &line : ini.readRawSection(section)) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines with no '=', or with '=' as their first character, are skipped.
        if (eq <= 0)
            continue;
        // Keys are trimmed and lower-cased, so the lookups below use lower-case names such as
        // "color #3" whatever case the file uses.
        const QString key = line.left(eq).trimmed().toLower();
        // When a key appears twice, the first line wins.
        if (!values.contains(key))
            values.insert(key, line.mid(eq + 1));
    }
    return values;
}

// A raw value as IniFile::readString gives it: trimmed, and without matching quotes.
QString iniValue(const QString &raw)
{
    QString v = raw.trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
        v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

// The number of entries a count key announces, bounded by the keys the section holds (an
// absurd count reads the entries present). A count that is not a number refuses the file.
int entryCount(const IniFile &ini, const QString &section, const QString &countKey)
{
    const QString text = ini.readString(section, countKey, QStringLiteral("0")).trimmed();
    bool ok = false;
    // An empty value counts as 0. Letters or an overflowing number leave ok false.
    const qlonglong n = text.isEmpty() ? 0 : text.toLongLong(&ok);
    if (!text.isEmpty() && !ok)
        throw UsersError(QCoreApplication::translate("Users",
                                                     "The coder list of %1 cannot be read: its entry "
                                                     "count \"%2\" is not a number")
                             .arg(QDir::toNativeSeparators(ini.fileName()), text));
    // Example: a count of 1000 in a section of 6 keys reads at most entries 1..6, and a negative
    // count reads none.
    return int(std::clamp<qlonglong>(n, 0, ini.readSection(section).size()));
}

// No layout character may reach the stored entry: "/" separates fields, line ends end keys.
QString layoutSafe(const QString &field)
{
    QString r;
    r.reserve(field.size());
    for (QChar c : field)
        if (c != QLatin1Char('/') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            r.append(c);
    return r;
}

} // namespace

// ---- Settings ----

SecuritySettings ReadSecuritySettings()
{
    SecuritySettings s;
    // Defaults are set first, so a missing settings file or a missing value leaves each field at
    // its default.
    s.scrambleKey = DefaultScrambleKey;
    s.masterPassword = QStringLiteral("ZUQ");
    s.defaultPassword = QStringLiteral("Gruvo");
    s.hashIterations = DefaultHashIterations;
    if (ProgramIniFile.isEmpty())
        return s;
    const IniFile ini = ProgramSettingsIni();
    const int key = ini.readInteger(SecuritySection, QStringLiteral("Coder list key"), DefaultScrambleKey);
    // A key outside 0..65535 does not fit the 16-bit field, so the default stays.
    if (key >= 0 && key <= 0xFFFF)
        s.scrambleKey = static_cast<std::uint16_t>(key);
    // Present but empty: no master password at all.
    if (ini.valueExists(SecuritySection, QStringLiteral("Master password")))
        s.masterPassword = ini.readString(SecuritySection, QStringLiteral("Master password"), QString());
    s.defaultPassword =
        ini.readString(SecuritySection, QStringLiteral("Default password"), s.defaultPassword);
    const int iterations =
        ini.readInteger(SecuritySection, QStringLiteral("Hash iterations"), DefaultHashIterations);
    // Counts below 1000 or above MaxHashIterations keep the default rather than being clamped.
    if (iterations >= 1000 && iterations <= MaxHashIterations)
        s.hashIterations = iterations;
    return s;
}

// ---- Scrambling ----

QString EncryptString(const QString &source, std::uint16_t key)
{
    QString result = source;
    // Example with key 7919: 'A' (65) at position 1 gives (65 - 31 + 7919 + 1) mod 224 = 114,
    // stored as code 145. The position term makes repeated letters scramble differently.
    for (int i = 0; i < source.size(); ++i) {
        const int c = ansiCode(source[i]);
        int out = c;
        if (c == ShiftBase)
            out = 255; // the one place the shift never produces
        else if (c > ShiftBase)
            out = positiveMod(static_cast<long long>(c) - ShiftBase + key + (i + 1), ShiftRange) + ShiftBase;
        result[i] = cp1252::ansiChar(out);
    }
    return result;
}

QString DecryptString(const QString &source, std::uint16_t key)
{
    QString result = source;
    for (int i = 0; i < source.size(); ++i) {
        const int c = ansiCode(source[i]);
        int out = c;
        // A stored 255 always stands for code 31.
        if (c == 255) {
            out = ShiftBase;
        } else if (c >= ShiftBase) {
            // This reverses the shift. Code 145 at position 1 with key 7919 gives (145 - 31 - 7919
            // - 1) mod 224 = 34, which plus 31 is 65, an 'A'.
            out = positiveMod(static_cast<long long>(c) - ShiftBase - key - (i + 1), ShiftRange) + ShiftBase;
            if (out == ShiftBase)
                out = 255; // code 255 shares its place with 31, which is stored as 255
        }
        result[i] = cp1252::ansiChar(out);
    }
    return result;
}

// ---- Rights ----

QString PadRights(const QString &rights)
{
    // Example: "10" becomes "10" followed by eighteen '1's, so positions missing from an entry
    // count as granted.
    return rights.size() >= RightsLength ? rights
                                         : rights + QString(RightsLength - rights.size(), QLatin1Char('1'));
}

bool HasRight(const QString &rights, int position)
{
    // Positions are 1-based. Zero, negative positions and positions past the end read as not
    // granted.
    return position >= 1 && position <= rights.size() && rights[position - 1] == QLatin1Char('1');
}

QString SetRight(const QString &rights, int position, bool allowed)
{
    QString r = PadRights(rights);
    // Padding first means any position 1..20 can be set; a position outside the string changes
    // nothing.
    if (position >= 1 && position <= r.size())
        r[position - 1] = allowed ? QLatin1Char('1') : QLatin1Char('0');
    return r;
}

bool RightsOptionEnabled(int option, const QString &rights)
{
    // Boxes 5..8 depend on position 5 (RightCoding) and boxes 1, 2, 9, 10 and 14 on position 14.
    // Every other box is always enabled.
    if (option >= 5 && option <= 8)
        return HasRight(rights, RightCoding);
    if (option == 1 || option == 2 || option == 9 || option == 10 || option == 14)
        return HasRight(rights, RightViewVariables);
    return true;
}

// ---- Entries ----

int CoderColourValue(const CoderEntry &entry)
{
    bool ok = false;
    // Any text that toInt rejects, an empty field included, gives 0.
    const int v = entry.colour.trimmed().toInt(&ok);
    return ok ? v : 0;
}

bool ReadCoderColour(const CoderEntry &entry, int &colour)
{
    const QString text = entry.colour.trimmed();
    // An empty field counts as a valid 0, unlike text that does not parse.
    bool ok = text.isEmpty();
    const int v = ok ? 0 : text.toInt(&ok);
    if (ok)
        colour = v;
    return ok;
}

QString NoCoderName()
{
    return QCoreApplication::translate("Users", "None");
}

QString CoderDisplayName(const QString &stored)
{
    // Only the exact stored "None" is translated; the same word in other letter case is shown as
    // stored.
    return stored == QLatin1String("None") ? NoCoderName() : stored;
}

QColor ColorFromNumber(int number)
{
    // Example: 255 gives pure red and 0xFF0000 gives pure blue.
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

int NumberFromColor(const QColor &color)
{
    // This is the inverse of ColorFromNumber: pure red gives 255.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

CoderEntry ParseCoderEntry(const QString &plain)
{
    QString line = plain;
    // Turning '/' into tabs lets GetTabField pick out fields 1..4.
    line.replace(QLatin1Char('/'), QLatin1Char('\t'));
    CoderEntry e;
    e.name = GetTabField(line, 1);
    e.password = GetTabField(line, 2);
    e.rights = PadRights(GetTabField(line, 3));
    e.colour = GetTabField(line, 4);
    return e;
}

QString JoinCoderEntry(const CoderEntry &entry)
{
    const QChar sep(QLatin1Char('/'));
    // Each field loses '/', CR and LF, so a joined entry always splits back into the same four
    // fields.
    return layoutSafe(entry.name) + sep + layoutSafe(entry.password) + sep + layoutSafe(entry.rights) + sep +
           layoutSafe(entry.colour);
}

CoderList ReadCoderList(const QString &lpjPath, std::uint16_t key)
{
    CoderList list;
    // No path or no file gives an empty list with found false, and no error.
    if (lpjPath.isEmpty() || !QFileInfo::exists(lpjPath))
        return list;
    checkReadable(lpjPath);
    const IniFile ini(lpjPath);
    // The presence of "Foreground" alone decides the form, so [COLORS] wins even when [CODERS]
    // also exists.
    if (ini.valueExists(ColorsSection, QStringLiteral("Foreground"))) {
        list.found = true;
        list.fromColors = true;
        list.logonRequired = ini.readBool(ColorsSection, QStringLiteral("Custom"), false);
        list.fromList = ini.readBool(ColorsSection, QStringLiteral("Background"), false);
        const QHash<QString, QString> values = rawValues(ini, ColorsSection);
        const int n = entryCount(ini, ColorsSection, QStringLiteral("Foreground"));
        for (int k = 1; k <= n; ++k) {
            const QString stored = values.value(QStringLiteral("color #%1").arg(k));
            // A missing "color #k" key gives an empty string, which parses to a nameless entry
            // that is then dropped.
            CoderEntry e = ParseCoderEntry(DecryptString(stored, key));
            if (!e.name.isEmpty())
                list.entries.push_back(std::move(e));
        }
    } else {
        // The older section's flags count even when it holds no entries.
        list.found = ini.valueExists(CodersSection, QStringLiteral("Nb"));
        list.logonRequired = ini.readBool(CodersSection, QStringLiteral("User Logon"), false);
        list.fromList = ini.readBool(CodersSection, QStringLiteral("From list"), false);
        const int n = entryCount(ini, CodersSection, QStringLiteral("Nb"));
        // One pass over the section: a lookup per entry would make a long list quadratic.
        const QHash<QString, QString> values = rawValues(ini, CodersSection);
        for (int k = 1; k <= n; ++k) {
            // Older entries are plain text, so they are read as readString would give them, with
            // blanks and matching quotes removed.
            CoderEntry e = ParseCoderEntry(iniValue(values.value(QStringLiteral("user#%1").arg(k))));
            e.colour.clear(); // the older form has no colour
            if (!e.name.isEmpty())
                list.entries.push_back(std::move(e));
        }
    }
    return list;
}

void CheckCoderListText(const CoderList &list)
{
    for (const CoderEntry &e : list.entries) {
        for (const QString &field : {e.name, e.password}) {
            if (cp1252::canEncode(field))
                continue;
            QString foreign;
            for (const QChar c : field) {
                unsigned char b = 0;
                if (!cp1252::fromUnicode(c.unicode(), b) && !foreign.contains(c))
                    foreign.append(c);
            }
            throw UsersError(QCoreApplication::translate("Users",
                                                         "The name or password of the user %1 holds "
                                                         "characters the project file cannot store: %2")
                                 .arg(e.name, foreign));
        }
    }
}

void WriteCoderList(const QString &lpjPath, const CoderList &list, const SecuritySettings &settings)
{
    // The check runs before anything is built or written, so a character that cannot be stored
    // leaves the file untouched.
    CheckCoderListText(list);
    QStringList lines;
    lines << QStringLiteral("Custom=") + (list.logonRequired ? QLatin1Char('1') : QLatin1Char('0'))
          << QStringLiteral("Background=") + (list.fromList ? QLatin1Char('1') : QLatin1Char('0'))
          << QStringLiteral("Foreground=") + QString::number(list.entries.size());
    int k = 0;
    // Each entry is a copy, so hashing its password does not change the caller's list.
    for (CoderEntry e : list.entries) {
        // Slots that are already hashed are kept as they are. Hashing a hash again would stop the
        // real password from opening the slot.
        if (!e.password.isEmpty() && !IsPasswordHash(e.password))
            e.password = HashPassword(e.password, settings.hashIterations);
        // Keys are numbered from 1 in list order, matching the count written as Foreground. They
        // are written as "Color #k" and found on reading through the lower-cased key.
        lines << QStringLiteral("Color #%1=").arg(++k) +
                     EncryptString(JoinCoderEntry(e), settings.scrambleKey);
    }
    IniFile ini(lpjPath);
    // The IniFile's own error text is preferred, with a generic message naming the file as the
    // fallback.
    const auto failed = [&] {
        if (!ini.errorString().isEmpty())
            return UsersError(ini.errorString());
        return UsersError(QCoreApplication::translate("Users", "Cannot write the project settings file %1")
                              .arg(QDir::toNativeSeparators(lpjPath)));
    };
    // The new list first: when erasing the older one fails, [COLORS] still takes precedence.
    if (!ini.writeRawSection(ColorsSection, lines))
        throw failed();
    // [CODERS] is erased only when it is present, and only after [COLORS] has been written.
    if (ini.sectionExists(CodersSection) && !ini.eraseSection(CodersSection))
        throw failed();
}

bool IsLogonRequired(const QString &lpjPath)
{
    if (lpjPath.isEmpty() || !QFileInfo::exists(lpjPath))
        return false;
    checkReadable(lpjPath);
    const IniFile ini(lpjPath);
    // [COLORS] "Custom" wins; [CODERS] "User Logon" is read only when Custom is missing or blank.
    QString value = ini.readString(ColorsSection, QStringLiteral("Custom"), QString()).trimmed();
    if (value.isEmpty())
        value = ini.readString(CodersSection, QStringLiteral("User Logon"), QString()).trimmed();
    if (value.isEmpty())
        return false;
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok)
        throw UsersError(QCoreApplication::translate("Users", "The log-on setting of %1 cannot be read")
                             .arg(QDir::toNativeSeparators(lpjPath)));
    // Any non-zero number, negative ones included, asks for log-on.
    return n != 0;
}

bool SelectDefaultCoder(const QString &lpjPath, QString &coderName, QString &rights)
{
    // The scramble key is read from the program settings on every call, so it must match the key
    // the list was written with.
    const CoderList list = ReadCoderList(lpjPath, ReadSecuritySettings().scrambleKey);
    for (const CoderEntry &e : list.entries) {
        // Only position 1 (RightAdmin) is tested: the first entry holding it becomes the coder.
        if (e.rights.startsWith(QLatin1Char('1'))) {
            coderName = e.name;
            rights = PadRights(e.rights);
            return true;
        }
    }
    return false;
}

bool IsLogonRequired()
{
    return IsLogonRequired(ProjectCompanion(QStringLiteral("lpj")));
}

bool SelectDefaultCoder()
{
    try {
        // UsersError derives from AppError, so an unreadable file or an entry count that is not a
        // number ends in the catch below.
        return SelectDefaultCoder(ProjectCompanion(QStringLiteral("lpj")), CoderName, UserRights);
    } catch (const AppError &) {
        // The file fails before any entry is read, so no entry text follows the mark.
        Prompts::instance().messageBox(QCoreApplication::translate("Users", "Last error ") +
                                       QLatin1Char('0') + QLatin1String("  >"));
        return false;
    }
}

bool SelectAdministrator(const std::vector<CoderEntry> &entries, QString &coderName, QString &rights)
{
    // Walking backwards picks the last administrator, where SelectDefaultCoder picks the first.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->rights.startsWith(QLatin1Char('1'))) {
            coderName = it->name;
            rights = PadRights(it->rights);
            return true;
        }
    }
    return false;
}

// ---- Log-on ----

LogonOutcome CheckLogon(const std::vector<CoderEntry> &entries, const QString &name, const QString &password,
                        const QString &masterPassword)
{
    LogonOutcome out;
    // Blanks are trimmed from both typed texts before the lookup and the check, so a stray space
    // does not refuse a log-on.
    const QString typedName = TrimSpaces(name);
    const QString typedPassword = TrimSpaces(password);
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const CoderEntry &e) {
        // Names match without regard to case. When two entries differ only in case, the first one
        // is taken.
        return e.name.compare(typedName, Qt::CaseInsensitive) == 0;
    });
    if (it == entries.end()) {
        out.result = LogonResult::UnknownUser;
        return out;
    }
    // Name and rights are filled for any entry that is found, even when the password then fails.
    out.name = it->name;
    out.rights = PadRights(it->rights);
    // Both checks always run, so the time taken tells nothing about which one failed.
    const bool own = VerifyPassword(typedPassword, it->password);
    // An empty master password switches the master check off completely.
    const bool master = !masterPassword.isEmpty() && VerifyPassword(typedPassword, masterPassword);
    out.result = (own | master) ? LogonResult::Accepted : LogonResult::InvalidPassword;
    return out;
}

// ---- Typing ----

bool IsRefusedUserChar(QChar c)
{
    // The static set is built once, on first use.
    static const QString refused = QStringLiteral("%&/:=|") + QChar(CommentSepChar);
    if (refused.contains(c) || c.category() == QChar::Other_Control)
        return true;
    unsigned char b = 0;
    // Characters that cp1252 cannot encode are refused, because the list is stored in that code
    // page.
    return !cp1252::fromUnicode(c.unicode(), b);
}

QString StripRefusedUserChars(const QString &text)
{
    QString r;
    r.reserve(text.size());
    for (QChar c : text)
        if (!IsRefusedUserChar(c))
            r.append(c);
    return r;
}

UserCheck ValidateUser(const QString &name, const QString &password1, const QString &password2,
                       const QStringList &otherNames)
{
    // Passwords are compared exactly, before any trimming, and this check comes first.
    if (password1 != password2)
        return UserCheck::PasswordsDiffer;
    const QString trimmed = TrimSpaces(name);
    if (trimmed.isEmpty())
        return UserCheck::NameEmpty;
    // otherNames must leave out the edited row; otherwise keeping a row's own name would count as
    // a clash.
    for (const QString &other : otherNames)
        if (other.compare(trimmed, Qt::CaseInsensitive) == 0)
            return UserCheck::NameExists;
    return UserCheck::Passed;
}

QString CoderRenameLine(const QString &oldName, const QString &newName)
{
    // A tab is a control character, which IsRefusedUserChar keeps out of names, so the line splits
    // back into the two names.
    return oldName + QLatin1Char('\t') + newName;
}

QString CoderRemovalLine(const QString &name)
{
    // A removal is written as a rename to the empty name: the line ends right after the tab.
    return name + QLatin1Char('\t');
}

} // namespace corvanel
