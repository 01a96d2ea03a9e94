#pragma once
// The document tests' own reading of the codings of a saved document, and documents made with
// codings over given letters.

#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RtfWriter.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace corvanel::testing
{

// The test's own reading of a saved document's bookmarks: the letters between each bookmark's
// start group and its end group, from the RTF itself (text, \par, \tab, \'hh and \uN; other
// control words and the groups {\*...}, \fonttbl, \colortbl, \stylesheet and \info add nothing).
inline std::map<QString, QString> listCodings(const QByteArray &rtf)
{
    std::map<QString, QString> open, done;
    std::vector<bool> skipped{false};
    int ucSkip = 0;
    const auto text = [&](QChar c) {
        if (ucSkip > 0) {
            --ucSkip;
            return;
        }
        if (skipped.back())
            return;
        for (auto &[name, letters] : open)
            letters += c;
    };
    for (qsizetype i = 0; i < rtf.size();) {
        const char c = rtf[i];
        if (c == '{') {
            skipped.push_back(skipped.back());
            // A bookmark group: {\*\bkmkstart NAME} or {\*\bkmkend NAME}.
            for (const char *kind : {"{\\*\\bkmkstart ", "{\\*\\bkmkend "}) {
                if (rtf.mid(i, qsizetype(strlen(kind))) != kind)
                    continue;
                const qsizetype from = i + qsizetype(strlen(kind));
                const qsizetype to = rtf.indexOf('}', from);
                // The name, its escapes read (\'hh; \uN and the character that stands in for it;
                // other control words, such as \uc1, add nothing).
                const QByteArray raw = rtf.mid(from, to - from);
                QString name;
                bool skipNext = false;
                for (qsizetype k = 0; k < raw.size();) {
                    QChar c;
                    if (raw[k] == '\\' && raw.mid(k + 1, 1) == "'") {
                        c = QChar(char16_t(raw.mid(k + 2, 2).toInt(nullptr, 16)));
                        k += 4;
                    } else if (raw[k] == '\\' && k + 1 < raw.size() &&
                               QChar::fromLatin1(raw[k + 1]).isLetter()) {
                        qsizetype j = k + 1;
                        while (j < raw.size() && QChar::fromLatin1(raw[j]).isLetter())
                            ++j;
                        const QByteArray word = raw.mid(k + 1, j - k - 1);
                        const qsizetype p = j;
                        while (j < raw.size() && (raw[j] == '-' || QChar::fromLatin1(raw[j]).isDigit()))
                            ++j;
                        const int param = raw.mid(p, j - p).toInt();
                        if (j < raw.size() && raw[j] == ' ')
                            ++j;
                        k = j;
                        if (word != "u")
                            continue;
                        name += QChar(char16_t(param < 0 ? param + 65536 : param));
                        skipNext = true;
                        continue;
                    } else if (raw[k] == '\\' && k + 1 < raw.size()) {
                        c = QLatin1Char(raw[k + 1]);
                        k += 2;
                    } else {
                        c = QLatin1Char(raw[k]);
                        ++k;
                    }
                    if (skipNext)
                        skipNext = false;
                    else
                        name += c;
                }
                if (std::strcmp(kind, "{\\*\\bkmkstart ") == 0)
                    open[name];
                else if (open.count(name)) {
                    done[name] = open[name];
                    open.erase(name);
                }
                i = to; // at the closing brace
                break;
            }
            if (rtf[i] == '}')
                continue;
            for (const char *dest : {"{\\*", "{\\fonttbl", "{\\colortbl", "{\\stylesheet", "{\\info"})
                if (rtf.mid(i, qsizetype(strlen(dest))) == dest)
                    skipped.back() = true;
            ++i;
        } else if (c == '}') {
            if (skipped.size() > 1)
                skipped.pop_back();
            ++i;
        } else if (c == '\\') {
            const char n = i + 1 < rtf.size() ? rtf[i + 1] : '\0';
            if (n == '\\' || n == '{' || n == '}') {
                text(QLatin1Char(n));
                i += 2;
            } else if (n == '\'') {
                text(QChar(char16_t(uchar(rtf.mid(i + 2, 2).toInt(nullptr, 16)))));
                i += 4;
            } else if (QChar::fromLatin1(n).isLetter()) {
                qsizetype j = i + 1;
                while (j < rtf.size() && QChar::fromLatin1(rtf[j]).isLetter())
                    ++j;
                const QByteArray word = rtf.mid(i + 1, j - i - 1);
                const qsizetype k = j;
                if (j < rtf.size() && rtf[j] == '-')
                    ++j;
                while (j < rtf.size() && QChar::fromLatin1(rtf[j]).isDigit())
                    ++j;
                const int param = rtf.mid(k, j - k).toInt();
                if (j < rtf.size() && rtf[j] == ' ')
                    ++j;
                if (word == "par" || word == "line")
                    text(QLatin1Char('\n'));
                else if (word == "tab")
                    text(QLatin1Char('\t'));
                else if (word == "u") {
                    text(QChar(char16_t(param < 0 ? param + 65536 : param)));
                    ucSkip = 1;
                }
                i = j;
            } else {
                i += 2;
            }
        } else {
            if (c != '\r' && c != '\n')
                text(QChar(char16_t(uchar(c))));
            ++i;
        }
    }
    return done;
}

// A document of plain text with codings over given spans of its letters (name, first letter,
// number of letters).
struct Span {
    const char *name;
    int start, length;
};
inline QByteArray documentWith(const QString &text, const std::vector<Span> &codings)
{
    RichDocument doc;
    doc.loadRtf(RtfWriter::fromPlainText(text));
    for (const Span &c : codings) {
        // Letter positions to document positions (each mark takes one).
        const QString units = doc.positionText();
        const std::vector<int> marks = doc.markPositions();
        std::vector<int> where;
        for (int p = 0; p < int(units.size()); ++p)
            if (!std::binary_search(marks.begin(), marks.end(), p))
                where.push_back(p);
        where.push_back(int(units.size()));
        const int from = where[std::size_t(c.start)];
        // A coding that starts where another ends begins after that one's end mark.
        const int to = c.length == 0 ? from : where[std::size_t(c.start + c.length - 1)] + 1;
        doc.addBookmark(QString::fromLatin1(c.name), from, to - from);
    }
    return doc.saveRtf();
}

} // namespace corvanel::testing
