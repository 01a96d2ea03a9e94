// Writes the sample project: a small case table of interviews with coded documents, its
// dictionary, value labels and project settings with a codebook.
//
//   corvanel-make-sample FOLDER

#include "platform/ini/IniFile.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/text/Cp1252.h"
#include "store/DataModule.h"
#include "store/FileHelpers.h"
#include "store/Globals.h"
#include "store/ValueLabels.h"
#include "store/VariableDictionary.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace corvanel;

namespace {

struct Coding
{
    const char *code;
    const char *phrase; // first occurrence in the document is coded
    const char *comment;
};

struct Interview
{
    const char *name;
    int age;
    int gender; // 1 Female, 2 Male
    const char *region;
    QString text;
    std::vector<Coding> codings;
};

constexpr int kDay = 46000; // the day the sample was coded

QString codingName(const Coding &c, int serial)
{
    return QString::fromLatin1(c.code) + QLatin1Char(':') + QString::number(kDay) + QStringLiteral("&None%") +
           QString::number((serial * 7919) % 100000) + QChar(CommentSepChar) + QString::fromUtf8(c.comment);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: corvanel-make-sample FOLDER\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    const QString dbf = folder + QStringLiteral("/SAMPLE.dbf");
    DeleteProjectFiles(dbf, false);
    QFile::remove(folder + QStringLiteral("/SAMPLE.NOTE"));

    const std::vector<Interview> interviews = {
        {"Anna", 34, 1, "North",
         QStringLiteral("I started at the factory when I was nineteen. The work is hard but the team is good.\n"
                        "My two children keep me busy in the evenings; my mother helps with them on Saturdays.\n"
                        "Last winter I had back pain for weeks and could not sleep.\n"
                        "On Sundays we walk by the river, and that is when I feel at peace."),
         {{"Work", "The work is hard but the team is good.", "positive about colleagues"},
          {"Family", "My two children keep me busy in the evenings", ""},
          {"Health", "I had back pain for weeks and could not sleep", "chronic?"},
          {"Leisure", "On Sundays we walk by the river", ""},
          {"Positive", "that is when I feel at peace", ""}}},
        {"Bruno", 51, 2, "South",
         QStringLiteral("I lost my job at the garage two years ago and I still look for work every week.\n"
                        "Money is short and I worry about the rent.\n"
                        "My wife works at the hospital; she says I should see a doctor about my heart.\n"
                        "I play cards with friends on Fridays; it is the only time I laugh."),
         {{"Work", "I lost my job at the garage two years ago", ""},
          {"Negative", "Money is short and I worry about the rent.", "financial stress"},
          {"Health", "she says I should see a doctor about my heart", ""},
          {"Family", "My wife works at the hospital", ""},
          {"Leisure", "I play cards with friends on Fridays", ""},
          {"Positive", "it is the only time I laugh", ""}}},
        {"Chlo\u00E9", 27, 1, "North",
         QStringLiteral("Je travaille dans une \u00E9cole depuis trois ans et j'adore mes \u00E9l\u00E8ves.\n"
                        "Mes parents habitent loin, je les appelle chaque dimanche.\n"
                        "Le stress des examens me donne des maux de t\u00EAte.\n"
                        "Le week-end, je fais de la randonn\u00E9e en montagne."),
         {{"Work", "Je travaille dans une \u00E9cole depuis trois ans", ""},
          {"Positive", "j'adore mes \u00E9l\u00E8ves", ""},
          {"Family", "Mes parents habitent loin", ""},
          {"Health", "Le stress des examens me donne des maux de t\u00EAte.", ""},
          {"Leisure", "je fais de la randonn\u00E9e en montagne", ""}}},
        {"David", 45, 2, "East",
         QStringLiteral("I run a small bakery with my brother; we start at four in the morning.\n"
                        "The hours are long and I rarely see my daughter before school.\n"
                        "I feel tired all the time, but the shop is doing well.\n"
                        "When I have a free afternoon I repair old radios."),
         {{"Work", "I run a small bakery with my brother", ""},
          {"Family", "I rarely see my daughter before school", "regret"},
          {"Negative", "I feel tired all the time", ""},
          {"Positive", "the shop is doing well", ""},
          {"Leisure", "I repair old radios", ""}}},
    };

    try {
        ClearFieldDefinitions();
        AddFieldDefinition(QStringLiteral("NAME"), QStringLiteral("C"), 30, 0);
        AddFieldDefinition(QStringLiteral("AGE"), QStringLiteral("I"), 4, 0);
        AddFieldDefinition(QStringLiteral("GENDER"), QStringLiteral("I"), 4, 0);
        AddFieldDefinition(QStringLiteral("REGION"), QStringLiteral("C"), 20, 0);
        AddFieldDefinition(QStringLiteral("INTERVIEW"), QStringLiteral("T"), 10, 0);
        CreateTableFromDefinitions(DM.Table1, dbf);
        ProjectFileName = dbf;
        OpenCaseTableFile(dbf);

        int serial = 1;
        for (const Interview &iv : interviews) {
            BookmarkDoc doc(RtfWriter::fromPlainText(iv.text));
            for (const Coding &c : iv.codings) {
                const FindMatch m = doc.find(QString::fromUtf8(c.phrase), 0, FindOptions{true, false});
                if (!m.found()) {
                    std::fprintf(stderr, "phrase not found: %s\n", c.phrase);
                    return 1;
                }
                doc.addBookmark(codingName(c, serial++), m.start, m.length);
            }
            DM.Table1.append();
            DM.Table1.setValue(QStringLiteral("NAME"), QString::fromUtf8(iv.name));
            DM.Table1.setValue(QStringLiteral("AGE"), iv.age);
            DM.Table1.setValue(QStringLiteral("GENDER"), iv.gender);
            DM.Table1.setValue(QStringLiteral("REGION"), QString::fromLatin1(iv.region));
            DM.Table1.setBlob(DM.Table1.fieldIndex(QStringLiteral("INTERVIEW")), doc.bytes());
            DM.Table1.post();
        }

        LoadStructure();
        const struct { const char *name; const char *description; } descriptions[] = {
            {"NAME", "First name of the respondent"}, {"AGE", "Age in years"}, {"GENDER", "Gender"},
            {"REGION", "Region of residence"}, {"INTERVIEW", "Transcript of the interview"},
        };
        for (const auto &d : descriptions)
            if (VariableRef v = FindVariable(QString::fromLatin1(d.name)))
                v->ShortDescription = QString::fromLatin1(d.description);
        const int gender = VariableIndex(QStringLiteral("GENDER"));
        AddValueLabel(gender, QStringLiteral("Female"));
        AddValueLabel(gender, QStringLiteral("Male"));
        DictionaryHeader = QStringLiteral("Corvanel dictionary");
        SaveStructure();
        SaveValueLabels();
        DM.Table1.close();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    IniFile lpj(folder + QStringLiteral("/SAMPLE.lpj"));
    lpj.writeString(QStringLiteral("DATA"), QStringLiteral("Single"), QStringLiteral("0"));
    lpj.writeString(QStringLiteral("OPTIONS"), QStringLiteral("Description"), QStringLiteral("{NAME} ({AGE})"));
    lpj.writeInteger(QStringLiteral("OPTIONS"), QStringLiteral("Case Panel"), 33);
    lpj.writeInteger(QStringLiteral("OPTIONS"), QStringLiteral("Variable Panel"), 33);
    const QString tab = QStringLiteral("\t");
    const auto code = [&](const char *name, const char *description, const char *stamp, int colour) {
        return QStringLiteral("\\") + QString::fromLatin1(name) + tab + QString::fromLatin1(description) + tab +
               QString::fromLatin1(stamp) + tab + tab + QString::number(colour) + tab + QStringLiteral("F");
    };
    lpj.writeRawSection(QStringLiteral("CODES"),
                        {QStringLiteral("Life domains"), code("Work", "Paid work, jobs, looking for work", "0-93012", 255),
                         code("Family", "Partners, children, parents", "0-93044", 32768),
                         code("Health", "Illness, pain, worries about health", "0-93107", 16711680),
                         code("Leisure", "Free time and hobbies", "0-93130", 8421376),
                         QStringLiteral("Feelings"), code("Positive", "Positive feelings", "0-93201", 65280),
                         code("Negative", "Negative feelings", "0-93222", 8388736)});
    std::printf("sample project written to %s\n", qPrintable(folder));
    return 0;
}
