#include "platform/Net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace plat::net {

namespace {

// A wait never sleeps longer than this between looks at the interruption.
constexpr uint32_t kSliceMs = 100;

}  // namespace

bool Startup() { return true; }
bool Cleanup() { return true; }

uint32_t ParseDotted(const std::string& host) {
    in_addr parsed{};
    if (host.empty() || inet_pton(AF_INET, host.c_str(), &parsed) != 1) return kNoAddress;
    return parsed.s_addr;
}

uint32_t LookUp(const std::string& host, int& error, std::string* reason) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (result != 0 || !found) {
        error = result == EAI_SYSTEM ? errno : EHOSTUNREACH;
        if (reason) *reason = result == EAI_SYSTEM ? std::string(std::strerror(error)) : std::string(gai_strerror(result));
        if (found) freeaddrinfo(found);
        return kNoAddress;
    }
    const uint32_t address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return address;
}

uint32_t WinsockCode(int error) {
    struct Pair {
        int      error;
        uint32_t code;
    };
    static constexpr Pair kCodes[] = {
        {EINTR, 10004},          {EBADF, 10009},        {EACCES, 10013},       {EFAULT, 10014},
        {EINVAL, 10022},         {EMFILE, 10024},       {ENFILE, 10024},       {EWOULDBLOCK, 10035},
        {EINPROGRESS, 10036},    {EALREADY, 10037},     {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},
        {EMSGSIZE, 10040},       {EPROTOTYPE, 10041},   {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
        {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},  {EPFNOSUPPORT, 10046}, {EAFNOSUPPORT, 10047},
        {EADDRINUSE, 10048},     {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},    {ENETUNREACH, 10051},
        {ENETRESET, 10052},      {ECONNABORTED, 10053}, {ECONNRESET, 10054},   {ENOBUFS, 10055},
        {ENOMEM, 10055},         {EISCONN, 10056},      {ENOTCONN, 10057},     {EPIPE, 10058},
        {ESHUTDOWN, 10058},      {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061}, {EHOSTDOWN, 10064},
        {EHOSTUNREACH, 10065},
    };
    for (const Pair& pair : kCodes)
        if (pair.error == error) return pair.code;
    return 0;
}

Socket::~Socket() { Close(); }

Socket::Socket(Socket&& other) noexcept : m_fd(other.m_fd.exchange(-1)), m_interrupted(other.m_interrupted.load()) {}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.m_fd.exchange(-1);
        m_interrupted = other.m_interrupted.load();
    }
    return *this;
}

Socket Socket::Open(int& error) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) error = errno;
    return Socket(fd);
}

Socket Socket::Listen(uint16_t port, int& error) {
    Socket listener = Open(error);
    if (!listener.Valid()) return listener;
    const int fd = listener.m_fd;
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 || listen(fd, 16) != 0) {
        error = errno;
        listener.Close();
    }
    return listener;
}

uint16_t Socket::LocalPort() const {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
    return ntohs(local.sin_port);
}

int Socket::Wait(short events, uint32_t waitMs, int& error) {
    uint32_t left = waitMs;
    for (;;) {
        if (m_interrupted) {
            error = ECANCELED;
            return -1;
        }
        const uint32_t slice = std::min(left, kSliceMs);
        pollfd entry{m_fd, events, 0};
        const int ready = poll(&entry, 1, static_cast<int>(slice));
        if (ready < 0 && errno != EINTR) {
            error = errno;
            return -1;
        }
        if (ready > 0) return m_interrupted ? (error = ECANCELED, -1) : 1;
        left -= slice;
        if (left == 0) return 0;
    }
}

int Socket::Connect(uint32_t address, uint16_t port, uint32_t sliceMs) {
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = address;
    // Connected without blocking, so that a cancel need not wait for the
    // system's connect time-out.
    const int flags = fcntl(m_fd, F_GETFL);
    fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
    int error = 0;
    if (connect(m_fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        error = errno;
        while (error == EINPROGRESS || error == EINTR) {
            const int ready = Wait(POLLOUT, sliceMs, error);
            if (ready < 0) break;
            if (ready == 0) continue;
            socklen_t length = sizeof error;
            if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
            break;
        }
    }
    fcntl(m_fd, F_SETFL, flags);
    return error;
}

long Socket::Send(const void* bytes, size_t count, int& error) {
    for (;;) {
        const ssize_t sent = send(m_fd, bytes, count, MSG_NOSIGNAL);
        if (sent >= 0) return sent;
        if (errno != EINTR) break;
    }
    error = errno;
    return -1;
}

long Socket::Receive(void* bytes, size_t count, uint32_t waitMs, int& error) {
    for (;;) {
        const ssize_t got = recv(m_fd, bytes, count, MSG_DONTWAIT);
        if (got >= 0) return m_interrupted ? (error = ECANCELED, kReceiveFailed) : got;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) break;
        const int ready = Wait(POLLIN, waitMs, error);
        if (ready < 0) return kReceiveFailed;
        if (ready == 0) return kReceiveTimedOut;
    }
    error = errno;
    return kReceiveFailed;
}

Socket Socket::Accept(uint32_t waitMs, int& error) {
    const int ready = Wait(POLLIN, waitMs, error);
    if (ready <= 0) return Socket();
    const int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) error = errno;
    return Socket(fd);
}

void Socket::Interrupt() {
    m_interrupted = true;
    const int fd = m_fd.load();
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

int Socket::Close() {
    const int fd = m_fd.exchange(-1);
    if (fd < 0) return 0;
    return close(fd) == 0 ? 0 : errno;
}

}  // namespace plat::net
