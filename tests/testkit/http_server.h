// A cpp-httplib server on 127.0.0.1 with an ephemeral port, running on its
// own thread for the life of the object.
#pragma once

#include <httplib.h>

#include <string>
#include <thread>

namespace testkit {

class HttpServer {
public:
    HttpServer();
    ~HttpServer();
    httplib::Server& server() { return m_server; }
    // Starts listening; call after the handlers are set.
    void start();
    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

}  // namespace testkit
