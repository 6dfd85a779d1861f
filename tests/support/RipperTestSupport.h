// Fixtures of the CD ripper's tests: CUE/BIN disc images of known audio, and a CDDB server
// on 127.0.0.1 that answers over HTTP and CDDBP from a script.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "modAKRip32.h"

namespace sonivex::test {

inline constexpr int kBlock = 2352;

// The samples of block `b` of track `t`: every 16-bit value differs by track, block and
// place, so a block read from the wrong address or out of order shows.
inline QByteArray trackAudio(int track, int blocks) {
    QByteArray pcm(blocks * kBlock, '\0');
    auto* s = reinterpret_cast<int16_t*>(pcm.data());
    for (int i = 0; i < blocks * kBlock / 2; ++i) s[i] = int16_t((i * 7 + track * 1013) ^ (i >> 9));
    return pcm;
}

// A CUE/BIN image "<dir>/<name>.cue" + ".bin": one BIN file with the tracks back to back.
// Returns the cue's path.
inline QString makeCdImage(const QString& dir, const QString& name, const QList<int>& trackBlocks) {
    const QString bin = dir + QLatin1Char('/') + name + QStringLiteral(".bin");
    const QString cue = dir + QLatin1Char('/') + name + QStringLiteral(".cue");
    QFile b(bin);
    if (!b.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    QString text = QStringLiteral("FILE \"%1.bin\" BINARY\n").arg(name);
    int start = 0;
    for (int t = 0; t < trackBlocks.size(); ++t) {
        b.write(trackAudio(t + 1, trackBlocks[t]));
        text += QStringLiteral("  TRACK %1 AUDIO\n    INDEX 01 %2:%3:%4\n")
                    .arg(t + 1, 2, 10, QLatin1Char('0'))
                    .arg(start / 75 / 60, 2, 10, QLatin1Char('0'))
                    .arg(start / 75 % 60, 2, 10, QLatin1Char('0'))
                    .arg(start % 75, 2, 10, QLatin1Char('0'));
        start += trackBlocks[t];
    }
    QFile c(cue);
    if (!c.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    c.write(text.toUtf8());
    return cue;
}

// The three-track test disc: 225, 27 and 461 blocks.
inline const QList<int> kTestDisc{225, 27, 461};

// A TCP server on 127.0.0.1 for one test: accepts one connection at a time on its own thread
// and hands it to handle(). A derived server calls start() when it is built and finish()
// before its own members go.
class LocalTestServer {
public:
    LocalTestServer(const LocalTestServer&) = delete;
    LocalTestServer& operator=(const LocalTestServer&) = delete;
    virtual ~LocalTestServer() { finish(); }
    int port() const { return port_; }

protected:
    LocalTestServer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 8);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    void start() { thread_ = std::thread([this] { serve(); }); }
    void finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listen_ >= 0) ::close(listen_);
        listen_ = -1;
    }
    virtual void handle(int fd) = 0;
    static bool sendAll(int fd, const std::string& s) {
        size_t done = 0;
        while (done < s.size()) {
            const ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }
    // A flood: `times` blocks of 64 KB of `fill`; a trickle: `byte` once a second. Both end
    // when the peer goes or the server stops.
    void flood(int fd, char fill, int times = 1600) {
        const std::string block(64 * 1024, fill);
        for (int i = 0; i < times && !stop_; ++i)
            if (!sendAll(fd, block)) return;
    }
    void trickle(int fd, const char* byte) {
        for (int i = 0; i < 600 && !stop_; ++i) {
            if (!sendAll(fd, byte)) return;
            for (int t = 0; t < 20 && !stop_; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::atomic<bool> stop_{false};

private:
    void serve() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            handle(fd);
            ::close(fd);
        }
    }
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// The table of contents of kTestDisc.
inline CdToc testDiscToc() {
    CdToc toc;
    toc.starts = {0, 225, 252};
    toc.leadOut = 713;
    return toc;
}

// A CDDB server for one test: answers "cddb query" and "cddb read" from its script, over
// CDDBP (greeting, hello, proto, query, read, quit) and over HTTP (one command per GET).
class CddbTestServer final : public LocalTestServer {
public:
    // Garbage: answers every request with text that is no CDDB reply. Flood: one endless line
    // (up to 100 MB). Trickle: one byte a second.
    enum class Mode { Match, Several, NoMatch, MissingHeaders, Silent, Garbage, Flood, Trickle };

    explicit CddbTestServer(Mode mode, bool http) : mode_(mode), http_(http) { start(); }
    ~CddbTestServer() override { finish(); }
    // Every command line the server received, in order.
    QStringList received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

    // The titles the server's entry gives; a title may hold "=".
    QStringList titles{QStringLiteral("Opening"), QStringLiteral("A=B Interlude"), QStringLiteral("Finale")};

private:
    std::string entry() const {
        std::string e = "# xmcd\r\n#\r\n";
        if (mode_ != Mode::MissingHeaders) {
            e += "# Track frame offsets:\r\n#\t150\r\n#\t375\r\n#\t402\r\n#\r\n# Disc length: 11 seconds\r\n#\r\n# Revision: 1\r\n";
        }
        e += "# Submitted via: test\r\n#\r\nDISCID=" + discId_ + "\r\nDTITLE=Test Artist / Test Album\r\nDYEAR=1999\r\nDGENRE=Rock\r\n";
        for (int i = 0; i < titles.size(); ++i) e += "TTITLE" + std::to_string(i) + "=" + titles[i].toStdString() + "\r\n";
        e += "EXTD=\r\n";
        for (int i = 0; i < titles.size(); ++i) e += "EXTT" + std::to_string(i) + "=\r\n";
        e += "PLAYORDER=\r\n.\r\n";
        return e;
    }
    std::string answer(const std::string& line) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            received_ << QString::fromStdString(line);
        }
        auto starts = [&line](const char* p) { return line.rfind(p, 0) == 0; };
        if (starts("cddb hello")) return "200 Hello and welcome\r\n";
        if (starts("proto")) return "201 OK, CDDB protocol level now: 6\r\n";
        if (starts("quit")) return "230 Bye\r\n";
        if (starts("cddb query")) {
            std::istringstream in(line.substr(11));
            in >> discId_;
            switch (mode_) {
            case Mode::NoMatch: return "202 No match found\r\n";
            case Mode::Several:
                return "211 Found inexact matches, list follows (until terminating `.')\r\nrock " + discId_ +
                       " Test Artist / Test Album\r\nmisc " + discId_ + " Other Artist / Other Album\r\n.\r\n";
            default: return "200 rock " + discId_ + " Test Artist / Test Album\r\n";
            }
        }
        if (starts("cddb read")) return "210 rock " + discId_ + " CD database entry follows (until terminating `.')\r\n" + entry();
        return "500 Unrecognized command\r\n";
    }
    // Reads one line (without CR LF); false when the peer closed or the server stops.
    bool readLine(int fd, std::string& buffer, std::string& line) {
        for (;;) {
            const size_t nl = buffer.find('\n');
            if (nl != std::string::npos) {
                line = buffer.substr(0, nl);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                buffer.erase(0, nl + 1);
                return true;
            }
            pollfd p{fd, POLLIN, 0};
            if (stop_) return false;
            if (::poll(&p, 1, 50) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer.append(chunk, size_t(n));
        }
    }
    static std::string urlDecode(const std::string& s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+') out += ' ';
            else if (s[i] == '%' && i + 2 < s.size()) {
                out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else out += s[i];
        }
        return out;
    }
    void handle(int fd) override {
        std::string buffer, line;
        if (mode_ == Mode::Silent) {
            // Takes the connection and never answers.
            while (!stop_ && readLine(fd, buffer, line)) {}
            return;
        }
        if (mode_ == Mode::Flood || mode_ == Mode::Trickle) {
            if (http_) {
                while (readLine(fd, buffer, line) && !line.empty()) {}
                sendAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n");
            }
            if (mode_ == Mode::Flood) {
                sendAll(fd, "201 ");
                flood(fd, 'x');
            } else {
                trickle(fd, "2");
            }
            return;
        }
        if (mode_ == Mode::Garbage) {
            if (http_) {
                while (readLine(fd, buffer, line) && !line.empty()) {}
                sendAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nthis is no cddb server\r\n");
            } else {
                sendAll(fd, "this is no cddb server\r\n");
            }
            return;
        }
        if (http_) {
            if (!readLine(fd, buffer, line)) return;
            std::string request = line;
            while (readLine(fd, buffer, line) && !line.empty()) {}
            const size_t q = request.find("cmd=");
            std::string cmd = q == std::string::npos ? "" : request.substr(q + 4);
            cmd = cmd.substr(0, cmd.find_first_of("& "));
            sendAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + answer(urlDecode(cmd)));
            return;
        }
        sendAll(fd, "201 test CDDBP server v1.5 ready\r\n");
        while (readLine(fd, buffer, line)) {
            if (!sendAll(fd, answer(line)) || line.rfind("quit", 0) == 0) return;
        }
    }
    Mode mode_;
    bool http_;
    mutable std::mutex mutex_;
    QStringList received_;
    std::string discId_ = "00000000";
};

// An HTTP server for one test: answers every GET with `body` (status `status`), or stays
// silent, trickles a byte a second or floods (100 MB), and keeps the requests it received.
class HttpTestServer final : public LocalTestServer {
public:
    enum class Mode { Answer, Silent, Trickle, Flood };
    explicit HttpTestServer(Mode mode = Mode::Answer) : mode_(mode) { start(); }
    ~HttpTestServer() override { finish(); }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    // The head of every request (request line and header lines), in order.
    QStringList requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    std::string body;
    int status = 200;

private:
    void handle(int fd) override {
        std::string head;
        char chunk[4096];
        while (!stop_ && head.find("\r\n\r\n") == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return;
            head.append(chunk, size_t(n));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_ << QString::fromStdString(head);
        }
        switch (mode_) {
        case Mode::Answer:
            sendAll(fd, "HTTP/1.0 " + std::to_string(status) + " OK\r\nContent-Type: application/json\r\n\r\n" + body);
            return;
        case Mode::Silent:
            while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return;
        case Mode::Trickle:
            sendAll(fd, "HTTP/1.0 200 OK\r\n\r\n");
            trickle(fd, "{");
            return;
        case Mode::Flood:
            sendAll(fd, "HTTP/1.0 200 OK\r\n\r\n");
            flood(fd, '[');
            return;
        }
    }
    Mode mode_;
    mutable std::mutex mutex_;
    QStringList requests_;
};

}  // namespace sonivex::test
