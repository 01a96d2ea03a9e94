// Costs of the coder list: hashing a password at the default work factor, a log-on against a
// hashed entry, and reading a scrambled list of many coders.
#include "store/users/Passwords.h"
#include "store/users/Users.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace corvanel;

static void BM_HashPassword(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(HashPassword(QStringLiteral("SECRET"), DefaultHashIterations));
}
BENCHMARK(BM_HashPassword)->Unit(benchmark::kMillisecond);

static void BM_LogonHashed(benchmark::State &state)
{
    const std::vector<CoderEntry> entries = {{QStringLiteral("Marie"),
                                              HashPassword(QStringLiteral("SECRET"), DefaultHashIterations),
                                              QStringLiteral("00001111111111111111"), QStringLiteral("255")}};
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckLogon(entries, QStringLiteral("marie"), QStringLiteral("secret"), {}));
}
BENCHMARK(BM_LogonHashed)->Unit(benchmark::kMillisecond);

static void BM_ScrambleEntry(benchmark::State &state)
{
    const QString entry =
        QStringLiteral("Jean-Luc/pbkdf2-sha256:100000:abcdefghijklmnopqrstuv:"
                       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopq/00001111111111111111/255");
    for (auto _ : state)
        benchmark::DoNotOptimize(DecryptString(EncryptString(entry, DefaultScrambleKey), DefaultScrambleKey));
}
BENCHMARK(BM_ScrambleEntry);

static void BM_ReadCoderList(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.lpj"));
    CoderList list;
    for (int k = 0; k < state.range(0); ++k)
        list.entries.push_back(
            {QStringLiteral("Coder %1").arg(k), QString(), QStringLiteral("0000111"), QString::number(k)});
    SecuritySettings settings;
    settings.scrambleKey = DefaultScrambleKey;
    WriteCoderList(path, list, settings);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadCoderList(path, DefaultScrambleKey));
}
BENCHMARK(BM_ReadCoderList)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
