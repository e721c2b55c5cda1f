/*
 * Plays both ends of an update for the tests: a loopback server that publishes one, and a program
 * folder with a client that can be started and ended. Publishing zips each file, registers the
 * archive on the HTTP stub and collects the entries in a flat map of folders, which is then nested
 * into the manifest. The program folder works through the process-wide updater settings: its
 * constructor points them at itself and its destructor resets them, so with two folders alive the
 * one built last is in force. Clients are tracked by the process ids in client_starts.log, which
 * serves to wait for a start and to find what must be killed at the end.
 */
#include "tests/update/update_fixture.h"

#include "libbedrock/url_scrambler.h"
#include "libbedrock/zip_writer.h"
#include "product_version.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"
#include "update/updater_settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace velqo::test {

HttpReply Answer(int status, const QByteArray& body)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

// A file that cannot be opened gives "<missing>", so that a comparison can tell it from an empty
// one. ClientStarts and ClientRunning both rely on this text not looking like a process id or a
// stat line.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Makes the parent folders as needed. The ASSERT macros return from this function only, so after a
// failure the caller runs on, with the test marked as failed.
void WriteBytes(const QString& path, const QByteArray& bytes, int mode)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    file.close();
    // The mode is set separately because a new file's mode depends on the umask and an overwritten
    // file keeps its old one.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
}

int ModeOf(const QString& path)
{
    struct stat info {};
    // lstat looks at a link itself and not at its target. A missing entry gives -1, which no real
    // mode can equal.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

QString Md5Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> entries;
    // Hidden and System bring in dot files and links without a target, which a plain listing
    // leaves out. Links to folders are listed but not entered, so the walk stays below folder.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = QDir(folder).relativeFilePath(info.filePath());
        // The link test has to come first, since isDir and the reading below follow links. A
        // regular file becomes its octal mode and bytes, such as "644:old picture", so a change of
        // mode alone also shows.
        if (info.isSymLink())
            entries.insert(relative, "link:" + QFile::encodeName(info.symLinkTarget()));
        else if (info.isDir())
            entries.insert(relative, "dir");
        else
            entries.insert(relative,
                           QByteArray::number(ModeOf(info.filePath()), 8) + ':' + ReadBytes(info.filePath()));
    }
    return entries;
}

UpdateServer::UpdateServer() = default;

QString UpdateServer::Server() const
{
    return stub_.Url(QStringLiteral("/srv"));
}

void UpdateServer::SetDescriptionText(const QByteArray& text)
{
    HttpReply reply;
    reply.body = text;
    stub_.On("/srv/update.ini", reply);
}

void UpdateServer::SetDescription(const QString& version, const QString& description, int isforce,
                                  const QString& manifest_file, const QString& exec)
{
    // The manifest address is written plain, in keeping with isencrypt=0, unlike the file
    // addresses inside the manifest.
    SetDescriptionText(QStringLiteral("[Update]\nversion=%1\ndescription=%2\nisforce=%3\nisencrypt=0\n"
                                      "url=%4\nfile=%5\nexec=%6\n")
                           .arg(version, description)
                           .arg(isforce)
                           .arg(stub_.Url(QStringLiteral("/manifest.json")), manifest_file, exec)
                           .toUtf8());
}

QString UpdateServer::ScrambledUrl(const QString& path) const
{
    QString scrambled;
    UrlEncryption(stub_.Url(QStringLiteral("/files/") + path + QStringLiteral(".zip")), scrambled);
    return scrambled;
}

// The map's key is the name inside the archive and the member's own path is not used, so a test
// can ask for names such as "../../../escaped".
QByteArray UpdateServer::ZipOf(const QMap<QString, PublishedFile>& members)
{
    QTemporaryDir work;
    const QString archive = work.path() + QStringLiteral("/a.zip");
    {
        // The block ends the writer before the archive is read back.
        ZipWriter writer(archive);
        int i = 0;
        for (auto member = members.begin(); member != members.end(); ++member, ++i) {
            // Sources are named m0, m1 and so on, so a member name that climbs out of the folder
            // is never used as a path on disk here.
            const QString source = work.path() + QStringLiteral("/m%1").arg(i);
            WriteBytes(source, member->bytes, member->mode);
            EXPECT_TRUE(writer.AddFile(member.key(), source));
        }
    }
    return ReadBytes(archive);
}

namespace {

// The manifest folder object for one path of folder names, made on demand.
QJsonObject& FolderOf(QMap<QString, QJsonObject>& folders, const QString& path)
{
    // A new folder also brings in its missing parents: "skins/default" adds itself, then "skins",
    // then the root, whose path is empty and where the recursion ends.
    if (!folders.contains(path)) {
        const QString name = path.isEmpty() ? QStringLiteral("rootdir") : path.section('/', -1);
        folders.insert(path,
                       QJsonObject{{"dir_name", name}, {"file_list", QJsonArray()}, {"next", QJsonArray()}});
        if (!path.isEmpty())
            FolderOf(folders, path.contains('/') ? path.section('/', 0, -2) : QString());
    }
    return folders[path];
}

QJsonObject Assemble(QMap<QString, QJsonObject>& folders, const QString& path)
{
    // Works on a copy, so the flat map stays as it was while the tree is built.
    QJsonObject folder = folders.value(path);
    QJsonArray next;
    for (const QString& child : folders.keys()) {
        const QString parent = child.contains('/') ? child.section('/', 0, -2) : QString();
        // The root's own parent also comes out as the empty path. Without the isEmpty test the
        // root would be its own child and the recursion would not end.
        if (!child.isEmpty() && parent == path)
            next.append(Assemble(folders, child));
    }
    folder["next"] = next;
    return folder;
}

}  // namespace

