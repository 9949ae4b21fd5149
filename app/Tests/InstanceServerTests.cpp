/*
 * Tests for the single-instance socket. The fixture makes the private instance folder and, through
 * serveOpen, records the paths each open request hands over. InstanceServer listens in that folder
 * on a socket with mode 0600, reads one line per connection, and answers with ok or an error
 * reply. InstanceClient sends one request and accepts only a whole reply line.
 * SingleInstance::start uses a lock file and the socket to decide whether a launch serves, hands
 * its request to a running instance, or goes on alone. The helpers drive raw sockets and the event
 * loop so that malformed, slow, stale and concurrent cases can be staged.
 */
#include "Platform/InstanceClient.h"
#include "Platform/InstanceFolder.h"
#include "Platform/InstanceProtocol.h"
#include "Platform/InstanceServer.h"
#include "Platform/SingleInstance.h"
#include "Platform/Text.h"
#include "TestSupport.h"

#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace texelforge;
using namespace std::chrono_literals;
using texelforge::test::TempFolder;
using Outcome = InstanceClient::Result::Outcome;
using Paths = std::vector<std::filesystem::path>;

namespace {

// A server in a socket folder of its own, whose "open" records what it is handed.
struct InstanceServerTests : ::testing::Test {
    // The members are initialised in declaration order, so folder is made inside root, and socket
    // is named inside folder.
    TempFolder root;
    std::filesystem::path folder = InstanceFolder::ensure(root.path());
    std::filesystem::path socket = folder / InstanceFolder::socketName;
    std::vector<Paths> opened;

