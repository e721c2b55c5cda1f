// The field-list writer beside a hand-written RapidJSON writer producing the
// same bytes, and 1000 sequential GETs through the engine (fresh engine
// objects, as request objects make them) beside one reused manager; prints
// ours / baseline for each pair.
#include "bench/support/ratio_reporter.h"
#include "libcomms/http_client_qt_impl.h"
#include "libcomms/struct_json_writer.h"

#include "libbedrock/api/device_report_records.h"
#include "tests/support/http_stub.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Two comparisons share this program: serialising one request object with StructJsonWriter or by
// hand, and sending kGets requests in a row through new engine objects or one reused manager. main
// prepares g_request, the stub server and g_url, and the benchmarks only read them. It first
// checks that both writers give equal output, then runs everything through one TimingReporter,
// from which PrintRatios takes its figures.
constexpr int kGets = 1000;

velqo::SaveDeviceInfoRequest g_request;
std::unique_ptr<velqo::test::HttpStub> g_stub;
std::string g_url;

velqo::SaveDeviceInfoRequest MakeRequest()
{
    velqo::SaveDeviceInfoRequest r;
    int n = 0;
    // std::apply unpacks the list from Meta, and the comma fold visits its entries from left to
    // right, giving "value 1 ...", "value 2 ..." and so on. Each pair is a copy, so the fields are
    // filled only as long as its second member refers to them. The quotes, tab and Chinese
    // characters make the writers deal with escapes and multi-byte text.
    std::apply(
        [&](auto... pair) { ((pair.second = "value " + std::to_string(++n) + " 英特尔 \"x\"\t"), ...); },
        r.Meta());
    // Set after the fold, so it replaces any numbered value the fold may have given token.
    r.token = "0f8e2c1a-93b4-4c7d-a1e2-5b6c7d8e9f00";
    return r;
}

void Put(rapidjson::Writer<rapidjson::StringBuffer>& w, const char* key, const std::string& value)
{
    w.Key(key);
    // Passing the length spares a scan for the terminator and keeps any null byte inside the
    // value.
    w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

// main compares this text with the output of StructJsonWriter as a whole, so names and order both
// count. A field added to the request's list has to be added here at the same place, or the
// program stops before measuring.
std::string HandWritten(const velqo::SaveDeviceInfoRequest& r)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    Put(w, "token", r.token);
    Put(w, "computerModel", r.computerModel);
    Put(w, "operationSystem", r.operationSystem);
    Put(w, "processor", r.processor);
    Put(w, "motherboard", r.motherboard);
    Put(w, "ram", r.ram);
    Put(w, "hardDisk", r.hardDisk);
    Put(w, "graphicsCard", r.graphicsCard);
    Put(w, "monitor", r.monitor);
    Put(w, "opticalDrive", r.opticalDrive);
    Put(w, "soundCard", r.soundCard);
    Put(w, "networkCard", r.networkCard);
    Put(w, "battery", r.battery);
    Put(w, "systemVersion", r.systemVersion);
    Put(w, "computerName", r.computerName);
    Put(w, "systemInstallationDate", r.systemInstallationDate);
    Put(w, "systemStartupTime", r.systemStartupTime);
    Put(w, "manufacturer", r.manufacturer);
    Put(w, "systemLanguage", r.systemLanguage);
    Put(w, "systemStructure", r.systemStructure);
    Put(w, "ipAddress", r.ipAddress);
    Put(w, "macAddress", r.macAddress);
    Put(w, "microphoneEquipment", r.microphoneEquipment);
    Put(w, "speakerEquipment", r.speakerEquipment);
    Put(w, "cameraEquipment", r.cameraEquipment);
    Put(w, "tabletDevice", r.tabletDevice);
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void WriterOurs(benchmark::State& state)
{
    for (auto _ : state) {
        // Made in each iteration, just as HandWritten makes its own buffer and writer on each
        // call.
        velqo::StructJsonWriter writer;
        benchmark::DoNotOptimize(writer.Serialize(g_request));
    }
}

void WriterRapidJson(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(HandWritten(g_request));
}

void GetsEngine(benchmark::State& state)
{
    for (auto _ : state) {
        std::size_t size = 0;
        for (int i = 0; i < kGets; ++i) {
            // Fresh engine objects, as request objects make them.
            velqo::HttpClientQtImpl engine;
            engine.Get(g_url.c_str());
            // The response is read right after Get, so this relies on the call returning only once
            // the reply is complete.
            size = engine.LastResponse()->body().size();
        }
        // 2 is the length of the "{}" body that main registers, so the two have to change
        // together. Only the last reply of the batch is checked.
        if (size != 2)
            state.SkipWithError("unexpected reply");
    }
}

void GetsReusedManager(benchmark::State& state)
{
    // Lives outside the loop, so it can keep connections open from one request to the next.
    QNetworkAccessManager manager;
    const QNetworkRequest request(QUrl(QString::fromStdString(g_url)));
    for (auto _ : state) {
        QByteArray body;
        for (int i = 0; i < kGets; ++i) {
            QNetworkReply* reply = manager.get(request);
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // A reply that has already finished will not signal again, and waiting for it would
            // never end.
            if (!reply->isFinished())
                loop.exec();
            body = reply->readAll();
            // The caller owns the reply. It can be deleted directly here because none of its
            // signal handlers is running.
            delete reply;
        }
        if (body.size() != 2)
            state.SkipWithError("unexpected reply");
    }
}

// Medians of repeated runs: the writers take microseconds and a busy machine
// scatters single runs.
BENCHMARK(WriterOurs)->Repetitions(7);
BENCHMARK(WriterRapidJson)->Repetitions(7);
// Fifteen runs of 1000 GETs on each side.
BENCHMARK(GetsEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(15);
BENCHMARK(GetsReusedManager)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(15);

// CPU time for the writers (the machine may be busy), wall time for the
// GETs, which mostly wait on the network.
void PrintRatios(const bench::TimingReporter& reporter)
{
    // Names the two benchmarks to divide, the text to print and the clock to compare them by.
    struct Pair {
        const char* ours;
        const char* baseline;
        const char* label;
        bench::Clock clock;
    };
    const Pair pairs[] = {
        {"WriterOurs", "WriterRapidJson", "StructJsonWriter / rapidjson::Writer", bench::Clock::kCpu},
        {"GetsEngine", "GetsReusedManager", "engine GETs / reused manager", bench::Clock::kReal}};
    std::printf(
        "\nratio ours / baseline, median of repetitions (lowest-highest per repetition; below 1 is faster)\n");
    for (const Pair& pair : pairs) {
        // Matched by prefix because the library adds suffixes for iterations, repetitions and real
        // time to the registered names.
        const bench::Ratio ratio = reporter.CompareByPrefix(pair.ours, pair.baseline, pair.clock);
        if (ratio.valid())
            std::printf("  %-40s %s\n", pair.label, bench::TimingReporter::Describe(ratio).c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::Initialize(&argc, argv);
    g_request = MakeRequest();
    velqo::StructJsonWriter writer;
    // A time ratio means little unless both sides do the same work, so differing output ends the
    // program with status 1.
    if (writer.Serialize(g_request) != HandWritten(g_request)) {
        std::fprintf(stderr, "the two writers disagree\n");
        return 1;
    }
    g_stub = std::make_unique<velqo::test::HttpStub>();
    velqo::test::HttpReply reply;
    reply.body = "{}";
    g_stub->On("/ping", reply);
    g_url = g_stub->Url("/ping?token=t").toStdString();
    bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    // The stub sits in a global, which would otherwise be destroyed after app has gone at the end
    // of main.
    g_stub.reset();
    return 0;
}
