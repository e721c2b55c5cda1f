#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace velqo {

// The two ends of the single-instance socket: a start that finds a client of
// its role listening hands it one text and gives up; otherwise it listens.
class SingleInstanceChannel : public QObject {
    Q_OBJECT
public:
    // Waits, in milliseconds; the product's values are the defaults.
    struct Timing {
        int connect_ms = 500;
        int write_ms = 30000;
        int read_ms = 1000;
    };
    // A start hands over one command-line word; anything longer is cut here.
    static constexpr int kMaxMessageBytes = 64 * 1024;

    explicit SingleInstanceChannel(QObject* parent = nullptr);
    ~SingleInstanceChannel() override;

    void SetTiming(const Timing& timing) { timing_ = timing; }

    // The text a start hands over: its last argument when it has one besides
    // the program, otherwise an empty text.
    static QString HandOverText(const QStringList& arguments);
    // The first whitespace-delimited word of received bytes.
    static QString FirstWord(const QByteArray& bytes);

    // Connects to path and writes text; true once connected, whatever
    // becomes of the write.
    bool Notify(const QString& path, const QString& text);
    // Listens at path, user-only. A leftover socket file nobody listens on
    // is removed and the listen tried once more.
    bool Listen(const QString& path);
    void Close();
    bool IsListening() const;

signals:
    // The word another start handed over (empty when it sent none).
    void WordReceived(const QString& word);

private slots:
    void NewLocalConnection();

private:
    Timing timing_;
    QLocalServer* server_ = nullptr;
};

}  // namespace velqo
