/*
 * Builds a throwaway certificate chain by running the openssl program in a temporary folder that
 * the constructor makes and the destructor removes. Make writes an extensions file, then calls Run
 * three times, each run reading files the earlier ones left there. A failure at any step ends Make
 * with the reason in error_.
 */
#include "tests/support/tls_certificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdlib>

namespace velqo::test {

TlsCertificates::TlsCertificates()
{
    std::string pattern = "/tmp/mirolan-tls-XXXXXX";
    if (::mkdtemp(pattern.data()))
        folder_ = pattern;
}

TlsCertificates::~TlsCertificates()
{
    if (!folder_.empty() && !qEnvironmentVariableIsSet("MIROLAN_KEEP_TEST_FILES"))
        QDir(QString::fromStdString(folder_)).removeRecursively();
}

bool TlsCertificates::Run(const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess openssl;
    openssl.setWorkingDirectory(QString::fromStdString(folder_));
    openssl.start(QStringLiteral("openssl"), list);
    // waitForFinished is also false when the program could not be started, so a missing openssl
    // ends here too.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        error_ = "openssl " + arguments.front() + " failed: " + openssl.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

bool TlsCertificates::Make(const std::vector<std::string>& names)
{
    if (folder_.empty()) {
        error_ = "cannot create a folder for the certificates";
        return false;
    }
    std::string alt_names;
    for (const std::string& name : names)
        alt_names += (alt_names.empty() ? "" : ",") + name;
    QFile extensions(QString::fromStdString(folder_ + "/server.ext"));
    if (!extensions.open(QIODevice::WriteOnly) ||
        extensions.write(QByteArray::fromStdString("subjectAltName=" + alt_names + "\n")) < 0) {
        error_ = "cannot write the certificate extensions";
        return false;
    }
    // Closing flushes the file, which the third openssl run reads.
    extensions.close();
    // The order matters: the last command signs server.csr with ca.key. && stops at the first
    // failure, so error_ describes that one.
    return Run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                "-days", "2", "-subj", "/CN=Mirolan test authority"}) &&
           Run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
                "-subj", "/CN=mirolan-test-broker"}) &&
           Run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                "-out", "server.pem", "-days", "2", "-extfile", "server.ext"});
}

}  // namespace velqo::test
