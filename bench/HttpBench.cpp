// The launcher's HTTP client on the loopback: a 64 MiB body through
// KVLNetwork, taken chunk by chunk as soon as it pauses, beside the floor of a
// plain receive loop of 64 KiB reads from the same server; and the header
// scan over long headers arriving 128 bytes at a time, which must grow
// linearly with the header's length.

#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "KVLNetwork.h"
#include "KVUpdateServer.h"
#include "platform/Net.h"

namespace {

const std::string& Body64MiB() {
    static const std::string body = [] {
        std::string bytes(64u << 20, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
        return bytes;
    }();
    return body;
}

KVUpdateServer& BodyServer() {
    static KVUpdateServer server([](const std::string&) { return KVUpdateServer::Answer(200, Body64MiB()); });
    return server;
}

// Takes a whole reply, consuming whenever the worker pauses; answers the bytes taken.
size_t Drain(KVLNetwork& net) {
    size_t taken = 0;
    for (;;) {
        if (net.IsPaused() || net.IsFinished()) {
            taken += static_cast<size_t>(net.Position());
            if (net.IsFinished()) return taken;
            net.ConsumeBuffer();
            continue;
        }
        const int state = net.State();
        if (state == KVLNetwork::STATE_FAILED || (state == KVLNetwork::STATE_IDLE && !net.IsFinished())) return taken;
        std::this_thread::yield();
    }
}

void BM_HttpClientBody64MiB(benchmark::State& state) {
    KVUpdateServer& server = BodyServer();
    for (auto _ : state) {
        KVLNetwork net;
        net.Get(server.Address("/body"));
        const size_t taken = Drain(net);
        if (taken != Body64MiB().size()) state.SkipWithError("the body did not arrive whole");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Body64MiB().size()));
}
BENCHMARK(BM_HttpClientBody64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainReceiveLoop64MiB(benchmark::State& state) {
    KVUpdateServer& server = BodyServer();
    static const std::string request = "GET /body HTTP/1.0\r\n\r\n";
    std::string chunk(65536, '\0');
    for (auto _ : state) {
        int               error = 0;
        plat::net::Socket socket = plat::net::Socket::Open(error);
        socket.Connect(plat::net::ParseDotted("127.0.0.1"), server.Port());
        socket.Send(request.data(), request.size(), error);
        size_t total = 0;
        for (long got; (got = socket.Receive(chunk.data(), chunk.size(), 1000, error)) > 0;)
            total += static_cast<size_t>(got);
        if (total < Body64MiB().size()) state.SkipWithError("the body did not arrive whole");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Body64MiB().size()));
}
BENCHMARK(BM_PlainReceiveLoop64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeaderScan(benchmark::State& state) {
    const size_t length = static_cast<size_t>(state.range(0));
    std::string  header = "HTTP/1.0 200 OK\r\n";
    while (header.size() + 16 < length) header += "X-Pad: " + std::string(64, 'p') + "\r\n";
    header += "\r\nbody";
    KVUpdateServer server([&](const std::string&) {
        KVUpdateServer::Reply reply;
        for (size_t at = 0; at < header.size(); at += 128) reply.pieces.push_back(header.substr(at, 128));
        return reply;
    });
    for (auto _ : state) {
        KVLNetwork net;
        net.Get(server.Address("/h"));
        Drain(net);
        if (net.StatusCode() != 200 || net.ReplyText() != "body") state.SkipWithError("the header was not found");
    }
    state.SetComplexityN(static_cast<int64_t>(length));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * header.size()));
}
BENCHMARK(BM_HeaderScan)->Arg(32 << 10)->Arg(128 << 10)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();

}  // namespace

BENCHMARK_MAIN();
