#include "shared/http_request.h"

#include "platform/connection_state.h"
#include "platform/dialogs.h"
#include "shared/globals.h"
#include "shared/header_guard.h"
#include "shared/proxy_logon_dialog.h"
#include "shared/routines.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#if QT_CONFIG(ssl)
#include <QSslError>
#endif

const char *const kDefaultHttpHost = "www.example.com";

namespace {

int g_timeoutMs = 30000;
bool g_requestWaiting = false;
int g_lastStatus = 0;
bool g_interruptible = false;
QEventLoop *g_waitLoop = nullptr;   // the wait of the running request
bool g_abortWanted = false;
ProxyCredentialsPrompt g_prompt;

// The proxy log-on the user typed that the proxy accepted, kept for the run so that a
// link check does not ask for every link.
struct TypedProxyLogon {
    QString proxy;    // "host:port"
    QString user;
    QString password;
};
TypedProxyLogon g_typedProxyLogon;

// The log-on the program gives a server that asks for one.
const char *const kServerUser = "kelp";
const char *const kServerPassword = "wisp";

// How many redirects one request follows.
constexpr int kMaxRedirects = 10;

// Marks a request as waiting for as long as it lives.
class WaitingRequest
{
public:
    WaitingRequest() { g_requestWaiting = true; }
    ~WaitingRequest() { g_requestWaiting = false; }
    WaitingRequest(const WaitingRequest &) = delete;
    WaitingRequest &operator=(const WaitingRequest &) = delete;
};

bool askProxyCredentials(const QString &proxyHost, QString &user, QString &password)
{
    if (g_prompt)
        return g_prompt(proxyHost, user, password);
    if (DialogScript::active())
        return false;
    return ProxyLogonDialog::ask(proxyHost, user, password);
}

QNetworkProxy connectionProxy()
{
    if (ProxyServer.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    bool ok = false;
    const uint port = ProxyPort.trimmed().toUInt(&ok);
    // The log-on is given when the proxy asks for it (see HttpRequest), never in advance.
    return QNetworkProxy(QNetworkProxy::HttpProxy, ProxyServer.trimmed(), ok && port <= 65535 ? quint16(port) : 80);
}

#if QT_CONFIG(ssl)
// Certificate errors a reachability test accepts: a name that does not match, a
// certificate out of date, and an authority that is not known here.
bool acceptableSslError(const QSslError &error)
{
    switch (error.error()) {
    case QSslError::HostNameMismatch:
    case QSslError::CertificateExpired:
    case QSslError::CertificateNotYetValid:
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return true;
    default:
        return false;
    }
}
#endif

// What the waiting request hears from the shared manager's signals.
struct WaitingState {
    QNetworkReply *reply = nullptr;
    QEventLoop *loop = nullptr;
    QString proxyKey;
    int serverLogons = 0;
    int proxyLogons = 0;
    bool usedTypedLogon = false;
    TypedProxyLogon typed;
};
WaitingState *g_waiting = nullptr;

// The time limit of the whole request, log-on answers included; one timer for every request.
QTimer *deadlineTimer()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] {
            if (g_waiting && g_waiting->loop)
                g_waiting->loop->quit();
        });
    }
    return timer;
}

// A cookie jar that keeps nothing: no cookie passes from one request to the next.
class NoCookies : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// A server that asks for a log-on gets the program's fixed one, once.
void answerServerLogon(QNetworkReply *, QAuthenticator *authenticator)
{
    if (!g_waiting || g_waiting->serverLogons++ > 0)
        return;
    authenticator->setUser(QString::fromLatin1(kServerUser));
    authenticator->setPassword(QString::fromLatin1(kServerPassword));
}

