#include "testkit/http_server.h"

namespace testkit {

// One request per connection: the agent's pooled connections would otherwise
// keep the server's workers (and its stop) waiting for the keep-alive time-out.
HttpServer::HttpServer() { m_server.set_keep_alive_max_count(1); }

void HttpServer::start() {
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::yield();
}

HttpServer::~HttpServer() {
    m_server.stop();
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace testkit
