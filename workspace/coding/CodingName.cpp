/*
 * Splits coding bookmark names at ":", "&", "%" and the comment mark, rebuilds and edits them, and
 * decides which codings a coder may see. ParseCodingString fills CodingNameParts, and the With
 * functions change one part before BuildCodingString joins the parts again with only the
 * separators the has flags record. FreeCodingName uses the same path to vary only the random part.
 * The visibility checks parse each name and compare its coder field unless right 8 is held.
 */
#include "workspace/coding/CodingName.h"

#include "store/base/TextHelpers.h"
#include "store/users/Users.h"

#include <QRandomGenerator>

namespace corvanel
{

CodingNameParts ParseCodingString(const QString &name)
{
    CodingNameParts p;
    // The comment is cut off first. "AB:12&ann%77", then the mark, then "x" parses to code "AB",
    // day "12", coder "ann", random "77" and comment "x".
    const qsizetype mark = name.indexOf(CodingCommentMark);
    QString head = mark >= 0 ? name.left(mark) : name;
    if (mark >= 0) {
        p.hasCommentMark = true;
        p.comment = name.mid(mark + 1);
    }
    const qsizetype colon = head.indexOf(u':');
    if (colon >= 0) {
        p.hasColon = true;
        p.code = head.left(colon);
        head = head.mid(colon + 1);
    }
    const qsizetype amp = head.indexOf(u'&');
    if (amp >= 0) {
        p.hasAmpersand = true;
        p.day = head.left(amp);
        head = head.mid(amp + 1);
    }
    const qsizetype percent = head.indexOf(u'%');
    if (percent >= 0) {
        p.hasPercent = true;
        p.coder = head.left(percent);
        p.random = head.mid(percent + 1);
    } else {
        // Example: "AB%5" has no ":" or "&", so code and day stay empty, coder becomes "AB" and
        // random "5".
        p.random = head; // no coder field: what is left stays in place
    }
    return p;
}

CodingNameParts ParseCodeAndCoder(const QString &name)
{
    // Only the code, the coder and the flags are filled; building from this result would drop the
    // day, the random part and the comment.
    CodingNameParts p;
    const qsizetype mark = name.indexOf(CodingCommentMark);
    p.hasCommentMark = mark >= 0;
    QStringView head = mark >= 0 ? QStringView(name).left(mark) : QStringView(name);
    const qsizetype colon = head.indexOf(u':');
    if (colon >= 0) {
        p.hasColon = true;
        p.code = head.left(colon).toString();
        head = head.mid(colon + 1);
    }
    const qsizetype amp = head.indexOf(u'&');
    if (amp >= 0) {
        p.hasAmpersand = true;
        head = head.mid(amp + 1);
    }
    const qsizetype percent = head.indexOf(u'%');
    if (percent >= 0) {
        p.hasPercent = true;
        p.coder = head.left(percent).toString();
    }
    return p;
}

QString BuildCodingString(const CodingNameParts &p)
{
    QString out;
    // The extra 4 covers the four one-character separators.
    out.reserve(p.code.size() + p.day.size() + p.coder.size() + p.random.size() + p.comment.size() + 4);
    out += p.code;
    if (p.hasColon)
        out += u':';
    out += p.day;
    if (p.hasAmpersand)
        out += u'&';
    out += p.coder;
    if (p.hasPercent)
        out += u'%';
    out += p.random;
    if (p.hasCommentMark) {
        out += CodingCommentMark;
        out += p.comment;
    }
    return out;
}

QString CodingCode(const QString &name)
{
    const qsizetype colon = name.indexOf(u':');
    if (colon < 0)
        return QString();
    const qsizetype mark = name.indexOf(CodingCommentMark);
    // A ":" that lies only inside the comment gives no code: with the mark at 1 and ":" at 3, the
    // result is empty.
    return mark >= 0 && mark < colon ? QString() : name.left(colon);
}

QString CodingComment(const QString &name)
{
    const CodingNameParts p = ParseCodingString(name);
    return p.hasCommentMark ? DecodeLineBreaks(p.comment) : QString();
}

QString NewCodingString(const QString &code, int day, const QString &coder, int random)
{
    CodingNameParts p;
    p.code = code;
    p.day = QString::number(day);
    p.coder = coder;
    p.random = QString::number(random);
    // With every flag set, the name ends with the comment mark and an empty comment.
    p.hasColon = p.hasAmpersand = p.hasPercent = p.hasCommentMark = true;
    return BuildCodingString(p);
}

QString WithCode(const QString &name, const QString &code)
{
    CodingNameParts p = ParseCodingString(name);
    p.code = code;
    // For a name without ":", the old text stays in the fields after the colon, so it follows the
    // new ":" whole.
    p.hasColon = true;
    return BuildCodingString(p);
}

QString WithCoder(const QString &name, const QString &coder)
{
    CodingNameParts p = ParseCodingString(name);
    // Without "%" there is no coder field to replace.
    if (!p.hasPercent)
        return name;
    p.coder = coder;
    return BuildCodingString(p);
}

QString WithComment(const QString &name, const QString &comment)
{
    CodingNameParts p = ParseCodingString(name);
    p.hasCommentMark = true;
    p.comment = EncodeLineBreaks(comment);
    return BuildCodingString(p);
}

int DrawCodingRandom()
{
    // bounded(100000) yields 0 to 99999.
    return int(QRandomGenerator::global()->bounded(100000));
}

QString FreeCodingName(const QString &name, const std::function<bool(const QString &)> &isTaken,
                       const std::function<int()> &draw)
{
    if (!isTaken(name))
        return name;
    CodingNameParts p = ParseCodingString(name);
    // Forcing "%" separates a new random part from the text before it in a name that had no "%".
    p.hasPercent = true;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        p.random = QString::number(draw());
        const QString candidate = BuildCodingString(p);
        if (!isTaken(candidate))
            return candidate;
    }
    // 1000 draws all taken: count up from 0 (a document holds far fewer names than 100000).
    for (int r = 0; r < 100000; ++r) {
        // The sequential scan finds any free number the draws missed.
        p.random = QString::number(r);
        const QString candidate = BuildCodingString(p);
        if (!isTaken(candidate))
            return candidate;
    }
    // When all 100000 candidates are taken, the taken name comes back unchanged.
    return name;
}

namespace
{

// Upper case of the letters A to Z only, as coder names are compared.
QString upperAZ(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

} // namespace

bool MaySeeOtherCoders(const QString &rights)
{
    return HasRight(PadRights(rights), 8);
}

bool CodingVisibleTo(const CodingNameParts &parts, const QString &rights, const QString &coderName)
{
    if (MaySeeOtherCoders(rights))
        return true;
    // Both "&" and "%" are required, so a name holding only "%" stays hidden even when its coder
    // matches.
    return parts.hasAmpersand && parts.hasPercent && upperAZ(parts.coder) == upperAZ(coderName);
}

void FilterVisibleCodings(QStringList &names, const QString &rights, const QString &coderName)
{
    // Holding the right makes every name visible, so no name is parsed.
    if (MaySeeOtherCoders(rights))
        return;
    // Walking backwards keeps removeAt from shifting the names not yet checked.
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        if (!CodingVisibleTo(ParseCodingString(names.at(i)), rights, coderName))
            names.removeAt(i);
}

} // namespace corvanel
