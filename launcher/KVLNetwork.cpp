/*
 * Runs one HTTP GET at a time on a worker thread while the caller polls state, progress and data.
 * Get joins the previous worker, builds the request and starts Transact, which resolves the host,
 * connects and lets Exchange send and receive; TakeBytes stores what arrives and FindHeaderEnd
 * separates header from body. The two threads meet in atomics, above all the state and the
 * transaction number, by which a worker sees that it was cancelled or overtaken. One lock guards
 * the pointer to the live socket, another the pause. A paused worker goes on only after
 * ConsumeBuffer, Abort or a new Get.
 */
#include "KVLNetwork.h"

#include <chrono>
#include <cstring>

#include "platform/CrashReport.h"
#include "platform/Net.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3Buffer.h"

namespace {

constexpr int32_t  kReadSize = 128;
constexpr int32_t  kGrowStep = 1024;
// How long a receive waits before the worker looks at its state again.
constexpr uint32_t kReceiveWaitMs = 100;

bool IsHostByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool IsPathByte(char c) { return c > 32 && c < 127; }

// The original's messages carry the original platform's error numbers.
uint32_t Code(int error) {
    // An error without a Winsock equivalent comes back as 0 and is reported under its own number
    // instead.
    const uint32_t code = plat::net::WinsockCode(error);
    return code ? code : static_cast<uint32_t>(error);
}

std::string SocketMessage(int error) {
    struct Entry {
        uint32_t    code;
        const char* text;
    };
    static constexpr Entry kTexts[] = {
        {10050, "Error Creating Socket - Network subsystem failed.\n"},
        {10047, "Error Creating Socket - Address family not supported.\n"},
        {10036, "Error Creating Socket - Blocking call in progress."},
        {10024, "Error Creating Socket - No more socket descriptors available.\n"},
        {10055, "Error Creating Socket - No buffer space available.\n"},
        {10043, "Error Creating Socket - Protocol not supported.\n"},
        {10041, "Error Creating Socket - Protocol wrong for socket.\n"},
        {10044, "Error Creating Socket - Socket type not supported.\n"},
    };
    const uint32_t code = plat::net::WinsockCode(error);
    for (const Entry& entry : kTexts)
        if (entry.code == code) return entry.text;
    return FormatString("Error Creating Socket - Unknown error (%u)\n", code ? code : static_cast<uint32_t>(error));
}

// The log line without the message's own line feed, which WriteLog supplies.
void Log(std::string message) {
    // Only one trailing line feed is removed; a text without one passes unchanged.
    if (!message.empty() && message.back() == '\n') message.pop_back();
    WriteLog(message);
}

// Splits "name[:port]"; false for a port outside 1-65535 or a stray byte.
bool SplitHost(const std::string& host, std::string& name, uint16_t& port) {
    const size_t colon = host.find(':');
    // Without a colon the position is npos, and substr then takes the whole string as the name.
    name = host.substr(0, colon);
    if (name.empty()) return false;
    for (char c : name)
        if (!IsHostByte(c)) return false;
    // Port 0 tells the caller that none was given. It cannot be confused with a written port,
    // because "host:0" is refused below.
    port = 0;
    if (colon == std::string::npos) return true;
    const std::string digits = host.substr(colon + 1);
    // Five digits at most keep the value under 100000, so the sum cannot overflow; "host:70000"
    // gets through here and fails the range check. "host:" fails for having no digits.
    if (digits.empty() || digits.size() > 5) return false;
    uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

KVLNetwork::KVLNetwork() : m_address(plat::net::kNoAddress) {
    Startup();
    m_buffer = std::make_unique<RV3Buffer>();
    m_buffer->Allocate(kGrowStep, 0);
}

// The order matters: the worker uses this object and the network library, so it must have ended
// before either goes away.
KVLNetwork::~KVLNetwork() {
    Abort();
    JoinWorker();
    Shutdown();
}

bool KVLNetwork::Startup() {
    if (m_started) return true;
    m_started = plat::net::Startup();
    return m_started;
}

bool KVLNetwork::Shutdown() {
    if (!m_started) return true;
    // A failed cleanup leaves the started flag set, so a later Shutdown tries again.
    m_started = !plat::net::Cleanup();
    return !m_started;
}

bool KVLNetwork::IsSafeAddress(const std::string& address) {
    const size_t slash = address.find('/');
    std::string name;
    uint16_t    port = 0;
    if (!SplitHost(address.substr(0, slash), name, port)) return false;
    if (slash == std::string::npos) return true;
    for (size_t i = slash; i < address.size(); ++i)
        if (!IsPathByte(address[i])) return false;
    return true;
}

// Fills the host and path even for an address it then rejects, so Host() names the refused one.
// "host:8080/update?x=1" gives host "host:8080" and path "/update?x=1".
bool KVLNetwork::SplitUrl(const std::string& address, std::string& path) {
    const size_t slash = address.find('/');
    m_host = address.substr(0, slash);
    path = slash == std::string::npos ? std::string("/") : address.substr(slash);
    return IsSafeAddress(address);
}

void KVLNetwork::JoinWorker() {
    InterruptLive();
    if (m_worker.joinable()) m_worker.join();
}

// The lock keeps the socket alive during the call: Transact clears the pointer under the same lock
// before it closes the socket, which is a local of its own.
void KVLNetwork::InterruptLive() {
    std::lock_guard<std::mutex> hold(m_liveLock);
    if (m_live) m_live->Interrupt();
}

bool KVLNetwork::Get(const std::string& address) {
    if (m_state != STATE_IDLE) Abort();
    // The previous worker has been woken; it ends within a receive slice, and
    // none is left to write into the next transaction.
    JoinWorker();
    // From here on no worker runs, so the host and request, which a worker reads without a lock,
    // may be rewritten.
    std::string path;
    const bool safe = SplitUrl(address, path);
    if (!safe) {
        m_request.clear();
        ++m_transaction;
        ClearReply();
        Log("Refused a request address holding a byte a request line cannot carry.\n");
        m_state = STATE_FAILED;
        return false;
    }
    // The Host line carries the port only when the address names one. HTTP/1.0 without keep-alive
    // has the server close the connection after the reply, and Exchange takes that close as the
    // end of the transaction.
    m_request = "GET " + path + " HTTP/1.0\r\nContent-type: text\r\nHost: " + m_host +
                "\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n\r\n";
    m_state = STATE_CONNECTING;
    // The worker gets its own copy of the number; once the member moves on, Current turns false
    // for it.
    const uint32_t transaction = ++m_transaction;
    // The thread constructor throws when the system can start no more threads. Assigning to a
    // thread that is still joinable would end the program, hence the join above even after a
    // finished transaction.
    try {
        m_worker = std::thread(&KVLNetwork::RunTransaction, this, transaction);
    } catch (const std::system_error&) {
        m_state = STATE_FAILED;
        return false;
    }
    return true;
}

// Called by the worker as its transaction starts, or by the caller after the worker was joined, so
// two threads never clear at once.
void KVLNetwork::ClearReply() {
    m_buffer->Seek(0, 0);
    m_buffer->Clear();
    m_held = 0;
    m_dataArrived = false;
    m_bodyReceived = 0;
    m_contentLength = 0;
    m_statusCode = 0;
    m_headerText.clear();
    m_headerParsed = false;
    m_headerSearchFrom = 0;
    m_paused = false;
}

void KVLNetwork::Reset() {
    // A worker still running would write into the cleared reply.
    if (m_worker.joinable()) {
        Abort();
        JoinWorker();
    }
    ClearReply();
    m_state = STATE_IDLE;
}

// A transaction that has already completed, failed or been cancelled keeps its state. The worker
// is released from both places where it may wait: the pause and the socket.
void KVLNetwork::Abort() {
    const int state = m_state;
    if (state != STATE_IDLE && state != STATE_CANCELLED && state != STATE_FAILED) m_state = STATE_CANCELLED;
    Resume();
    InterruptLive();
}

// A server that closes without sending a byte leaves the state idle but this false. A cancelled
// transaction counts as finished if data had arrived; a failed one never does, so callers must
// also look at State().
bool KVLNetwork::IsFinished() const {
    const int state = m_state;
    return m_dataArrived && (state == STATE_IDLE || state == STATE_CANCELLED);
}

int KVLNetwork::StatusCode() {
    // The worker writes the header text during this state and changes the state only afterwards,
    // so the text is not read while it is being filled.
    if (m_state == STATE_HEADER) return 0;
    ParseResponse();
    return static_cast<int>(m_statusCode);
}

float KVLNetwork::Progress(int32_t* received, uint32_t* length) {
    if (m_state == STATE_HEADER) return 0.0f;
    ParseResponse();
    const int32_t body = m_bodyReceived;
    if (received) *received = body;
    if (length) *length = m_contentLength;
    // With 50000 of 200000 bytes received this is 0.25. Bytes already consumed still count, as
    // ConsumeBuffer leaves the body total alone.
    return m_contentLength == 0 ? 0.0f : static_cast<float>(body) / static_cast<float>(m_contentLength);
}

std::string KVLNetwork::ReplyText() const {
    const char* bytes = reinterpret_cast<const char*>(Data());
    return std::string(bytes, strnlen(bytes, static_cast<size_t>(m_buffer->GetSize())));
}

const uint8_t* KVLNetwork::Data() const { return m_buffer->GetBuffer(); }

int32_t KVLNetwork::Position() const { return m_held; }

// The buffer's cursor has no lock, so call this only while the worker is paused or has ended.
// Bytes not yet copied out are overwritten by the next receive.
void KVLNetwork::ConsumeBuffer() {
    m_buffer->Seek(0, 0);
    m_held = 0;
    Resume();
}

void KVLNetwork::Resume() {
    {
        // Clearing the flag under the lock keeps the wake-up from falling between the worker's
        // test of the flag and its wait.
        std::lock_guard<std::mutex> hold(m_pauseLock);
        m_paused = false;
    }
    m_resumed.notify_all();
}

// Reads the header once per reply. While the text is still empty nothing is marked as parsed, so a
// later call tries again.
void KVLNetwork::ParseResponse() {
    if (m_headerParsed || m_headerText.empty()) return;
    size_t start = 0;
    for (;;) {
        const size_t end = m_headerText.find('\n', start);
        std::string line = m_headerText.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The blank line that ends the header is a lone carriage return here; any line of five
        // characters or fewer stops the loop.
        if (line.size() <= 5) break;
        // Upper case makes the header names match however the server writes them.
        for (char& c : line)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // The code starts at offset 9: in "HTTP/1.0 200 OK" the number read there is 200.
        if (line.compare(0, 4, "HTTP") == 0)
            m_statusCode = line.size() > 9 ? static_cast<uint32_t>(std::atol(line.c_str() + 9)) : 0;
        const size_t name = line.find("CONTENT-LENGTH:");
        if (name != std::string::npos) m_contentLength = static_cast<uint32_t>(std::atol(line.c_str() + name + 15));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    m_headerParsed = true;
}

// Compares numbers only. A cancel keeps the number, so callers that must stop on one test the
// state as well.
bool KVLNetwork::Current(uint32_t transaction) const { return m_transaction == transaction; }

void KVLNetwork::Fail(uint32_t transaction, const std::string& message) {
    if (!Current(transaction)) return;
    int state = m_state;
    // A failed exchange reloads the state, so a cancel arriving in between ends the loop and is
    // neither overwritten nor logged as a failure.
    while (state != STATE_CANCELLED)
        if (m_state.compare_exchange_weak(state, STATE_FAILED)) {
            Log(message);
            return;
        }
}

void KVLNetwork::RunTransaction(KVLNetwork* self, uint32_t transaction) {
    plat::crash::PrepareThread();
    ++self->m_workerCount;
    self->Transact(transaction);
    --self->m_workerCount;
}

// Looks for the blank line, then keeps the header as text and moves the body bytes behind it to
// the front. With a 200-byte header and full 128-byte reads, the first search fails and the next
// starts at 125; the second finds the end at 196 and leaves 56 body bytes.
void KVLNetwork::FindHeaderEnd() {
    const char* bytes = reinterpret_cast<const char*>(m_buffer->GetBuffer());
    const int32_t held = m_buffer->Tell();
    int32_t e = m_headerSearchFrom;
    for (; e + 4 <= held; ++e)
        if (std::memcmp(bytes + e, "\r\n\r\n", 4) == 0) break;
    if (e + 4 > held) {
        // Up to three bytes of the terminator may already be held, so the next search steps back
        // that far.
        m_headerSearchFrom = held > 3 ? held - 3 : 0;
        return;
    }
    m_headerText.assign(bytes, static_cast<size_t>(e + 4));
    const int32_t rest = held - (e + 4);
    uint8_t* data = m_buffer->GetBuffer();
    // Source and target can overlap, which memmove allows and memcpy does not.
    std::memmove(data, data + e + 4, static_cast<size_t>(rest));
    data[rest] = 0;
    m_buffer->Seek(0, rest);
    m_held = rest;
    m_bodyReceived = rest;
    // A cancel from the UI thread wins over the worker's own step.
    int expected = STATE_HEADER;
    m_state.compare_exchange_strong(expected, STATE_BODY);
}

void KVLNetwork::TakeBytes(const char* bytes, long count) {
    m_dataArrived = true;
    const int32_t at = m_buffer->Tell();
    // One byte beyond the data always stays for the 0 that ends it.
    while (m_buffer->GetSize() < at + count + 1) m_buffer->Grow(kGrowStep);
    std::memcpy(m_buffer->GetBuffer() + at, bytes, static_cast<size_t>(count));
    m_buffer->GetBuffer()[at + count] = 0;
    m_buffer->Seek(0, at + static_cast<int32_t>(count));
    // Published after the bytes and their closing 0 are in place, so a reader of Position never
    // counts bytes not yet written.
    m_held = at + static_cast<int32_t>(count);
    if (m_state == STATE_HEADER)
        FindHeaderEnd();
    else
        m_bodyReceived += static_cast<int32_t>(count);
    // Checked after storing, so the buffer may pass the limit by one read: at most 131072 + 128
    // bytes.
    if (static_cast<uint32_t>(m_held.load()) > m_bufferLimit) m_paused = true;
}

void KVLNetwork::Transact(uint32_t transaction) {
    m_address = plat::net::kNoAddress;
    if (!Startup()) {
        if (Current(transaction)) m_state = STATE_FAILED;
        return;
    }
    if (!Current(transaction)) return;
    // Never idle in between: an idle state without data reads as a server
    // that closed without a reply.
    m_state = STATE_CLEARING;
    ClearReply();
    m_state = STATE_CONNECTING;

    int error = 0;
    plat::net::Socket socket = plat::net::Socket::Open(error);
    if (!socket.Valid()) {
        Fail(transaction, SocketMessage(error));
        return;
    }
    {
        std::lock_guard<std::mutex> hold(m_liveLock);
        m_live = &socket;
        // A cancel that came before the socket was known still stops it.
        if (!Current(transaction) || m_state == STATE_CANCELLED) socket.Interrupt();
    }
    std::string name;
    uint16_t    port = 0;
    // The result needs no check, since Get starts a worker only for a host that has passed this
    // same split.
    SplitHost(m_host, name, port);
    // A port in the address wins over the public member, which serves addresses without one.
    if (port == 0) port = this->port;
    // A dotted address is used directly; only other names go to the resolver.
    m_address = plat::net::ParseDotted(name);
    std::string why = "no address";
    if (m_address == plat::net::kNoAddress) m_address = plat::net::LookUp(name, error, &why);
    if (m_address == plat::net::kNoAddress) {
        // The resolver's words: its failures have no number of the system's.
        Fail(transaction, "Error finding address of " + name + ": " + why + "\n");
    } else if (Current(transaction) && m_state != STATE_CANCELLED) {
        m_state = STATE_CONNECTING;
        error = socket.Connect(m_address, port);
        if (error != 0)
            Fail(transaction, FormatString("Error connecting to server (Err: %u, IP: %u, Port:%u)\n", Code(error),
                                           m_address, static_cast<uint32_t>(port)));
        else
            Exchange(transaction, socket);
    }
    {
        // Must come before Close, so that no cancel interrupts a socket already closed.
        std::lock_guard<std::mutex> hold(m_liveLock);
        m_live = nullptr;
    }
    error = socket.Close();
    if (error != 0 && Current(transaction)) Log(FormatString("Error receiving data (%u)\n", Code(error)));
}

void KVLNetwork::Exchange(uint32_t transaction, plat::net::Socket& socket) {
    if (!Current(transaction) || m_state == STATE_CANCELLED) return;
    m_state = STATE_SENDING;
    std::string request = m_request;
    int error = 0;
    while (!request.empty() && m_state == STATE_SENDING && Current(transaction)) {
        const long sent = socket.Send(request.data(), request.size(), error);
        if (sent < 1) {
            Fail(transaction, FormatString("Error sending data (%u)\n", Code(error)));
            return;
        }
        // A send may take only part of the request; the rest stays for the next round, and a
        // cancel ends the loop between rounds.
        request.erase(0, static_cast<size_t>(sent));
    }
    if (m_state != STATE_SENDING || !Current(transaction)) return;
    m_state = STATE_HEADER;
    char bytes[kReadSize];
    for (;;) {
        const int state = m_state;
        if ((state != STATE_HEADER && state != STATE_BODY) || !Current(transaction)) return;
        if (m_paused) {
            // Woken as soon as the buffer is consumed, else looked at again after 25 ms.
            std::unique_lock<std::mutex> hold(m_pauseLock);
            m_resumed.wait_for(hold, std::chrono::milliseconds(25), [&] { return !m_paused || !Current(transaction); });
            continue;
        }
        const long got = socket.Receive(bytes, sizeof bytes, kReceiveWaitMs, error);
        if (got == plat::net::kReceiveTimedOut) continue;
        // A worker that was cancelled or overtaken writes nothing more.
        if (!Current(transaction) || m_state == STATE_CANCELLED) return;
        if (got > 0) {
            TakeBytes(bytes, got);
        } else if (got == plat::net::kReceiveClosed) {
            // The exchange lets a cancel that came first stand. A close before the header's blank
            // line also ends idle, and StatusCode then stays 0.
            int expected = m_state;
            if (expected == STATE_HEADER || expected == STATE_BODY)
                m_state.compare_exchange_strong(expected, STATE_IDLE);
            return;
        } else {
            Fail(transaction, FormatString("Error receiving data (%u)\n", Code(error)));
            return;
        }
    }
}
