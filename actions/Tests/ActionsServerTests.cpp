// "add" against the real server of the per-user socket, in a runtime folder of the test's own: the answer
// comes from the windows' registry of this process, as in the running application.

#include "ImportFixtures.h"
#include "TestSupport.h"
#include "WADFixtures.h"

#include "Document/DocumentController.h"
#include "Document/DocumentModel.h"
#include "Document/OpenDocuments.h"
#include "Platform/InstanceFolder.h"
#include "Platform/InstanceProtocol.h"
#include "Platform/InstanceServer.h"
#include "Platform/Text.h"
#include "Shortcuts/RegistryDocumentStates.h"
#include "Shortcuts/ShortcutCommandLine.h"
#include "Shortcuts/SocketDocumentStates.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <QBuffer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace texelforge;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary folder holding a runtime folder, a two-texture WAD opened in a
// window model that OpenDocuments knows, and an InstanceServer whose documentState handler answers
// from that registry. asked counts the requests the handler took, and afterFirstAnswer, when set,
// runs once after the first of them.
struct ActionsServerTests : ::testing::Test {
    test::TempFolder temp;
    fs::path runtime = temp / "runtime";
    fs::path folder;
    fs::path wad = temp / "open.wad";
    fs::path image = temp / "new.png";
    DocumentController controller;
    OpenDocuments documents;
    std::unique_ptr<DocumentModel> model;
    InstanceServer server;
    int asked = 0;
    std::function<void()> afterFirstAnswer;

    void SetUp() override {
        // Made owner-only before InstanceFolder::ensure builds the socket folder inside it; that
        // socket folder is where the tests serve and where found() looks.
        fs::create_directory(runtime);
        ::chmod(runtime.c_str(), 0700);
        folder = InstanceFolder::ensure(runtime);
        // Two textures: after a successful add the file holds three lumps, as the first test
        // checks.
        test::writeWAD(wad, test::textures(2, "wad2", "quake"));
        test::writePicture(image);
        controller.setTemporaryFolder(temp.path());
        model = std::make_unique<DocumentModel>(controller.openDocument(wad));
        // The model carries the WAD's path, so a documentState request naming that path finds it
        // among the registered documents, as the last case of BadRequestsGetAnErrorReply shows.
        model->setFileURL(wad);
        documents.registerModel(*model);
        const auto answer = RegistryDocumentStates::handler(documents);
        server.setHandler(InstanceProtocol::documentStateOp, [this, answer](const QJsonObject& request) {
            // The request is counted before it is answered. The extra callback goes through a
            // zero-delay timer, so it runs on the event loop after this handler returns rather
            // than inside it; the second test uses this to edit the model between the first and
            // second request.
            if (++asked == 1 && afterFirstAnswer) QTimer::singleShot(0, afterFirstAnswer);
            return answer(request);
        });
    }
    void TearDown() override {
        server.close();
        test::settle();
    }

    void edit() {
        auto renamed = model->container();
        // Renaming the first lump through replaceContainer leaves the model unlike the file on
        // disk, which the registry then reports as unsaved changes.
        renamed.lumps[0].setName("EDITED");
        model->replaceContainer(renamed, model->container(), QStringLiteral("Rename"));
    }

    // The folder as the program finds it from $XDG_RUNTIME_DIR.
    InstanceFolder::Found found() const {
        // Gives the runtime folder as the environment value and two folders that do not exist as
        // the fallbacks, so only the test's own runtime folder can be found.
        return InstanceFolder::find(runtime.string(), temp / "no-run-user", temp / "no-tmp");
    }

    struct Outcome {
        int code;
        QString out;
        QString err;
    };
    // Runs the command line "add <wad> <image>" with its output and errors captured in memory,
    // asking states whether the WAD is open, and returns the exit code with both texts.
    Outcome add(DocumentStates& states) {
        QBuffer out;
        QBuffer err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        ShortcutCommandLine::Environment environment;
        environment.documents = &states;
        environment.temporaryFolder = temp.path();
        const int code = ShortcutCommandLine::run(
            {"texelforge-actions", "add", Text::fromPath(wad), Text::fromPath(image)}, out, err, environment);
        return {code, QString::fromUtf8(out.data()), QString::fromUtf8(err.data())};
    }
};

