#include "support/FaultProxy.h"

#include "core/Journal.h"
#include "support/TestDb.h"

#include <QMap>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace {

enum class Fault { None, CutBefore, CutAfter, FreezeAfter };

bool writeAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

} // namespace

struct FaultProxy::Impl {
    const TestDb* target = nullptr;
    QString targetHost;
    int targetPort = 0;
    int listenFd = -1;
    int port = 0;
    std::thread acceptor;
    std::atomic<bool> stopping{false};

    mutable std::mutex m;
    std::condition_variable thawed;
    int count = 0;              // commands since the last reset
    Fault fault = Fault::None;
    int faultAt = 0;            // count at which the fault fires (0: see faultText)
    QByteArray faultText;       // or: the next statement starting with this text
    bool didFire = false;
    int delayMs = 0;
    bool freezing = false;      // a frozen connection is waiting for thaw()
    std::list<std::thread> pumps;
    std::list<int> openFds;

    void acceptLoop();
    void pump(int client, int server);
    // What to do with one client command (its packet): its number is counted here.
    Fault onCommand(const QByteArray& packet, int* delay);
};

namespace {
// A COM_QUERY packet with a statement that starts with text (case-insensitive):
// its first, or one after it in the same exchange (joined by ";" and a line break).
bool isStatement(const QByteArray& packet, const QByteArray& text)
{
    if (packet.size() <= 4 || packet.at(4) != 0x03) return false;
    const QByteArray sql = packet.mid(5).toLower();
    const QByteArray t = text.toLower();
    return sql.startsWith(t) || sql.contains(";\n" + t);
}
// Follows the server's reply to one command, packet by packet, to tell when
// it is whole: a command of several statements has a result for each, the
// last one without the "more results" flag.
class ReplyEnd {
public:
    explicit ReplyEnd(bool deprecateEof) : m_deprecateEof(deprecateEof) {}
    // Takes the server's bytes; true once the whole reply has come.
    bool take(const char* p, size_t n)
    {
        m_bytes.append(p, qsizetype(n));
        while (!m_done && m_bytes.size() >= 4) {
            const uchar* h = reinterpret_cast<const uchar*>(m_bytes.constData());
            const int len = h[0] | (h[1] << 8) | (h[2] << 16);
            if (m_bytes.size() < 4 + len) break;
            packet(reinterpret_cast<const uchar*>(m_bytes.constData()) + 4, len);
            m_bytes.remove(0, 4 + len);
        }
        return m_done;
    }

private:
    static quint64 lenenc(const uchar*& p)
    {
        const uchar c = *p++;
        if (c < 0xfb) return c;
        const int size = c == 0xfc ? 2 : c == 0xfd ? 3 : 8;
        quint64 v = 0;
        for (int i = 0; i < size; ++i) v |= quint64(p[i]) << (8 * i);
        p += size;
        return v;
    }
    // An OK packet's status flags (header 0x00, or 0xfe ending rows without EOF).
    static int okStatus(const uchar* p)
    {
        ++p;
        lenenc(p);      // affected rows
        lenenc(p);      // last insert id
        return p[0] | (p[1] << 8);
    }
    void ended(int status)
    {
        m_phase = Start;                      // the next statement's result, if any
        m_done = !(status & 0x0008);          // SERVER_MORE_RESULTS_EXIST
    }
    void packet(const uchar* p, int len)
    {
        if (len == 0) return;
        const bool eof = p[0] == 0xfe && len < 9;
        switch (m_phase) {
        case Start:
            if (p[0] == 0xff) m_done = true;
            else if (p[0] == 0x00) ended(okStatus(p));
            else {
                const uchar* q = p;
                m_columns = lenenc(q);
                m_phase = Columns;
            }
            break;
        case Columns:
            if (m_columns > 0) {
                if (--m_columns == 0 && m_deprecateEof) m_phase = Rows;
            } else if (eof) {
                m_phase = Rows;
            }
            break;
        case Rows:
            if (p[0] == 0xff) m_done = true;
            else if (eof) ended(p[3] | (p[4] << 8));
            else if (p[0] == 0xfe && m_deprecateEof && len < 0xffffff) ended(okStatus(p));
            break;
        }
    }
    enum Phase { Start, Columns, Rows };
    bool m_deprecateEof;
    QByteArray m_bytes;
    Phase m_phase = Start;
    quint64 m_columns = 0;
    bool m_done = false;
};

} // namespace

