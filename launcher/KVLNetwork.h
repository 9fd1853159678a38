#pragma once
// The launcher's small HTTP/1.0 client: one GET at a time, each run on a
// worker thread of the client's own, polled from the UI thread. The reply's
// body is handed over in chunks: once more than 131072 bytes are held the
// worker pauses until ConsumeBuffer. Failures are logged and leave state 8.
//
// Transaction states: 0 idle or complete (the server closed), 1 clearing,
// 2 queued or connecting, 3 sending, 4 receiving the header, 5 receiving the
// body, 7 cancelled, 8 failed.
//
// A request address is a host, optionally ":" and a port, then the path and
// query ("host:8080/update?x=1"); with no "/" the path is "/". An address
// holding a byte outside the host or path characters sends nothing and fails
// the transaction: it would otherwise add lines to the request.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class RV3Buffer;
namespace plat::net {
class Socket;
}

class KVLNetwork {
public:
    enum State : int {
        STATE_IDLE = 0, STATE_CLEARING = 1, STATE_CONNECTING = 2, STATE_SENDING = 3, STATE_HEADER = 4,
        STATE_BODY = 5, STATE_CANCELLED = 7, STATE_FAILED = 8
    };
    static constexpr uint32_t kBufferLimit = 0x20000;

    KVLNetwork();
    // Cancels a running transaction, wakes its worker and joins it.
    ~KVLNetwork();
    KVLNetwork(const KVLNetwork&) = delete;
    KVLNetwork& operator=(const KVLNetwork&) = delete;

    bool Startup();
    bool Shutdown();

    // Starts a GET of the address, cancelling a running one first; false
    // when no worker could be started.
    bool Get(const std::string& address);
    // Clears the last reply; only while no transaction runs.
    void Reset();
    // Cancels a running transaction (state 7) and releases a paused worker.
    void Abort();

    int  State() const { return m_state.load(); }
    bool IsFinished() const;
    bool IsPaused() const { return m_paused.load(); }
    // 0 until the header is complete.
    int StatusCode();
    // The share of the body received (0 without a Content-Length); either output may be null.
    float Progress(int32_t* received, uint32_t* length);
    // The bytes held, up to the first 0 byte.
    std::string ReplyText() const;
    const uint8_t* Data() const;
    int32_t        Position() const;
    // Hands the bytes held back to the worker, which fills the buffer afresh.
    void ConsumeBuffer();

    // The host and the request bytes of the last Get.
    const std::string& Host() const { return m_host; }
    const std::string& RequestText() const { return m_request; }
    uint16_t port = 0;

    // True for an address the request line and Host header can carry as it is.
    static bool IsSafeAddress(const std::string& address);

private:
    static void RunTransaction(KVLNetwork* self, uint32_t transaction);
    void Transact(uint32_t transaction);
    // Sends the request and receives the reply on a connected socket.
    void Exchange(uint32_t transaction, plat::net::Socket& socket);
    // False once a newer transaction has started or this one was cancelled.
    bool Current(uint32_t transaction) const;
    bool SplitUrl(const std::string& address, std::string& path);
    void ClearReply();
    void ParseResponse();
    // Stores count received bytes; in the header state looks for its end.
    void TakeBytes(const char* bytes, long count);
    void FindHeaderEnd();
    void Fail(uint32_t transaction, const std::string& message);
    void JoinWorker();
    // Clears paused and wakes a worker waiting on it.
    void Resume();
    void InterruptLive();

    bool                       m_started = false;
    std::atomic<int>           m_state{STATE_IDLE};
    std::unique_ptr<RV3Buffer> m_buffer;
    std::atomic<bool>          m_dataArrived{false};
    std::atomic<bool>          m_paused{false};
    uint32_t                   m_bufferLimit = kBufferLimit;
    std::string                m_headerText;
    bool                       m_headerParsed = false;
    std::atomic<int32_t>       m_bodyReceived{0};
    uint32_t                   m_contentLength = 0;
    uint32_t                   m_statusCode = 0;
    std::string                m_host;
    std::string                m_request;
    uint32_t                   m_address;
    std::atomic<int>           m_workerCount{0};

    // Where the search for the header's end goes on, so a long header costs
    // its length, not its length squared.
    int32_t               m_headerSearchFrom = 0;
    // The buffer's cursor as the UI thread may read it while the worker writes.
    std::atomic<int32_t>  m_held{0};
    uint16_t              m_requestPort = 0;
    std::atomic<uint32_t> m_transaction{0};
    std::thread           m_worker;
    // The live socket, so that a cancel from the UI thread can wake a worker
    // that waits on a silent server.
    std::mutex         m_liveLock;
    std::mutex              m_pauseLock;
    std::condition_variable m_resumed;
    plat::net::Socket* m_live = nullptr;
};
