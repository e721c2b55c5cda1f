// The field-list writer beside a hand-written RapidJSON writer producing the
// same bytes, and 1000 sequential GETs through the engine (fresh engine
// objects, as request objects make them) beside one reused manager; prints
// ours / baseline of the medians for each pair, and the spread of the GETs.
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

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kGets = 1000;

velqo::SaveDeviceInfoRequest g_request;
std::unique_ptr<velqo::test::HttpStub> g_stub;
std::string g_url;

velqo::SaveDeviceInfoRequest MakeRequest()
{
    velqo::SaveDeviceInfoRequest r;
    int n = 0;
    std::apply(
        [&](auto... pair) { ((pair.second = "value " + std::to_string(++n) + " 英特尔 \"x\"\t"), ...); },
        r.Meta());
    r.token = "0f8e2c1a-93b4-4c7d-a1e2-5b6c7d8e9f00";
    return r;
}

void Put(rapidjson::Writer<rapidjson::StringBuffer>& w, const char* key, const std::string& value)
{
    w.Key(key);
    w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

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
            velqo::HttpClientQtImpl engine;
            engine.Get(g_url.c_str());
            size = engine.LastResponse()->body().size();
        }
        if (size != 2)
            state.SkipWithError("unexpected reply");
    }
}

void GetsReusedManager(benchmark::State& state)
{
    QNetworkAccessManager manager;
    const QNetworkRequest request(QUrl(QString::fromStdString(g_url)));
    for (auto _ : state) {
        QByteArray body;
        for (int i = 0; i < kGets; ++i) {
            QNetworkReply* reply = manager.get(request);
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            if (!reply->isFinished())
                loop.exec();
            body = reply->readAll();
            delete reply;
        }
        if (body.size() != 2)
            state.SkipWithError("unexpected reply");
    }
}

// Medians of repeated runs: the writers take microseconds and a busy machine
// scatters single runs.
BENCHMARK(WriterOurs)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(WriterRapidJson)->Repetitions(7)->ReportAggregatesOnly(true);
// Fifteen runs of 1000 GETs on each side; their medians and spread are printed.
BENCHMARK(GetsEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(15);
BENCHMARK(GetsReusedManager)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(15);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // CPU time for the writers (the machine may be busy), wall time for
        // the GETs, which mostly wait on the network; each repetition kept.
        // The writers report only their aggregates; the GETs every run.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const std::string name = run.run_name.function_name;
            const double time =
                name.rfind("Gets", 0) == 0 ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            if (run.run_type == Run::RT_Aggregate)
                medians_[name] = time;
            else
                seconds_[name].push_back(time);
        }
    }

    void PrintRatios() const
    {
        const char* pairs[][3] = {{"WriterOurs", "WriterRapidJson", "StructJsonWriter / rapidjson::Writer"},
                                  {"GetsEngine", "GetsReusedManager", "engine GETs / reused manager"}};
        std::printf("\nratio ours / baseline of the medians (time; below 1 is faster)\n");
        for (const auto& pair : pairs) {
            const double ours = MedianOf(pair[0]);
            const double base = MedianOf(pair[1]);
            if (ours > 0 && base > 0)
                std::printf("  %-40s %.2f\n", pair[2], ours / base);
        }
        for (const char* name : {"GetsEngine", "GetsReusedManager"}) {
            const auto found = seconds_.find(name);
            if (found == seconds_.end())
                continue;
            const auto [low, high] = std::minmax_element(found->second.begin(), found->second.end());
            std::printf("  %-40s median %.1f ms (%.1f-%.1f) over %zu runs\n", name, Median(found->second),
                        *low, *high, found->second.size());
        }
    }

private:
    // The median of the runs kept, else the reported median; 0 when none.
    double MedianOf(const std::string& name) const
    {
        const auto runs = seconds_.find(name);
        if (runs != seconds_.end())
            return Median(runs->second);
        const auto median = medians_.find(name);
        return median == medians_.end() ? 0 : median->second;
    }

    static double Median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> seconds_;
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The repetitions of both sides take turns, so a change in the load of
    // the machine falls on both alike (a later flag on the command line wins).
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    g_request = MakeRequest();
    velqo::StructJsonWriter writer;
    if (writer.Serialize(g_request) != HandWritten(g_request)) {
        std::fprintf(stderr, "the two writers disagree\n");
        return 1;
    }
    g_stub = std::make_unique<velqo::test::HttpStub>();
    velqo::test::HttpReply reply;
    reply.body = "{}";
    g_stub->On("/ping", reply);
    g_url = g_stub->Url("/ping?token=t").toStdString();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    g_stub.reset();
    return 0;
}
