/*
 * Builds a synthetic case table: it creates the table file from a fixed field definition text,
 * opens it and appends options.records records. Each record's twenty plain fields are drawn from
 * one mt19937 seeded with options.seed, and the document field comes from the producer. The
 * producer gets that same generator, so anything it draws shifts the values of the fields filled
 * after it. The fixed order of the draws is what makes one seed always give the same table.
 */
#include "bench/generator/CaseTableGenerator.h"

#include "platform/table/DbfTable.h"

#include <QDate>
#include <QDir>

namespace corvanel::bench
{

namespace
{

// Word pool shared by the filler text, the CITY values and the three-word REMARK values.
const char *const kWords[] = {"power",  "conflict", "war",     "family",  "school", "work",
                              "money",  "health",   "river",   "village", "market", "church",
                              "story",  "answer",   "because", "never",   "maybe",  "mother",
                              "father", "friend",   "road",    "harvest", "rain",   "city"};
const char *const kNames[] = {"Anna",  "Boris", "Chloe", "Dmitri", "Eva",  "Felix", "Greta", "Hugo",  "Ines",
                              "Jonas", "Karla", "Lukas", "Mia",    "Noah", "Olga",  "Pavel", "Quinn", "Rosa"};

// Draws uniformly over the whole array: the bounds 0 and N - 1 are both inclusive, so every entry
// is equally likely.
template <size_t N> const char *pick(const char *const (&list)[N], std::mt19937 &rng)
{
    return list[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

} // namespace

QByteArray FillerDocument(int recNo, int size, std::mt19937 &rng)
{
    // The header carries the record number, so documents differ even before any words are drawn.
    QByteArray doc =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Case " + QByteArray::number(recNo) + "\\par ";
    const QByteArray end = "}";
    int sentence = 0;
    // Words are appended until the text plus the closing brace reaches size, so the last word may
    // overshoot; every twelfth word ends a sentence with a paragraph break.
    while (doc.size() + end.size() < size) {
        doc += pick(kWords, rng);
        if (++sentence % 12 == 0)
            doc += ".\\par ";
        else
            doc += ' ';
    }
    // Cuts to size minus the brace so the result is exactly size bytes, e.g. 10240 gives 10239
    // bytes plus "}"; a size of 0 gives qMax(0, -1) = 0 and a document of just "}".
    doc.truncate(qMax(0, size - int(end.size())));
    doc += end;
    return doc;
}

QString GeneratedFieldDefinitions()
{
    // One document and twenty other fields: texts, whole numbers, numbers, yes/no, dates, a memo.
    return QStringLiteral("NAME,C,40,0;AGE,I,4,0;BORN,D,10,0;INTERVIEW,BINARY,10,0;"
                          "CITY,C,30,0;CODE,C,8,0;REMARK,C,120,0;GENDER,I,4,0;SCHOOL,I,4,0;"
                          "CHILDREN,I,4,0;INCOME,DOUBLE,10,2;WEIGHT,DOUBLE,10,3;RATIO,DOUBLE,10,4;"
                          "MARRIED,L,1,0;EMPLOYED,L,1,0;URBAN,L,1,0;VISITED,D,10,0;MOVED,D,10,0;"
                          "NOTES,MEMO,10,0;REGION,I,4,0;SCORE,DOUBLE,10,1;");
}

QString GenerateCaseTable(const QString &folder, const GeneratorOptions &options,
                          const DocumentProducer &producer)
{
    // Missing parent folders are created before the table file is written into them.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(options.tableName);
    DbfTable::createFromDefinitions(path, GeneratedFieldDefinitions());
    DbfTable t;
    t.setFileName(path);
    t.open();
    // One generator for every record and field; the draws below must stay in this order to keep a
    // seed's output unchanged.
    std::mt19937 rng(options.seed);
    std::uniform_int_distribution<int> age(1, 95), small(0, 5), day(0, 20000), coin(0, 1);
    std::uniform_real_distribution<double> real(0, 10000);
    const QDate base(1920, 1, 1);
    const auto f = [&](const char *name) { return t.fieldIndex(QLatin1String(name)); };
    const int fName = f("NAME"), fAge = f("AGE"), fBorn = f("BORN"), fDoc = f("INTERVIEW"), fCity = f("CITY"),
              fCode = f("CODE"), fRemark = f("REMARK"), fGender = f("GENDER"), fSchool = f("SCHOOL"),
              fChildren = f("CHILDREN"), fIncome = f("INCOME"), fWeight = f("WEIGHT"), fRatio = f("RATIO"),
              fMarried = f("MARRIED"), fEmployed = f("EMPLOYED"), fUrban = f("URBAN"),
              fVisited = f("VISITED"), fMoved = f("MOVED"), fNotes = f("NOTES"), fRegion = f("REGION"),
              fScore = f("SCORE");
    // Records are numbered from 1, and that number is what the producer and the NAME, CODE and
    // NOTES values receive.
    for (int r = 1; r <= options.records; ++r) {
        t.append();
        t.setValue(fName, QStringLiteral("%1 %2").arg(QLatin1String(pick(kNames, rng))).arg(r));
        t.setValue(fAge, age(rng));
        t.setValue(fBorn, base.addDays(day(rng)));
        // The producer draws from rng between BORN and CITY, so a producer that draws differently
        // changes every later field.
        t.setBlob(fDoc, producer(r, options.documentSize, rng));
        t.setValue(fCity, QString::fromLatin1(pick(kWords, rng)).toUpper());
        // Zero-padded to six digits, e.g. record 42 gives "C000042".
        t.setValue(fCode, QStringLiteral("C%1").arg(r, 6, 10, QLatin1Char('0')));
        t.setValue(fRemark, QStringLiteral("%1 %2 %3")
                                .arg(QLatin1String(pick(kWords, rng)), QLatin1String(pick(kWords, rng)),
                                     QLatin1String(pick(kWords, rng))));
        t.setValue(fGender, 1 + coin(rng));
        t.setValue(fSchool, small(rng));
        t.setValue(fChildren, small(rng));
        t.setValue(fIncome, real(rng));
        t.setValue(fWeight, real(rng) / 100);
        t.setValue(fRatio, real(rng) / 10000);
        t.setValue(fMarried, coin(rng) == 1);
        t.setValue(fEmployed, coin(rng) == 1);
        t.setValue(fUrban, coin(rng) == 1);
        // Offsets shift the day range: VISITED lies 20000 to 40000 days after base, MOVED 10000 to
        // 30000.
        t.setValue(fVisited, base.addDays(day(rng) + 20000));
        t.setValue(fMoved, base.addDays(day(rng) + 10000));
        t.setValue(fNotes, QStringLiteral("Note %1: %2").arg(r).arg(QLatin1String(pick(kWords, rng))));
        // small gives 0 to 5, so REGION runs 1 to 6 while SCHOOL and CHILDREN keep 0 to 5.
        t.setValue(fRegion, small(rng) + 1);
        t.setValue(fScore, real(rng) / 100);
        t.post();
    }
    t.close();
    return path;
}

} // namespace corvanel::bench
