// A 1 MB TCP print through printTCP against a plain socket write of the
// same bytes (and the same status round trip) to the same loopback sink; the
// counters give MB/s of both.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "bench/loopback.h"
#include "printers/tcp_printer.h"

namespace {

// A sink on loopback that reads every connection to its end and answers the
// status query with "ready", as the virtual printer does.
class Sink {
public:
    Sink() {
        m_fd = bench::listenLoopback(8, m_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~Sink() {
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    int port() const { return m_port; }

private:
    void serve() {
        std::vector<char> buf(1 << 16);
        while (true) {
            int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) return;
            ssize_t n;
            while ((n = ::recv(c, buf.data(), buf.size(), 0)) > 0) {
                if (n >= 3 && buf[n - 3] == 0x1b && buf[n - 2] == '!' && buf[n - 1] == '?') {
                    char ready = 0;
                    ::send(c, &ready, 1, MSG_NOSIGNAL);
                }
            }
            ::close(c);
        }
    }
    int m_fd, m_port;
    std::thread m_thread;
};

const std::string kJob(1 << 20, 'x');

void plainWrite(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    size_t sent = 0;
    while (sent < kJob.size()) {
        ssize_t n = ::send(fd, kJob.data() + sent, kJob.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    // The same status round trip as printTCP, so both wait for the sink alike.
    char answer;
    ::send(fd, "\x1b!?", 3, MSG_NOSIGNAL);
    ::recv(fd, &answer, 1, 0);
    ::close(fd);
}

void BM_TcpPrint1MB(benchmark::State& state) {
    Sink sink;
    const std::string address = "127.0.0.1:" + std::to_string(sink.port());
    for (auto _ : state) benchmark::DoNotOptimize(printers::printTCP(address, "tspl", kJob));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kJob.size()));
}
BENCHMARK(BM_TcpPrint1MB)->UseRealTime();

void BM_PlainSocketWrite1MB(benchmark::State& state) {
    Sink sink;
    for (auto _ : state) plainWrite(sink.port());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kJob.size()));
}
BENCHMARK(BM_PlainSocketWrite1MB)->UseRealTime();

}  // namespace
