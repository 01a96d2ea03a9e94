/*
 * Checks for a newer program version by downloading a small version file and comparing its
 * "Version" value with the running one. Free functions validate addresses and version texts.
 * WebUpdate::start resets the per-check state, sends one GET and connects progress, redirect and
 * finish handlers to the reply. Aborts from the size guard, the redirect guard and the overall
 * timer all arrive in replyFinished, which tells them apart through m_tooLarge, m_timedOut and
 * m_refusedRedirect before it looks at the reply's error. A check stopped by cancel reports
 * nothing more.
 */
#include "workspace/program/WebUpdate.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace corvanel
{

namespace
{

// The idle limit for one request, given to setTransferTimeout; the m_limit timer separately caps
// the whole check.
constexpr int TransferTimeoutMs = 30000;

bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    // A host name counts only when it is literally localhost; other names are not resolved.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QList<int> versionParts(const QString &version)
{
    QList<int> parts;
    // Parts that are not numbers become 0 through toInt; " 1.2 " gives [1, 2].
    for (const QString &p : version.trimmed().split(QLatin1Char('.')))
        parts.append(p.toInt());
    return parts;
}

} // namespace

bool VersionIsValid(const QString &version)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,3}$"));
    return pattern.match(version.trimmed()).hasMatch();
}

int CompareVersions(const QString &a, const QString &b)
{
    const QList<int> pa = versionParts(a);
    const QList<int> pb = versionParts(b);
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const int x = i < pa.size() ? pa.at(i) : 0;
        const int y = i < pb.size() ? pb.at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString ParseVersionFile(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    // Splitting on runs of CR and LF accepts any line ending and drops blank lines.
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The key is trimmed and matched in any letter case, so the line " version =2.1" gives
        // "2.1".
        if (eq < 0 || line.left(eq).trimmed().compare(QLatin1String("Version"), Qt::CaseInsensitive) != 0)
            continue;
        const QString version = line.mid(eq + 1).trimmed();
        // Only the first Version line counts: if its value is not valid the result is empty, even
        // when a later line would match.
        return VersionIsValid(version) ? version : QString();
    }
    return QString();
}

bool UpdateAddressAllowed(const QUrl &url)
{
    // A relative or host-less address is refused before its scheme is looked at.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Plain http passes only for a loopback host; every other scheme is refused.
    return url.scheme() == QLatin1String("http") && isLoopback(url);
}

WebUpdate::WebUpdate(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_limit(new QTimer(this))
{
    // Every redirect is checked (see start): only https targets are followed.
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    // Single shot: it is started once per check and stopped in replyFinished and cancel.
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, [this] {
        // The timer can fire after the reply was cleared; there is then nothing to abort.
        if (!m_reply)
            return;
        // Set before the abort, so that replyFinished reports a time-out rather than the cancel
        // error the abort produces.
        m_timedOut = true;
        m_reply->abort();
    });
}

WebUpdate::~WebUpdate()
{
    // Disconnects and aborts any running reply, so none of its signals reaches this object once it
    // is gone.
    cancel();
}

void WebUpdate::start(const QUrl &url, const QString &currentVersion)
{
    // A check still running is dropped silently before the flags of the new one are reset.
    cancel();
    m_current = currentVersion;
    m_offered.clear();
    m_tooLarge = false;
    m_timedOut = false;
    m_refusedRedirect.clear();
    // A refused address ends the check at once, with Discontinued followed by UpdateDone, and
    // nothing is sent over the network.
    if (!UpdateAddressAllowed(url)) {
        finish(Discontinued, tr("The update address must begin with https:// (%1)").arg(url.toString()));
        return;
    }
    // The loopback address is reached directly, whatever proxy the system names.
    m_network->setProxy(isLoopback(url) ? QNetworkProxy(QNetworkProxy::NoProxy)
                                        : QNetworkProxy(QNetworkProxy::DefaultProxy));
    emit statusChanged(Connecting, tr("Connecting to %1").arg(url.host()));
    QNetworkRequest request(url);
    request.setTransferTimeout(TransferTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_reply = m_network->get(request);
    const QString fileName = url.fileName();
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this, fileName](qint64 done, qint64 total) {
        // Both the bytes received and the announced total are checked, so a large announced size
        // aborts before the body arrives; for example, a total of 70000 exceeds 65536.
        if (done > MaxVersionFileSize || total > MaxVersionFileSize) {
            m_tooLarge = true;
            if (m_reply)
                m_reply->abort();
            return;
        }
        emit fileProgress(fileName, done, total);
    });
    connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl &target) {
        if (!m_reply)
            return;
        // The redirect goes ahead only when redirectAllowed is emitted. Otherwise the target is
        // recorded for replyFinished's message and the reply is aborted.
        if (target.scheme() == QLatin1String("https") && target.isValid() && !target.host().isEmpty()) {
            emit m_reply->redirectAllowed();
            return;
        }
        m_refusedRedirect = target.toString();
        m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &WebUpdate::replyFinished);
    // The overall limit starts only after every handler is connected.
    m_limit->start(m_timeLimitMs);
}

void WebUpdate::cancel()
{
    m_limit->stop();
    if (!m_reply)
        return;
    // m_reply is cleared and the reply disconnected before the abort, so the finished signal the
    // abort raises never reaches replyFinished.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void WebUpdate::replyFinished()
{
    QNetworkReply *reply = m_reply;
    // Null after cancel; nothing is reported then.
    if (!reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    m_limit->stop();
    // The guards are tested in this order because each of them aborts the reply, which then
    // finishes with OperationCanceledError; only the flags say why it stopped.
    if (!m_refusedRedirect.isEmpty()) {
        finish(Discontinued, tr("The update server sent the check to %1, which is not an https address")
                                 .arg(m_refusedRedirect));
        return;
    }
    if (m_tooLarge) {
        finish(Discontinued, tr("The version file is too large"));
        return;
    }
    if (m_timedOut || reply->error() == QNetworkReply::TimeoutError ||
        reply->error() == QNetworkReply::OperationCanceledError) {
        // Only the time limits abort a reply here (a cancel disconnects it first).
        finish(Discontinued, tr("The update server did not answer in time"));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        finish(Discontinued, reply->errorString());
        return;
    }
    // Reads at most one byte past the limit; the size guard has already ended any answer that grew
    // larger.
    const QString offered = ParseVersionFile(reply->read(MaxVersionFileSize + 1));
    if (offered.isEmpty()) {
        finish(Discontinued, tr("The version file holds no version number"));
        return;
    }
    m_offered = offered;
    // A current version that is not valid counts as older, so any offered version is reported as
    // new. For example, offered "1.2" against current "1.1.9" compares as 1 and gives NewVersion.
    if (!VersionIsValid(m_current) || CompareVersions(offered, m_current) > 0) {
        emit statusChanged(NewVersion, tr("Version %1 is available").arg(offered));
        emit newVersionAvailable(offered);
        // Emitted here rather than through finish, so that newVersionAvailable falls between
        // NewVersion and UpdateDone.
        emit statusChanged(UpdateDone, tr("Update check finished"));
    } else {
        finish(NoNewVersion, tr("Corvanel %1 is up to date").arg(m_current));
    }
}

void WebUpdate::finish(int status, const QString &text)
{
    // Every ending status is followed by UpdateDone, so listeners see the same closing status
    // after every outcome.
    emit statusChanged(status, text);
    emit statusChanged(UpdateDone, tr("Update check finished"));
}

} // namespace corvanel