Fault FaultProxy::Impl::onCommand(const QByteArray& packet, int* delay)
{
    std::lock_guard<std::mutex> lock(m);
    ++count;
    *delay = delayMs;
    const bool due = faultText.isEmpty() ? count == faultAt : isStatement(packet, faultText);
    if (fault != Fault::None && due) {
        Fault f = fault;
        fault = Fault::None;
        didFire = true;
        if (f == Fault::FreezeAfter) freezing = true;
        return f;
    }
    return Fault::None;
}

void FaultProxy::Impl::acceptLoop()
{
    while (!stopping) {
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        int c = ::accept(listenFd, nullptr, nullptr);
        if (c < 0) continue;
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(targetPort));
        ::inet_pton(AF_INET, targetHost.toLatin1().constData(), &a.sin_addr);
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(c);
            ::close(s);
            continue;
        }
        int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard<std::mutex> lock(m);
        openFds.push_back(c);
        openFds.push_back(s);
        pumps.emplace_back(&Impl::pump, this, c, s);
    }
}

// Copies bytes both ways. The client's bytes are cut into protocol packets
// (3-byte length, 1-byte sequence number, payload); a packet with sequence
// number 0 after the handshake response starts a new command.
void FaultProxy::Impl::pump(int client, int server)
{
    QByteArray fromClient;
    bool frozen = false;
    // A cut after a command: the command went to the server and the cut comes
    // with its reply, so the server has carried it out before the client can
    // notice anything (and, say, open a new connection that ends this one).
    bool cutOnReply = false;
    std::unique_ptr<ReplyEnd> reply;       // the cut command's reply, until it is whole
    bool handshakeDone = false;
    bool deprecateEof = false;             // the client's capabilities: rows end with OK, not EOF
    char buf[65536];
    auto cut = [&] {
        ::shutdown(client, SHUT_RDWR);
        ::shutdown(server, SHUT_RDWR);
    };
    for (;;) {
        if (stopping) break;
        if (frozen) {
            std::unique_lock<std::mutex> lock(m);
            if (!freezing) {
                frozen = false;         // thawed: carry on where it stopped
            } else {
                lock.unlock();
                // A hung network: nothing moves, but a client that gives up is noticed.
                pollfd p{client, POLLIN, 0};
                if (::poll(&p, 1, 50) > 0) {
                    ssize_t n = ::recv(client, buf, sizeof buf, MSG_PEEK);
                    if (n <= 0) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                continue;
            }
        }
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, 100) <= 0) continue;
        if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = ::recv(server, buf, sizeof buf, 0);
            if (n <= 0) break;
            if (cutOnReply) {
                // Held back from the client, and cut once the server has
                // answered every statement of the command.
                if (reply->take(buf, size_t(n))) break;
                continue;
            }
            if (!writeAll(client, buf, size_t(n))) break;
        }
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) break;
            if (cutOnReply) continue;   // nothing more goes to the server
            fromClient.append(buf, int(n));
            bool stop = false;
            while (fromClient.size() >= 4 && !stop) {
                const uchar* h = reinterpret_cast<const uchar*>(fromClient.constData());
                const int len = h[0] | (h[1] << 8) | (h[2] << 16);
                if (fromClient.size() < 4 + len) break;
                const QByteArray packet = fromClient.left(4 + len);
                fromClient.remove(0, 4 + len);
                const bool quit = len == 1 && h[4] == 0x01;     // COM_QUIT: no exchange to break
                const bool command = handshakeDone && h[3] == 0 && !quit;
                if (!handshakeDone && h[3] >= 1) {
                    handshakeDone = true;
                    if (len >= 4) deprecateEof = (h[4] | (h[5] << 8) | (h[6] << 16) | (uint(h[7]) << 24)) & (1u << 24);
                }
                Fault f = Fault::None;
                int delay = 0;
                if (command) f = onCommand(packet, &delay);
                if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                if (f == Fault::CutBefore) { cut(); stop = true; break; }
                if (!writeAll(server, packet.constData(), size_t(packet.size()))) { stop = true; break; }
                if (f == Fault::CutAfter) {
                    cutOnReply = true;
                    reply = std::make_unique<ReplyEnd>(deprecateEof);
                    break;
                }
                if (f == Fault::FreezeAfter) { frozen = true; break; }
            }
            if (stop) break;
            if (frozen) continue;
        }
    }
    cut();
    std::lock_guard<std::mutex> lock(m);
    ::close(client);
    ::close(server);
    openFds.remove(client);
    openFds.remove(server);
}