// A proxy that asks for a log-on gets the one of the connection settings, or, when they
// hold no password, the one the user typed earlier in the run or types now; once. The
// time the user takes does not count.
void answerProxyLogon(const QNetworkProxy &asking, QAuthenticator *authenticator)
{
    if (!g_waiting || g_waiting->proxyLogons++ > 0)
        return;
    WaitingState &waiting = *g_waiting;
    QString user = ProxyUserId;
    QString password = ProxyPassword;
    if (password.isEmpty() && g_typedProxyLogon.proxy == waiting.proxyKey) {
        user = g_typedProxyLogon.user;
        password = g_typedProxyLogon.password;
        waiting.usedTypedLogon = true;
    } else if (password.isEmpty()) {
        QTimer *deadline = deadlineTimer();
        const bool timing = deadline->isActive();
        deadline->stop();
        const bool answered = askProxyCredentials(asking.hostName(), user, password);
        if (timing)
            deadline->start();
        if (!answered)
            return;
        waiting.typed = {waiting.proxyKey, user, password};
    }
    authenticator->setUser(user);
    authenticator->setPassword(password);
}

// The network manager of every request of the run: one thread and, for a server that
// keeps its connections, one connection for many requests; its signals are connected
// once. Made on first use; goes with the application.
QNetworkAccessManager *sharedManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (manager)
        return manager;
    manager = new QNetworkAccessManager(QCoreApplication::instance());
    manager->setCookieJar(new NoCookies(manager));
    QObject::connect(manager, &QNetworkAccessManager::authenticationRequired, &answerServerLogon);
    QObject::connect(manager, &QNetworkAccessManager::proxyAuthenticationRequired, &answerProxyLogon);
    QObject::connect(manager, &QNetworkAccessManager::finished, [](QNetworkReply *reply) {
        if (g_waiting && g_waiting->reply == reply && g_waiting->loop)
            g_waiting->loop->quit();
    });
#if QT_CONFIG(ssl)
    QObject::connect(manager, &QNetworkAccessManager::sslErrors, [](QNetworkReply *reply, const QList<QSslError> &errors) {
        for (const QSslError &e : errors) {
            if (!acceptableSslError(e))
                return;
        }
        reply->ignoreSslErrors(errors);
    });
#endif
    return manager;
}

// The request every call sends, but for its address and time-out: made once.
QNetworkRequest &requestTemplate()
{
    static QNetworkRequest request = [] {
        QNetworkRequest r;
        r.setRawHeader("Accept-Language", "en");
        r.setRawHeader("Connection", "Keep-Alive");
        r.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
        r.setRawHeader("User-Agent", "Mozilla/4.0 (compatible; MSIE 5.0; Windows NT; DigExt)");
        r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        r.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        // Redirects are followed (never from a secure address to a plain one), at most a few.
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        r.setMaximumRedirectsAllowed(kMaxRedirects);
        return r;
    }();
    return request;
}

// Whether the last request was asked for a log-on (by the server or the proxy).
bool g_lastAskedLogon = false;

// The settings a kept connection was made under.
struct ConnectionSettings {
    QNetworkProxy::ProxyType type = QNetworkProxy::DefaultProxy;
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
    QString typedFor;
    bool operator==(const ConnectionSettings &) const = default;
};

// Forgets what the shared manager remembers between requests (connections and the log-ons
// given on them) when the last request was asked for a log-on or the proxy settings
// changed, so that every request answers a log-on as a first one would.
void startAfresh(QNetworkAccessManager *manager, const QNetworkProxy &proxy)
{
    static ConnectionSettings last;
    const ConnectionSettings now{proxy.type(), proxy.hostName(), proxy.port(), ProxyUserId, ProxyPassword,
                                 g_typedProxyLogon.proxy};
    if (!(now == last) || g_lastAskedLogon) {
        manager->clearAccessCache();
        manager->setProxy(proxy);
        last = now;
    }
}

bool isFollowedRedirect(QNetworkReply *reply, int status)
{
    // The redirect's target is known only once it is followed; its Location header is there
    // from the start. A redirect that is not followed ends the reply with its own status.
    return status >= 300 && status < 400
           && (reply->hasRawHeader("Location") || reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid());
}

// "host:port" of a proxy variable's value such as "http://user:secret@host:3128/".
QString hostPortOfEnvironmentValue(const QString &value)
{
    QString text = value.trimmed();
    if (text.isEmpty())
        return QString();
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    QString host = url.host();
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return url.port() < 0 ? host : host + QLatin1Char(':') + QString::number(url.port());
}