// Writes raw bytes as a client and returns what comes back before the server closes.
QByteArray exchange(const fs::path& socketPath, const QByteArray& bytes) {
    // Waits on a local event loop: the bytes go out once connected, every chunk read is appended,
    // and the loop ends on disconnect, on an error (after taking what is still buffered), or after
    // five seconds, so a server that never closes cannot hang the test.
    QLocalSocket client;
    QByteArray answer;
    QEventLoop loop;
    QObject::connect(&client, &QLocalSocket::connected, &loop, [&] { client.write(bytes); });
    QObject::connect(&client, &QLocalSocket::readyRead, &loop, [&] { answer += client.readAll(); });
    QObject::connect(&client, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&client, &QLocalSocket::errorOccurred, &loop, [&] {
        answer += client.readAll();
        loop.quit();
    });
    QTimer::singleShot(5s, &loop, &QEventLoop::quit);
    client.connectToServer(Text::fromPath(socketPath));
    loop.exec();
    return answer;
}

} // namespace

TEST_F(ActionsServerTests, AWADWithUnsavedEditsIsRefusedAndOneWithoutIsWritten) {
    ASSERT_EQ(server.serve(folder), InstanceServer::Start::serving);
    SocketDocumentStates states(found(), ::geteuid());
    const auto before = test::readFile(wad);
    const auto opened = model->container();

    edit();
    const auto refused = add(states);
    EXPECT_EQ(refused.code, ShortcutCommandLine::unsavedChanges) << refused.err.toStdString();
    EXPECT_EQ(
        refused.err,
        QStringLiteral("“open.wad” is open in Texelforge with unsaved changes. Save or close it first.\n"));
    EXPECT_EQ(test::readFile(wad), before);
    // The refused add asked once and stopped there.
    EXPECT_EQ(asked, 1);

    // The edit taken back: the window holds what the file holds.
    model->replaceContainer(opened, model->container(), QStringLiteral("Rename"));
    const auto written = add(states);
    EXPECT_EQ(written.code, ShortcutCommandLine::done) << written.err.toStdString();
    EXPECT_EQ(written.out, Text::fromPath(wad) + "\n");
    EXPECT_EQ(radidu::FormatRegistry::standard().read(test::readFile(wad)).lumps.size(), 3u);
    // The successful add asked twice, once before converting and once more before replacing the
    // file, so the count goes from 1 to 3.
    EXPECT_EQ(asked, 3);
}

TEST_F(ActionsServerTests, UnsavedEditsMadeWhileConvertingAreCaughtBeforeTheFileIsReplaced) {
    ASSERT_EQ(server.serve(folder), InstanceServer::Start::serving);
    SocketDocumentStates states(found(), ::geteuid());
    const auto before = test::readFile(wad);
    // The edit lands after the first answer said there were no unsaved changes, so the second
    // question, asked before the file is replaced, sees it: two requests, and the file as it was.
    afterFirstAnswer = [this] { edit(); };
    const auto refused = add(states);
    EXPECT_EQ(refused.code, ShortcutCommandLine::unsavedChanges) << refused.err.toStdString();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(test::readFile(wad), before);
}