void UpdateServer::Publish(const QList<PublishedFile>& files)
{
    QMap<QString, QJsonObject> folders;
    // The root is made first, so that even an empty list gives a complete top folder.
    FolderOf(folders, QString());
    for (const PublishedFile& file : files) {
        const QString folder = file.path.contains('/') ? file.path.section('/', 0, -2) : QString();
        QJsonObject& entry = FolderOf(folders, folder);
        // entry refers into the map, but the array taken from it is a copy and must be stored back
        // after the append. The digest is that of the file's bytes, not of the archive.
        QJsonArray list = entry["file_list"].toArray();
        list.append(QJsonObject{{"file_name", file.path.section('/', -1)},
                                {"digests", Md5Hex(file.bytes)},
                                {"url", ScrambledUrl(file.path)}});
        entry["file_list"] = list;
        HttpReply reply;
        reply.body = ZipOf({{file.path, file}});
        stub_.On(("/files/" + file.path + ".zip").toUtf8(), reply);
    }
    SetManifest(
        QJsonObject{{"header", QJsonObject{{"version", "2.1.0.0"}}}, {"data", Assemble(folders, QString())}});
}

void UpdateServer::SetManifest(const QJsonObject& manifest)
{
    manifest_ = manifest;
    HttpReply reply;
    reply.body = QJsonDocument(manifest).toJson();
    stub_.On("/manifest.json", reply);
}

ProgramFolder::ProgramFolder(const QString& name) : path_(TestEnvironment::MakeFolder(name))
{
    // Set before a test builds its presenter. Tests that need another pause between stop passes
    // overwrite stop_interval_ms afterwards.
    UpdaterSettings& settings = GetUpdaterSettings();
    settings.program_dir = path_;
    settings.stop_passes = 300;
    settings.stop_interval_ms = 20;
}

ProgramFolder::~ProgramFolder()
{
    EndClients();
    GetUpdaterSettings() = UpdaterSettings();
}

void ProgramFolder::WriteUpdateCfg(const QString& server, const QString& file, int isencrypt)
{
    // isencrypt is written as a bare number, because the reader refuses a quoted one.
    WriteBytes(File("update.cfg"), QStringLiteral("application:\n{\n  update:\n  {\n    server = \"%1\";\n"
                                                  "    file = \"%2\";\n    isencrypt = %3;\n  };\n};\n")
                                       .arg(server, file)
                                       .arg(isencrypt)
                                       .toUtf8());
}

void ProgramFolder::WriteClient(const QString& version, const QByteArray& bytes)
{
    // The zero byte marks where the version text ends.
    WriteBytes(File("mirolan"), bytes + MIROLAN_VERSION_MARKER_PREFIX + version.toLatin1() + '\0', 0755);
}

qint64 ProgramFolder::StartClient(const QString& version)
{
    const QByteArray program = ReadBytes(QStringLiteral(UPDATE_FAKE_CLIENT));
    // Linux does not let a running program's file be opened for writing, so an earlier client of
    // this folder must have ended before this call.
    WriteBytes(File("mirolan"), program + MIROLAN_VERSION_MARKER_PREFIX + version.toLatin1() + '\0', 0755);
    // The log may already hold earlier starts, so the wait is for one more than before. Once it
    // returns, the client has written its line and later snapshots are not disturbed by it.
    const int before = ClientStarts().size();
    qint64 pid = 0;
    EXPECT_TRUE(QProcess::startDetached(File("mirolan"), {}, path_, &pid));
    EXPECT_TRUE(WaitUntil([&] { return ClientStarts().size() > before; }));
    return pid;
}

QStringList ProgramFolder::ClientStarts() const
{
    return QString::fromLatin1(ReadBytes(File("client_starts.log")))
        .split('\n', Qt::SkipEmptyParts)
        .filter(QRegExp("^\\d+$"));
}

bool ProgramFolder::ClientRunning(qint64 pid) const
{
    const QByteArray stat = ReadBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    // The state letter follows the program name in brackets. The name may itself hold brackets or
    // blanks, hence the search from the end: in "812 (mirolan) S 1" the bracket is at 12 and the
    // state at 14. A killed process that nobody has collected stays listed as Z and counts as
    // ended.
    const int close = stat.lastIndexOf(')');
    return close > 0 && stat.size() > close + 2 && stat.at(close + 2) != 'Z' && stat.at(close + 2) != 'X';
}

void ProgramFolder::EndClients()
{
    for (const QString& pid : ClientStarts()) {
        // Only a process still running our stand-in (never a reused id).
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        // The slash keeps a folder whose name merely begins with this one from matching. A client
        // whose file has been replaced still matches, as its link then only gains a suffix.
        if (ClientRunning(pid.toLongLong()) && exe.startsWith(path_ + '/'))
            ::kill(static_cast<pid_t>(pid.toLongLong()), SIGKILL);
    }
}

}  // namespace velqo::test
