#pragma once
// A small downloader: fetches one web address into a text or into a file. Every call
// first asks the server for the size of the resource (HEAD), then fetches it (GET),
// directly, through a named HTTP proxy or through the system's proxy, and reports its
// steps through Stat and the bytes received through Progress. The call waits for the
// transfer and keeps the program's windows working meanwhile, so a button of the caller
// (its Cancel, say) can run while a transfer is under way.

#include "shared/web_transfer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>

class QIODevice;

class cDownload : public QObject
{
    Q_OBJECT
public:
    // How Download connects: connectiontype 0 directly, 1 through the proxy named in
    // proxyserver ("host:port"), 2 through the system's proxy; any other value fetches
    // nothing.
    enum ConnectionType { Direct = 0, NamedProxy = 1, Preconfigured = 2 };

    explicit cDownload(QObject *parent = nullptr);
    ~cDownload() override;

    // The address fetched. An address without a scheme is taken as "http://". Setting ""
    // keeps the earlier address.
    QString Url() const { return m_url; }
    void setUrl(const QString &url);
    // The file written by a file-mode download. Setting "" keeps the earlier file.
    QString DestFile() const { return m_destFile; }
    void setDestFile(const QString &path);
    // The size the server gave at the last size request; 0 when it gave none.
    qint64 FileLength() const { return m_fileLength; }

    // Fetches Url. With dflag non-zero the body goes into DestFile, which is emptied
    // first, and the answer is ""; with dflag 0 the body is the answer (also the body of
    // an error page), read as UTF-8 when it is valid UTF-8, else as Windows-1252, and
    // refused ("" and TooLarge) past MaxTextBytes; a text ends within its time limit. In
    // file mode the transfer stops at the size the server announced and refuses a body
    // that runs past it or past MaxFileBytes; only an answer of a 2xx status is written,
    // and only to a DestFile that is a regular file or missing (a folder, FIFO or device
    // is refused before anything is fetched). username and password log on to the proxy
    // of connection type 1 and are never sent to the server itself; a log-on written in the
    // address ("http://user:password@host/...") goes to the server only once it asks.
    QString Download(const QString &proxyserver, const QString &username, const QString &password,
                     int connectiontype, int dflag);
    // Continues a transfer from byte lFrom (a negative lFrom is set to 0). In file mode
    // the bytes land from that offset of DestFile on; lFrom is lowered to the file's size
    // when the file is shorter. A server that cannot continue sends the whole resource,
    // which then replaces the file from its start. In text mode the body is dropped.
    void ResumeDownload(const QString &proxyserver, const QString &username, const QString &password,
                        int connectiontype, int dflag, qint64 &lFrom);
    // Ends the transfer under way; the call that runs it returns with what it has.
    void StopDownload();

    // Why a transfer failed.
    enum class Failure {
        None,
        Network,      // no connection, an error status, a dropped or silent connection
        TooSlow,      // less than MinBytesPerWindow arrived in a low-rate window, or a
                      // text did not arrive whole within its time limit
        TooLarge,     // the body ran past the announced size or a limit
        WriteFailed,  // DestFile could not be written
        DiskFull,     // DestFile could not be written: no space left
        HeaderTooLarge, // the server's answer header ran past WebTransfer::MaxHeaderBytes
    };

    // The most a text-mode answer may hold.
    static constexpr qint64 MaxTextBytes = 4 * 1024 * 1024;
    // A transfer (the size request included) that receives less than this in any low-rate
    // window ends.
    static constexpr qint64 MinBytesPerWindow = 1024;

    // The most a file-mode transfer may write; 0 (the default) sets no limit of its own.
    qint64 MaxFileBytes() const { return m_maxFileBytes; }
    void setMaxFileBytes(qint64 bytes) { m_maxFileBytes = qMax<qint64>(0, bytes); }

    // How the last transfer ended: the whole resource arrived (no network error, a 2xx
    // status and, when the size was known, every byte of it).
    bool Completed() const { return m_completed; }
    // The HTTP status of the last transfer's answer; 0 when none came.
    int HttpStatus() const { return m_status; }
    // Why the last transfer did not complete, in words ("The proxy refused the log-on.");
    // "" when it did.
    QString ErrorText() const { return m_error; }
    // Why the last transfer did not complete; None when it did.
    Failure LastFailure() const { return m_failure; }
    // Bytes received by the last transfer, the resume offset included.
    qint64 BytesRead() const { return m_count; }

    // A request that receives nothing for this long fails (30000 ms unless set).
    static void SetTransferTimeout(int milliseconds);
    // A text-mode transfer (the size request included) that has not ended after this long
    // ends (two minutes unless set), however steadily its bytes come.
    static void SetTextTimeLimit(int milliseconds);
    // The low-rate window (30000 ms unless set).
    static void SetLowRateWindow(int milliseconds);

signals:
    void Progress(qint64 BytesRead, qint64 Filelen);
    void Stat(const QString &sStat);
    // Declared for callers that show raw data; never raised.
    void dbuf(const QString &sbuf);

private:
    // Starts a run: resets the state, tells the start, asks the size, tells the transfer.
    void beginRun(const QString &startText, const QString &transferText, const QString &proxyserver,
                  const QString &username, const QString &password, int connectiontype);
    bool prepareRoute(const QString &proxyserver, const QString &username, const QString &password,
                      int connectiontype);
    WebTransfer::Request makeRequest() const;
    qint64 sizeRequest();
    QByteArray transfer(int dflag, qint64 offset, bool resuming);
    void takeChunks(const QByteArray &bytes, QIODevice *file, QByteArray &text, bool keepText);
    // Waits for the transfer under way to finish, keeping the windows working and ending a
    // transfer that receives too little; false when stopped.
    bool wait();
    // Ends the transfer under way for the reason given.
    void fail(Failure failure, const QString &text);
    // The destination file refused a write with the system's error number error.
    void failWrite(int error);
    // Why the answer web ended with, of status (no success) to request, is no file.
    static QString answerText(const WebTransfer &web, int status, const WebTransfer::Request &request);

    QString m_url;
    QString m_destFile;
    qint64 m_fileLength = 0;
    bool m_running = false;      // a call is under way on this object
    bool m_stopRequested = false;
    bool m_completed = false;
    int m_status = 0;
    qint64 m_count = 0;
    QString m_error;
    Failure m_failure = Failure::None;
    qint64 m_maxFileBytes = 0;
    bool m_textMode = false;     // the call under way is a text-mode one
    QElapsedTimer m_textClock;   // since its start
    qint64 m_limit = 0;          // the most this transfer may take, the offset included; 0: none
    bool m_stoppedAtLength = false;
    bool m_getHasLength = false; // the answer of the transfer gave its size
    bool m_bodyWanted = true;    // false once the answer is an error page (file mode)
    qint64 m_received = 0;       // body bytes the transfer under way has received
    bool m_haveRoute = false;    // the connection settings of the call make a route
    WebTransfer::Request m_route; // the route and proxy log-on of the call
    std::unique_ptr<WebTransfer> m_transfer;   // the transfer under way
};
