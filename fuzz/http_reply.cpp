// A reply of the update server through the launcher's HTTP client: the
// bytes after the first two are served over the loopback in pieces whose
// sizes the first two bytes choose, and taken chunk by chunk as the updater
// takes them. The body handed over must be exactly the bytes after the
// header's empty line, the count received must match it, and a reply
// without an empty line must hand over no body.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzTargets.h"
#include "KVLNetwork.h"
#include "KVUpdateServer.h"

namespace {

std::mutex                g_lock;
KVUpdateServer::Reply     g_reply;

KVUpdateServer& Server() {
    static KVUpdateServer server([](const std::string&) {
        std::lock_guard<std::mutex> hold(g_lock);
        return g_reply;
    });
    return server;
}

}  // namespace

int FuzzHttpReply(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string reply(reinterpret_cast<const char*>(data) + 2, size - 2);
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_reply = KVUpdateServer::Reply{};
        const std::size_t sizes[2] = {static_cast<std::size_t>(data[0]) % 200 + 1,
                                      static_cast<std::size_t>(data[1]) % 200 + 1};
        for (std::size_t at = 0, i = 0; at < reply.size(); ++i) {
            const std::size_t piece = sizes[i % 2];
            g_reply.pieces.push_back(reply.substr(at, piece));
            at += piece;
        }
    }
    KVLNetwork net;
    if (!net.Get(Server().Address("/update?clientVer=1"))) fuzz::Fail("no request");
    std::string body;
    const auto  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        if (std::chrono::steady_clock::now() > deadline) fuzz::Fail("the reply never ended");
        if (net.IsPaused() || net.IsFinished()) {
            if (net.State() != KVLNetwork::STATE_HEADER)
                body.append(reinterpret_cast<const char*>(net.Data()), static_cast<std::size_t>(net.Position()));
            if (net.IsFinished()) break;
            net.ConsumeBuffer();
            continue;
        }
        const int state = net.State();
        if (state == KVLNetwork::STATE_FAILED) fuzz::Fail("a loopback reply failed");
        // Closed without a byte; a reply that ended since the look above is taken on the next turn.
        if (state == KVLNetwork::STATE_IDLE && !net.IsFinished()) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const std::size_t end = reply.find("\r\n\r\n");
    if (reply.empty()) {
        if (net.IsFinished()) fuzz::Fail("an empty reply counts as finished");
        return 0;
    }
    if (end == std::string::npos) {
        if (net.StatusCode() != 0 && net.State() == KVLNetwork::STATE_HEADER) fuzz::Fail("a status before the header ended");
        return 0;
    }
    if (body != reply.substr(end + 4)) fuzz::Fail("the body handed over differs from the bytes served");
    int32_t received = 0;
    net.Progress(&received, nullptr);
    if (static_cast<std::size_t>(received) != body.size()) fuzz::Fail("the count received differs from the body");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzHttpReply(data, size); }
#endif
