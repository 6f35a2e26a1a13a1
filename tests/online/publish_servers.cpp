/*
 * Starts local servers for the publish tests as child processes. One is an nginx with a WebDAV
 * location that takes PUT and MKCOL behind basic auth, over TLS when a certificate is given. The
 * other is a Node script serving an S3-style endpoint. Each server writes its files under its own
 * directory, takes a free port, forks the program with its output redirected to a file and waits
 * for the port to answer; started_ records whether it did. Destroying a TChildProcess stops its
 * program with SIGTERM, then with SIGKILL after StopWait.
 */
#include "publish_servers.h"

#include "station_process.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace ws::testkit {
namespace {

constexpr auto StopWait = std::chrono::seconds(10);

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

// Every path nginx writes to lies under dir. "daemon off" and "master_process off" keep nginx in
// the forked process itself, so the pid that TChildProcess signals is the server. The /site/
// location serves the same files as /dav/ with a gzip Content-Encoding header added.
std::string NginxConfig(const std::string& dir, int port, bool tls) {
    return "daemon off;\nmaster_process off;\npid " + dir + "/nginx.pid;\nerror_log " + dir +
           "/error.log;\nevents { worker_connections 64; }\nhttp {\n  include "
           "/etc/nginx/mime.types;\n  access_log off;\n  client_body_temp_path " +
           dir + "/body;\n  proxy_temp_path " + dir + "/proxy;\n  fastcgi_temp_path " + dir +
           "/fastcgi;\n  uwsgi_temp_path " + dir + "/uwsgi;\n  scgi_temp_path " + dir +
           "/scgi;\n  client_max_body_size 20m;\n  server {\n    listen 127.0.0.1:" +
           std::to_string(port) +
           (tls ? " ssl;\n    ssl_certificate " + dir + "/server.pem;\n    ssl_certificate_key " +
                      dir + "/server.key"
                : std::string()) +
           ";\n    root " + dir +
           "/www;\n    location /dav/ {\n      dav_methods PUT MKCOL;\n      dav_access "
           "user:rw group:r all:r;\n      auth_basic \"publish\";\n      auth_basic_user_file " +
           dir + "/htpasswd;\n    }\n    location /site/ {\n      alias " + dir +
           "/www/dav/;\n      add_header Content-Encoding gzip;\n    }\n  }\n}\n";
}

bool WaitForReady(int port, pid_t pid) {
    return WaitForPort(port, pid);
}

} // namespace

// The parent only records the pid, which is -1 if fork failed. The child sends stdout and stderr
// to outputFile and replaces itself with argv, exiting with 127 if execvp fails.
TChildProcess::TChildProcess(const std::vector<std::string>& argv, const std::string& outputFile) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

// A pid of zero or below means no child was started, so there is nothing to stop.
TChildProcess::~TChildProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    auto until = std::chrono::steady_clock::now() + StopWait;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs. The loop polls every 20 ms until
    // the child exits or the deadline passes.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TDavServer::TDavServer(const std::string& dir, const std::string& user, const std::string& password,
                       const http::TPemPair* certificate)
    : dir_(dir) {
    fs::create_directories(dir_ + "/www/dav");
    WriteFile(dir_ + "/htpasswd", user + ":{PLAIN}" + password + "\n");
    if (certificate) {
        scheme_ = "https";
        WriteFile(dir_ + "/server.pem", certificate->Certificate);
        WriteFile(dir_ + "/server.key", certificate->Key);
        // The key file is readable and writable by its owner only.
        fs::permissions(dir_ + "/server.key", fs::perms::owner_read | fs::perms::owner_write);
    }
    port_ = FreePort();
    WriteFile(dir_ + "/nginx.conf", NginxConfig(dir_, port_, certificate != nullptr));
    process_.push_back(std::make_unique<TChildProcess>(
        std::vector<std::string>{"/usr/sbin/nginx", "-p", dir_, "-e", dir_ + "/error.log", "-c",
                                 dir_ + "/nginx.conf"},
        dir_ + "/nginx.out"));
    // The server counts as started only once its port accepts connections while the child is still
    // alive.
    started_ = WaitForReady(port_, process_.back()->Pid());
}

std::string TDavServer::DavUrl() const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + "/dav/";
}

std::string TDavServer::SiteUrl() const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + "/site/";
}

TS3Server::TS3Server(const std::string& dir, const std::string& bucket, const std::string& region) {
    fs::create_directories(dir + "/objects");
    port_ = FreePort();
    // WS_SOURCE_DIR is a string literal joined with the script path at compile time.
    process_.push_back(std::make_unique<TChildProcess>(
        std::vector<std::string>{"node", WS_SOURCE_DIR "/tests/online/s3_server.js",
                                 std::to_string(port_), dir + "/objects", bucket, region},
        dir + "/s3.out"));
    started_ = WaitForReady(port_, process_.back()->Pid());
}

std::string TS3Server::Endpoint() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

} // namespace ws::testkit
