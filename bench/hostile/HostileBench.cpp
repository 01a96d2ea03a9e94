// Hostile sizes, each run once and timed (seconds): the sizes a crafted project file, document or
// search can hold. Every figure should stay well under a second on an ordinary machine.
//   - a codebook of 100,000 categories, a code in each;
//   - 100,000 coders in the older [CODERS] form and in the scrambled form;
//   - a wildcard term of 17 stars over 20,000 characters and over 1 MB;
//   - a 10,000-character term over a 1 MB word (matched directly, and refused by the search);
//   - 40,000 nested parentheses in a search expression (refused);
//   - sentence search over one paragraph of 200 KB;
//   - section retrieval over one document of 20,000 sections;
//   - the code margin's layout of 1,000 and 20,000 codings over one passage.
#include "platform/richtext/RtfWriter.h"
#include "store/base/TextHelpers.h"
#include "store/users/Users.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/coding/MarginLayout.h"
#include "workspace/retrieval/SectionRetrieval.h"
#include "workspace/retrieval/TextRetrieval.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

using namespace corvanel;

namespace
{

double cpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Wall-clock and processor time: on a busy machine the second tells the work itself.
void measure(const char *what, const std::function<QString()> &run)
{
    QElapsedTimer timer;
    const double cpu = cpuSeconds();
    timer.start();
    const QString result = run();
    std::printf("%-56s %7.3f s wall %7.3f s cpu   %s\n", what, timer.nsecsElapsed() / 1e9, cpuSeconds() - cpu,
                qPrintable(result));
    std::fflush(stdout);
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const int n = 100000;

    {
        QByteArray lpj = "[CODES]\r\n";
        for (int i = 0; i < n; ++i)
            lpj += "Category " + QByteArray::number(i) + "\r\n\\Code " + QByteArray::number(i) +
                   "\t\t\t\t255\tF\r\n";
        write(dir.filePath("cats.lpj"), lpj);
        measure("codebook of 100,000 categories, a code in each: load", [&] {
            CodeBook book;
            book.loadFile(dir.filePath("cats.dbf"), false);
            return QStringLiteral("%1 categories").arg(book.topCount());
        });
    }
    {
        QByteArray lpj = "[CODERS]\r\nNb=" + QByteArray::number(n) + "\r\n";
        for (int i = 1; i <= n; ++i)
            lpj += "User#" + QByteArray::number(i) + "=Coder " + QByteArray::number(i) + "//1111\r\n";
        write(dir.filePath("coders.lpj"), lpj);
        measure("100,000 coders, older form: read", [&] {
            return QStringLiteral("%1 coders")
                .arg(ReadCoderList(dir.filePath("coders.lpj"), DefaultScrambleKey).entries.size());
        });
        CoderList list;
        for (int i = 0; i < n; ++i)
            list.entries.push_back(
                {QStringLiteral("Coder %1").arg(i), QString(), QStringLiteral("1111"), QString()});
        SecuritySettings settings;
        settings.scrambleKey = DefaultScrambleKey;
        measure("100,000 coders, scrambled form: write", [&] {
            WriteCoderList(dir.filePath("scrambled.lpj"), list, settings);
            return QString();
        });
        measure("100,000 coders, scrambled form: read", [&] {
            return QStringLiteral("%1 coders")
                .arg(ReadCoderList(dir.filePath("scrambled.lpj"), DefaultScrambleKey).entries.size());
        });
    }
    const QString stars = QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b");
    measure("17 stars over 20,000 characters", [&] {
        return MatchPattern(stars, QString(20000, u'a')) ? QStringLiteral("match")
                                                         : QStringLiteral("no match");
    });
    const QString mega(1 << 20, u'a');
    measure("17 stars over 1 MB",
            [&] { return MatchPattern(stars, mega) ? QStringLiteral("match") : QStringLiteral("no match"); });
    const QString longTerm = QString(10000, u'a') + QStringLiteral("?b");
    measure("10,002-character term over a 1 MB word: match",
            [&] { return QString::number(ContainsSearchTerm(mega, longTerm, false)); });
    measure("10,002-character term in a search expression: refused", [&] {
        SearchExpression e;
        return QStringLiteral("position %1").arg(e.parse(longTerm, false));
    });
    measure("40,000 nested parentheses: refused", [&] {
        SearchExpression e;
        return QStringLiteral("position %1")
            .arg(e.parse(QString(40000, u'(') + QStringLiteral("a") + QString(40000, u')'), false));
    });
    {
        QString paragraph;
        while (paragraph.size() < 200000)
            paragraph += QStringLiteral("The word was said. so it goes on and on. Then 1 2 3. ");
        const QByteArray rtf = RtfWriter::fromPlainText(paragraph);
        SearchExpression e;
        e.parse(QStringLiteral("said"), false);
        TextCriteria c;
        c.unit = SearchUnit::Sentences;
        measure("sentence search over one paragraph of 200 KB", [&] {
            int sentences = 0;
            const auto hits = SearchDocument(rtf, e, c, &sentences);
            return QStringLiteral("%1 hits in %2 sentences").arg(hits.size()).arg(sentences);
        });
    }
    {
        QString text;
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("<s>section %1<e> ").arg(i);
        const QByteArray rtf = RtfWriter::fromPlainText(text);
        SectionCriteria c;
        c.startText = QStringLiteral("<s>");
        c.endText = QStringLiteral("<e>");
        c.end = SectionEnd::String;
        measure("section retrieval, one document of 20,000 sections",
                [&] { return QStringLiteral("%1 sections").arg(FindSections(rtf, c).size()); });
    }
    // k codings over one passage of 40 paragraphs: all over the same lines, or each from some
    // paragraph of the passage to a later one.
    for (const bool same : {true, false}) {
        for (const int k : {1000, 20000}) {
            std::mt19937 random{static_cast<unsigned>(k)};
            std::vector<CodingExtent> extents;
            for (int i = 0; i < k; ++i) {
                const int first = same ? 0 : int(random() % 40);
                const int last = same ? 39 : first + int(random() % unsigned(40 - first));
                CodingExtent e;
                e.name = QStringLiteral("Code%1:46000&Ann%%1").arg(i);
                e.startTopTwips = first * 20 * MarginTwipsPerPixel;
                e.endTopTwips = last * 20 * MarginTwipsPerPixel;
                e.endHeightTwips = 20 * MarginTwipsPerPixel;
                extents.push_back(e);
            }
            const QByteArray what = QStringLiteral("code margin, %1 codings over one passage (%2)")
                                        .arg(QLocale(QLocale::English).toString(k),
                                             same ? QStringLiteral("same lines") : QStringLiteral("varied"))
                                        .toUtf8();
            measure(what.constData(), [&] {
                const auto marks = LayoutSegments(extents, 14, MarginColours(), HiddenCodeSet(), false);
                int lowest = 0;
                for (const SegmentMark &m : marks)
                    lowest = std::max(lowest, m.labelY);
                return QStringLiteral("%1 marks, lowest label at %2 px").arg(marks.size()).arg(lowest);
            });
        }
    }
    return 0;
}