FaultProxy::FaultProxy(const TestDb& target) : d(std::make_unique<Impl>())
{
    d->target = &target;
    const QString host = target.hostName();
    const int colon = host.lastIndexOf(':');
    d->targetHost = host.left(colon);
    d->targetPort = host.mid(colon + 1).toInt();

    d->listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(d->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(d->listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(d->listenFd, 64) != 0)
        qFatal("fault proxy: cannot listen on the loopback");
    socklen_t len = sizeof a;
    ::getsockname(d->listenFd, reinterpret_cast<sockaddr*>(&a), &len);
    d->port = ntohs(a.sin_port);
    d->acceptor = std::thread(&Impl::acceptLoop, d.get());
}

FaultProxy::~FaultProxy()
{
    d->stopping = true;
    thaw();
    d->acceptor.join();
    std::list<std::thread> pumps;
    {
        std::lock_guard<std::mutex> lock(d->m);
        for (int fd : d->openFds) ::shutdown(fd, SHUT_RDWR);
        pumps.swap(d->pumps);
    }
    for (auto& t : pumps) t.join();
    ::close(d->listenFd);
}

QString FaultProxy::hostName() const { return QStringLiteral("127.0.0.1:%1").arg(d->port); }

void FaultProxy::configure(db::Connection& conn) const
{
    d->target->configure(conn);
    conn.setParam(QStringLiteral("HostName"), hostName());
}

std::unique_ptr<db::Connection> FaultProxy::connect() const
{
    auto c = std::make_unique<db::Connection>();
    configure(*c);
    c->open();
    return c;
}

int FaultProxy::commands() const
{
    std::lock_guard<std::mutex> lock(d->m);
    return d->count;
}

void FaultProxy::resetCount()
{
    std::lock_guard<std::mutex> lock(d->m);
    d->count = 0;
}

namespace {
void arm(FaultProxy::Impl& d, Fault f, int k, const QByteArray& text = {})
{
    std::lock_guard<std::mutex> lock(d.m);
    d.fault = f;
    d.faultAt = d.count + k;
    d.faultText = text;
    d.didFire = false;
}
}

void FaultProxy::cutAfter(int k) { arm(*d, Fault::CutAfter, k); }
void FaultProxy::cutBefore(int k) { arm(*d, Fault::CutBefore, k); }
void FaultProxy::freezeAfter(int k) { arm(*d, Fault::FreezeAfter, k); }
void FaultProxy::freezeAfterStatement(const QByteArray& start) { arm(*d, Fault::FreezeAfter, 0, start); }

void FaultProxy::thaw()
{
    std::lock_guard<std::mutex> lock(d->m);
    d->freezing = false;
}

void FaultProxy::delayEach(int ms)
{
    std::lock_guard<std::mutex> lock(d->m);
    d->delayMs = ms;
}

void FaultProxy::clear()
{
    std::lock_guard<std::mutex> lock(d->m);
    d->fault = Fault::None;
    d->delayMs = 0;
}

bool FaultProxy::fired() const
{
    std::lock_guard<std::mutex> lock(d->m);
    return d->didFire;
}