QString environmentValue(const char *lower, const char *upper)
{
    QString value = qEnvironmentVariable(lower);
    if (value.trimmed().isEmpty())
        value = qEnvironmentVariable(upper);
    return value;
}

} // namespace

void SetProxyCredentialsPrompt(ProxyCredentialsPrompt prompt)
{
    g_prompt = std::move(prompt);
}

void ForgetTypedProxyLogon()
{
    g_typedProxyLogon = TypedProxyLogon();
}

void SetHttpRequestTimeout(int milliseconds)
{
    g_timeoutMs = milliseconds > 0 ? milliseconds : 30000;
}

int HttpRequestTimeout()
{
    return g_timeoutMs;
}

int HttpRequestStatus()
{
    return g_lastStatus;
}

void SetHttpRequestInterruptible(bool on)
{
    g_interruptible = on;
}

void AbortHttpRequest()
{
    if (!g_requestWaiting)
        return;
    g_abortWanted = true;
    if (g_waitLoop)
        g_waitLoop->quit();
}

QString GetServerName()
{
    if (HttpTarget.isEmpty())
        HttpTarget = QString::fromLatin1(kDefaultHttpHost);
    const qsizetype slash = HttpTarget.indexOf(QLatin1Char('/'));
    return slash < 0 ? HttpTarget : HttpTarget.left(slash);
}

QString GetObjectName()
{
    const qsizetype slash = HttpTarget.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : HttpTarget.mid(slash);
}

bool HttpRequest(QString &target, const QString &objectPath, const QString &verb, const QString &data, int secure)
{
    Q_UNUSED(target)
    if (g_requestWaiting)
        return false;
    g_lastStatus = 0;
    g_abortWanted = false;
    const WaitingRequest waiting;

    const bool post = verb == QLatin1String("POST");
    const QString scheme = secure == 1 ? QStringLiteral("https://") : QStringLiteral("http://");
    const QString server = GetServerName();
    const QUrl url(scheme + server + (post ? objectPath : GetObjectName()), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;

    QNetworkRequest &request = requestTemplate();
    request.setUrl(url);
    request.setTransferTimeout(g_timeoutMs);

    QEventLoop loop;
    int status = 0;
    WaitingState state;
    state.loop = &loop;
    const QNetworkProxy proxy = connectionProxy();
    state.proxyKey = proxy.hostName() + QLatin1Char(':') + QString::number(proxy.port());
    QNetworkAccessManager &manager = *sharedManager();
    startAfresh(&manager, proxy);

    QNetworkReply *reply = post ? manager.post(request, data.toUtf8()) : manager.get(request);
    state.reply = reply;
    g_waiting = &state;
    QPointer<QNetworkReply> guard(reply);
    const HeaderGuard headerGuard(reply, proxy);

    // Once the status of the final answer is known, nothing more is read.
    const QMetaObject::Connection statusSeen =
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, &status]() {
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!code.isValid() || isFollowedRedirect(reply, code.toInt()))
            return;
        status = code.toInt();
        // A reply that already failed (404, 500, ...) is finishing on its own.
        QMetaObject::invokeMethod(
            reply,
            [reply] {
                if (!reply->isFinished() && reply->error() == QNetworkReply::NoError)
                    reply->abort();
            },
            Qt::QueuedConnection);
    });

    // The whole request, log-on answers included, never waits longer than three time-outs.
    QTimer *deadline = deadlineTimer();
    if (!reply->isFinished()) {
        deadline->setInterval(g_timeoutMs * 3);
        deadline->start();
        g_waitLoop = &loop;
        if (!g_abortWanted)
            loop.exec(g_interruptible ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        g_waitLoop = nullptr;
    }
    // Not finished: the deadline passed or the request was stopped.
    const bool timedOut = g_abortWanted || (guard && !reply->isFinished());
    deadline->stop();
    g_waiting = nullptr;
    if (g_abortWanted)
        status = 0;   // no answer counts

    if (guard && !reply->isFinished())
        reply->abort();
    if (status == 0 && !timedOut && guard) {
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (code.isValid())
            status = code.toInt();
    }
    if (guard) {
        // The reply goes later; this request's status must not hear from it meanwhile.
        QObject::disconnect(statusSeen);
        reply->deleteLater();
    }
    g_lastAskedLogon = state.serverLogons > 0 || state.proxyLogons > 0 || status == 401 || status == 407;

    g_lastStatus = status;
    const bool proxyAccepted = status > 0 && status != 407;
    if (!state.typed.proxy.isEmpty() && proxyAccepted)
        g_typedProxyLogon = state.typed;
    else if (state.usedTypedLogon && !proxyAccepted)
        g_typedProxyLogon = TypedProxyLogon();
    return status > 0;
}

