#pragma once

#include "tests/support/http_stub.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

namespace velqo::test {

// A reply of this status and body.
HttpReply Answer(int status, const QByteArray& body = QByteArray());
QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes, int mode = 0644);
int ModeOf(const QString& path);
QString Md5Hex(const QByteArray& bytes);
// Every entry below folder by relative path: a file's mode and bytes, a
// folder, or a link and its target; for byte-identical comparisons.
QMap<QString, QByteArray> Snapshot(const QString& folder);

// One file of a published update, at its path in the program folder.
struct PublishedFile {
    QString path;
    QByteArray bytes;
    int mode = 0644;
};

// Publishes an update on a loopback HTTP stub: the description at
// /update.ini, the manifest at /manifest.json, each file's archive at
// /files/<path>.zip.
class UpdateServer {
public:
    UpdateServer();

    HttpStub& Stub() { return stub_; }
    // update.cfg's "server": the description is at Server() + "/update.ini".
    QString Server() const;

    void SetDescription(const QString& version, const QString& description = QString(), int isforce = 0,
                        const QString& manifest_file = QStringLiteral("manifest.json"),
                        const QString& exec = QStringLiteral("mirolan"));
    void SetDescriptionText(const QByteArray& text);
    // Builds the manifest and one archive per file (holding it at its path).
    void Publish(const QList<PublishedFile>& files);
    // The manifest as published; tests may change it and SetManifest again.
    QJsonObject Manifest() const { return manifest_; }
    void SetManifest(const QJsonObject& manifest);
    // The address a manifest entry carries for an archive path (scrambled).
    QString ScrambledUrl(const QString& path) const;
    static QByteArray ZipOf(const QMap<QString, PublishedFile>& members);

private:
    HttpStub stub_;
    QJsonObject manifest_;
};

// A program folder of its own for one test: update.cfg, a client program
// file carrying a version marker, and the updater settings pointed at it.
class ProgramFolder {
public:
    explicit ProgramFolder(const QString& name);
    ~ProgramFolder();

    const QString& Path() const { return path_; }
    QString File(const QString& relative) const { return path_ + QLatin1Char('/') + relative; }
    void WriteUpdateCfg(const QString& server, const QString& file = QStringLiteral("update.ini"),
                        int isencrypt = 0);
    // The client program file: bytes with the version marker.
    void WriteClient(const QString& version, const QByteArray& bytes = QByteArray("client"));
    // Copies the stand-in client program in as "mirolan" (with a version
    // marker) and starts it; returns its process id.
    qint64 StartClient(const QString& version);
    // Process ids the stand-in clients noted.
    QStringList ClientStarts() const;
    bool ClientRunning(qint64 pid) const;
    // Ends the stand-in clients this folder started (only those).
    void EndClients();

private:
    QString path_;
};

}  // namespace velqo::test
