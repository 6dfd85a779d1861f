// HTTPS fixtures of the ripper's lookup tests: certificates made at run time by the openssl
// tool (two CAs, server certificates for chosen names), the CA trusted through SSL_CERT_FILE
// for the test's process, and an HTTPS server on 127.0.0.1 that answers, trickles or floods.
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <pthread.h>
#include <sys/time.h>

#include <csignal>

#include <memory>
#include <mutex>
#include <string>

#include "RipperTestSupport.h"

namespace sonivex::test {

// A folder of test certificates. ca.pem is the trusted CA; other-ca.pem a CA nobody trusts.
// Server certificates are made on request, each with its own key.
class TestCertificates {
public:
    TestCertificates() {
        if (!dir_.isValid()) {
            error_ = "no temporary folder";
            return;
        }
        writeFile(QStringLiteral("openssl.cnf"),
                  "[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = unused\n"
                  "[ca_ext]\nbasicConstraints = critical, CA:TRUE\nkeyUsage = critical, keyCertSign, cRLSign\n"
                  "subjectKeyIdentifier = hash\n");
        makeCa(QStringLiteral("ca"), QStringLiteral("/CN=Sonivex Test CA")) &&
            makeCa(QStringLiteral("other-ca"), QStringLiteral("/CN=Untrusted Test CA"));
    }
    // "" when every certificate so far was made; else the openssl tool's complaint.
    const std::string& error() const { return error_; }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Makes "<name>.pem" and "<name>.key": a server certificate for the subject alternative
    // names `altNames` ("DNS:localhost,IP:127.0.0.1"), issued by `ca` ("ca" or "other-ca").
    bool makeServer(const QString& name, const QString& altNames, const QString& ca = QStringLiteral("ca")) {
        writeFile(name + QStringLiteral(".ext"),
                  "[server_ext]\nbasicConstraints = CA:FALSE\nkeyUsage = critical, digitalSignature\n"
                  "extendedKeyUsage = serverAuth\nauthorityKeyIdentifier = keyid\nsubjectAltName = " +
                      altNames.toUtf8() + "\n");
        return openssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-config"), path(QStringLiteral("openssl.cnf")),
                        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=") + name, QStringLiteral("-keyout"), path(name + QStringLiteral(".key")),
                        QStringLiteral("-out"), path(name + QStringLiteral(".csr"))}) &&
               openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path(name + QStringLiteral(".csr")),
                        QStringLiteral("-CA"), path(ca + QStringLiteral(".pem")), QStringLiteral("-CAkey"),
                        path(ca + QStringLiteral(".key")), QStringLiteral("-set_serial"), QString::number(++serial_),
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), path(name + QStringLiteral(".ext")),
                        QStringLiteral("-extensions"), QStringLiteral("server_ext"), QStringLiteral("-out"),
                        path(name + QStringLiteral(".pem"))});
    }

private:
    bool makeCa(const QString& name, const QString& subject) {
        return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-new"), QStringLiteral("-config"),
                        path(QStringLiteral("openssl.cnf")), QStringLiteral("-extensions"), QStringLiteral("ca_ext"),
                        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-subj"), subject,
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-keyout"), path(name + QStringLiteral(".key")),
                        QStringLiteral("-out"), path(name + QStringLiteral(".pem"))});
    }
    bool openssl(const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), args);
        p.closeWriteChannel();
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            error_ = "openssl " + args.join(QLatin1Char(' ')).toStdString() + ": " + p.readAll().toStdString();
            return false;
        }
        return true;
    }
    void writeFile(const QString& name, const QByteArray& text) {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) error_ = "cannot write " + name.toStdString();
    }
    QTemporaryDir dir_;
    std::string error_;
    int serial_ = 100;
};

// Trusts only `caFile` (SSL_CERT_FILE; SSL_CERT_DIR an empty folder) while it lives.
class TrustOnly {
public:
    explicit TrustOnly(const QString& caFile)
        : oldFile_(qgetenv("SSL_CERT_FILE")), oldDir_(qgetenv("SSL_CERT_DIR")),
          hadFile_(qEnvironmentVariableIsSet("SSL_CERT_FILE")), hadDir_(qEnvironmentVariableIsSet("SSL_CERT_DIR")) {
        qputenv("SSL_CERT_FILE", caFile.toLocal8Bit());
        qputenv("SSL_CERT_DIR", emptyDir_.path().toLocal8Bit());
    }
    ~TrustOnly() {
        restore("SSL_CERT_FILE", hadFile_, oldFile_);
        restore("SSL_CERT_DIR", hadDir_, oldDir_);
    }
    TrustOnly(const TrustOnly&) = delete;
    TrustOnly& operator=(const TrustOnly&) = delete;

private:
    static void restore(const char* name, bool had, const QByteArray& value) {
        if (had) qputenv(name, value);
        else qunsetenv(name);
    }
    QTemporaryDir emptyDir_;
    QByteArray oldFile_, oldDir_;
    bool hadFile_, hadDir_;
};