    void serveOpen(InstanceServer& server) {
        // The handler returns an empty object, so a successful reply carries only "ok" and "v".
        server.setHandler(InstanceProtocol::openOp, [this](const QJsonObject& request) {
            opened.push_back(InstanceProtocol::openPaths(request));
            return QJsonObject{};
        });
    }
};

// Writes raw bytes as a client and returns what comes back before the server closes.
QByteArray exchange(const std::filesystem::path& socketPath, const QByteArray& bytes) {
    // Runs its own event loop until the server disconnects, an error occurs, or five seconds pass.
    // The request is written only once the connection is up.
    QLocalSocket client;
    QByteArray answer;
    QEventLoop loop;
    QObject::connect(&client, &QLocalSocket::connected, &loop, [&] { client.write(bytes); });
    QObject::connect(&client, &QLocalSocket::readyRead, &loop, [&] { answer += client.readAll(); });
    QObject::connect(&client, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    // Reads whatever is still buffered before quitting, so an answer followed by an error is not
    // lost.
    QObject::connect(&client, &QLocalSocket::errorOccurred, &loop, [&] {
        answer += client.readAll();
        loop.quit();
    });
    QTimer::singleShot(5s, &loop, &QEventLoop::quit);
    client.connectToServer(Text::fromPath(socketPath));
    loop.exec();
    return answer;
}

// Turns the event loop for the given time, so that server timers and socket events are handled.
void spin(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// A socket file nobody listens on, as a crashed instance leaves it.
void leaveStaleSocket(const std::filesystem::path& path) {
    // Binding a Unix socket creates its file. Closing it without listening leaves a file that
    // refuses connections.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed and at most one byte less than sun_path is copied, so the path stays
    // NUL-terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

} // namespace

TEST_F(InstanceServerTests, AClientHandsFilesOverInOrderAndIsAnswered) {
    InstanceServer server;
    serveOpen(server);
    // The socket file must be a real socket, readable and writable only by its owner.
    ASSERT_EQ(server.serve(folder), InstanceServer::Start::serving) << server.errorString().toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The relative paths are resolved against /home/me/wads, and "sub/../b.wad" becomes b.wad in
    // that folder.
    const auto result = InstanceClient::send(
        socket, InstanceProtocol::openRequest({"a.wad", "sub/../b.wad"}, "/home/me/wads"), 5s);
    ASSERT_EQ(result.outcome, Outcome::answered) << result.error.toStdString();
    EXPECT_TRUE(result.reply.ok);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (Paths{"/home/me/wads/a.wad", "/home/me/wads/b.wad"}));

    // Closing the server removes the socket file, so a client then finds no instance.
    server.close();
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_EQ(InstanceClient::send(socket, InstanceProtocol::openRequest({}, "/"), 5s).outcome,
              Outcome::noInstance);
}

// The client must see a full, valid reply line before it counts an answer, however the bytes are
// split or the connection ends.
TEST_F(InstanceServerTests, TheClientTakesOnlyAWholeReplyLineAsAnAnswer) {
    // A server of the test's own that answers each request with the given pieces, then closes or stays.
    struct Case {
        const char* what;
        std::vector<QByteArray> pieces;
        bool closes;
        Outcome outcome;
        QString error;
    };
    const QByteArray reply = InstanceProtocol::encode(QJsonObject{{"v", 1}, {"ok", true}});
    // The cases: the reply whole, split at bytes 3 and 7, or followed by a close; a 5-byte prefix
    // or nothing before a close; a newline-free run longer than the limit; and a line that is not
    // a reply object.
    const Case cases[] = {
        {"in one piece", {reply}, false, Outcome::answered, {}},
        {"in pieces", {reply.left(3), reply.mid(3, 4), reply.mid(7)}, false, Outcome::answered, {}},
        {"then closed", {reply}, true, Outcome::answered, {}},
        {"cut short", {reply.left(5)}, true, Outcome::failed, QStringLiteral("closed without an answer")},
        {"nothing", {}, true, Outcome::failed, QStringLiteral("closed without an answer")},
        {"too long",
         {QByteArray(InstanceProtocol::maxLineLength + 10, 'x')},
         false,
         Outcome::failed,
         QStringLiteral("answer too long")},
        {"not a reply", {"[1]\n"}, false, Outcome::failed, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case listens on the same socket path with a plain server, which is closed at the
        // end of the case so the next one can listen.
        QLocalServer server;
        ASSERT_TRUE(server.listen(Text::fromPath(socket)));
        QByteArray received;
        QObject::connect(&server, &QLocalServer::newConnection, &server, [&] {
            auto* peer = server.nextPendingConnection();
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [&, peer] {
                received += peer->readAll();
                // Waits for the request's newline before answering, as the protocol requires.
                if (!received.endsWith('\n')) return;
                // Each piece on its own turn of the loop, as a slow instance sends them.
                for (std::size_t i = 0; i < c.pieces.size(); ++i)
                    QTimer::singleShot(int(i) * 5, peer, [peer, piece = c.pieces[i]] {
                        peer->write(piece);
                        peer->flush();
                    });
                // The close is scheduled 5 ms after the last piece has been sent.
                if (c.closes)
                    QTimer::singleShot(int(c.pieces.size()) * 5 + 5, peer,
                                       [peer] { peer->disconnectFromServer(); });
            });
        });
        const auto request = InstanceProtocol::openRequest({"a.wad"}, "/");
        const auto result = InstanceClient::send(socket, request, 3s);
        EXPECT_EQ(result.outcome, c.outcome) << result.error.toStdString();
        if (!c.error.isEmpty()) EXPECT_EQ(result.error, c.error);
        // The server must have received exactly the encoded request, newline included.
        EXPECT_EQ(received, InstanceProtocol::encode(request));
        server.close();
    }
}

// Errors come back as reply lines on the same connection, and the server goes on accepting new
// connections afterwards.
TEST_F(InstanceServerTests, BadLinesGetAnErrorReplyAndTheServerKeepsServing) {
    InstanceServer server;
    serveOpen(server);
    ASSERT_EQ(server.serve(folder), InstanceServer::Start::serving);
    // A line of one mebibyte is far past maxLineLength.
    const QByteArray mebibyte(1024 * 1024, 'x');
    struct Case {
        QByteArray sent;
        QByteArray answer;
    };
    const Case cases[] = {
        {mebibyte + "\n", R"({"error":"line too long","ok":false,"v":1})"},
        {"{\"v\":1,\"op\":\"open\",\"paths\":[\n", R"({"error":"not JSON","ok":false,"v":1})"},
        {"{\"v\":2,\"op\":\"open\",\"paths\":[]}\n", R"({"error":"unsupported version","ok":false,"v":1})"},
        {"{\"v\":1,\"op\":\"format\"}\n", R"({"error":"unknown op","ok":false,"v":1})"},
        {"{\"v\":1,\"op\":\"open\",\"paths\":[\"rel.wad\"]}\n",
         R"({"error":"paths must be absolute file paths","ok":false,"v":1})"},
        // One request per connection: the second line is never read.
        {"{\"v\":1,\"op\":\"open\",\"paths\":[]}\n{\"v\":1,\"op\":\"open\",\"paths\":[]}\n",
         R"({"ok":true,"v":1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.left(60).toStdString());
        EXPECT_EQ(exchange(socket, c.sent), c.answer + "\n");
    }
    EXPECT_EQ(opened, (std::vector<Paths>{{}}));

    // After all the bad input, a real client is still answered.
    const auto result = InstanceClient::send(socket, InstanceProtocol::openRequest({"/x.wad"}, "/"), 5s);
    EXPECT_EQ(result.outcome, Outcome::answered);
    EXPECT_EQ(opened.back(), (Paths{"/x.wad"}));
}

TEST_F(InstanceServerTests, PeersOfAnotherUserAreDroppedAtBothEnds) {
    InstanceServer server;
    serveOpen(server);
    ASSERT_EQ(server.serve(folder), InstanceServer::Start::serving);
    const auto request = InstanceProtocol::openRequest({"/a.wad"}, "/");

    // The client will not speak to an instance of another user.
    const auto toStranger = InstanceClient::send(socket, request, 5s, ::geteuid() + 1);
    EXPECT_EQ(toStranger.outcome, Outcome::failed);
    // The server does not answer a client of another user.
    server.setAllowedUser(::geteuid() + 1);
    const auto fromStranger = InstanceClient::send(socket, request, 5s);
    EXPECT_EQ(fromStranger.outcome, Outcome::failed);
    EXPECT_FALSE(fromStranger.reply.ok);
    EXPECT_TRUE(opened.empty());
}

// A client stuck in the middle of a line does not block others, and it is disconnected once the
// 300 ms request timeout passes.
TEST_F(InstanceServerTests, ASlowClientHoldsNobodyUpAndIsDroppedInTime) {
    InstanceServer server;
    serveOpen(server);
    server.setRequestTimeout(300ms);
    ASSERT_EQ(server.serve(folder), InstanceServer::Start::serving);

    QLocalSocket slow;
    bool dropped = false;
    QObject::connect(&slow, &QLocalSocket::disconnected, [&] { dropped = true; });
    slow.connectToServer(Text::fromPath(socket));
    ASSERT_TRUE(slow.waitForConnected(5000));
    // Sends half a request with no newline and leaves it there.
    slow.write("{\"v\":1,\"op\":\"open\",");
    slow.flush();

    // A second client is answered while the slow one is still connected.
    EXPECT_EQ(InstanceClient::send(socket, InstanceProtocol::openRequest({"/b.wad"}, "/"), 5s).outcome,
              Outcome::answered);
    EXPECT_EQ(opened, (std::vector<Paths>{{"/b.wad"}}));
    // Polls for up to 100 × 20 ms = 2 s for the slow client's disconnect.
    for (int i = 0; i < 100 && !dropped; ++i)
        spin(20ms);
    EXPECT_TRUE(dropped);
}

TEST_F(InstanceServerTests, ASecondLaunchHandsOverToTheFirst) {
    InstanceServer first;
    serveOpen(first);
    const auto request = InstanceProtocol::openRequest({"a.wad"}, "/home/me");
    // The first launch serves, and its own request is not passed to the handler.
    EXPECT_EQ(SingleInstance::start(first, folder, request).outcome, SingleInstance::Start::Outcome::serving);
    EXPECT_TRUE(opened.empty());

    InstanceServer second;
    const auto start =
        SingleInstance::start(second, folder, InstanceProtocol::openRequest({"b.wad"}, "/srv"));
    EXPECT_EQ(start.outcome, SingleInstance::Start::Outcome::handedOver);
    EXPECT_FALSE(second.isServing());
    EXPECT_EQ(opened, (std::vector<Paths>{{"/srv/b.wad"}}));

    // An instance that refuses the request leaves the launch on its own, with the reason.
    first.setHandler(InstanceProtocol::openOp,
                     [](const QJsonObject&) -> QJsonObject { throw InstanceProtocol::Error("busy"); });
    // When the handler throws, the launch goes on alone and the message carries the error text.
    const auto refused = SingleInstance::start(second, folder, request);
    EXPECT_EQ(refused.outcome, SingleInstance::Start::Outcome::alone);
    EXPECT_TRUE(refused.message.contains("busy"));
}

TEST_F(InstanceServerTests, AStaleSocketFileIsTakenOver) {
    // A socket file left by a crashed instance looks like no instance to a client.
    leaveStaleSocket(socket);
    ASSERT_EQ(InstanceClient::send(socket, InstanceProtocol::openRequest({}, "/"), 5s).outcome,
              Outcome::noInstance);

    InstanceServer server;
    serveOpen(server);
    // start takes over the stale path and serves on it.
    EXPECT_EQ(SingleInstance::start(server, folder, InstanceProtocol::openRequest({}, "/")).outcome,
              SingleInstance::Start::Outcome::serving);
    EXPECT_EQ(InstanceClient::send(socket, InstanceProtocol::openRequest({"/a.wad"}, "/"), 5s).outcome,
              Outcome::answered);
    EXPECT_EQ(opened, (std::vector<Paths>{{"/a.wad"}}));
}

// While another process holds the lock, serve reports busy. start waits and hands over once that
// process starts listening.
TEST_F(InstanceServerTests, OfTwoLaunchesAtOnceTheOneWithoutTheLockWaitsAndHandsOver) {
    // The other launch holds the lock but does not listen yet.
    const int lock = ::open((folder / InstanceFolder::lockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    InstanceServer busy;
    EXPECT_EQ(busy.serve(folder), InstanceServer::Start::busy);

    InstanceServer other;
    serveOpen(other);
    // After 200 ms the lock is released and the other server starts. For the hand-over to happen,
    // start's wait must let this timer run.
    QTimer::singleShot(200ms, [&] {
        ::close(lock);
        other.serve(folder);
    });
    InstanceServer late;
    const auto start = SingleInstance::start(late, folder, InstanceProtocol::openRequest({"/b.wad"}, "/"));
    EXPECT_EQ(start.outcome, SingleInstance::Start::Outcome::handedOver) << start.message.toStdString();
    EXPECT_TRUE(other.isServing());
    EXPECT_FALSE(late.isServing());
    EXPECT_EQ(opened, (std::vector<Paths>{{"/b.wad"}}));
}

// If the lock stays held and nobody ever listens, start gives up after its 200 ms limit and runs
// alone without serving.
TEST_F(InstanceServerTests, ALaunchThatCannotReachTheInstanceInTimeGoesOnAlone) {
    const int lock = ::open((folder / InstanceFolder::lockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    InstanceServer server;
    const auto start = SingleInstance::start(server, folder, InstanceProtocol::openRequest({}, "/"), 200ms);
    EXPECT_EQ(start.outcome, SingleInstance::Start::Outcome::alone);
    EXPECT_FALSE(server.isServing());
    ::close(lock);
}
