/*
 * Points each URL key at one local HTTP stub for the whole test binary by writing a libconfig
 * file, and removes file and stub at the end. The environment is registered during static
 * initialisation; googletest then runs SetUp before the first test, and the stub must start before
 * the file is written because each value contains its address. Value and Path use the same key
 * name, so tests can set replies for the path a request will take.
 */
#include "tests/libcomms/api/endpoint_fixture.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>
#include <libconfig.h++>

#include <memory>

namespace velqo::test {

namespace {

std::unique_ptr<HttpStub> g_stub;

QString ConfigPath()
{
    return QCoreApplication::applicationDirPath() + "/mirolan.cfg";
}

void WriteConfig()
{
    libconfig::Config config;
    libconfig::Setting& application = config.getRoot().add("application", libconfig::Setting::TypeGroup);
    libconfig::Setting& api = application.add("api", libconfig::Setting::TypeGroup);
    // Casting the index to Url requires the enum to run from 0 without gaps, in the order
    // UrlKeyName uses.
    for (std::size_t k = 0; k < kUrlKeyCount; ++k)
        api.add(UrlKeyName(k), libconfig::Setting::TypeString) =
            EndpointFixture::Value(static_cast<UrlConfigurator::Url>(k));
    application.add("encrypt", libconfig::Setting::TypeGroup).add("isencrypt", libconfig::Setting::TypeInt) =
        0;
    config.writeFile(ConfigPath().toLocal8Bit().constData());
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_stub = std::make_unique<HttpStub>();
        WriteConfig();
        ASSERT_EQ(UrlConfigurator::GetInstance()->GetUrl(UrlConfigurator::req_login),
                  EndpointFixture::Value(UrlConfigurator::req_login));
    }

    void TearDown() override
    {
        QFile::remove(ConfigPath());
        g_stub.reset();
    }
};

// googletest takes ownership of the environment and deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

HttpStub& EndpointFixture::Stub()
{
    return *g_stub;
}

QByteArray EndpointFixture::Path(UrlConfigurator::Url key)
{
    return QByteArray("/api/") + UrlKeyName(static_cast<std::size_t>(key));
}

std::string EndpointFixture::Value(UrlConfigurator::Url key)
{
    return g_stub->Url(QString::fromLatin1(Path(key)) + "?").toStdString();
}

}  // namespace velqo::test
