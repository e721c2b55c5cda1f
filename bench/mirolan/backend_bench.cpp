// A 10,000-course list reply read the way the facade reads it (the reply
// callbacks' ParseResponse) into the session store, against a bare
// QJsonDocument::fromJson of the same bytes, in the same run: the time of
// each, and the peak memory each adds (measured in a child process of its
// own, from its resident size before to its high-water mark after).
#include "bench/support/ratio_reporter.h"
#include "mirolan/backend/http_connection_callback2.h"
#include "mirolan/session/user_manager.h"

#include "libbedrock/api/course_list_records.h"
#include "libcomms/struct_json_writer.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

namespace {

using velqo::CourseListResponse;
using velqo::CourseListResponseEx;
using velqo::HttpConnectionCallback2;
using velqo::UserManager;

constexpr int kCourses = 10000;

// A course list reply as the backend writes it: one-to-one courses, each
// naming its student on the item itself.
std::string CourseListReply()
{
    std::string body = R"({"hasError":false,"code":200,"message":"success","data":{"total":10000,"list":[)";
    for (int i = 0; i < kCourses; ++i) {
        char item[640];
        std::snprintf(item, sizeof(item),
                      R"(%s{"courseUuid":"5f0c2a1e-%04d-4c3b-9a55-%012d","courseDate":"2024-05-%02d",)"
                      R"("startTime":"%02d:00","endTime":"%02d:45","subject":"数学","teacherName":"张老师",)"
                      R"("courseType":1,"studentList":null,"channelStudentId":%d,"studentName":"学生%d",)"
                      R"("channelTeacherId":%d,"classAppraiseUuid":"appraise-%d","grade":"三年级",)"
                      R"("channelPatriarchId":0})",
                      i == 0 ? "" : ",", i % 10000, i, 1 + i % 28, 8 + i % 12, 8 + i % 12, 200000 + i, i,
                      100000 + i % 50, i);
        body += item;
    }
    body += "]}}";
    return body;
}

const std::string& Reply()
{
    static const std::string reply = CourseListReply();
    return reply;
}

// Ours: the reply record, then the whole list into the session store
// (handed over, not copied).
void ParseIntoStore(const std::string& body)
{
    auto reply = HttpConnectionCallback2::ParseResponse<CourseListResponse, CourseListResponseEx>(body);
    UserManager::GetInstance()->SetCourseList(std::move(reply));
}

// Ours, the course lookup: the reply record, the last course found and
// handed to the store as its own JSON text.
void LookUpLastCourse(const std::string& body)
{
    const auto reply = HttpConnectionCallback2::ParseResponse<CourseListResponse, CourseListResponseEx>(body);
    const std::string wanted = reply.data.list.back().courseUuid;
    for (const auto& item : reply.data.list) {
        if (item.courseUuid == wanted) {
            UserManager::GetInstance()->SetCourseInfo(velqo::StructJsonWriter().Write(item));
            break;
        }
    }
}

void FromJson(const std::string& body)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(body.data(), int(body.size())));
    benchmark::DoNotOptimize(document.isObject());
}

void BM_ParseIntoStore(benchmark::State& state)
{
    for (auto _ : state)
        ParseIntoStore(Reply());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Reply().size()));
}
BENCHMARK(BM_ParseIntoStore)->Unit(benchmark::kMillisecond);

void BM_LookUpLastCourse(benchmark::State& state)
{
    for (auto _ : state)
        LookUpLastCourse(Reply());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Reply().size()));
}
BENCHMARK(BM_LookUpLastCourse)->Unit(benchmark::kMillisecond);

// Where ours spends its time: the reply parser of the data model alone, and
// the store's merge of an already parsed list.
void BM_ReplyParserOnly(benchmark::State& state)
{
    for (auto _ : state) {
        CourseListResponseEx parser;
        benchmark::DoNotOptimize(parser.Deserialize(Reply().c_str()));
    }
}
BENCHMARK(BM_ReplyParserOnly)->Unit(benchmark::kMillisecond);

void BM_StoreMergeOnly(benchmark::State& state)
{
    const auto reply =
        HttpConnectionCallback2::ParseResponse<CourseListResponse, CourseListResponseEx>(Reply());
    for (auto _ : state)
        UserManager::GetInstance()->SetCourseList(reply);
}
BENCHMARK(BM_StoreMergeOnly)->Unit(benchmark::kMillisecond);

void BM_FromJson(benchmark::State& state)
{
    for (auto _ : state)
        FromJson(Reply());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Reply().size()));
}
BENCHMARK(BM_FromJson)->Unit(benchmark::kMillisecond);

long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// The memory work adds at its peak, in KiB: run once in a fresh child, from
// its resident size (free heap given back first) to its high-water mark.
long PeakKiB(const std::function<void()>& work)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        malloc_trim(0);
        const long before = StatusKiB("VmRSS");
        work();
        const long added = StatusKiB("VmHWM") - before;
        const ssize_t written = write(channel[1], &added, sizeof(added));
        _exit(written == sizeof(added) ? 0 : 1);
    }
    close(channel[1]);
    long added = -1;
    if (child < 0 || read(channel[0], &added, sizeof(added)) != sizeof(added))
        added = -1;
    close(channel[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return added;
}

void PrintPeaks()
{
    const long body_kib = long(Reply().size() / 1024);
    const long ours = PeakKiB([] { ParseIntoStore(Reply()); });
    const long lookup = PeakKiB([] { LookUpLastCourse(Reply()); });
    const long bare = PeakKiB([] { FromJson(Reply()); });
    std::printf("\npeak memory added (reply of %d courses, %ld KiB):\n", kCourses, body_kib);
    std::printf("  ParseIntoStore   %7ld KiB  / fromJson = %.2f\n", ours, double(ours) / double(bare));
    std::printf("  LookUpLastCourse %7ld KiB  / fromJson = %.2f\n", lookup, double(lookup) / double(bare));
    std::printf("  fromJson         %7ld KiB\n", bare);
}

}  // namespace

int main(int argc, char** argv)
{
    FLAGS_minloglevel = google::GLOG_WARNING;
    QCoreApplication app(argc, argv);
    bench::Initialize(&argc, argv);
    Reply();
    // Before the timed runs fill the store: each child starts from an empty one.
    UserManager::GetInstance();
    PrintPeaks();
    bench::PairRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({
        {"BM_ParseIntoStore", "BM_FromJson"},
        {"BM_LookUpLastCourse", "BM_FromJson"},
        {"BM_ReplyParserOnly", "BM_FromJson"},
        {"BM_StoreMergeOnly", "BM_FromJson"},
    });
    return 0;
}
