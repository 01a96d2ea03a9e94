/*
 * Builds a CodebookPort whose callbacks all work on one shared copy of the raw lines of the CODES
 * section, read from the file once when the port is made. Lines starting with a backslash or a tab
 * are code lines and the rest are not. Every change stays in memory until save writes the whole
 * section back, so a caller must call save to keep anything.
 */
#include "workspace/CodesSectionPort.h"

#include "platform/ini/IniFile.h"
#include "store/TextHelpers.h"

#include <QTime>

#include <memory>

namespace corvanel
{

namespace
{

const QString Section = QStringLiteral("CODES");

bool isCodeLine(const QString &line)
{
    return line.startsWith(u'\\') || line.startsWith(u'\t');
}
QString codeOfLine(const QString &line)
{
    // Drops the first character of the field GetTabField gives for index 1.
    return GetTabField(line, 1).mid(1);
}

qsizetype findCode(const QStringList &lines, const QString &name)
{
    // Finds the first code line whose name matches case-insensitively, or -1 when there is none.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (isCodeLine(lines.at(i)) && codeOfLine(lines.at(i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QString CodeCreationStamp(const QTime &time)
{
    // The parts are not zero-padded: 9:05:07 gives "0-957".
    return QStringLiteral("0-%1%2%3").arg(time.hour()).arg(time.minute()).arg(time.second());
}

CodebookPort CodesSectionPort(const QString &lpjPath)
{
    // Shared so that changes made through one callback are seen by the others and by save.
    auto lines = std::make_shared<QStringList>(IniFile(lpjPath).readRawSection(Section));
    CodebookPort port;
    port.codeNames = [lines] {
        QStringList names;
        for (const QString &l : *lines)
            if (isCodeLine(l))
                names.append(codeOfLine(l));
        return names;
    };
    port.renameCode = [lines](const QString &oldName, const QString &newName) {
        const qsizetype i = findCode(*lines, oldName);
        if (i >= 0) {
            const QString &l = lines->at(i);
            const qsizetype tab = l.indexOf(u'\t');
            (*lines)[i] = u'\\' + newName + (tab >= 0 ? l.mid(tab) : QString());
        }
    };
    port.copyCode = [lines](const QString &name, const QString &copyName) {
        const qsizetype i = findCode(*lines, name);
        if (i >= 0 && findCode(*lines, copyName) < 0) {
            const QString &l = lines->at(i);
            const qsizetype tab = l.indexOf(u'\t');
            // The copy goes right after the original with the same tail; nothing is added if the
            // original is missing or the copy name already exists.
            lines->insert(i + 1, u'\\' + copyName + (tab >= 0 ? l.mid(tab) : QString()));
        }
    };
    port.removeCode = [lines](const QString &name) {
        const qsizetype i = findCode(*lines, name);
        // Only the first matching line is removed.
        if (i >= 0)
            lines->removeAt(i);
    };
    port.addRecoveredCodes = [lines](const QStringList &codes) {
        qsizetype category = -1;
        // Uses the last non-code line reading "Recovered", appending one at the end if none
        // exists. The new codes go after the run of code lines below it, in the given order, all
        // with one stamp and without a check for names already listed.
        for (qsizetype i = 0; i < lines->size(); ++i)
            if (!isCodeLine(lines->at(i)) && lines->at(i) == QLatin1String("Recovered"))
                category = i; // the last one
        if (category < 0) {
            lines->append(QStringLiteral("Recovered"));
            category = lines->size() - 1;
        }
        qsizetype at = category + 1;
        while (at < lines->size() && isCodeLine(lines->at(at)))
            ++at;
        const QString stamp = CodeCreationStamp(QTime::currentTime());
        for (const QString &c : codes)
            lines->insert(at++, u'\\' + c + QStringLiteral("\tRecovered code\t") + stamp +
                                    QStringLiteral("\t\t255\tF"));
    };
    // The path is captured by value, and each call rewrites the whole section from the shared
    // lines.
    port.save = [lines, lpjPath] { IniFile(lpjPath).writeRawSection(Section, *lines); };
    return port;
}

} // namespace corvanel
