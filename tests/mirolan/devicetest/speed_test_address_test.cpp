// The speed-test page's address from "mirolan.cfg": only an http(s) address
// is taken, anything else gives devserver's page on its default port.
#include "mirolan/devicetest/speed_test_address.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace velqo {
namespace {

// Each row has a file of its own, named after the row, so no row can influence another. Only the
// two rows with a host and an http or https scheme expect their configured address.
TEST(SpeedTestAddress, TheConfiguredHttpAddressOrDevserversPage)
{
    const QString fallback = kDefaultSpeedTestPage;
    const struct {
        const char* name;
        const char* file;  // null: no file
        QString address;
    } cases[] = {
        {"no file", nullptr, fallback},
        {"no key", "application : { login : { resetpwd = \"http://a/r\"; }; };", fallback},
        {"http", "application : { devicetest : { speedtest = \"http://127.0.0.1:4711/speed\"; }; };",
         "http://127.0.0.1:4711/speed"},
        {"https", "application : { devicetest : { speedtest = \"https://speed.example.org/\"; }; };",
         "https://speed.example.org/"},
        {"empty", "application : { devicetest : { speedtest = \"\"; }; };", fallback},
        {"a local file", "application : { devicetest : { speedtest = \"file:///etc/passwd\"; }; };",
         fallback},
        {"another scheme", "application : { devicetest : { speedtest = \"javascript:alert(1)\"; }; };",
         fallback},
        {"no host", "application : { devicetest : { speedtest = \"http:///speed\"; }; };", fallback},
        {"a number", "application : { devicetest : { speedtest = 8080; }; };", fallback},
        {"damaged file", "application : { devicetest : { speedtest = \"http://a/", fallback},
    };
    QTemporaryDir folder;
    // Without the folder no file could be written, and the rows that expect the fallback would
    // pass for the wrong reason.
    ASSERT_TRUE(folder.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QString("%1.cfg").arg(c.name));
        // For the first row nothing is created, so its path names a file that does not exist.
        if (c.file) {
            // The file is flushed and closed at the end of this block, before the address is read
            // from it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        EXPECT_EQ(SpeedTestPageAddress(path.toStdString()), c.address);
    }
    // Pins the constant itself, since the rows above would accept whatever value it has.
    EXPECT_EQ(fallback, "http://127.0.0.1:18680/client/speed-test");
}

}  // namespace
}  // namespace velqo
