// BoardDataDao::Insert of 10,000 messages against the same inserts through
// the sqlite3 C interface on a file with the same PRAGMAs.
#include "bench/support/ratio_reporter.h"
#include "bench/support/scratch_folder.h"
#include "libbedrock/board_data_dao.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

// Each iteration opens a newly named database, inserts kRows generated messages one by one and
// closes it, once through BoardDataDao and once through bare sqlite3 calls. Both sides take their
// rows from Message and their numbers from the shared counter g_run, so the rows agree and no
// number is used twice in a run. main has to set g_root and APPDATA before the benchmarks start.
constexpr int kRows = 10000;
QString g_root;
int g_run = 0;

// Rows differ only in their timestamp: index 5 gives 1520000000005. The LL suffix keeps the sum in
// 64 bits.
velqo::BoardMessage Message(int i)
{
    velqo::BoardMessage message;
    message.data = R"({"code":"01","points":[[12,34],[56,78],[90,12]],"color":"#ff0000","width":3})";
    message.data_size = static_cast<int32_t>(message.data.size());
    message.msg_type = "01";
    message.timestamp = 1520000000000LL + i;
    return message;
}

void StoreInsert(benchmark::State& state)
{
    for (auto _ : state) {
        velqo::BoardDataDao store;
        store.Connect("bench-" + std::to_string(++g_run));
        store.CreateTable();
        for (int i = 0; i < kRows; ++i)
            store.Insert(Message(i));
        store.DisConnect();
    }
    // Three iterations count as 30,000 items, from which the library reports inserts per second.
    state.SetItemsProcessed(state.iterations() * kRows);
}

void RawSqliteInsert(benchmark::State& state)
{
    for (auto _ : state) {
        const std::string path = (g_root + "/raw-" + QString::number(++g_run) + ".data").toStdString();
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE board_message (data_size INT, msg_type VARCHAR, "
                     "timestamp VARCHAR, data VARCHAR)",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        // Prepared once per database and reused for all rows, so the SQL is parsed only once.
        sqlite3_prepare_v2(db, "INSERT INTO board_message VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
        for (int i = 0; i < kRows; ++i) {
            const velqo::BoardMessage m = Message(i);
            const std::string time = std::to_string(m.timestamp);
            sqlite3_bind_int(insert, 1, m.data_size);
            sqlite3_bind_text(insert, 2, m.msg_type.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, time.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, m.data.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // the next row depends on this call.
            sqlite3_reset(insert);
        }
        // Must come before the close: sqlite3_close refuses to close a connection that still has
        // an unfinalized statement.
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(StoreInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(RawSqliteInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    bench::ScratchFolder scratch;
    if (!scratch.IsValid())
        return 1;
    g_root = scratch.Path();
    // The store lives below the per-user data folder: keep it in the scratch.
    qputenv("APPDATA", g_root.toUtf8());
    QCoreApplication app(argc, argv);
    bench::Initialize(&argc, argv);
    bench::RunWithRatios({{"StoreInsert", "RawSqliteInsert"}});
    return 0;
}
