#pragma once
// The web update check: reads a small version file over HTTPS and tells whether the program's
// own version is the newest. It downloads nothing else and runs nothing.
//
// The version file is text of key=value lines; the key "Version" (any letter case) holds the
// newest version as dot-separated numbers ("1.1.0.2"). Other lines are ignored.
//
// The check reports its progress through statusChanged, with the status numbers the web update
// window acts on: Discontinued when the check failed, NoNewVersion when the program is up to
// date, NewVersion when a newer one exists (followed by newVersionAvailable), and UpdateDone at
// the end of every check.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace corvanel
{

// -1, 0 or 1 as version a is older than, equal to or newer than b; missing parts count as 0.
// Both must be valid (VersionIsValid).
int CompareVersions(const QString &a, const QString &b);
// One to four dot-separated whole numbers.
bool VersionIsValid(const QString &version);
// The "Version" value of a version file; '' when there is none or it is not a valid version.
QString ParseVersionFile(const QByteArray &bytes);
// Only https addresses are read, and plain http on the loopback address (a local test server).
// A redirect is followed only to an https address.
bool UpdateAddressAllowed(const QUrl &url);

class WebUpdate : public QObject
{
    Q_OBJECT
  public:
    enum Status { Connecting = 1, Discontinued = 2, UpdateDone = 3, NoNewVersion = 4, NewVersion = 5 };

    // The largest version file read; a longer answer discontinues the check.
    static constexpr qint64 MaxVersionFileSize = 64 * 1024;

    explicit WebUpdate(QObject *parent = nullptr);
    ~WebUpdate() override;

    // Starts reading the version file at url and compares its version with currentVersion.
    void start(const QUrl &url, const QString &currentVersion);
    // Stops a running check; nothing more is reported.
    void cancel();
    bool isRunning() const { return !m_reply.isNull(); }
    // The version the file offered ('' until one was read).
    const QString &offeredVersion() const { return m_offered; }
    // The longest a whole check may take, however slowly the server trickles its answer.
    static constexpr int DefaultTimeLimitMs = 60000;
    void setTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }

  signals:
    void statusChanged(int status, const QString &text);
    void fileProgress(const QString &fileName, qint64 done, qint64 total);
    void newVersionAvailable(const QString &version);

  private:
    void finish(int status, const QString &text);
    void replyFinished();

    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QString m_current;
    QString m_offered;
    bool m_tooLarge = false;
    bool m_timedOut = false;
    QString m_refusedRedirect;
    int m_timeLimitMs = DefaultTimeLimitMs;
    QTimer *m_limit = nullptr;
};

} // namespace corvanel
