// The cost of one log entry and of the settings reads of a request, each beside its plain Qt
// reference:
//   LuLogger::debugLog            vs  appending the same entry to an already open QFile
//   LuStudentSettings::userId     vs  QSettings::value on an already open QSettings object
//   LuServerSettings::serverApi   vs  the same, on LuServer.ini
// The logger keeps its file open and writes every entry at once, and reads the user id for the
// file name; the settings accessors look whether the INI file changed and read it again only then.
#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"

#include "benchprofile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {
const QString s_text
    = QStringLiteral("LuHttpRequest https://api.example.com/qm-client/course/list?num=1&row=500 正常返回");

void quietMessages(QtMsgType, const QMessageLogContext&, const QString&) { }

void BM_LuLoggerDebugLog(benchmark::State& state)
{
    LuLogger* logger = LuLogger::instance();
    for (auto _ : state)
        logger->debugLog(s_text);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LuLoggerDebugLog);

void BM_OpenQFileAppend(benchmark::State& state)
{
    QFile file(QDir(LuPathManager::instance()->logDir()).filePath(QStringLiteral("reference_debug.txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        state.SkipWithError("cannot open the reference file");
        return;
    }
    QTextStream stream(&file);
    for (auto _ : state) {
        // The same entry as the logger's, flushed to the file like each of its entries.
        stream << QStringLiteral("%1 %2 %3")
                      .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ddd")),
                          QStringLiteral("8.18.pm"), s_text)
               << "\r\n\r\n";
        stream.flush();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenQFileAppend);

void BM_LuStudentSettingsUserId(benchmark::State& state)
{
    LuStudentSettings::setUserId(1234);
    for (auto _ : state)
        benchmark::DoNotOptimize(LuStudentSettings::userId());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LuStudentSettingsUserId);

void BM_OpenQSettingsValue(benchmark::State& state)
{
    LuStudentSettings::setUserId(1234);
    QSettings settings(LuPathManager::instance()->settingsFilePath(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.value(QStringLiteral("UserInfo/userId"), -1).toInt());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenQSettingsValue);

void BM_LuServerSettingsServerApi(benchmark::State& state)
{
    LuServerSettings::setServerModel(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(LuServerSettings::serverApi());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LuServerSettingsServerApi);

void BM_OpenQSettingsServerApi(benchmark::State& state)
{
    LuServerSettings::setServerModel(1);
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            settings.value(QStringLiteral("ReleaseServerInfo/serverApi"), QStringLiteral("http://127.0.0.1"))
                .toString());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenQSettingsServerApi);
} // namespace

int main(int argc, char** argv)
{
    // A profile of its own, so the benchmark writes nothing into the real one.
    const auto profile = useBenchProfile();
    if (!profile) {
        std::fprintf(stderr, "cannot create a temporary profile\n");
        return 1;
    }

    QCoreApplication app(argc, argv);
    // LuServer.ini is read from the working folder: the profile's.
    QDir::setCurrent(profile->path());
    // The logger copies every entry to Qt's message output; keep the report readable.
    qInstallMessageHandler(quietMessages);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
