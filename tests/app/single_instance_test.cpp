/*
 * Checks how a later start of the program hands its file paths to the instance already running,
 * over a local socket. One test works on the request bytes alone; the fixture's tests run a real
 * listener on the test's thread and a blocking sender on a second one. Both ends share the socket
 * path in name, and the listener answers only while the test's event loop runs, so the helpers
 * wait with qWaitFor before they join the sender.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTest>
#include <QtEndian>
#include <atomic>
#include <thread>

#include "app/single_instance.h"
#include "support/test_env.h"

namespace {

using Decode = CSingleInstance::Decode;

TEST(OpenRequestTest, DecodesOnlyWellFormedRequests)
{
    const QByteArray good = CSingleInstance::EncodeRequest({"/home/u/絵本.kvn", "/tmp/b.KVN"});
    QStringList paths;
    ASSERT_EQ(CSingleInstance::DecodeRequest(good, &paths), Decode::Complete);
    EXPECT_EQ(paths, (QStringList{"/home/u/絵本.kvn", "/tmp/b.KVN"}));
    // A socket may deliver a request in pieces, so every shorter prefix, the empty one included,
    // must mean "wait for more" and not "malformed".
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_EQ(CSingleInstance::DecodeRequest(good.left(n), &paths), Decode::Incomplete) << n;

    // Builds a request by hand: signature, path count as four big-endian bytes, then the body. The
    // count is not checked against the body, so a case can claim what it does not deliver.
    auto raw = [](quint32 count, const QByteArray& body) {
        QByteArray out("KVOPEN1\n");
        char b[4];
        qToBigEndian(count, b);
        return out + QByteArray(b, 4) + body;
    };
    // One path as sent: four bytes of big-endian length, then the bytes. For "/a" that is 00 00 00
    // 02 and two characters.
    auto item = [](const QByteArray& bytes) {
        char b[4];
        qToBigEndian(quint32(bytes.size()), b);
        return QByteArray(b, 4) + bytes;
    };
    struct Case {
        const char* what;
        QByteArray data;
    };
    // The last two cases claim far more than they carry. They must be refused on the number alone;
    // as Incomplete they would keep the receiver waiting for up to 2147483647 bytes.
    const Case bad[] = {
        {"other program", QByteArray("GET / HTTP/1.0\r\n\r\n")},
        {"relative path", raw(1, item("a.kvn"))},
        {"not UTF-8", raw(1, item("/tmp/\xff\xfe.kvn"))},
        {"NUL inside", raw(1, item(QByteArray("/tmp/a\0b", 8)))},
        {"empty path", raw(1, item(""))},
        {"bytes after the last path", raw(1, item("/a")) + "x"},
        {"too many paths", raw(100000, {})},
        {"huge length", raw(1, QByteArray("\x7f\xff\xff\xff", 4))},
    };
    for (const Case& c : bad)
        EXPECT_EQ(CSingleInstance::DecodeRequest(c.data, &paths), Decode::Malformed) << c.what;
    // A request with no paths is whole and valid.
    EXPECT_EQ(CSingleInstance::DecodeRequest(raw(0, {}), &paths), Decode::Complete);
}

class SingleInstanceTest : public testing::Test {
protected:
    QString name = TempDir() + "/kivelon.socket";

    // The sender blocks, so it runs on a thread while this one serves.
    bool SendFromThread(const QStringList& paths)
    {
        // -1 means the sender is still running; 0 and 1 are its answer.
        std::atomic<int> result{-1};
        std::thread sender([&] {
            CSingleInstance second(name);
            result = second.SendOpenRequest(paths, 3000) ? 1 : 0;
        });
        // Runs the event loop, which lets the listener serve the request. Joining first would
        // block that loop until the sender gave up. The 5000 ms here outlast the sender's own
        // 3000.
        EXPECT_TRUE(QTest::qWaitFor([&] { return result >= 0; }, 5000));
        sender.join();
        return result == 1;
    }
    void SendRawFromThread(const QByteArray& bytes)
    {
        std::atomic<bool> done{false};
        std::thread sender([&] {
            QLocalSocket socket;
            socket.connectToServer(name);
            if (socket.waitForConnected(2000)) {
                socket.write(bytes);
                socket.waitForBytesWritten(2000);
                // Keeps the connection open for a moment so that the listener can read the bytes;
                // whether an answer comes does not matter.
                socket.waitForReadyRead(300);
            }
            // Set even when the connection failed, so the wait below ends either way.
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
        sender.join();
    }
};

TEST_F(SingleInstanceTest, LaterStartHandsItsFilesToTheFirst)
{
    CSingleInstance first(name);
    QStringList opened;
    first.SetOpenHandler([&](const QString& path) { opened << path; });
    ASSERT_TRUE(first.Listen());
    CSingleInstance again(name);
    EXPECT_FALSE(again.Listen()) << "only one instance listens";

    EXPECT_TRUE(SendFromThread({"relative/doc.kvn", "/abs/two.kvn"}));
    // The decoder refuses relative paths, so the sender has to complete them against its own
    // working folder before sending.
    EXPECT_EQ(opened, (QStringList{QDir::current().absoluteFilePath("relative/doc.kvn"), "/abs/two.kvn"}));
    // The socket is for this user only.
    EXPECT_EQ(QFile::permissions(name) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup), 0);
}

TEST_F(SingleInstanceTest, MalformedRequestsAreIgnored)
{
    CSingleInstance first(name);
    QStringList opened;
    first.SetOpenHandler([&](const QString& path) { opened << path; });
    ASSERT_TRUE(first.Listen());
    SendRawFromThread("rm -rf /\n");
    // EncodeRequest leaves paths as they are, so this one is framed correctly and is refused for
    // its relative path alone.
    SendRawFromThread(CSingleInstance::EncodeRequest({"not/absolute"}));
    // Served after the requests before it: had they opened anything, it would
    // come first.
    EXPECT_TRUE(SendFromThread({"/still/works.kvn"}));
    EXPECT_EQ(opened, QStringList{"/still/works.kvn"});
}

TEST_F(SingleInstanceTest, NobodyListeningOrAStaleSocket)
{
    // With no listener the sender reports failure, which tells the caller that nobody took the
    // files.
    EXPECT_FALSE(SendFromThread({"/a.kvn"}));
    // A socket file left behind by a crashed run is taken over.
    QFile stale(name);
    // An ordinary empty file at the socket's path is enough to be in the way of Listen, which must
    // replace it.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    CSingleInstance first(name);
    EXPECT_TRUE(first.Listen());
}

TEST(SingleInstanceNameTest, LivesInTheRuntimeFolder)
{
    EXPECT_EQ(CSingleInstance::DefaultServerName(), qEnvironmentVariable("XDG_RUNTIME_DIR") + "/kivelon.socket");
}

}  // namespace