// An HTTPS server for one test: presents `<name>.pem` of a TestCertificates folder and answers
// every GET with `body` (status `status`), or trickles a byte a second, or floods (100 MB)
// after its head. Keeps the request heads and the names clients sent as SNI.
class TlsHttpServer final : public LocalTestServer {
public:
    enum class Mode { Answer, Trickle, Flood };
    TlsHttpServer(const TestCertificates& certificates, const QString& name, Mode mode = Mode::Answer) : mode_(mode) {
        context_.reset(SSL_CTX_new(TLS_server_method()));
        const QByteArray cert = certificates.path(name + QStringLiteral(".pem")).toLocal8Bit();
        const QByteArray key = certificates.path(name + QStringLiteral(".key")).toLocal8Bit();
        ready_ = context_ && SSL_CTX_use_certificate_file(context_.get(), cert.constData(), SSL_FILETYPE_PEM) == 1 &&
                 SSL_CTX_use_PrivateKey_file(context_.get(), key.constData(), SSL_FILETYPE_PEM) == 1;
        start();
    }
    ~TlsHttpServer() override { finish(); }
    bool ready() const { return ready_; }
    QString address(const QString& host = QStringLiteral("localhost")) const {
        return QStringLiteral("https://%1:%2").arg(host).arg(port());
    }
    QStringList requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    QStringList serverNames() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return serverNames_;
    }
    std::string body;
    int status = 200;

private:
    struct SslDeleter {
        void operator()(SSL* s) const { SSL_free(s); }
    };
    struct ContextDeleter {
        void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
    };
    bool write(SSL* ssl, const std::string& s) { return s.empty() || SSL_write(ssl, s.data(), int(s.size())) > 0; }
    void handle(int fd) override {
        if (!ready_) return;
        // A blocking socket with short timeouts, so a client that gives up never holds the
        // server thread; writes to a client that left fail instead of raising SIGPIPE.
        timeval limit{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        std::unique_ptr<SSL, SslDeleter> ssl(SSL_new(context_.get()));
        SSL_set_fd(ssl.get(), fd);
        if (SSL_accept(ssl.get()) != 1) {
            ERR_clear_error();
            return;
        }
        const char* sni = SSL_get_servername(ssl.get(), TLSEXT_NAMETYPE_host_name);
        std::string head;
        char chunk[4096];
        while (!stop_ && head.find("\r\n\r\n") == std::string::npos) {
            const int n = SSL_read(ssl.get(), chunk, int(sizeof chunk));
            if (n <= 0) return;
            head.append(chunk, size_t(n));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_ << QString::fromStdString(head);
            serverNames_ << QString::fromUtf8(sni ? sni : "");
        }
        switch (mode_) {
        case Mode::Answer:
            write(ssl.get(), "HTTP/1.0 " + std::to_string(status) + " OK\r\nContent-Type: application/json\r\n\r\n" + body);
            SSL_shutdown(ssl.get());
            return;
        case Mode::Trickle:
            write(ssl.get(), "HTTP/1.0 200 OK\r\n\r\n");
            for (int i = 0; i < 600 && !stop_; ++i) {
                if (!write(ssl.get(), "{")) return;
                for (int t = 0; t < 20 && !stop_; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            return;
        case Mode::Flood: {
            write(ssl.get(), "HTTP/1.0 200 OK\r\n\r\n");
            const std::string block(64 * 1024, '[');
            for (int i = 0; i < 1600 && !stop_; ++i)
                if (!write(ssl.get(), block)) return;
            return;
        }
        }
    }
    Mode mode_;
    std::unique_ptr<SSL_CTX, ContextDeleter> context_;
    bool ready_ = false;
    mutable std::mutex mutex_;
    QStringList requests_, serverNames_;
};

}  // namespace sonivex::test