int ConnectionStateFlags()
{
    int flags = InternetGetConnectedState() == 1 ? (ConnectionLan | ConnectionConfigured) : ConnectionOffline;
    QString proxyList;
    QString bypassList;
    EnvironmentProxyLists(proxyList, bypassList);
    if (!proxyList.isEmpty())
        flags |= ConnectionProxy;
    return flags;
}

QString ConnectionStateWords(int flags)
{
    QString words;
    if (flags & ConnectionLan)
        words += QLatin1String(" LAN");
    if (flags & ConnectionModem)
        words += QLatin1String(" Modem");
    if (flags & ConnectionProxy)
        words += QLatin1String(" Proxy");
    if (flags & ConnectionOffline)
        words += QLatin1String(" Offline");
    if (flags & ConnectionConfigured)
        words += QLatin1String(" Configured");
    return words;
}

QString ConnectionStateText(QString &text)
{
    text = ConnectionStateWords(ConnectionStateFlags());
    return text;
}

QString GetBetween(const QString &text, const QString &startMark, const QString &endMark)
{
    if (startMark.isEmpty() || endMark.isEmpty())
        return QString();
    const qsizetype start = text.indexOf(startMark);
    if (start < 0)
        return QString();
    const qsizetype from = start + startMark.size();
    const qsizetype end = text.indexOf(endMark, from);
    if (end < 0)
        return QString();
    return TrimBlanks(text.mid(from, end - from));
}

QString ProxySettingForProtocol(const QString &proxyList, const QString &bypassList, const QString &protocol)
{
    QString setting = proxyList;
    setting.replace(QLatin1Char(' '), QLatin1Char(';'));
    QString bypass = bypassList;
    bypass.replace(QLatin1Char(' '), QLatin1Char(';'));
    setting = TrimBlanks(setting + QLatin1Char(';') + bypass);

    const QString key = protocol + QLatin1Char('=');
    const QStringList entries = setting.split(QLatin1Char(';'));
    for (const QString &entry : entries) {
        if (entry.contains(key)) {
            QString value = entry;
            return value.remove(key);
        }
    }
    return setting;
}

void EnvironmentProxyLists(QString &proxyList, QString &bypassList)
{
    QStringList entries;
    const struct {
        const char *protocol;
        const char *lower;
        const char *upper;
    } variables[] = {
        {"http", "http_proxy", "HTTP_PROXY"},
        {"https", "https_proxy", "HTTPS_PROXY"},
        {"ftp", "ftp_proxy", "FTP_PROXY"},
    };
    for (const auto &v : variables) {
        const QString hostPort = hostPortOfEnvironmentValue(environmentValue(v.lower, v.upper));
        if (!hostPort.isEmpty())
            entries << QLatin1String(v.protocol) + QLatin1Char('=') + hostPort;
    }
    // One proxy for every protocol is written without a protocol.
    if (entries.isEmpty()) {
        const QString hostPort = hostPortOfEnvironmentValue(environmentValue("all_proxy", "ALL_PROXY"));
        if (!hostPort.isEmpty())
            entries << hostPort;
    }
    proxyList = entries.join(QLatin1Char(' '));

    QStringList bypass;
    const QStringList hosts = environmentValue("no_proxy", "NO_PROXY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &host : hosts) {
        const QString h = host.trimmed();
        if (!h.isEmpty())
            bypass << h;
    }
    bypassList = bypass.join(QLatin1Char(' '));
}

QString GetProxyServer(const QString &protocol)
{
    QString proxyList;
    QString bypassList;
    EnvironmentProxyLists(proxyList, bypassList);
    return ProxySettingForProtocol(proxyList, bypassList, protocol);
}
