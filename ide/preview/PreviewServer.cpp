#include "ide/preview/PreviewServer.h"

#include "compiler/DataFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <filesystem>
#include <optional>

namespace velkaro::ide {

namespace {

struct ContentType {
    const char* suffix;
    const char* type;
};
constexpr ContentType ContentTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".swf", "application/x-shockwave-flash"},
};

QByteArray TypeOf(const QString& name) {
    for (const ContentType& entry : ContentTypes)
        if (name.endsWith(QLatin1String(entry.suffix))) return entry.type;
    return "application/octet-stream";
}

// The page reaches this server only: the movie's loads go nowhere else.
constexpr const char* ContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; media-src 'self' data: blob:; connect-src 'self' data: blob:; "
    "font-src 'self' data:; worker-src 'self' blob:; object-src 'none'; frame-src 'none'; "
    "form-action 'none'; base-uri 'self'";

constexpr qint64 MaxBesideBytes = qint64{1} << 28; // as the compiler reads, 256 MiB

QByteArray Response(const QByteArray& status, const QByteArray& type, const QByteArray& body,
                    const QByteArray& cache, bool head, const QByteArray& headers = {}) {
    QByteArray out = "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                     "\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\nCache-Control: " + cache + "\r\nX-Content-Type-Options: nosniff\r\n" +
                     headers + "\r\n";
    if (!head) out += body;
    return out;
}

QByteArray NotFound(bool head) {
    return Response("404 Not Found", "text/plain", "not found\n", "no-store", head);
}

QString RandomHex(int bytes) {
    QString out;
    // Or-ing in 0x100 forces three hex digits, and mid(1) drops the leading 1, which keeps a
    // leading zero: 10 becomes "10a" and then "0a". So 24 bytes always give 48 digits.
    for (int i = 0; i < bytes; ++i)
        out += QString::number(QRandomGenerator::system()->bounded(256) | 0x100, 16).mid(1);
    return out;
}

// A name the server may answer for: no traversal, no escapes, no empty segments.
bool PlainName(const QString& rest) {
    // The rest of the path is compared as it stands, without decoding, so a name with a percent
    // escape or a query is refused outright.
    if (rest.isEmpty() || rest.startsWith('/') || rest.endsWith('/')) return false;
    for (const char* bad : {"..", "//", "%", "\\", "?", "#"})
        if (rest.contains(QLatin1String(bad))) return false;
    return true;
}

} // namespace

PreviewServer::PreviewServer(const QString& ruffleDir, QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)), ruffleDir_(ruffleDir),
      prefix_("/" + RandomHex(24) + "/") {
    // Only Ruffle's own scripts and WebAssembly are served from its folder, by exact name.
    const QStringList names =
        QDir(ruffleDir).entryList({"*.js", "*.wasm"}, QDir::Files | QDir::Readable);
    for (const QString& name : names)
        if (!name.startsWith('.')) ruffleFiles_.insert(name, QByteArray());
    connect(server_, &QTcpServer::newConnection, this, &PreviewServer::Accept);
    clock_.start();
}

PreviewServer::~PreviewServer() = default;

bool PreviewServer::Listen() {
    // Port 0 lets the system pick a free port. Calling this again while listening changes nothing
    // and answers true.
    return server_->isListening() || server_->listen(QHostAddress::LocalHost, 0);
}

quint16 PreviewServer::Port() const {
    return server_->serverPort();
}

QUrl PreviewServer::PageUrl() const {
    return QUrl(QString("http://127.0.0.1:%1%2index.html").arg(Port()).arg(prefix_));
}

QUrl PreviewServer::SetMovie(const QByteArray& movie, const QString& folder, const QString& name) {
    movie_ = movie;
    movieFolder_ = folder.isEmpty() ? QString() : QDir(folder).canonicalPath();
    const QString file = PlainName(name) && !name.contains('/') && !name.startsWith('.')
                             ? name
                             : QStringLiteral("movie.swf");
    movieName_ = QString("movie/%1-%2/%3").arg(++movieCount_).arg(RandomHex(4), file);
    return QUrl(QString("http://127.0.0.1:%1%2%3").arg(Port()).arg(prefix_, movieName_));
}

