// The preview's loopback server: what it serves, with which type, that it answers nothing
// outside its prefix or for a name it does not know, and that idle, half-sent and oversized
// connections cannot starve it.
#include "ide/preview/PreviewServer.h"

#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using velkaro::ide::PreviewServer;

// Checks PreviewServer in two ways: most cases hand a request head straight to Answer() and look
// at the bytes it returns, while the last three go through real sockets on the loopback address.
// All cases share the one server that initTestCase() starts, along with its temporary folder, so a
// case that changes the movie or the network setting has to put things back for the next. Client
// and server live in the same thread, which is why the socket cases wait with macros that keep the
// event loop running. Data functions build their rows from the server's prefix and port, so they
// depend on initTestCase() having run.
class PreviewServerTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir dir_;
    QString ruffleDir_;
    PreviewServer* server_ = nullptr;
    // Address of the movie served between cases. A case that calls SetMovie() stores the newest
    // address here, because the previous one stops working at that moment.
    QUrl movieUrl_;

    // A failed QVERIFY returns from this helper only: the failure is recorded, but the calling
    // function goes on.
    void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The port is known only after Listen(), so this and the helpers built on it cannot be used
    // earlier.
    QByteArray Host() const { return "127.0.0.1:" + QByteArray::number(server_->Port()); }
    // Passes a head without its closing blank line, the form Answer() is given throughout these
    // cases. The target goes in exactly as written, so escapes and dots reach the server
    // unnormalised, which a URL class might not allow.
    QByteArray Get(const QByteArray& target) {
        return server_->Answer("GET " + target + " HTTP/1.1\r\nHost: " + Host());
    }
    // The prefix starts and ends with a slash, so rest is given without one: "index.html" becomes
    // "/<48 hex digits>/index.html".
    QByteArray Prefixed(const QString& rest) const { return (server_->Prefix() + rest).toLatin1(); }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        ruffleDir_ = dir_.path() + "/ruffle";
        QVERIFY(QDir().mkpath(ruffleDir_));
        Write(ruffleDir_ + "/ruffle.js", "// ruffle");
        // The length is given because the data starts with a zero byte: taken as a C string it
        // would be empty.
        Write(ruffleDir_ + "/core.wasm", QByteArray("\0asm\1\0\0\0", 8));
        // Exists in the served folder and must still be refused, so the refusal in refuses() is
        // not merely that of a missing file.
        Write(ruffleDir_ + "/notes.txt", "not a player file");
        // Lies one level above both the ruffle folder and the program folder made later, where a
        // "../" would lead. Its content is the word that the refusal checks search for in answers.
        Write(dir_.path() + "/secret.txt", "secret");
        server_ = new PreviewServer(ruffleDir_, this);
        QVERIFY(server_->Listen());
        movieUrl_ = server_->SetMovie("FWS movie bytes");
    }

    void prefixIsRandom() {
        // A second server on the same folder shows that the prefix belongs to the instance and is
        // not derived from the folder.
        PreviewServer other(ruffleDir_);
        QVERIFY(other.Listen());
        QVERIFY(other.Prefix() != server_->Prefix());
        QVERIFY(QRegularExpression("^/[0-9a-f]{48}/$").match(server_->Prefix()).hasMatch());
        QCOMPARE(server_->PageUrl().host(), QString("127.0.0.1"));
    }

    void serves_data() {
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("page") << "index.html" << QByteArray("text/html; charset=utf-8")
                              << QByteArray("ruffle/ruffle.js");
        QTest::newRow("host script") << "host.js" << QByteArray("text/javascript; charset=utf-8")
                                     << QByteArray("window.velkaro = ");
        QTest::newRow("ruffle") << "ruffle/ruffle.js"
                                << QByteArray("text/javascript; charset=utf-8")
                                << QByteArray("// ruffle");
        // Again an explicit length: without it the expected body would be empty, and contains() is
        // true for an empty array, so the row would check nothing.
        QTest::newRow("wasm") << "ruffle/core.wasm" << QByteArray("application/wasm")
                              << QByteArray("\0asm", 4);
    }
    void serves() {
        QFETCH(QString, rest);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        const QByteArray answer = Get(Prefixed(rest));
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.left(40));
        QVERIFY(answer.contains("\r\nContent-Type: " + type + "\r\n"));
        // Searches only what follows the first blank line, so that a match in the headers does not
        // count as the body.
        QVERIFY(answer.mid(answer.indexOf("\r\n\r\n") + 4).contains(body));
    }

    void servesOnlyTheCurrentMovie() {
        QVERIFY(Get(movieUrl_.path().toLatin1()).contains("FWS movie bytes"));
        QVERIFY(Get(movieUrl_.path().toLatin1()).contains("application/x-shockwave-flash"));
        // Setting a movie replaces the one before: the new one gets a different address and the
        // old address answers 404 from then on.
        const QUrl next = server_->SetMovie("FWS second");
        QVERIFY(next != movieUrl_);
        QVERIFY(Get(movieUrl_.path().toLatin1()).startsWith("HTTP/1.1 404"));
        QVERIFY(Get(next.path().toLatin1()).contains("FWS second"));
        movieUrl_ = next;
    }

    // The files of the movie's folder are served beside it, read-only; nothing outside the folder,
    // no hidden file, no link leading out, and nothing once another movie is served.
    void servesTheFilesBesideTheMovie_data() {
        QTest::addColumn<QString>("rest");    // after the movie's folder in its URL
        QTest::addColumn<QByteArray>("body"); // empty: refused
        QTest::newRow("a file beside") << "data.xml" << QByteArray("<beside/>");
        QTest::newRow("in a subfolder") << "sub/more.txt" << QByteArray("more");
        // Escapes are decoded for files beside the movie, unlike under ruffle/, where refuses()
        // expects even a harmless escaped dot to get 404.
        QTest::newRow("an escaped name") << "two%20words.txt" << QByteArray("spaced");
        QTest::newRow("outside") << "../secret.txt" << QByteArray();
        QTest::newRow("escaped dots") << "%2e%2e/secret.txt" << QByteArray();
        QTest::newRow("escaped slash") << "..%2fsecret.txt" << QByteArray();
        QTest::newRow("hidden") << ".hidden" << QByteArray();
        QTest::newRow("a link out of the folder") << "out.txt" << QByteArray();
        QTest::newRow("a link inside it") << "in.txt" << QByteArray("<beside/>");
        QTest::newRow("a folder") << "sub" << QByteArray();
        QTest::newRow("a query") << "data.xml?x=1" << QByteArray();
    }
    void servesTheFilesBesideTheMovie() {
        QFETCH(QString, rest);
        QFETCH(QByteArray, body);
        const QString folder = dir_.path() + "/program";
        // This body runs once per row on the same folder. Existing folders are accepted and files
        // are rewritten; from the second row on link() fails because the link is already there,
        // which does no harm as its result is not used.
        QDir().mkpath(folder + "/sub");
        Write(folder + "/data.xml", "<beside/>");
        Write(folder + "/sub/more.txt", "more");
        Write(folder + "/two words.txt", "spaced");
        Write(folder + "/.hidden", "hidden");
        QFile::link(dir_.path() + "/secret.txt", folder + "/out.txt");
        QFile::link(folder + "/data.xml", folder + "/in.txt");
        const QUrl movie = server_->SetMovie("FWS beside", folder, "game.swf");
        QVERIFY(movie.path().endsWith("/game.swf"));
        // Keeps everything up to and including the last slash, so ".../game.swf" gives ".../", and
        // a row's rest is appended as a page would resolve a relative name.
        const QByteArray base = movie.path().left(movie.path().lastIndexOf('/') + 1).toLatin1();
        const QByteArray answer = Get(base + rest.toLatin1());
        if (body.isEmpty()) {
            QVERIFY2(answer.startsWith("HTTP/1.1 404 Not Found\r\n"), answer.left(40));
        } else {
            QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.left(40));
            // Compares the whole body, not just a part of it: the answer must end right after the
            // expected bytes.
            QVERIFY(answer.endsWith("\r\n\r\n" + body));
        }
        QVERIFY(!answer.contains("secret"));
        // The same folder is given again, yet the old base must stop working: access is tied to
        // the movie's address, not to the folder.
        server_->SetMovie("FWS next", folder);
        QVERIFY(Get(base + "data.xml").startsWith("HTTP/1.1 404 Not Found\r\n"));
        movieUrl_ = server_->SetMovie("FWS movie bytes");
    }

    // The page reaches its own server only, unless the network is allowed: then it is served
    // without the policy and its host lets Ruffle reach anything.
    void thePageIsKeptToItsServer() {
        const QByteArray page = Get(Prefixed("index.html"));
        QVERIFY(page.contains("\r\nContent-Security-Policy: default-src 'self';"));
        QVERIFY(page.contains("connect-src 'self' data: blob:;"));
        QVERIFY(page.contains("\"networking\": \"none\""));
        server_->SetAllowNetwork(true);
        const QByteArray open = Get(Prefixed("index.html"));
        // Switched back before the checks, since a failing QVERIFY leaves the function and would
        // hand later cases a server with the network allowed.
        server_->SetAllowNetwork(false);
        QVERIFY(!open.contains("Content-Security-Policy"));
        QVERIFY(open.contains("\"networking\": \"all\""));
    }

    void refuses_data() {
        QTest::addColumn<QByteArray>("request");
        const QByteArray p = server_->Prefix().toLatin1();
        const QByteArray host = "\r\nHost: " + Host();
        QTest::newRow("outside the prefix") << "GET /index.html HTTP/1.1" + host;
        QTest::newRow("root") << "GET / HTTP/1.1" + host;
        QTest::newRow("prefix only") << "GET " + p + " HTTP/1.1" + host;
        QTest::newRow("another prefix") << "GET /0123456789abcdef/index.html HTTP/1.1" + host;
        QTest::newRow("dot dot") << "GET " + p + "ruffle/../secret.txt HTTP/1.1" + host;
        QTest::newRow("dot dot out of the prefix") << "GET " + p + "../secret.txt HTTP/1.1" + host;
        QTest::newRow("encoded dots") << "GET " + p + "ruffle/%2e%2e/secret.txt HTTP/1.1" + host;
        QTest::newRow("encoded slash") << "GET " + p + "ruffle%2Fruffle.js HTTP/1.1" + host;
        QTest::newRow("encoded name") << "GET " + p + "ruffle/ruffle%2ejs HTTP/1.1" + host;
        // The prefix already ends with a slash, so the remaining path itself begins with one and
        // would be absolute if joined carelessly to a folder.
        QTest::newRow("absolute path in the prefix") << "GET " + p + "/etc/passwd HTTP/1.1" + host;
        QTest::newRow("absolute path after ruffle")
            << "GET " + p + "ruffle//etc/passwd HTTP/1.1" + host;
        QTest::newRow("absolute form") << "GET http://" + Host() + p + "index.html HTTP/1.1" + host;
        QTest::newRow("backslash") << "GET " + p + "ruffle\\..\\secret.txt HTTP/1.1" + host;
        QTest::newRow("query") << "GET " + p + "index.html?x=1 HTTP/1.1" + host;
        QTest::newRow("not a player file") << "GET " + p + "ruffle/notes.txt HTTP/1.1" + host;
        QTest::newRow("missing file") << "GET " + p + "ruffle/other.js HTTP/1.1" + host;
        QTest::newRow("folder") << "GET " + p + "ruffle/ HTTP/1.1" + host;
        QTest::newRow("unknown movie") << "GET " + p + "movie/1.swf HTTP/1.1" + host;
        QTest::newRow("post") << "POST " + p + "index.html HTTP/1.1" + host;
        QTest::newRow("foreign host") << "GET " + p + "index.html HTTP/1.1\r\nHost: evil.example";
        // Even the right host given twice is refused: exactly one Host line is accepted.
        QTest::newRow("two hosts") << "GET " + p + "index.html HTTP/1.1" + host + host;
        QTest::newRow("ours and a foreign host")
            << "GET " + p + "index.html HTTP/1.1" + host + "\r\nHost: evil.example";
        QTest::newRow("no host") << "GET " + p + "index.html HTTP/1.1";
        QTest::newRow("not http") << "GET " + p + "index.html" + host;
    }
    void refuses() {
        QFETCH(QByteArray, request);
        const QByteArray answer = server_->Answer(request);
        // Each row expects the same 404, even a wrong method or a malformed request line, so the
        // answer does not tell which rule refused it.
        QVERIFY2(answer.startsWith("HTTP/1.1 404 Not Found\r\n"), answer.left(40));
        QVERIFY(!answer.contains("secret"));
    }

    // Over a real connection: two requests on one kept-alive connection, answered in order.
    void answersOverTheSocket() {
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", server_->Port());
        QVERIFY(socket.waitForConnected(5000));
        const QByteArray host = "\r\nHost: " + Host() + "\r\n\r\n";
        // Both requests go out in one write, so the server must find the end of the first head and
        // keep the rest for the second.
        socket.write("GET " + Prefixed("ruffle/core.wasm") + " HTTP/1.1" + host + "GET " +
                     Prefixed("../x") + " HTTP/1.1" + host);
        // The server answers from this thread's event loop, which QTRY_VERIFY keeps running.
        QByteArray received;
        // The condition is evaluated repeatedly and appends whatever has arrived, so an answer
        // split over several reads still adds up. The second answer's last line marks the end of
        // both.
        QTRY_VERIFY_WITH_TIMEOUT((received += socket.readAll()).endsWith("not found\n"), 5000);
        QVERIFY(received.startsWith("HTTP/1.1 200 OK\r\nContent-Type: application/wasm\r\n"));
        QCOMPARE(received.count("HTTP/1.1 404 Not Found\r\n"), 1);
        // An ordinary 404 leaves the connection open, in contrast to the one for an oversized
        // head.
        QVERIFY(socket.state() == QAbstractSocket::ConnectedState);
    }

    // Hundreds of connections left idle, half of them in the middle of a request head: the
    // server holds no more than its limit and still answers the page on a new connection.
    void answersThePageUnderManyIdleConnections() {
        // Held by pointer because a QTcpSocket can be neither copied nor moved when the vector
        // grows.
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 500; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost("127.0.0.1", server_->Port());
            // (The server accepts in this thread's event loop, which QTRY_VERIFY runs.)
            QTRY_VERIFY_WITH_TIMEOUT(idle.back()->state() == QAbstractSocket::ConnectedState, 5000);
            // Odd numbers send a head cut off inside "Host", even ones send nothing: 250 of each.
            if (i % 2) idle.back()->write("GET " + Prefixed("index.html") + " HTTP/1.1\r\nHo");
        }
        // Counts closings from the client's side: if the server keeps at most N connections, at
        // least 500 - N of these sockets must have been disconnected.
        QTRY_VERIFY_WITH_TIMEOUT(std::count_if(idle.begin(), idle.end(),
                                               [](const auto& s) {
                                                   return s->state() ==
                                                          QAbstractSocket::UnconnectedState;
                                               }) >= 500 - PreviewServer::MaxConnections,
                                 10000);
        QVERIFY(server_->Connections() <= PreviewServer::MaxConnections);
        QTcpSocket page;
        page.connectToHost("127.0.0.1", server_->Port());
        QTRY_VERIFY_WITH_TIMEOUT(page.state() == QAbstractSocket::ConnectedState, 5000);
        page.write("GET " + Prefixed("index.html") + " HTTP/1.1\r\nHost: " + Host() + "\r\n\r\n");
        QByteArray received;
        QTRY_VERIFY_WITH_TIMEOUT((received += page.readAll()).contains("ruffle/ruffle.js"), 5000);
        QVERIFY(received.startsWith("HTTP/1.1 200 OK\r\n"));
    }

    // A connection that stays idle is closed after a few seconds; one whose head grows past
    // the limit, or that sends without end, is refused and closed at once.
    void closesIdleAndOversizedConnections_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("answered"); // with "404 Not Found" before the close
        QTest::newRow("nothing sent") << QByteArray() << false;
        QTest::newRow("half a head") << "GET " + Prefixed("index.html") + " HTTP/1.1\r\n" << false;
        // The X value alone is MaxHead bytes long, so the request line before it puts the head
        // over the limit.
        QTest::newRow("a head over the limit")
            << "GET " + Prefixed("index.html") +
                   " HTTP/1.1\r\nX: " + QByteArray(PreviewServer::MaxHead, 'x')
            << true;
        QTest::newRow("a megabyte of one line") << QByteArray(1 << 20, 'G') << true;
    }
    void closesIdleAndOversizedConnections() {
        QFETCH(QByteArray, sent);
        QFETCH(bool, answered);
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", server_->Port());
        QTRY_VERIFY_WITH_TIMEOUT(socket.state() == QAbstractSocket::ConnectedState, 5000);
        socket.write(sent);
        QByteArray received;
        // The comma expression reads first and then tests the state, so an answer sent just before
        // the close is collected too. The outer parentheses keep the comma from splitting the
        // macro's arguments.
        QTRY_VERIFY_WITH_TIMEOUT(
            (received += socket.readAll(), socket.state() == QAbstractSocket::UnconnectedState),
            3 * PreviewServer::IdleMilliseconds);
        // Compares in both directions: an oversized head must get the 404, and an idle connection
        // must be closed without one.
        QCOMPARE(received.startsWith("HTTP/1.1 404 Not Found\r\n"), answered);
    }
};

// Needs no display, but still creates the application object whose event loop the sockets depend
// on.
QTEST_GUILESS_MAIN(PreviewServerTest)
#include "preview_server_test.moc"
