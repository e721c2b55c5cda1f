/*
 * Writes libconfig files that each differ from a complete configuration in one respect and checks
 * what the URL sources and the UrlConfigurator table make of them. Cases lists the edits with
 * their expected outcome, WriteFixture turns one into a file, and the first test reads it both as
 * a plain record and through the table. The remaining tests cover the enumerator order, unusable
 * files and the shared instance.
 */
#include "libcomms/url_configurator.h"

#include "libbedrock/url_scrambler.h"
#include "tests/support/test_environment.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <libconfig.h++>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace velqo {
namespace {

using libconfig::Setting;

// The value the fixtures give key k: some with non-ASCII bytes.
std::string PlainValue(std::size_t k)
{
    // Contains either k or the name of the key, so a value stored under the wrong key is noticed.
    // Keys 3, 10, 17 and so on get the non-ASCII form; key 3, for example, ends in 课程/3?.
    return k % 7 == 3 ? "http://127.0.0.1/课程/" + std::to_string(k) + "?"
                      : "http://127.0.0.1/api/" + std::string(UrlKeyName(k)) + "?";
}

std::string Scrambled(const std::string& plain)
{
    QString out;
    UrlEncryption(QString::fromStdString(plain), out);
    return out.toUtf8().toStdString();
}

// A configuration with every key, isencrypt 0; edits adjust it per case.
void BaseConfig(libconfig::Config& config)
{
    Setting& application = config.getRoot().add("application", Setting::TypeGroup);
    Setting& api = application.add("api", Setting::TypeGroup);
    for (std::size_t k = 0; k < kUrlKeyCount; ++k)
        api.add(UrlKeyName(k), Setting::TypeString) = PlainValue(k);
    application.add("encrypt", Setting::TypeGroup).add("isencrypt", Setting::TypeInt) = 0;
}

// kFails means GetConfigurator returns false and leaves the record alone. kAllEmpty means it
// returns true but every URL is empty, and kPlain that it returns true with the values of
// PlainValue. The table is empty for the first two alike.
enum class Expect { kFails, kAllEmpty, kPlain };

struct Case {
    const char* name;
    std::function<void(libconfig::Config&)> edit;
    Expect expect;
};

// lookup throws when the path does not exist, so this works only in cases that keep the api group.
Setting& Api(libconfig::Config& c)
{
    return c.lookup("application.api");
}
Setting& Encrypt(libconfig::Config& c)
{
    return c.lookup("application.encrypt");
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"plain", [](libconfig::Config&) {}, Expect::kPlain},
        {"one key missing", [](libconfig::Config& c) { Api(c).remove("req_star_comment"); }, Expect::kFails},
        {"last key numeric",
         [](libconfig::Config& c) {
             // A libconfig setting keeps the type it was added with, so changing the type takes a
             // remove followed by an add.
             Api(c).remove("req_upload_courseware_new");
             Api(c).add("req_upload_courseware_new", Setting::TypeInt) = 5;
         },
         Expect::kFails},
        {"api group missing", [](libconfig::Config& c) { c.lookup("application").remove("api"); },
         Expect::kAllEmpty},
        {"encrypt group missing", [](libconfig::Config& c) { c.lookup("application").remove("encrypt"); },
         Expect::kFails},
        {"isencrypt boolean",
         [](libconfig::Config& c) {
             // The value must be an integer: neither the boolean true nor the text "0" is
             // converted, and both make the read fail.
             Encrypt(c).remove("isencrypt");
             Encrypt(c).add("isencrypt", Setting::TypeBoolean) = true;
         },
         Expect::kFails},
        {"isencrypt text",
         [](libconfig::Config& c) {
             Encrypt(c).remove("isencrypt");
             Encrypt(c).add("isencrypt", Setting::TypeString) = "0";
         },
         Expect::kFails},
        {"isencrypt 0 with a type",
         [](libconfig::Config& c) { Encrypt(c).add("type", Setting::TypeInt) = 2; }, Expect::kPlain},
        {"scrambled, type 0",
         [](libconfig::Config& c) {
             // Replaces every plain value with its scrambled form, so the reader has to undo it to
             // arrive at PlainValue again.
             for (std::size_t k = 0; k < kUrlKeyCount; ++k)
                 Api(c)[UrlKeyName(k)] = Scrambled(PlainValue(k));
             Encrypt(c)["isencrypt"] = 1;
             Encrypt(c).add("type", Setting::TypeInt) = 0;
         },
         Expect::kPlain},
        {"scrambled, unknown type 2",
         [](libconfig::Config& c) {
             // An unknown type still counts as a successful read, but no URL is filled. With
             // isencrypt 0 the same type 2 is ignored, as the earlier case shows.
             Encrypt(c)["isencrypt"] = 1;
             Encrypt(c).add("type", Setting::TypeInt) = 2;
         },
         Expect::kAllEmpty},
        {"scrambled, no type", [](libconfig::Config& c) { Encrypt(c)["isencrypt"] = 1; }, Expect::kFails},
    };
    return cases;
}

