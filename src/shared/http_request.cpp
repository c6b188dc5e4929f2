#include "shared/http_request.h"

#include "platform/connection_state.h"
#include "platform/dialogs.h"
#include "shared/globals.h"
#include "shared/proxy_logon_dialog.h"
#include "shared/routines.h"
#include "shared/web_transfer.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QBasicTimer>
#include <QDeadlineTimer>
#include <QUrl>

const char *const kDefaultHttpHost = "www.example.com";

namespace {

int g_timeoutMs = 30000;
bool g_requestWaiting = false;
int g_lastStatus = 0;
bool g_interruptible = false;
QAbstractEventDispatcher *g_waitDispatcher = nullptr;   // the wait of the running request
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

// The request every call sends, but for its address, body and proxy log-on.
WebTransfer::Request requestTemplate()
{
    // Made once: every request shares the same lines and log-on.
    static const QList<QByteArray> headers = {"Accept-Language: en", "Connection: Keep-Alive",
                                              "Content-Type: application/x-www-form-urlencoded",
                                              "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Windows NT; DigExt)"};
    static const QString serverUser = QString::fromLatin1(kServerUser);
    static const QString serverPassword = QString::fromLatin1(kServerPassword);
    WebTransfer::Request r;
    r.headers = headers;
    r.serverUser = serverUser;
    r.serverPassword = serverPassword;
    // This is a test of whether the address answers: nothing is read from the answer.
    r.tolerateCertificates = true;
    r.maxRedirects = kMaxRedirects;
    if (!ProxyServer.isEmpty()) {
        bool ok = false;
        const uint port = ProxyPort.trimmed().toUInt(&ok);
        r.route = WebTransfer::Route::NamedProxy;
        r.proxyHost = ProxyServer.trimmed();
        r.proxyPort = ok && port <= 65535 ? quint16(port) : 80;
    }
    return r;
}

// How long a request waits for the transfers' sockets alone before the event loop takes
// over: a server nearby answers within it, at the cost of one wait of the system's.
constexpr int kBriefWaitMs = 5;

// Sends request once and waits for the status of its final answer (0: none came) until
// deadline; nothing of the body is read.
// proxyRefused tells whether the proxy refused it, basicAsked whether it asked for a Basic log-on.
int sendOnce(const WebTransfer::Request &request, const QDeadlineTimer &deadline, bool &proxyRefused, bool &basicAsked)
{
    WebTransfer transfer;
    if (!transfer.start(request))
        return 0;
    // Once the status of the final answer is known, nothing more is read.
    const auto waiting = [&] {
        return transfer.status() == 0 && transfer.isRunning() && !deadline.hasExpired() && !g_abortWanted;
    };
    const QDeadlineTimer brief(qMin<qint64>(kBriefWaitMs, deadline.remainingTime()));
    while (waiting() && WebTransfer::waitForSockets(int(brief.remainingTime()))) {
    }
    if (waiting()) {
        // The wait goes round the event loop one turn at a time, so that its end costs the
        // loop no wake-up of its own: the status, the transfer's end and the deadline are each
        // looked at after every turn; the deadline's own turn comes from this timer.
        QBasicTimer wake;
        wake.start(int(qMax<qint64>(1, deadline.remainingTime())), &transfer);
        const QEventLoop::ProcessEventsFlags flags =
            QEventLoop::WaitForMoreEvents | (g_interruptible ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        g_waitDispatcher = QAbstractEventDispatcher::instance();
        while (waiting())
            g_waitDispatcher->processEvents(flags);
        g_waitDispatcher = nullptr;
    }
    int status = transfer.status();
    proxyRefused = status == 407 || transfer.tunnelStatus() == 407;
    basicAsked = transfer.proxyAskedBasic();
    if (proxyRefused && status == 0)
        status = 407;
    return status;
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
    if (g_waitDispatcher)
        g_waitDispatcher->wakeUp();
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

namespace {

// Sends request (its address, method and body set) as HttpRequest describes.
bool sendRequest(WebTransfer::Request request)
{
    if (g_requestWaiting)
        return false;
    g_lastStatus = 0;
    g_abortWanted = false;
    const WaitingRequest waiting;
    request.quietMs = g_timeoutMs;

    // A proxy that asks for a log-on gets the one of the connection settings, or, when they
    // hold no password, the one the user typed earlier in the run or types now; once.
    const bool proxied = request.route == WebTransfer::Route::NamedProxy;
    const QString proxyKey =
        proxied ? request.proxyHost + QLatin1Char(':') + QString::number(request.proxyPort) : QString();
    bool usedTypedLogon = false;
    TypedProxyLogon typed;
    if (proxied && !ProxyPassword.isEmpty()) {
        request.proxyUser = ProxyUserId;
        request.proxyPassword = ProxyPassword;
    } else if (proxied && g_typedProxyLogon.proxy == proxyKey) {
        request.proxyUser = g_typedProxyLogon.user;
        request.proxyPassword = g_typedProxyLogon.password;
        usedTypedLogon = true;
    }

    // The whole request, log-on answers included, never waits longer than three time-outs;
    // the time the user takes to answer the log-on question does not count.
    QDeadlineTimer deadline(qint64(g_timeoutMs) * 3);
    bool proxyRefused = false;
    bool basicAsked = false;
    int status = sendOnce(request, deadline, proxyRefused, basicAsked);
    if (proxyRefused && proxied && request.proxyUser.isEmpty() && request.proxyPassword.isEmpty() && !g_abortWanted
        && !deadline.hasExpired()) {
        const qint64 left = deadline.remainingTime();
        QString user = ProxyUserId;
        QString password;
        if (askProxyCredentials(request.proxyHost, user, password)) {
            typed = {proxyKey, user, password};
            request.proxyUser = user;
            request.proxyPassword = password;
            request.proxyBasicAtOnce = basicAsked;
            deadline.setRemainingTime(qMax<qint64>(1, left));
            status = sendOnce(request, deadline, proxyRefused, basicAsked);
        }
    }
    if (g_abortWanted)
        status = 0;   // no answer counts

    g_lastStatus = status;
    const bool proxyAccepted = status > 0 && status != 407;
    if (!typed.proxy.isEmpty() && proxyAccepted)
        g_typedProxyLogon = typed;
    else if (usedTypedLogon && !proxyAccepted)
        g_typedProxyLogon = TypedProxyLogon();
    return status > 0;
}

} // namespace

bool HttpRequest(QString &target, const QString &objectPath, const QString &verb, const QString &data, int secure)
{
    Q_UNUSED(target)
    const bool post = verb == QLatin1String("POST");
    const QString scheme = secure == 1 ? QStringLiteral("https://") : QStringLiteral("http://");
    WebTransfer::Request request = requestTemplate();
    request.url = QUrl(scheme + GetServerName() + (post ? objectPath : GetObjectName()), QUrl::TolerantMode);
    if (!request.url.isValid() || request.url.host().isEmpty()) {
        g_lastStatus = 0;
        return false;
    }
    if (post) {
        request.method = "POST";
        request.body = data.toUtf8();
    }
    return sendRequest(std::move(request));
}

bool HttpGet(const QByteArray &address)
{
    WebTransfer::Request request = requestTemplate();
    request.encodedUrl = address;
    return sendRequest(std::move(request));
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
