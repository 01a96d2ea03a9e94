// Costs of the coder list: hashing a password at the default work factor, a log-on against a
// hashed entry, and reading a scrambled list of many coders. Each checks its result: the hash
// opens with its password, the log-on is accepted (and a wrong password refused), the
// scrambled entry and the list read back whole.
#include "bench/common/BenchmarkCheck.h"
#include "store/users/Passwords.h"
#include "store/users/Users.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace corvanel;

// Times HashPassword at DefaultHashIterations with a fixed password, so each iteration does the
// same work and the time per iteration is the cost of one hash.
static void BM_HashPassword(benchmark::State &state)
{
    // Declared outside the loop so the last hash is still there for the check once timing ends.
    QString hash;
    for (auto _ : state) {
        hash = HashPassword(QStringLiteral("SECRET"), DefaultHashIterations);
        benchmark::DoNotOptimize(hash);
    }
    // The hash must be recognised as a hash, open with its own password, and refuse a password
    // that differs only in its last letter.
    bench::Check(state,
                 IsPasswordHash(hash) && VerifyPassword(QStringLiteral("SECRET"), hash) &&
                     !VerifyPassword(QStringLiteral("SECRES"), hash),
                 QStringLiteral("the hash \"%1\" does not open with its password alone").arg(hash));
}
BENCHMARK(BM_HashPassword)->Unit(benchmark::kMillisecond);

static void BM_LogonHashed(benchmark::State &state)
{
    // The password is hashed once, before timing, so the loop measures only the log-on check
    // against an already hashed entry.
    const std::vector<CoderEntry> entries = {{QStringLiteral("Marie"),
                                              HashPassword(QStringLiteral("SECRET"), DefaultHashIterations),
                                              QStringLiteral("00001111111111111111"), QStringLiteral("255")}};
    LogonOutcome outcome;
    for (auto _ : state) {
        // The check below expects this all lower-case name and password to be accepted against the
        // capitalised entry, so both are matched without regard to case.
        outcome = CheckLogon(entries, QStringLiteral("marie"), QStringLiteral("secret"), {});
        benchmark::DoNotOptimize(outcome);
    }
    // Accepted as the entry; the same log-on with a wrong password is refused.
    const LogonOutcome wrong = CheckLogon(entries, QStringLiteral("marie"), QStringLiteral("secres"), {});
    // The outcome must carry the entry's own spelling of the name and its rights, not what was
    // typed.
    bench::Check(state,
                 outcome.result == LogonResult::Accepted && outcome.name == QLatin1String("Marie") &&
                     outcome.rights == entries.front().rights && wrong.result == LogonResult::InvalidPassword,
                 QStringLiteral("the log-on gave %1 for %2, a wrong password %3")
                     .arg(int(outcome.result))
                     .arg(outcome.name)
                     .arg(int(wrong.result)));
}
BENCHMARK(BM_LogonHashed)->Unit(benchmark::kMillisecond);

static void BM_ScrambleEntry(benchmark::State &state)
{
    const QString entry =
        QStringLiteral("Jean-Luc/pbkdf2-sha256:100000:abcdefghijklmnopqrstuv:"
                       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopq/00001111111111111111/255");
    QString back;
    for (auto _ : state) {
        // Each iteration scrambles and then unscrambles with the same key, so the figure is the
        // cost of the round trip.
        back = DecryptString(EncryptString(entry, DefaultScrambleKey), DefaultScrambleKey);
        benchmark::DoNotOptimize(back);
    }
    // Only the text from the last iteration is compared; it must equal the input exactly.
    bench::Check(state, back == entry, QStringLiteral("the entry read back as \"%1\"").arg(back));
}
BENCHMARK(BM_ScrambleEntry);

// The argument, range(0), is the number of coders in the list: 10 or 200.
static void BM_ReadCoderList(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.lpj"));
    CoderList list;
    // Each entry gets a distinct name and the decimal of k as its last field, so a lost, doubled
    // or reordered entry fails the comparison below.
    for (int k = 0; k < state.range(0); ++k)
        list.entries.push_back(
            {QStringLiteral("Coder %1").arg(k), QString(), QStringLiteral("0000111"), QString::number(k)});
    SecuritySettings settings;
    settings.scrambleKey = DefaultScrambleKey;
    // Written once before timing; each iteration reads and unscrambles the whole file again.
    WriteCoderList(path, list, settings);
    CoderList read;
    for (auto _ : state) {
        read = ReadCoderList(path, DefaultScrambleKey);
        benchmark::DoNotOptimize(read);
    }
    // Every coder, in order.
    bool same = read.found && read.entries.size() == list.entries.size();
    // Compares only name and colour, and stops at the first entry that differs.
    for (std::size_t k = 0; same && k < read.entries.size(); ++k)
        same =
            read.entries[k].name == list.entries[k].name && read.entries[k].colour == list.entries[k].colour;
    bench::Check(state, same,
                 QStringLiteral("%1 coders read back of %2, or not the same")
                     .arg(read.entries.size())
                     .arg(list.entries.size()));
}
BENCHMARK(BM_ReadCoderList)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The application object must exist before any of the code under test runs.
    QCoreApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