TEST_F(ActionsServerTests, NoListenerMeansNothingIsOpenButASilentOrStrangeOneIsNoAnswer) {
    const auto before = test::readFile(wad);
    using State = DocumentStates::State;

    // Nobody listening: the file is worked on directly.
    {
        SocketDocumentStates states(found(), ::geteuid());
        EXPECT_EQ(states.state(wad), State::notOpen);
        // With no runtime value and no fallback folders there is no folder at all.
        EXPECT_EQ(InstanceFolder::find(std::nullopt, temp / "no-run-user", temp / "no-tmp").state,
                  InstanceFolder::Found::State::absent);
    }

    // A listener that never answers.
    {
        QLocalServer silent;
        ASSERT_TRUE(silent.listen(Text::fromPath(folder / InstanceFolder::socketName)));
        // 300 ms bounds how long add waits on the listener that never replies.
        SocketDocumentStates states(found(), ::geteuid(), 300ms);
        const auto result = add(states);
        EXPECT_EQ(result.code, ShortcutCommandLine::cannotWrite);
        EXPECT_EQ(result.err, QStringLiteral("The WAD can’t be written: Texelforge didn’t answer whether "
                                             "“open.wad” has unsaved changes.\n"));
        EXPECT_EQ(test::readFile(wad), before);
        silent.close();
    }

    ASSERT_EQ(server.serve(folder), InstanceServer::Start::serving);
    // A server that is not of the expected user is not believed (the kernel names the peer).
    {
        // Expecting a different user than the one the kernel reports for the server: add refuses
        // before any request reaches the handler, so asked stays 0.
        SocketDocumentStates states(found(), ::geteuid() + 1);
        EXPECT_EQ(add(states).code, ShortcutCommandLine::cannotWrite);
        EXPECT_EQ(asked, 0);
    }
    // A server that does not take this user's requests gives no answer either.
    {
        server.setAllowedUser(::geteuid() + 1);
        SocketDocumentStates states(found(), ::geteuid());
        EXPECT_EQ(states.state(wad), State::noAnswer);
        server.setAllowedUser(::geteuid());
    }
    // A socket folder others may write into is not trusted.
    {
        ::chmod(folder.c_str(), 0755);
        SocketDocumentStates states(found(), ::geteuid());
        EXPECT_EQ(states.state(wad), State::noAnswer);
        ::chmod(folder.c_str(), 0700);
    }
    EXPECT_EQ(test::readFile(wad), before);
    // With the server's user and the folder mode put back, the same lookup reports the WAD open.
    EXPECT_EQ(SocketDocumentStates(found(), ::geteuid()).state(wad), State::open);
}

TEST_F(ActionsServerTests, BadRequestsGetAnErrorReply) {
    ASSERT_EQ(server.serve(folder), InstanceServer::Start::serving);
    const auto socket = folder / InstanceFolder::socketName;
    // Ten bytes past the line limit.
    const QByteArray overCap(InstanceProtocol::maxLineLength + 10, 'x');
    struct Case {
        QByteArray sent;
        QByteArray answer;
    };
    // Replies come with their keys in alphabetical order and as version 1 in every case here, even
    // to a version 2 request; the last case names the real WAD and gets open without unsaved
    // changes.
    const Case cases[] = {
        {overCap + "\n", R"({"error":"line too long","ok":false,"v":1})"},
        {R"({"v":2,"op":"documentState","path":"/a.wad"})"
         "\n",
         R"({"error":"unsupported version","ok":false,"v":1})"},
        {R"({"v":1,"op":"documentState","path":"a.wad"})"
         "\n",
         R"({"error":"path must be an absolute file path","ok":false,"v":1})"},
        {R"({"v":1,"op":"documentState"})"
         "\n",
         R"({"error":"path must be an absolute file path","ok":false,"v":1})"},
        {R"({"v":1,"op":"documentStates","path":"/a.wad"})"
         "\n",
         R"({"error":"unknown op","ok":false,"v":1})"},
        {QByteArray(R"({"v":1,"op":"documentState","path":")") + QByteArray::fromStdString(wad.string()) +
             "\"}\n",
         R"({"ok":true,"open":true,"unsavedChanges":false,"v":1})"},
    };
    for (const auto& c : cases) {
        // Only the first 60 bytes name the case, so the over-long line does not flood the failure
        // message.
        SCOPED_TRACE(c.sent.left(60).toStdString());
        EXPECT_EQ(exchange(socket, c.sent), c.answer + "\n");
    }
}
