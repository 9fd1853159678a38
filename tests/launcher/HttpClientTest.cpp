// The launcher's HTTP client against the scriptable server on 127.0.0.1.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "KVLNetwork.h"
#include "KVUpdateServer.h"
#include "platform/DebugOutput.h"

namespace {

using Reply = KVUpdateServer::Reply;
using Clock = std::chrono::steady_clock;

// Polls as the dialog's timer does until the client has ended its transaction.
bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
    // The deadline is fixed once, and done() runs before the clock is read, so a condition that
    // already holds succeeds even with ms = 0. A false result means the time ran out.
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Ended does not mean success: a server that closes without data also leaves STATE_IDLE. Tests
// that need a complete reply check IsFinished() as well.
bool Ended(const KVLNetwork& net) {
    const int state = net.State();
    return state == KVLNetwork::STATE_IDLE || state == KVLNetwork::STATE_FAILED || state == KVLNetwork::STATE_CANCELLED;
}

// Collects a whole body, consuming the buffer whenever the worker pauses.
std::string Drain(KVLNetwork& net) {
    std::string body;
    // The polled condition does the collecting. Bytes must be copied before ConsumeBuffer() lets
    // the worker go on, and the last piece is taken when the transfer is finished, where nothing
    // is left to wait for.
    EXPECT_TRUE(WaitUntil([&] {
        if (net.IsPaused() || net.IsFinished()) {
            body.append(reinterpret_cast<const char*>(net.Data()), static_cast<size_t>(net.Position()));
            if (net.IsFinished()) return true;
            net.ConsumeBuffer();
        }
        // A transfer that failed or was cancelled stops the wait early with a short body. If it
        // finishes just after the test above, this yields false, so the next poll still appends
        // the last piece.
        return Ended(net) && !net.IsFinished();
    }, 20000));
    return body;
}

struct HttpClientTest : ::testing::Test {
    void SetUp() override {
        // Tests here read the last captured line or expect none at all, so lines left from an
        // earlier test must go first.
        plat::CaptureDebugOutput(true);
        plat::ClearCapturedDebugOutput();
    }
    void TearDown() override { plat::CaptureDebugOutput(false); }
};

TEST_F(HttpClientTest, SendsExactlyTheRequestBytesAndReadsStatusLengthAndBody) {
    // Declared before the client, so it is destroyed after it: the worker has its server for as
    // long as the client lives.
    KVUpdateServer server([](const std::string&) { return KVUpdateServer::Answer(200, "hello"); });
    KVLNetwork net;
    ASSERT_TRUE(net.Get(server.Address("/update?clientVer=1%2E05")));
    ASSERT_TRUE(WaitUntil([&] { return Ended(net); }));
    ASSERT_TRUE(net.IsFinished());
    EXPECT_EQ("hello", net.ReplyText());
    EXPECT_EQ(200, net.StatusCode());
    int32_t received = 0;
    uint32_t length = 0;
    EXPECT_FLOAT_EQ(1.0f, net.Progress(&received, &length));
    EXPECT_EQ(5, received);
    EXPECT_EQ(5u, length);
    ASSERT_EQ(1u, server.Requests().size());
    // The whole request is compared: %2E must arrive as written, neither decoded nor escaped
    // again, and Host must carry the port.
    EXPECT_EQ("GET /update?clientVer=1%2E05 HTTP/1.0\r\nContent-type: text\r\nHost: 127.0.0.1:" +
                  std::to_string(server.Port()) + "\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n\r\n",
              server.Requests()[0]);
}

// Replies as servers may shape them, each read the same way.
TEST_F(HttpClientTest, ReadsRepliesWhateverTheirShape) {
    struct Case {
        const char* name;
        Reply       reply;
        int         status;
        std::string text;
        uint32_t    length;
        bool        finished;
    };
    const std::string header = "HTTP/1.0 404 Not Found\r\ncontent-LENGTH:   3\r\n\r\n";
    // The pause keeps the one-byte pieces apart; sent back to back, TCP could deliver several in
    // one read and the split header would go untested.
    Reply byteByByte = KVUpdateServer::Split(KVUpdateServer::Answer(200, "split body"), 1);
    byteByByte.pauseMs = 1;
    // A length of 0 stands for a reply that announced none. The length counts bytes while the text
    // stops at the first 0 byte, so "ab\0cd" gives 5 and "ab"; its explicit size keeps the string
    // constructor from stopping there too.
    const Case cases[] = {
        {"header split over reads", byteByByte, 200, "split body", 10, true},
        {"no Content-Length", KVUpdateServer::Answer(200, "abc", false), 200, "abc", 0, true},
        {"header names in any case", Reply{{header, "xyz"}}, 404, "xyz", 3, true},
        {"a 0 byte ends the text", KVUpdateServer::Answer(200, std::string("ab\0cd", 5)), 200, "ab", 5, true},
        {"a close without data", Reply{}, 0, "", 0, false},
    };
    for (const Case& c : cases) {
        KVUpdateServer server([&](const std::string&) { return c.reply; });
        KVLNetwork net;
        ASSERT_TRUE(net.Get(server.Address("/x"))) << c.name;
        ASSERT_TRUE(WaitUntil([&] { return Ended(net); })) << c.name;
        // A 404 and a close without data both end idle rather than failed; only IsFinished() tells
        // them apart.
        EXPECT_EQ(KVLNetwork::STATE_IDLE, net.State()) << c.name;
        EXPECT_EQ(c.finished, net.IsFinished()) << c.name;
        EXPECT_EQ(c.status, net.StatusCode()) << c.name;
        EXPECT_EQ(c.text, net.ReplyText()) << c.name;
        // No case expects 99, so a Progress() that left the length unwritten would be noticed.
        uint32_t length = 99;
        const float progress = net.Progress(nullptr, &length);
        EXPECT_EQ(c.length, length) << c.name;
        // Without a length there is no fraction to give: progress stays 0 even for the "abc" reply
        // that finished.
        if (c.length == 0) {
            EXPECT_EQ(0.0f, progress) << c.name;
        }
    }
}

TEST_F(HttpClientTest, AnAddressWithoutASlashAsksForTheRoot) {
    KVUpdateServer server([](const std::string&) { return KVUpdateServer::Answer(200, "x"); });
    KVLNetwork net;
    ASSERT_TRUE(net.Get(server.Address("")));
    ASSERT_TRUE(WaitUntil([&] { return Ended(net); }));
    ASSERT_EQ(1u, server.Requests().size());
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // request begins with that line.
    EXPECT_EQ(0u, server.Requests()[0].rfind("GET / HTTP/1.0\r\n", 0));
}

TEST_F(HttpClientTest, ADottedAddressNeedsNoLookupAndAMissingServerFails) {
    // Nothing listens on the port once the server is gone: the connection is
    // refused, which only a dotted address can reach without a resolver.
    uint16_t port = 0;
    {
        KVUpdateServer server([](const std::string&) { return Reply{}; });
        port = server.Port();
    }
    KVLNetwork net;
    // Get() still returns true, as the address is well formed; the refusal shows only later, in
    // the state.
    ASSERT_TRUE(net.Get("127.0.0.1:" + std::to_string(port) + "/x"));
    ASSERT_TRUE(WaitUntil([&] { return Ended(net); }));
    EXPECT_EQ(KVLNetwork::STATE_FAILED, net.State());
    const auto lines = plat::CapturedDebugOutput();
    ASSERT_FALSE(lines.empty());
    // The IP is the four address bytes read as a little-endian number: 127 + 1 * 16777216 =
    // 16777343. 10061 is Winsock's code for a refused connection.
    EXPECT_EQ(0u, lines.back().rfind("Error connecting to server (Err: 10061, IP: 16777343, Port:" +
                                         std::to_string(port) + ")\r\n", 0)) << lines.back();
}

// A name the resolver does not know (".invalid" names nothing anywhere) is
// reported with the resolver's words, never a number of another system's.
TEST_F(HttpClientTest, ANameThatDoesNotResolveIsReportedInTheResolversWords) {
    KVLNetwork net;
    ASSERT_TRUE(net.Get("nosuch.invalid/update"));
    ASSERT_TRUE(WaitUntil([&] { return Ended(net); }));
    EXPECT_EQ(KVLNetwork::STATE_FAILED, net.State());
    const auto lines = plat::CapturedDebugOutput();
    ASSERT_FALSE(lines.empty());
    const std::string& line = lines.back();
    EXPECT_EQ(0u, line.rfind("Error finding address of nosuch.invalid: ", 0)) << line;
    EXPECT_GT(line.size(), std::string("Error finding address of nosuch.invalid: \r\n").size()) << line;
    // Winsock codes such as 11001 and 10061 contain "100", so finding it would mean a number was
    // printed in place of words.
    EXPECT_EQ(std::string::npos, line.find("100")) << line;
}

TEST_F(HttpClientTest, AnAddressThatWouldAddRequestLinesSendsNothing) {
    KVUpdateServer server([](const std::string&) { return KVUpdateServer::Answer(200, "x"); });
    const std::string base = server.Address("");
    // A line break would start a new header and a space would split the request line; the rest
    // have a control character, an unusable port or no host.
    const std::string hostile[] = {base + "/u\r\nX-Injected: 1", base + "/a b", "evil host/x", base + ":99999/x",
                                   base + "/\x7f", "127.0.0.1:0/x", "/x"};
    for (const std::string& address : hostile) {
        KVLNetwork net;
        EXPECT_FALSE(net.Get(address)) << address;
        EXPECT_EQ(KVLNetwork::STATE_FAILED, net.State()) << address;
    }
    // Gives a request sent by mistake time to reach the server before the list is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(KVLNetwork::IsSafeAddress("updates.kestrion.invalid/update?x=%2E"));
}

TEST_F(HttpClientTest, ALargeBodyPausesUntilConsumedAndArrivesWhole) {
    std::string body(300000, '\0');
    // The pattern repeats every 23 bytes, so a lost or doubled block of 128 shifts the letters by
    // 13 (128 = 5 * 23 + 13) and the comparison fails.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 23);
    KVUpdateServer server([&](const std::string&) { return KVUpdateServer::Answer(200, body); });
    KVLNetwork net;
    ASSERT_TRUE(net.Get(server.Address("/big")));
    ASSERT_TRUE(WaitUntil([&] { return net.IsPaused(); }));
    const int32_t held = net.Position();
    // The worker pauses only after passing the limit, and by no more than 128 bytes.
    EXPECT_GT(held, static_cast<int32_t>(KVLNetwork::kBufferLimit));
    EXPECT_LE(held, static_cast<int32_t>(KVLNetwork::kBufferLimit) + 128);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(held, net.Position()) << "the worker must wait while paused";
    // Nothing has been consumed yet, so Drain starts with the held bytes and must return the body
    // from its first byte.
    EXPECT_EQ(body, Drain(net));
}

TEST_F(HttpClientTest, GetOverARunningTransferCancelsItAndTheStaleWorkerWritesNothing) {
    KVUpdateServer server([](const std::string& target) {
        if (target == "/stall") {
            // Announces 100 bytes but sends 5, which keeps the transfer in its body until the
            // client gives up.
            Reply reply{{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nstale"}};
            reply.stall = true;
            return reply;
        }
        return KVUpdateServer::Answer(200, "fresh");
    });
    KVLNetwork net;
    ASSERT_TRUE(net.Get(server.Address("/stall")));
    // Waiting for the body makes the second Get() interrupt a transfer already under way, not one
    // still connecting.
    ASSERT_TRUE(WaitUntil([&] { return net.State() == KVLNetwork::STATE_BODY; }));
    ASSERT_TRUE(net.Get(server.Address("/next")));
    ASSERT_TRUE(WaitUntil([&] { return Ended(net); }));
    EXPECT_TRUE(net.IsFinished());
    EXPECT_EQ("fresh", net.ReplyText());
    int32_t received = 0;
    net.Progress(&received, nullptr);
    // Only "fresh" is counted; stale bytes kept in the buffer would make it 10.
    EXPECT_EQ(5, received);
    EXPECT_EQ(2u, server.Requests().size());
}

TEST_F(HttpClientTest, AbortEndsAStalledTransferAndLogsNothing) {
    KVUpdateServer server([](const std::string&) {
        Reply reply;
        reply.stall = true;
        return reply;
    });
    KVLNetwork net;
    ASSERT_TRUE(net.Get(server.Address("/x")));
    // Once the server has the request, the worker is waiting for a reply, which is the stage
    // Abort() has to break off.
    ASSERT_TRUE(server.WaitForRequests(1, 5000));
    net.Abort();
    // Read without polling: the state must be set by the time Abort() returns. The later sleep
    // leaves the worker time to log, should it do so.
    EXPECT_EQ(KVLNetwork::STATE_CANCELLED, net.State());
    EXPECT_FALSE(net.IsFinished());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(plat::CapturedDebugOutput().empty());
}

TEST_F(HttpClientTest, TheDestructorReturnsPromptlyWithASilentServer) {
    KVUpdateServer server([](const std::string&) {
        Reply reply;
        reply.stall = true;
        return reply;
    });
    auto net = std::make_unique<KVLNetwork>();
    ASSERT_TRUE(net->Get(server.Address("/x")));
    ASSERT_TRUE(server.WaitForRequests(1, 5000));
    const auto start = Clock::now();
    // Resetting the pointer runs the destructor at a point that can be timed, while the server
    // still holds the connection open.
    net.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
