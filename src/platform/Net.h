#pragma once
// IPv4 TCP sockets for the launcher's HTTP client and the update server
// that tests and the update tool run on the loopback address. A socket
// belongs to the thread that made it; Interrupt is the one call another
// thread may make on it, and it wakes a receive or an accept that waits.
// Failures answer the errno value; WinsockCode gives the number the
// original platform used for the same error, where it had one.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::net {

// The address that means "none", in network byte order (all bits set).
constexpr uint32_t kNoAddress = 0xFFFFFFFFu;

// Nothing needs starting or cleaning up here; both always succeed.
bool Startup();
bool Cleanup();

// A dotted IPv4 address ("127.0.0.1") in network byte order, or kNoAddress;
// never asks a resolver.
uint32_t ParseDotted(const std::string& host);
// The first IPv4 address of a name (getaddrinfo), or kNoAddress with the
// failure's errno in `error` (EHOSTUNREACH when the resolver gave none) and,
// when given, the resolver's own words in `reason` ("Name or service not
// known"): its failures mostly have no errno.
uint32_t LookUp(const std::string& host, int& error, std::string* reason = nullptr);

// The original platform's number of an errno value, or 0 when it had none.
uint32_t WinsockCode(int error);

// The result of Receive besides a count of bytes.
enum : long { kReceiveClosed = 0, kReceiveFailed = -1, kReceiveTimedOut = -2 };

class Socket {
public:
    Socket() = default;
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // A new stream socket; invalid with the errno in `error` on failure.
    static Socket Open(int& error);
    // A socket listening on 127.0.0.1 at `port` (0 for any free port).
    static Socket Listen(uint16_t port, int& error);

    bool Valid() const { return m_fd.load() >= 0; }
    // The local port (a listening socket's after Listen).
    uint16_t LocalPort() const;

    // Connects to address (network order) and port, waiting in slices of
    // sliceMs until connected, failed, or Interrupt was called; 0 or an errno
    // (ECANCELED when interrupted).
    int Connect(uint32_t address, uint16_t port, uint32_t sliceMs = 100);
    // Sends what the kernel takes now (blocking until some is taken); the
    // count sent, or -1 with the errno in `error`. Never raises SIGPIPE.
    long Send(const void* bytes, size_t count, int& error);
    // Waits at most waitMs for bytes; a count, kReceiveClosed,
    // kReceiveTimedOut, or kReceiveFailed with the errno in `error`.
    long Receive(void* bytes, size_t count, uint32_t waitMs, int& error);
    // Waits at most waitMs for a connection; invalid when none came.
    Socket Accept(uint32_t waitMs, int& error);

    // Wakes every wait on this socket from any thread (the connection is
    // shut down; a wait that slept through it ends within a slice); later
    // waits end at once. The socket stays open until its owner closes it.
    void Interrupt();
    bool Interrupted() const { return m_interrupted.load(); }
    // 0 or the errno of close.
    int Close();

private:
    explicit Socket(int fd) : m_fd(fd) {}
    // Waits for `events` on the socket or the interruption; >0 ready, 0 time out, <0 interrupted or failed.
    int Wait(short events, uint32_t waitMs, int& error);

    std::atomic<int>  m_fd{-1};
    std::atomic<bool> m_interrupted{false};
};

}  // namespace plat::net