// The page, with the host's networking setting and, unless the network is allowed, the policy.
QByteArray PreviewServer::Page(bool isHead) const {
    QFile file(":/preview/index.html");
    if (!file.open(QIODevice::ReadOnly)) return NotFound(isHead);
    QByteArray page = file.readAll();
    if (allowNetwork_) {
        page.replace("\"networking\": \"none\"", "\"networking\": \"all\"");
        return Response("200 OK", TypeOf("index.html"), page, "no-store", isHead);
    }
    return Response("200 OK", TypeOf("index.html"), page, "no-store", isHead,
                    QByteArray("Content-Security-Policy: ") + ContentSecurityPolicy + "\r\n");
}

// A file of the movie's folder, by its path there (percent-encoded segments): never a hidden
// file, never one outside the folder, also through links.
QByteArray PreviewServer::BesideFile(const QString& rest, bool isHead) const {
    if (movieFolder_.isEmpty()) return NotFound(isHead);
    QStringList segments;
    for (const QString& raw : rest.split('/')) {
        const QString segment = QUrl::fromPercentEncoding(raw.toLatin1());
        if (segment.isEmpty() || segment.startsWith('.') || segment.contains('/') ||
            segment.contains('\\') || segment.contains(QChar(0)))
            return NotFound(isHead);
        segments << segment;
    }
    const QFileInfo info(movieFolder_ + "/" + segments.join('/'));
    const QString file = info.canonicalFilePath();
    if (file.isEmpty() || !file.startsWith(movieFolder_ + "/") || !QFileInfo(file).isFile() ||
        QFileInfo(file).size() > MaxBesideBytes)
        return NotFound(isHead);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return NotFound(isHead);
    return Response("200 OK", TypeOf(file), in.read(MaxBesideBytes), "no-store", isHead);
}

namespace {
constexpr const char* RuffleInPlayer = "node_modules/@ruffle-rs/ruffle";
constexpr const char* RuffleLoader = "node_modules/@ruffle-rs/ruffle/ruffle.js";
} // namespace

QString PreviewServer::FindRuffleDir() {
    const std::optional<std::filesystem::path> player = FindDataFolder("player", RuffleLoader);
    if (!player) return {};
    return QDir(QString::fromStdString((*player / RuffleInPlayer).string())).canonicalPath();
}

QString PreviewServer::RuffleLookedIn() {
    return QString::fromStdString(DataFolderLookedIn("player", RuffleLoader));
}

QByteArray PreviewServer::FileBytes(const QString& name) {
    // The operator inserts a missing key, so callers must first check that the name is in
    // ruffleFiles_, or the list of servable names would grow. A failed read leaves the entry
    // empty, and the next request tries again.
    QByteArray& bytes = ruffleFiles_[name];
    if (bytes.isEmpty()) {
        QFile file(ruffleDir_ + "/" + name);
        if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    }
    return bytes;
}

