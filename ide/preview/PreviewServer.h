// The loopback HTTP server that feeds the Ruffle page: the page itself, Ruffle's files and the
// current movie, on 127.0.0.1 at a free port, under a random path prefix. Ruffle fetches its
// WebAssembly with fetch(), which Qt's custom URL schemes cannot serve, hence a real server.
//
// It answers only GET and HEAD for the exact names it knows; anything else, anything outside the
// prefix, and any path with "..", "%", "\\", "//" or a query is "404 Not Found". A request whose
// Host is not this server's own address is refused too, so a page that rebinds its domain name
// to 127.0.0.1 gets nothing, and so is one with two Host fields.
//
// Only the page and Ruffle connect, so the server holds at most MaxConnections at once: a new one
// beyond them closes the connection idle the longest. A connection idle for IdleMilliseconds, or
// whose request head grows past MaxHead bytes, is closed, so idle or half-sent connections can
// neither starve the page nor hold memory.
//
// The movie is served as movie/ID/NAME.swf and the files of its folder beside it, read-only, as
// movie/ID/PATH, so that a movie's XML.load('data.xml') reads the data.xml beside it, as in the
// Flash Player's local sandbox; nothing outside that folder (no "..", no hidden file, no link
// leading out of it). Unless the network is allowed, the page is served with a
// Content-Security-Policy that lets it reach this server only.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace velkaro::ide {

class PreviewServer : public QObject {
    Q_OBJECT
  public:
    // ruffleDir: the folder of Ruffle's ruffle.js, its core scripts and its WebAssembly.
    explicit PreviewServer(const QString& ruffleDir, QObject* parent = nullptr);
    ~PreviewServer() override;

    // Starts listening on 127.0.0.1 at a free port; false when no socket could be bound.
    bool Listen();
    quint16 Port() const;
    QString Prefix() const { return prefix_; } // "/<random hex>/"
    QUrl PageUrl() const;

    // Makes `movie` the one movie served, under a new name each time (so no cache can answer
    // with an older one), with the files of `folder` beside it (none when empty); answers its
    // URL. The previous movie and its folder are no longer served.
    QUrl SetMovie(const QByteArray& movie, const QString& folder = QString(),
                  const QString& name = QStringLiteral("movie.swf"));

    // Whether the page may reach other servers: it is then served without its policy, and its
    // host lets Ruffle open and load any address. Off at first.
    void SetAllowNetwork(bool allow) { allowNetwork_ = allow; }
    bool AllowNetwork() const { return allowNetwork_; }

    // The answer to one request's head (request line and header fields), as it is sent.
    QByteArray Answer(const QByteArray& head);

    static constexpr int MaxConnections = 32;
    static constexpr int IdleMilliseconds = 5000;
    static constexpr qsizetype MaxHead = 8 * 1024;
    int Connections() const { return static_cast<int>(connections_.size()); }

    // The folder of Ruffle in the player's data folder (compiler/DataFolders.h), empty if none;
    // RuffleLookedIn says where it was looked for.
    static QString FindRuffleDir();
    static QString RuffleLookedIn();

  private:
    struct Connection {
        QByteArray pending;     // the start of a request head not yet ended
        qint64 lastActive = 0;  // clock_ at the last byte read or written
        QTimer* idle = nullptr; // closes the connection once it has been idle too long
        bool ending = false;    // its last answer is being sent
    };

    void Accept();
    void Read(QTcpSocket* socket);
    void Touch(QTcpSocket* socket);
    void Close(QTcpSocket* socket);
    void End(QTcpSocket* socket, const QByteArray& answer);
    void CloseIdlest();
    QByteArray FileBytes(const QString& name);
    QByteArray BesideFile(const QString& rest, bool isHead) const;
    QByteArray Page(bool isHead) const;

    QTcpServer* server_;
    QHash<QTcpSocket*, Connection> connections_;
    QElapsedTimer clock_;
    QString ruffleDir_;
    QString prefix_;
    QHash<QString, QByteArray> ruffleFiles_; // file name -> contents, read on first request
    QByteArray movie_;
    QString movieName_;   // movie/ID/NAME.swf
    QString movieFolder_; // whose files are served beside it
    bool allowNetwork_ = false;
    quint64 movieCount_ = 0;
};

} // namespace velkaro::ide
