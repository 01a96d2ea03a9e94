// Writes the sample project: twenty interviews of a few pages each, most of them coded, with
// text, number, date, yes/no and labelled variables, their dictionary, value labels and the
// project settings with a codebook and a case list grouped by region.
//
//   corvanel-make-sample FOLDER

#include "platform/ini/IniFile.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/text/Cp1252.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>

#include <cstdio>

using namespace corvanel;

namespace
{

// One coding: code names the code, and phrase is the text it marks. main stops with exit code 1
// when the phrase is not in the interview's text.
struct Coding {
    QString code;
    QString phrase; // first occurrence in the document is coded
    QString comment;
};

// One record of the sample table; main fills every field except text and codings from the tables
// there, and writeInterview completes those two.
struct Interview {
    QString name;
    int age;
    int gender; // 1 Female, 2 Male
    QString region;
    int education; // 1 Primary school, 2 Secondary school, 3 University
    QDate interviewed;
    bool employed;
    double income; // per month; missing when not told
    QString text;  // paragraphs separated by line breaks
    std::vector<Coding> codings;
};

// Written into every coding name, so all codings carry the same day.
constexpr int kDay = 46000; // the day the sample was coded

// The name is the code, ":", kDay, "&None%", a number of at most five digits, CommentSepChar and
// the comment. For serial 1 and code Work it begins "Work:46000&None%7919"; for serial 13 the
// number is 102947 % 100000 = 2947.
QString codingName(const Coding &c, int serial)
{
    return c.code + QLatin1Char(':') + QString::number(kDay) + QStringLiteral("&None%") +
           QString::number((serial * 7919) % 100000) + QChar(CommentSepChar) + c.comment;
}

// Paragraphs of the interviews by life domain: the first sentence of each is what a coder codes.
struct Theme {
    const char *code;
    std::vector<const char *> paragraphs;
};

const std::vector<Theme> &themes()
{
    // Built once on first use; paragraphs hold the placeholders %1 to %5 that fill replaces with
    // the interview's words.
    static const std::vector<Theme> t = {
        {"Work",
         {"I have worked at the %1 for %2 years. The mornings start early and the days are long, but I know "
          "every "
          "corner of the place and the people who come in. Some weeks there is too much to do, other weeks "
          "almost nothing, and you never know which kind of week is coming.",
          "My job changed a lot when the new manager came. We used to decide things together over coffee; "
          "now "
          "everything arrives by e-mail and nobody explains why. I still like the work itself, but the way "
          "it is "
          "organised makes me tired.",
          "Before this job I tried three others. None of them lasted more than a year, and I remember the "
          "feeling of starting again each time, learning new names, new rules, new ways to be wrong.",
          "The pay is not much, but it is regular, and in %3 that already counts for something. Many of my "
          "friends work on short contracts and never know what the next month will bring."}},
        {"Family",
         {"My %4 lives nearby and we see each other almost every day. When I am late at work, it is my %4 "
          "who "
          "picks up the children and gives them something to eat.",
          "We are a big family and Sunday lunch is sacred. Everybody comes, everybody talks at the same "
          "time, "
          "and somebody always leaves angry, but the next Sunday they come back.",
          "Since my father died, my mother lives alone in the old house. I call her every evening; she says "
          "she "
          "is fine, but I can hear that the days are long for her.",
          "My partner and I do not always agree about money or about the children's school, but we talk, and "
          "in the end we find a way that both of us can live with."}},
        {"Health",
         {"Last year I was ill for almost two months and could not work. Nobody could tell me exactly what "
          "it "
          "was; the tests came back normal and the tiredness went away as slowly as it had come.",
          "My back hurts when I stand for too long. The doctor told me to swim and to lose some weight; I "
          "tried the swimming pool twice, then there was never time.",
          "I sleep badly when I worry. I wake up at three in the morning and go over the same thoughts again "
          "and again until it is time to get up.",
          "I stopped smoking four years ago and it is the best thing I ever did for myself. I still dream of "
          "cigarettes sometimes, which my wife finds very funny."}},
        {"Leisure",
         {"On free afternoons I walk along the %5 with the dog. It is the only time of the week when nobody "
          "asks me for anything.",
          "I sing in a choir on Thursday evenings. I cannot read music very well, but the others help me and "
          "the concerts at Christmas are something I look forward to all year.",
          "We have a small garden at the edge of town. In summer I grow tomatoes and beans, and there is "
          "always more than we can eat, so the neighbours get their share.",
          "I read a lot, mostly detective stories, one after the other. My children laugh at me because I "
          "forget the endings and can read the same book twice."}},
        {"Positive",
         {"When I look back, I think I have been lucky. Things were hard at times, but the people around me "
          "were good, and that is what I will remember.",
          "What makes me happy is simple: a good meal with friends, a day without rain, a letter from my "
          "grandchildren."}},
        {"Negative",
         {"Sometimes I feel that nothing will change, whatever I do. Prices go up, the buses are late, and "
          "the "
          "people who decide never come to see how we live.",
          "I worry about the future of my children. There is no work here for the young ones, and I do not "
          "want them to leave, but I cannot ask them to stay."}},
    };
    return t;
}

// Longer answers that belong to no one domain; each interview tells each of them once.
const std::vector<const char *> &stories()
{
    // Eight stories; writeInterview picks two per round over its first four rounds, which covers
    // all eight once.
    static const std::vector<const char *> s = {
        "When I was a child we lived in a house with one stove for the whole family. In winter we all sat in "
        "the kitchen, my grandmother told stories, and my father read the newspaper aloud, slowly, because "
        "he "
        "wanted everybody to understand. I did not understand much, but I liked the sound of his voice. "
        "Today "
        "my own children sit each in their room with a screen, and I sometimes miss that kitchen more than I "
        "can say.",
        "The town has changed since the big shop opened by the motorway. The small shops in the centre "
        "closed "
        "one after the other; first the shoemaker, then the bookshop, then the butcher who had known us all "
        "by "
        "name. On Saturdays the streets are empty now, and the young people drive to the shopping centre, "
        "where "
        "nobody knows anybody.",
        "I remember the day I got my first salary. I bought a radio for my mother and a cake for the whole "
        "street, and I had nothing left at the end of the month, but I was proud. My mother kept that radio "
        "until she died; it is on my shelf now and it still works if you hit it on the side.",
        "People say that everything was better before, but I do not believe it. Before, women could not open "
        "a bank account without their husband, and the doctor came to the village once a month if the road "
        "was open. Some things were better, the bread and the silence maybe, but not everything.",
        "The bus to %3 comes four times a day, and if you miss the last one you sleep in town or you walk. I "
        "have walked it twice, once in the snow, and I arrived at two in the morning with my shoes full of "
        "water. Now I always check the time twice.",
        "My neighbours are good people. When the storm took part of our roof, three of them came with "
        "ladders "
        "before we had even called anyone, and by the evening the hole was closed with a tarpaulin. We gave "
        "them soup and wine, and it became a kind of party in the end.",
        "I would like to travel once, far away, to a place where I do not understand the language. Not for "
        "long, two weeks maybe, just to see how it feels to be a stranger. My husband says we are too old "
        "for "
        "that; I say that is exactly why we should go.",
        "If I could change one thing here, it would be the way young people are treated when they look for "
        "work. They send a hundred letters and nobody answers. An answer costs nothing, even a no, and it "
        "would save them so much doubt about themselves.",
    };
    return s;
}

QString fill(const char *paragraph, const QStringList &words)
{
    QString p = QString::fromUtf8(paragraph);
    for (int i = 0; i < words.size(); ++i)
        p.replace(QStringLiteral("%%1").arg(i + 1), words.at(i));
    return p;
}

// A generated interview of about three pages: an opening of the respondent's own, then six rounds
// of questions over every life domain. Every fourth paragraph's first sentence is coded when the
// interview is coded.
void writeInterview(Interview &iv, int seed, bool coded, const QString &opening)
{
    const QStringList places = {"factory", "school", "bakery",    "hospital", "post office",
                                "garage",  "farm",   "town hall", "market"};
    const QStringList relatives = {"sister", "mother", "brother", "aunt", "cousin", "daughter"};
    const QStringList rivers = {"river", "canal", "lake", "old railway", "forest path"};
    // Each word is picked by seed modulo its list size, and %2 is a number of years from 3 to 19.
    // For seed 10 the words are "school", "13", the region, "cousin" and "river".
    const QStringList words = {places.at(seed % places.size()), QString::number(3 + seed % 17), iv.region,
                               relatives.at(seed % relatives.size()), rivers.at(seed % rivers.size())};
    QStringList paragraphs;
    // The opening's lines become the first paragraphs, ahead of every round.
    if (!opening.isEmpty())
        paragraphs += opening.split(QLatin1Char('\n'));
    // n counts the theme paragraphs actually appended; it only advances when the interview is
    // coded, because the && skips n++ otherwise.
    int n = 0;
    for (int round = 0; round < 6; ++round) {
        paragraphs.append(QStringLiteral("Interviewer: Let us come back to %1. How do you see it today?")
                              .arg(QStringList{"your work", "your family", "your health", "your free time",
                                               "how you feel", "what worries you"}
                                       .at(round)));
        // The condition round*2+k < 8 gives stories to rounds 0 to 3 only. The indices seed to
        // seed+7 modulo 8 then cover each story once.
        for (int k = 0; k < 2 && round * 2 + k < int(stories().size()); ++k)
            paragraphs.append(
                fill(stories().at(size_t((seed + round * 2 + k) % int(stories().size()))), words));
        for (const Theme &theme : themes()) {
            // Themes with two paragraphs repeat from round 2 on, and those with four repeat in
            // rounds 4 and 5. The repeats are dropped below before they can count toward n.
            const char *chosen = theme.paragraphs.at(size_t((seed + round) % int(theme.paragraphs.size())));
            const QString paragraph = fill(chosen, words);
            if (paragraphs.contains(paragraph))
                continue;
            paragraphs.append(paragraph);
            // The theme paragraphs numbered 0, 4, 8, and so on get a coding.
            if (coded && n++ % 4 == 0) {
                // The phrase runs up to and including the first '.', so the coding marks exactly
                // the first sentence.
                const QString first = paragraph.left(paragraph.indexOf(QLatin1Char('.')) + 1);
                iv.codings.push_back({QString::fromLatin1(theme.code), first, QString()});
            }
        }
    }
    iv.text = paragraphs.join(QLatin1Char('\n'));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: corvanel-make-sample FOLDER\n");
        return 2;
    }
    // The folder is made absolute and created with any missing parents. Earlier project files of
    // SAMPLE.dbf and a stray SAMPLE.NOTE are removed so the new table starts empty.
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    const QString dbf = folder + QStringLiteral("/SAMPLE.dbf");
    DeleteProjectFiles(dbf, false);
    QFile::remove(folder + QStringLiteral("/SAMPLE.NOTE"));