QByteArray PreviewServer::Answer(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    if (request.size() != 3 || !request[2].startsWith("HTTP/1.")) return NotFound(false);
    const bool isHead = request[0] == "HEAD";
    if (request[0] != "GET" && !isHead) return NotFound(false);

    // The Host field must name this server: a foreign name means a page of another site whose
    // name was pointed at the loopback address.
    // Two Host fields are refused: which one a proxy or the page meant cannot be told.
    QByteArray host;
    int hosts = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.toLower().startsWith("host:")) {
            host = line.mid(5).trimmed();
            ++hosts;
        }
    }
    if (hosts != 1 || host != "127.0.0.1:" + QByteArray::number(Port())) return NotFound(isHead);

    const QString target = QString::fromLatin1(request[1]);
    if (!target.startsWith(prefix_)) return NotFound(isHead);
    const QString rest = target.mid(prefix_.size());
    // The files beside the movie: movie/ID/ and their path, whose names may be escaped.
    const QString movieFolder = movieName_.left(movieName_.lastIndexOf('/') + 1);
    if (!movieName_.isEmpty() && rest.startsWith(movieFolder) && rest != movieName_ &&
        !rest.contains('?') && !rest.contains('#'))
        return BesideFile(rest.mid(movieFolder.size()), isHead);
    if (!PlainName(rest)) return NotFound(isHead);

    if (rest == "index.html") return Page(isHead);
    if (rest == "host.js") {
        QFile file(":/preview/" + rest);
        if (!file.open(QIODevice::ReadOnly)) return NotFound(isHead);
        return Response("200 OK", TypeOf(rest), file.readAll(), "no-store", isHead);
    }
    if (rest.startsWith("ruffle/")) {
        const QString name = rest.mid(7);
        if (!ruffleFiles_.contains(name)) return NotFound(isHead);
        const QByteArray bytes = FileBytes(name);
        if (bytes.isEmpty()) return NotFound(isHead);
        return Response("200 OK", TypeOf(name), bytes, "max-age=86400, immutable", isHead);
    }
    if (!movieName_.isEmpty() && rest == movieName_)
        return Response("200 OK", TypeOf(rest), movie_, "no-store", isHead);
    return NotFound(isHead);
}

void PreviewServer::Accept() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        if (connections_.size() >= MaxConnections) CloseIdlest();
        // Qt reads no more than this ahead of the server, so a peer that sends without end
        // is held back by TCP instead of filling memory.
        socket->setReadBufferSize(2 * MaxHead);
        Connection& connection = connections_[socket];
        connection.idle = new QTimer(socket);
        connection.idle->setSingleShot(true);
        connection.idle->setInterval(IdleMilliseconds);
        connect(connection.idle, &QTimer::timeout, this, [this, socket] { Close(socket); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            Touch(socket);
            if (socket->bytesToWrite() == 0) Read(socket); // the next request, if one waits
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Close(socket); });
        Touch(socket);
    }
}

// Bytes went one way or the other: the connection is not idle.
void PreviewServer::Touch(QTcpSocket* socket) {
    auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    it->lastActive = clock_.elapsed();
    it->idle->start();
}

void PreviewServer::Close(QTcpSocket* socket) {
    if (!connections_.remove(socket)) return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void PreviewServer::CloseIdlest() {
    QTcpSocket* idlest = nullptr;
    qint64 since = 0;
    for (auto it = connections_.begin(); it != connections_.end(); ++it)
        if (!idlest || it->lastActive < since) {
            idlest = it.key();
            since = it->lastActive;
        }
    if (idlest) Close(idlest);
}

// Answers the whole request heads that have come, in order (connections are kept alive), one
// at a time: the next waits until the answer before it has been sent, so a peer that asks
// without reading holds one answer, not many. A request with a body or "Connection: close"
// ends the connection once answered; a head longer than MaxHead ends it at once. A connection
// that is ending stays counted, and idle-timed, until it is closed.
void PreviewServer::Read(QTcpSocket* socket) {
    auto it = connections_.find(socket);
    if (it == connections_.end() || it->ending) return;
    Touch(socket);
    QByteArray& pending = it->pending;
    while (socket->bytesToWrite() == 0) {
        if (pending.size() <= MaxHead + 4) pending += socket->read(MaxHead + 4 - pending.size());
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0 && pending.size() <= MaxHead) return; // the rest of the head is to come
        if (end < 0 || end > MaxHead) {
            End(socket, NotFound(false));
            return;
        }
        const QByteArray head = pending.left(end);
        pending.remove(0, end + 4);
        const QByteArray lower = head.toLower();
        const bool hasBody =
            lower.contains("\ncontent-length:") || lower.contains("\ntransfer-encoding:");
        if (hasBody || lower.contains("\nconnection: close")) {
            End(socket, Answer(head));
            return;
        }
        socket->write(Answer(head));
    }
}

// Sends the last answer and closes the connection once it is sent.
void PreviewServer::End(QTcpSocket* socket, const QByteArray& answer) {
    connections_[socket].ending = true;
    socket->write(answer);
    socket->disconnectFromHost();
}

} // namespace velkaro::ide
