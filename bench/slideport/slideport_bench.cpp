// Seconds per document through Word2Pdf against the bare soffice command on
// the same file. Both start LibreOffice once per document, so the ratio
// shows what our private profile, checks and rename add.
#include "bench/support/ratio_reporter.h"
#include "slideport/mso2pdf.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

QString g_work;

QString Sample()
{
    return QStringLiteral(SLIDEPORT_SAMPLE);
}

void BM_Word2Pdf(benchmark::State& state)
{
    const std::wstring source = Sample().toStdWString();
    const std::wstring pdf = (g_work + QStringLiteral("/ours.pdf")).toStdWString();
    for (auto _ : state) {
        if (velqo::Word2Pdf(source, pdf) != 0)
            state.SkipWithError("Word2Pdf failed");
    }
}

void BM_BareSoffice(benchmark::State& state)
{
    const QString out = g_work + QStringLiteral("/bare");
    for (auto _ : state) {
        const int code = QProcess::execute(
            QStringLiteral("soffice"), {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                        QStringLiteral("pdf"), QStringLiteral("--outdir"), out, Sample()});
        if (code != 0 || !QFile::exists(out + QStringLiteral("/lesson.pdf")))
            state.SkipWithError("soffice failed");
    }
}

BENCHMARK(BM_Word2Pdf)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_BareSoffice)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Both commands get a private home and temporary folder of their own.
    QTemporaryDir root;
    qputenv("HOME", QFile::encodeName(root.path() + QStringLiteral("/home")));
    qputenv("TMPDIR", QFile::encodeName(root.path() + QStringLiteral("/tmp")));
    QDir().mkpath(root.path() + QStringLiteral("/home"));
    QDir().mkpath(root.path() + QStringLiteral("/tmp"));
    g_work = root.path() + QStringLiteral("/work");
    QDir().mkpath(g_work);
    QCoreApplication app(argc, argv);
    bench::Initialize(&argc, argv);
    velqo::MsoInitialize();

    // The first run of each builds its profile; that is set-up, not work.
    QProcess::execute(QStringLiteral("soffice"),
                      {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                       QStringLiteral("--outdir"), g_work + QStringLiteral("/bare"), Sample()});
    velqo::Word2Pdf(Sample().toStdWString(), (g_work + QStringLiteral("/ours.pdf")).toStdWString());

    bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_Word2Pdf/iterations:5/real_time");
    const double bare = reporter.Time("BM_BareSoffice/iterations:5/real_time");
    if (ours > 0 && bare > 0)
        std::printf("Word2Pdf %.3f s, bare soffice %.3f s per document: ratio %.2f\n", ours, bare,
                    ours / bare);
    velqo::MsoUninitialize();
    return 0;
}