    // The four respondents who opened the study, with their own words and codings.
    struct Opening {
        const char *name;
        int age, gender;
        const char *region;
        int education;
        QDate interviewed;
        bool employed;
        double income;
        QString text;
        std::vector<Coding> codings;
    };
    const std::vector<Opening> openings = {
        {"Anna",
         34,
         1,
         "North",
         2,
         QDate(2024, 3, 4),
         true,
         2150,
         QStringLiteral(
             "I started at the factory when I was nineteen. The work is hard but the team is good.\n"
             "My two children keep me busy in the evenings; my mother helps with them on Saturdays.\n"
             "Last winter I had back pain for weeks and could not sleep.\n"
             "On Sundays we walk by the river, and that is when I feel at peace."),
         {{"Work", "The work is hard but the team is good.", "positive about colleagues"},
          {"Family", "My two children keep me busy in the evenings", ""},
          {"Health", "I had back pain for weeks and could not sleep", "chronic?"},
          {"Leisure", "On Sundays we walk by the river", ""},
          {"Positive", "that is when I feel at peace", ""}}},
        {"Bruno",
         51,
         2,
         "South",
         1,
         QDate(2024, 3, 6),
         false,
         MissingDouble,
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
        {"Chlo\u00E9",
         27,
         1,
         "North",
         3,
         QDate(2024, 3, 11),
         true,
         1980,
         QStringLiteral("Je travaille dans une \u00E9cole depuis trois ans et j'adore mes \u00E9l\u00E8ves.\n"
                        "Mes parents habitent loin, je les appelle chaque dimanche.\n"
                        "Le stress des examens me donne des maux de t\u00EAte.\n"
                        "Le week-end, je fais de la randonn\u00E9e en montagne."),
         {{"Work", "Je travaille dans une \u00E9cole depuis trois ans", ""},
          {"Positive", "j'adore mes \u00E9l\u00E8ves", ""},
          {"Family", "Mes parents habitent loin", ""},
          {"Health", "Le stress des examens me donne des maux de t\u00EAte.", ""},
          {"Leisure", "je fais de la randonn\u00E9e en montagne", ""}}},
        {"David",
         45,
         2,
         "East",
         2,
         QDate(2024, 3, 12),
         true,
         3400,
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
    // Sixteen more, interviewed in the spring; the last four are not coded yet.
    const struct {
        const char *name;
        int age, gender;
        const char *region;
        int education;
        int day; // days after 1 April 2024
        bool employed;
        double income;
    } others[] = {
        {"Elena", 62, 1, "West", 1, 0, false, 1200},  {"Farid", 38, 2, "East", 3, 2, true, 2900},
        {"Greta", 29, 1, "South", 2, 3, true, 1850},  {"Hugo", 71, 2, "North", 1, 7, false, 1100},
        {"Ines", 44, 1, "West", 3, 8, true, 3900},    {"Jonas", 23, 2, "South", 2, 10, false, MissingDouble},
        {"Karla", 56, 1, "East", 2, 14, true, 2400},  {"Lukas", 33, 2, "North", 3, 15, true, 3100},
        {"Mia", 41, 1, "South", 1, 17, true, 1650},   {"Noah", 19, 2, "West", 2, 21, false, 450},
        {"Olga", 67, 1, "North", 2, 22, false, 1350}, {"Pavel", 48, 2, "East", 1, 24, true, 2050},
        {"Quinn", 36, 1, "West", 3, 28, true, 4200},  {"Rosa", 52, 1, "South", 2, 29, true, 2250},
        {"Samir", 27, 2, "North", 3, 31, true, 2700}, {"Tess", 45, 1, "East", 2, 35, false, MissingDouble},
    };
    // seed runs from 0 to 19 over both lists, so every interview gets different words, stories and
    // theme paragraphs.
    std::vector<Interview> interviews;
    int seed = 0;
    for (const Opening &o : openings) {
        Interview iv{QString::fromUtf8(o.name),
                     o.age,
                     o.gender,
                     QString::fromLatin1(o.region),
                     o.education,
                     o.interviewed,
                     o.employed,
                     o.income,
                     QString(),
                     o.codings};
        // The opening's own codings are kept, and writeInterview appends the theme codings after
        // them.
        writeInterview(iv, seed++, true, o.text);
        interviews.push_back(iv);
    }
    int index = 0;
    for (const auto &o : others) {
        Interview iv{QString::fromLatin1(o.name),
                     o.age,
                     o.gender,
                     QString::fromLatin1(o.region),
                     o.education,
                     QDate(2024, 4, 1).addDays(o.day),
                     o.employed,
                     o.income,
                     QString(),
                     {}};
        // index runs from 0 to 15, so the first twelve are coded; Quinn, Rosa, Samir and Tess get
        // no codings and the "Not coded yet." note.
        writeInterview(iv, seed++, index++ < 12, QString());
        interviews.push_back(iv);
    }

    // Any std::exception from the table and dictionary calls is printed, and the program exits
    // with 1.
    try {
        ClearFieldDefinitions();
        // The order of these definitions is the column order of the table and of the dictionary
        // loaded from it.
        AddFieldDefinition(QStringLiteral("NAME"), QStringLiteral("C"), 30, 0);
        AddFieldDefinition(QStringLiteral("AGE"), QStringLiteral("I"), 4, 0);
        AddFieldDefinition(QStringLiteral("GENDER"), QStringLiteral("I"), 4, 0);
        AddFieldDefinition(QStringLiteral("REGION"), QStringLiteral("C"), 20, 0);
        AddFieldDefinition(QStringLiteral("EDUCATION"), QStringLiteral("I"), 4, 0);
        AddFieldDefinition(QStringLiteral("INTERVDATE"), QStringLiteral("D"), 8, 0);
        AddFieldDefinition(QStringLiteral("EMPLOYED"), QStringLiteral("L"), 1, 0);
        AddFieldDefinition(QStringLiteral("INCOME"), QStringLiteral("B"), 10, 2);
        AddFieldDefinition(QStringLiteral("INTERVIEW"), QStringLiteral("T"), 10, 0);
        AddFieldDefinition(QStringLiteral("NOTES"), QStringLiteral("M"), 10, 0);
        CreateTableFromDefinitions(DM.Table1, dbf);
        ProjectFileName = dbf;
        OpenCaseTableFile(dbf);

        // serial counts across all interviews, so each coding gets its own serial for codingName.
        int serial = 1;
        for (const Interview &iv : interviews) {
            BookmarkDoc doc(RtfWriter::fromPlainText(iv.text));
            for (const Coding &c : iv.codings) {
                // The search starts at position 0, so a phrase that occurs more than once is
                // bookmarked where it first appears.
                const FindMatch m = doc.find(c.phrase, 0, FindOptions{true, false});
                if (!m.found()) {
                    std::fprintf(stderr, "phrase not found: %s\n", qPrintable(c.phrase));
                    // Returns with the table still open and partly written; the remaining records
                    // are not added.
                    return 1;
                }
                doc.addBookmark(codingName(c, serial++), m.start, m.length);
            }
            DM.Table1.append();
            DM.Table1.setValue(QStringLiteral("NAME"), iv.name);
            DM.Table1.setValue(QStringLiteral("AGE"), iv.age);
            DM.Table1.setValue(QStringLiteral("GENDER"), iv.gender);
            DM.Table1.setValue(QStringLiteral("REGION"), iv.region);
            DM.Table1.setValue(QStringLiteral("EDUCATION"), iv.education);
            DM.Table1.setValue(QStringLiteral("INTERVDATE"), iv.interviewed);
            DM.Table1.setValue(QStringLiteral("EMPLOYED"), iv.employed);
            DM.Table1.setValue(QStringLiteral("INCOME"), iv.income);
            DM.Table1.setBlob(DM.Table1.fieldIndex(QStringLiteral("INTERVIEW")), doc.bytes());
            // Only interviews without codings get the "Not coded yet." note.
            if (iv.codings.empty())
                DM.Table1.setValue(QStringLiteral("NOTES"), QStringLiteral("Not coded yet."));
            else
                DM.Table1.setValue(QStringLiteral("NOTES"),
                                   QStringLiteral("Interviewed at home.\r\nCoded on the first reading."));
            DM.Table1.post();
        }

        // The dictionary is built from the table after every record has been posted. The loop
        // below skips any name it does not find.
        LoadStructure();
        const struct {
            const char *name;
            const char *description;
        } descriptions[] = {
            {"NAME", "First name of the respondent"},
            {"AGE", "Age in years"},
            {"GENDER", "Gender"},
            {"REGION", "Region of residence"},
            {"EDUCATION", "Highest school completed"},
            {"INTERVDATE", "Day of the interview"},
            {"EMPLOYED", "Has paid work"},
            {"INCOME", "Income per month"},
            {"INTERVIEW", "Transcript of the interview"},
            {"NOTES", "Interviewer's notes"},
        };
        for (const auto &d : descriptions)
            if (VariableRef v = FindVariable(QString::fromLatin1(d.name)))
                v->ShortDescription = QString::fromLatin1(d.description);
        // AGE, GENDER and EDUCATION hold whole numbers, so they are shown without decimals.
        FindVariable(QStringLiteral("AGE"))->Decimals = 0;
        FindVariable(QStringLiteral("GENDER"))->Decimals = 0;
        FindVariable(QStringLiteral("EDUCATION"))->Decimals = 0;
        const int gender = VariableIndex(QStringLiteral("GENDER"));
        // The labels are added in the same order as the codes noted on Interview's gender and
        // education fields.
        AddValueLabel(gender, QStringLiteral("Female"));
        AddValueLabel(gender, QStringLiteral("Male"));
        const int education = VariableIndex(QStringLiteral("EDUCATION"));
        AddValueLabel(education, QStringLiteral("Primary school"));
        AddValueLabel(education, QStringLiteral("Secondary school"));
        AddValueLabel(education, QStringLiteral("University"));
        DictionaryHeader = QStringLiteral("Corvanel dictionary");
        SaveStructure();
        SaveValueLabels();
        DM.Table1.close();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    // The settings file is written after the table has been closed and outside the try block.
    // Group uses the same tab-separated form, "REGION\t<None>", that RenameInGrouping handles.
    IniFile lpj(folder + QStringLiteral("/SAMPLE.lpj"));
    lpj.writeString(QStringLiteral("DATA"), QStringLiteral("Single"), QStringLiteral("0"));
    lpj.writeString(QStringLiteral("OPTIONS"), QStringLiteral("Description"),
                    QStringLiteral("{NAME} ({AGE})"));
    lpj.writeString(QStringLiteral("OPTIONS"), QStringLiteral("Group"), QStringLiteral("REGION\t<None>"));
    lpj.writeString(QStringLiteral("OPTIONS"), QStringLiteral("Case Tree"), QStringLiteral("1"));
    lpj.writeInteger(QStringLiteral("OPTIONS"), QStringLiteral("Case Panel"), 33);
    lpj.writeInteger(QStringLiteral("OPTIONS"), QStringLiteral("Variable Panel"), 33);
    const QString tab = QStringLiteral("\t");
    // Each code line is a backslash, the name, the description, the stamp, an empty column between
    // the two tabs, the colour and "F". For Work the line is "\Work\tPaid work, jobs, looking for
    // work\t0-93012\t\t255\tF".
    const auto code = [&](const char *name, const char *description, const char *stamp, int colour) {
        return QStringLiteral("\\") + QString::fromLatin1(name) + tab + QString::fromLatin1(description) +
               tab + QString::fromLatin1(stamp) + tab + tab + QString::number(colour) + tab +
               QStringLiteral("F");
    };
    // The plain lines "Life domains" and "Feelings" come before the codes listed after them. The
    // six code names are the same as the Theme and Coding codes, so every bookmark's code appears
    // in this section.
    lpj.writeRawSection(QStringLiteral("CODES"),
                        {QStringLiteral("Life domains"),
                         code("Work", "Paid work, jobs, looking for work", "0-93012", 255),
                         code("Family", "Partners, children, parents", "0-93044", 32768),
                         code("Health", "Illness, pain, worries about health", "0-93107", 16711680),
                         code("Leisure", "Free time and hobbies", "0-93130", 8421376),
                         QStringLiteral("Feelings"), code("Positive", "Positive feelings", "0-93201", 65280),
                         code("Negative", "Negative feelings", "0-93222", 8388736)});
    std::printf("sample project written to %s\n", qPrintable(folder));
    return 0;
}
