#pragma once
// A small HTTP/1.0 server on 127.0.0.1 that answers the launcher's update
// requests: the update tool serves a prepared folder with it, and the tests
// script it per request (status, headers, body, writes split into pieces,
// pauses between them, a silent stall, a close without a reply). Each
// connection runs on a thread of its own; all are joined when it stops.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat::net {
class Socket;
}

class KVUpdateServer {
public:
    // What one connection is answered with.
    struct Reply {
        std::vector<std::string> pieces;  // written one after another
        uint32_t pauseMs = 0;             // between two pieces
        bool     stall = false;           // after the pieces, say nothing until the client or the server ends
    };
    // Answers the request line's target ("/update?download=a%2Fb").
    using Handler = std::function<Reply(const std::string& target)>;

    // Listens on a free port (or `port`) of 127.0.0.1; Port() is 0 when that failed.
    explicit KVUpdateServer(Handler handler, uint16_t port = 0);
    ~KVUpdateServer();
    KVUpdateServer(const KVUpdateServer&) = delete;
    KVUpdateServer& operator=(const KVUpdateServer&) = delete;

    uint16_t Port() const { return m_port; }
    // "127.0.0.1:<port>" followed by path.
    std::string Address(const std::string& path) const;
    // The requests' bytes as received, oldest first (the latest 1,024).
    std::vector<std::string> Requests() const;
    // Waits up to waitMs for `count` requests in all to have come.
    bool WaitForRequests(size_t count, uint32_t waitMs) const;
    // Ends every stall and connection and joins their threads.
    void Stop();

    // A complete reply: status line, Content-Length (unless omitted), the body.
    static Reply Answer(int status, const std::string& body, bool withLength = true);
    // The body's bytes split into pieces of at most `size`.
    static Reply Split(Reply reply, size_t size);

private:
    void AcceptLoop();
    void Serve(plat::net::Socket& client);
    void JoinEnded();

    Handler                 m_handler;
    uint16_t                m_port = 0;
    std::atomic<bool>       m_stopping{false};
    std::thread             m_acceptor;
    mutable std::mutex      m_lock;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_requests;
    size_t                  m_requestCount = 0;
    struct Connection {
        std::thread       thread;
        std::atomic<bool> done{false};
    };
    // Joined as they end, so a long-running server holds only its live ones.
    std::list<Connection>   m_connections;
    std::list<plat::net::Socket*> m_open;
    plat::net::Socket*      m_listener = nullptr;
};
