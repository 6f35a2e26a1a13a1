#pragma once
// The servers the results site is published to, started by a test on loopback: Debian's nginx
// with its WebDAV module (PUT and MKCOL behind basic authentication, and the same folder served
// read-only as a plain web host) and an S3-compatible server that checks request signatures.
#include "http/certificates.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ws::testkit {

// A program run for one test; ended with SIGTERM (then SIGKILL) when the object goes.
class TChildProcess {
  public:
    TChildProcess(const std::vector<std::string>& argv, const std::string& outputFile);
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

class TDavServer {
  public:
    // dir holds the configuration, logs and the served folder; user and password guard it.
    // With a certificate (and its key) it answers https only.
    TDavServer(const std::string& dir, const std::string& user, const std::string& password,
               const http::TPemPair* certificate = nullptr);
    bool Started() const { return started_; }
    int Port() const { return port_; }
    // The WebDAV folder ("http[s]://127.0.0.1:port/dav/") and the same files read as a web host
    // serves them, each with "Content-Encoding: gzip" ("http://127.0.0.1:port/site/").
    std::string DavUrl() const;
    std::string SiteUrl() const;
    // Where a published key lies on disk.
    std::string FileOf(const std::string& key) const { return dir_ + "/www/dav/" + key; }
    std::string ErrorLog() const { return dir_ + "/error.log"; }

  private:
    std::string dir_;
    std::string scheme_ = "http";
    int port_ = 0;
    bool started_ = false;
    std::vector<std::unique_ptr<TChildProcess>> process_;
};

class TS3Server {
  public:
    // The key pair it knows is S3RVER / S3RVER; requests must be signed for region.
    TS3Server(const std::string& dir, const std::string& bucket, const std::string& region);
    bool Started() const { return started_; }
    int Port() const { return port_; }
    std::string Endpoint() const;

  private:
    int port_ = 0;
    bool started_ = false;
    std::vector<std::unique_ptr<TChildProcess>> process_;
};

} // namespace ws::testkit
