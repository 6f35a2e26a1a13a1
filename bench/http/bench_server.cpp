// Serves a fixed page of a given size through a page handler, and the files below --root, until
// SIGTERM or SIGINT. Prints "port=<n>" once it listens.
//   http_bench_server [--port N] [--root DIR] [--page-bytes N] [--max-connections N]
#include "http/web_server.h"
#include "support/file_utils.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <pthread.h>
#include <string>
#include <sys/resource.h>

namespace {

// An HTML table of the given number of rows, lines ended by LF as page builders write them.
std::string MakeBody(int rows) {
    std::string body = "<table class=\"results\">\n";
    for (int row = 1; row <= rows; ++row)
        body += "<tr><td>" + std::to_string(row) + "</td><td>Team " + std::to_string(row) +
                "</td><td class=\"weight\">12.345 kg</td></tr>\n";
    body += "</table>\n";
    return body;
}

} // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string root;
    std::size_t pageBytes = 20 * 1024;
    int maxConnections = ws::http_limits::MaxConnections;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--port")
            port = std::atoi(argv[i + 1]);
        else if (option == "--root")
            root = argv[i + 1];
        else if (option == "--page-bytes")
            pageBytes = std::strtoul(argv[i + 1], nullptr, 10);
        else if (option == "--max-connections")
            maxConnections = std::atoi(argv[i + 1]);
        else {
            std::cerr << "unknown option " << option << "\n";
            return 2;
        }
    }

    // Room for many connections.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    ws::http::TcvxWebServer server;
    server.Port = port;
    server.BindIP = "127.0.0.1";
    if (!root.empty()) server.RootDir = ws::IncludeTrailingDelimiter(root);
    server.MaxConnections = maxConnections;
    server.ServerTitle = "http bench";
    std::string body;
    server.OnPage = [&body](ws::http::TRequestInfo&, ws::http::TResponseInfo&, const std::string&,
                            const std::string&, const ws::http::TcvxWebServer::TParams&,
                            std::vector<std::string>&, const std::string&,
                            std::string& page) { page = body; };
    server.OnHead = [](ws::http::TRequestInfo&, std::string& text) {
        text = "<meta charset=\"utf-8\">\r\n<title>Results</title>\r\n";
    };
    // As many rows as fit, then blanks, so that the framed page on the wire is pageBytes long.
    auto pageSize = [&server, &body](std::string candidate) {
        body = std::move(candidate);
        ws::http::TRequestInfo request;
        request.SetURI("/results");
        ws::http::TResponseInfo response;
        server.HandleRequest(request, response);
        ws::http::WritePage(response);
        return response.Stream.size();
    };
    int rows = 0;
    while (pageSize(MakeBody(rows + 1)) <= pageBytes)
        ++rows;
    const std::size_t size = pageSize(MakeBody(rows));
    if (size < pageBytes) body.insert(0, pageBytes - size, ' ');
    if (auto started = server.Start(); !started) {
        std::cerr << started.Message << "\n";
        return 1;
    }
    std::cout << "port=" << server.BoundPort() << std::endl;
    int signal = 0;
    sigwait(&endSignals, &signal);
    server.Stop();
    return 0;
}
