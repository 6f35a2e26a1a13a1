/*
 * Starts detached receipt threads and counts them in one process-wide atomic. Start raises the
 * count before a thread exists and the thread lowers it after its last copy, so Running and
 * WaitUntilIdle never see a gap between the two.
 */
#include "devices/print_receipt_thread.h"

#include "devices/limits.h"
#include "devices/raw_printer.h"
#include "support/event_log.h"

#include <atomic>
#include <exception>
#include <thread>

namespace ws {
namespace {

std::atomic<int> runningCount{0};

void PrintCopies(const std::string& printerName, const std::string& text, int copies,
                 const std::string& defaultsDirectory) {
    // Each copy is a separate job. A failed copy is logged and the next one is still tried. When
    // copies is zero or negative, the loop never runs.
    for (int copy = 0; copy < copies; ++copy) {
        TResult printed = PrintRaw(printerName, text, defaultsDirectory);
        if (!printed) LogEvent(TEventLevel::Error, "Receipt: " + printed.Message);
    }
}

} // namespace

void TPrintReceipt::Start(std::string printerName, std::string text, int copies,
                          std::string defaultsDirectory) {
    // The count is raised before the thread is created so that a waiter cannot see zero in
    // between. If creating the thread throws, the catch below takes the count back down.
    ++runningCount;
    try {
        std::thread([printerName = std::move(printerName), text = std::move(text), copies,
                     defaultsDirectory = std::move(defaultsDirectory)] {
            try {
                PrintCopies(printerName, text, copies, defaultsDirectory);
            } catch (const std::exception& error) {
                LogEvent(TEventLevel::Error, std::string("Receipt: ") + error.what());
            } catch (...) {
                LogEvent(TEventLevel::Error, "Receipt: unknown error");
            }
            // The count falls after both catches, so it falls even when printing threw.
            --runningCount;
        }).detach();
    } catch (const std::exception& error) {
        --runningCount;
        LogEvent(TEventLevel::Error, std::string("Receipt: no print thread: ") + error.what());
    }
}

int TPrintReceipt::Running() {
    return runningCount.load();
}

bool TPrintReceipt::WaitUntilIdle(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The deadline is checked before each sleep, so a zero timeout returns at once while a thread
    // runs. A wait can overrun the deadline by up to one poll.
    while (runningCount.load() > 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(devices_limits::ReceiptIdlePoll);
    }
    return true;
}

} // namespace ws
