/*
 * Accepts connections on one thread and answers each on a thread of its own, which reads a
 * request, records it, asks the handler for a reply and writes the reply's pieces. One mutex
 * guards the request log, the connection list and the list of open sockets. Stopping raises a
 * flag, interrupts the sockets so that blocked calls return, then joins the acceptor before the
 * connection threads, so no new connection can appear meanwhile.
 */
#include "KVUpdateServer.h"

#include <chrono>
#include <memory>

#include "platform/Net.h"

namespace {

// The longest one accept or receive waits before its loop looks at the stop flag again.
constexpr uint32_t kSliceMs = 50;
// A request longer than this is not one of the launcher's.
constexpr size_t kMaxRequest = 65536;
constexpr size_t kKeptRequests = 1024;

}  // namespace

KVUpdateServer::KVUpdateServer(Handler handler, uint16_t port) : m_handler(std::move(handler)) {
    int error = 0;
    auto listener = std::make_unique<plat::net::Socket>(plat::net::Socket::Listen(port, error));
    if (!listener->Valid()) return;
    m_port = listener->LocalPort();
    m_listener = listener.release();
    // Started last, since the loop uses the listener at once. After a failed listen there is no
    // thread and the port stays 0.
    m_acceptor = std::thread(&KVUpdateServer::AcceptLoop, this);
}

KVUpdateServer::~KVUpdateServer() {
    Stop();
    delete m_listener;
}

std::string KVUpdateServer::Address(const std::string& path) const {
    return "127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> KVUpdateServer::Requests() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
}

bool KVUpdateServer::WaitForRequests(size_t count, uint32_t waitMs) const {
    std::unique_lock<std::mutex> hold(m_lock);
    // Counts requests ever received, not those kept, so a count above 1,024 can still be reached.
    return m_changed.wait_for(hold, std::chrono::milliseconds(waitMs), [&] { return m_requestCount >= count; });
}

void KVUpdateServer::Stop() {
    m_stopping = true;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_listener) m_listener->Interrupt();
        for (plat::net::Socket* open : m_open) open->Interrupt();
    }
    if (m_acceptor.joinable()) m_acceptor.join();
    // Joined outside the lock, because a connection thread takes that lock to finish. The swap
    // keeps the list's nodes where they are, so the references the threads hold stay good.
    std::list<Connection> connections;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        connections.swap(m_connections);
    }
    for (Connection& connection : connections) connection.thread.join();
}

void KVUpdateServer::JoinEnded() {
    std::list<Connection> ended;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            // Taken before the splice, which moves the node into the other list.
            const auto next = std::next(it);
            if (it->done) ended.splice(ended.end(), m_connections, it);
            it = next;
        }
    }
    for (Connection& connection : ended) connection.thread.join();
}

KVUpdateServer::Reply KVUpdateServer::Answer(int status, const std::string& body, bool withLength) {
    std::string head = "HTTP/1.0 " + std::to_string(status) + (status == 200 ? " OK" : " Error") + "\r\n";
    head += "Content-Type: application/octet-stream\r\n";
    if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "\r\n";
    Reply reply;
    reply.pieces.push_back(head);
    // Head and body are separate pieces, so a pause falls between them. Without a length the body
    // ends where the connection closes.
    if (!body.empty()) reply.pieces.push_back(body);
    return reply;
}

KVUpdateServer::Reply KVUpdateServer::Split(Reply reply, size_t size) {
    std::string all;
    for (const std::string& piece : reply.pieces) all += piece;
    reply.pieces.clear();
    // The size must be above 0 or the loop would not advance. Ten bytes in pieces of 4 become 4, 4
    // and 2, and a piece may span head and body.
    for (size_t at = 0; at < all.size(); at += size) reply.pieces.push_back(all.substr(at, size));
    return reply;
}

void KVUpdateServer::AcceptLoop() {
    while (!m_stopping) {
        int error = 0;
        plat::net::Socket accepted = m_listener->Accept(kSliceMs, error);
        if (!accepted.Valid()) {
            JoinEnded();
            continue;
        }
        JoinEnded();
        auto client = std::make_shared<plat::net::Socket>(std::move(accepted));
        std::lock_guard<std::mutex> hold(m_lock);
        // Tested under the lock: either the socket is listed in time for Stop to interrupt it, or
        // the flag is seen here.
        if (m_stopping) break;
        m_open.push_back(client.get());
        Connection& connection = m_connections.emplace_back();
        // The new thread needs the lock to set done, so the thread member is assigned before
        // anyone can join it. The socket leaves the open list before its last owner lets go.
        connection.thread = std::thread([this, client, &connection] {
            Serve(*client);
            std::lock_guard<std::mutex> done(m_lock);
            m_open.remove(client.get());
            connection.done = true;
        });
    }
}

void KVUpdateServer::Serve(plat::net::Socket& client) {
    std::string request;
    char        bytes[4096];
    int         error = 0;
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequest && !m_stopping) {
        const long got = client.Receive(bytes, sizeof bytes, kSliceMs, error);
        if (got == plat::net::kReceiveTimedOut) continue;
        // A client that goes before its blank line is neither recorded nor answered.
        if (got <= 0) return;
        request.append(bytes, static_cast<size_t>(got));
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // A server that runs for long keeps only its latest requests.
        if (m_requests.size() == kKeptRequests) m_requests.erase(m_requests.begin());
        m_requests.push_back(request);
        ++m_requestCount;
    }
    m_changed.notify_all();
    // The request line: "GET <target> HTTP/1.0".
    const size_t start = request.find(' ');
    const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    // For "GET /update?x HTTP/1.0" the spaces are at 3 and 13, which gives "/update?x". A line
    // without two spaces gives an empty target.
    const std::string target = end == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);
    const Reply reply = m_handler(target);
    for (size_t i = 0; i < reply.pieces.size() && !m_stopping; ++i) {
        if (i > 0 && reply.pauseMs) std::this_thread::sleep_for(std::chrono::milliseconds(reply.pauseMs));
        const std::string& piece = reply.pieces[i];
        for (size_t sent = 0; sent < piece.size();) {
            const long count = client.Send(piece.data() + sent, piece.size() - sent, error);
            if (count <= 0) return;
            sent += static_cast<size_t>(count);
        }
    }
    // A stall holds the connection open and silent until the client goes.
    while (reply.stall && !m_stopping) {
        const long got = client.Receive(bytes, sizeof bytes, kSliceMs, error);
        if (got == plat::net::kReceiveClosed || got == plat::net::kReceiveFailed) break;
    }
}