// Applies the edit to a fresh base configuration, so no case sees the changes of another.
std::string WriteFixture(const Case& c)
{
    libconfig::Config config;
    BaseConfig(config);
    c.edit(config);
    const std::string path =
        (velqo::test::TestEnvironment::MakeFolder("urls").toStdString()) + "/mirolan.cfg";
    config.writeFile(path.c_str());
    return path;
}

TEST(UrlConfigurator, ReadsEveryFixtureAsConfigured)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        UrlConfigFromLibConfig source(WriteFixture(c));
        HttpRequestUrl record;
        // This marker shows whether a failed read wrote anything. It matters most when only the
        // last key is wrong, since the earlier keys were readable by then.
        record.req_login = "untouched";
        const bool read = source.GetConfigurator(record);
        EXPECT_EQ(read, c.expect != Expect::kFails);
        if (c.expect == Expect::kFails) {
            EXPECT_EQ(record.req_login, "untouched");
        }

        // The table gets a source of its own, so it does not depend on the read above.
        UrlConfigFromLibConfig table_source(WriteFixture(c));
        const UrlConfigurator table(table_source);
        for (std::size_t k = 0; k < kUrlKeyCount; ++k) {
            const auto url = static_cast<UrlConfigurator::Url>(k);
            // A source that fails does not make the table throw; its lookups simply return empty
            // text.
            const std::string expected = c.expect == Expect::kPlain ? PlainValue(k) : std::string();
            EXPECT_EQ(table.GetUrl(url), expected) << UrlKeyName(k);
            EXPECT_EQ(table[url], table.GetUrl(url));
        }
    }
}

TEST(UrlConfigurator, EnumeratorsFollowTheKeyOrder)
{
    // The loop above casts key indexes to enumerators, so both orders must match. These samples
    // catch an entry that was inserted, removed or moved before one of them.
    EXPECT_EQ(UrlConfigurator::req_login, 0);
    EXPECT_EQ(UrlConfigurator::req_heartbeat, 15);
    EXPECT_EQ(UrlConfigurator::client_homepage_xp, 17);
    EXPECT_EQ(UrlConfigurator::req_save_device_info, 34);
    EXPECT_EQ(UrlConfigurator::req_upload_courseware_new, 40);
    // A set drops duplicates, so its size equals the key count only if all names differ.
    std::set<std::string> names;
    for (std::size_t k = 0; k < kUrlKeyCount; ++k)
        names.insert(UrlKeyName(k));
    EXPECT_EQ(names.size(), kUrlKeyCount);
}

TEST(UrlConfigurator, MissingOrBrokenFileFailsAndCreatesNothing)
{
    const QString folder = velqo::test::TestEnvironment::MakeFolder("nofile");
    const std::string missing = (folder + "/mirolan.cfg").toStdString();
    HttpRequestUrl record;
    EXPECT_FALSE(UrlConfigFromLibConfig(missing).GetConfigurator(record));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));

    const std::string broken = (folder + "/broken.cfg").toStdString();
    QFile file(QString::fromStdString(broken));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The closing braces are missing, which makes this a syntax error. The file is closed before
    // reading so that the text is on disk.
    file.write("application = { api = { req_login = \"x\" ");
    file.close();
    EXPECT_FALSE(UrlConfigFromLibConfig(broken).GetConfigurator(record));
    EXPECT_FALSE(UrlConfigFromSqlite3().GetConfigurator(record));
}

TEST(UrlConfigurator, OneInstanceForConcurrentFirstCalls)
{
    // The vector has its full size before the threads start, and each thread writes only its own
    // element, so no lock is needed. The index is captured by value because the loop variable
    // moves on.
    std::vector<UrlConfigurator*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = UrlConfigurator::GetInstance(); });
    // All threads must be joined before their results are read.
    for (auto& thread : threads)
        thread.join();
    for (UrlConfigurator* instance : seen)
        EXPECT_EQ(instance, UrlConfigurator::GetInstance());
    // The test program's folder holds no configuration: every key is empty.
    EXPECT_EQ(UrlConfigurator::GetInstance()->GetUrl(UrlConfigurator::req_login), "");
}

}  // namespace
}  // namespace velqo
