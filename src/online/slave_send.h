#pragma once
// A slave station sends its weigh-ins to the online service for its master: every weigh-in,
// each time, on a thread of its own with its own connection; the browser follows the progress.
#include "support/result.h"

#include <chrono>
#include <string>
#include <vector>

namespace ws {

// The send's progress: 0-100 while a send runs, 101 once the last one finished.
int SendProgress();
bool SendRunning();

// The request encoding of the slave lines: a byte below 0x21 or from 0x7F up, and each of
// " % < > [ ] \ ^ _ ` { } | ~, becomes "%" and two upper-case hexadecimal digits.
std::string SlaveUrlEncode(const std::string& text);

// One line per weigh-in of file: every column as name=value&, then the two station ids. The
// failure's message is plain text (the database's error class and message).
TValueOr<std::vector<std::string>>
WeighInLines(const std::string& file, const std::string& masterId, const std::string& slaveId);

// The sending thread; it frees itself when done.
class TSendSlaveData {
  public:
    // False (nothing started) while another send runs.
    static bool Start(const std::string& file, const std::string& address,
                      std::vector<std::string> lines, const std::string& session);

    // Queues a send to start when the running one ends; false (nothing queued) when none runs.
    // A send queued earlier is replaced: the newer lines hold every weigh-in.
    static bool QueueAfterRunning(const std::string& file, const std::string& address,
                                  std::vector<std::string> lines, const std::string& session);
    // Waits until no send runs; false when one still runs after timeout.
    static bool WaitUntilDone(std::chrono::milliseconds timeout);

  private:
    static void Run(std::string file, std::string address, std::vector<std::string> lines,
                    std::string session);
    static void SendAll(const std::string& file, const std::string& address,
                        const std::vector<std::string>& lines, const std::string& session);
};

// Starts the send of file's weigh-ins and answers with the progress page, or says why nothing
// was sent.
std::string SendToMaster(const std::string& file, const std::string& session);

// The final send of a slave (the competition is archived right after): the weigh-ins are read
// now. While another send runs it waits for it up to wait and then sends, or, when that send is
// still running, queues this one to start as soon as it ends. What the page says (HTML): sent,
// sent after the running send, queued, or why nothing was sent.
std::string SendFinalToMaster(const std::string& file, const std::string& session,
                              std::chrono::milliseconds wait);

} // namespace ws
