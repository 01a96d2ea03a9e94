#pragma once
// The parts of a coding's bookmark name:
//   code ":" day "&" coder "%" random <character 166> comment
// (the comment keeps its line breaks as character 134). Each part is taken at the first
// separator after the one before it, and only in the text before the first character 166, so a
// comment may hold ":", "&" and "%" freely. Building a name from its parsed parts gives back the
// name exactly, whatever it holds; a change of one part never touches the others.

#include <QString>
#include <QStringList>

#include <functional>

namespace corvanel
{

inline constexpr QChar CodingCommentMark = QChar(0x00A6); // character 166
inline constexpr QChar EncodedLineBreak = QChar(0x2020);  // character 134

struct CodingNameParts {
    QString code;    // before the first ":" ('' when there is none)
    QString day;     // between ":" and "&" ('' when there is no "&")
    QString coder;   // between "&" (or ":") and the first "%" ('' when there is no "%")
    QString random;  // between "%" and the comment mark
    QString comment; // after the comment mark, line breaks encoded
    bool hasColon = false;
    bool hasAmpersand = false;
    bool hasPercent = false;
    bool hasCommentMark = false;
};

CodingNameParts ParseCodingString(const QString &name);
QString BuildCodingString(const CodingNameParts &parts);

// The code of a name: the text before its first ":" ('' when there is none).
QString CodingCode(const QString &name);
// The comment with its line breaks restored (CR LF); '' when the name has no comment mark.
QString CodingComment(const QString &name);

// A new coding name "code:day&coder%random" + character 166.
QString NewCodingString(const QString &code, int day, const QString &coder, int random);

// The name with another code (day, coder, random number and comment stay). A name without ":"
// gets the code, ":" and then the whole old name.
QString WithCode(const QString &name, const QString &code);
// The name with another coder (a name without "%" has no coder field and is returned as it is).
QString WithCoder(const QString &name, const QString &coder);
// The name with another comment (given with CR LF line breaks; the mark is added when missing).
QString WithComment(const QString &name, const QString &comment);

// When `name` is already taken (isTaken), the same name with another random part (0..99999) that
// is free; the name itself otherwise. draw gives random numbers below 100000.
QString FreeCodingName(const QString &name, const std::function<bool(const QString &)> &isTaken,
                       const std::function<int()> &draw);
// A random number from 0 to 99999.
int DrawCodingRandom();

// The coder's view of the codings: with right 8 of the rights string (see other coders'
// codings) every coding is visible; otherwise only a coding whose name has its "&" and "%"
// fields and whose coder field is the coder's name (letters A to Z compared without case).
bool MaySeeOtherCoders(const QString &rights);
bool CodingVisibleTo(const CodingNameParts &parts, const QString &rights, const QString &coderName);
// Removes from names the codings the coder may not see (the order of the rest stays).
void FilterVisibleCodings(QStringList &names, const QString &rights, const QString &coderName);

} // namespace corvanel
