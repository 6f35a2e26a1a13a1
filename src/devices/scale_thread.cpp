/*
 * Runs the scale reader on a std::jthread. Run opens the serial port, feeds the bytes to a line
 * splitter, turns each complete line into a reading, and hands changed weights and stability
 * changes to the handlers. A port that fails to open or closes leads to a pause and a retry until
 * a stop is requested. An exception ends the thread with a log entry. StartScaleReader resets the
 * shared scale state and then returns either no reader or one wired to the program's weight text
 * and the shared stability state.
 */
#include "devices/scale_thread.h"

#include "devices/limits.h"
#include "devices/line_splitter.h"
#include "devices/scale_format.h"
#include "devices/scale_state.h"
#include "devices/serial_port.h"
#include "support/event_log.h"
#include "support/program_state.h"

#include <condition_variable>
#include <exception>
#include <mutex>

namespace ws {
namespace {

// Sleeps for the pause unless a stop is requested first.
void PauseUnlessStopped(const std::stop_token& stop, std::chrono::milliseconds pause) {
    std::mutex mutex;
    std::condition_variable_any wakeUp;
    std::unique_lock lock(mutex);
    // The predicate is never true, so the wait ends only on a stop request or when the pause runs
    // out; nothing else waits on this local mutex.
    wakeUp.wait_for(lock, stop, pause, [] { return false; });
}

} // namespace

TScaleThread::TScaleThread(std::string port, std::string format, TWeightHandler onWeight,
                           TStabilityHandler onStability)
    : port_(std::move(port)), format_(std::move(format)), onWeight_(std::move(onWeight)),
      onStability_(std::move(onStability)), thread_([this](std::stop_token stop) { Run(stop); }) {}

TScaleThread::~TScaleThread() {
    // This only asks for the stop. thread_ is declared last, so it is destroyed first, and its
    // join ends before the strings and handlers that Run uses are destroyed.
    Terminate();
}

void TScaleThread::Terminate() {
    thread_.request_stop();
}

void TScaleThread::HandOn(const std::string& weightText) {
    if (onWeight_) onWeight_(weightText);
}

void TScaleThread::HandOn(const TStability& stability) {
    if (onStability_) onStability_(stability);
}

void TScaleThread::Run(std::stop_token stop) {
    // A port that cannot be opened or that went away (USB unplugged) is tried again after a
    // pause, so the scale comes back by itself once it is plugged in again.
    try {
        TSerialPort port;
        TLineSplitter lines(devices_limits::ScaleLineMaxBytes);
        TStabilityCheck stability;
        std::string lastWeight = NoScaleWeight;
        // Keeps a scale that stays unplugged from logging every retry; a successful open resets
        // it.
        bool failureLogged = false;
        while (!stop.stop_requested()) {
            if (!port.IsOpen()) {
                TResult opened = port.Open(port_);
                if (!opened) {
                    if (!failureLogged) LogEvent(TEventLevel::Error, "Scale: " + opened.Message);
                    failureLogged = true;
                    PauseUnlessStopped(stop, devices_limits::ScaleReopenPause);
                    continue;
                }
                LogEvent(TEventLevel::Info, "Scale: reading " + port_ + " as " + format_);
                failureLogged = false;
                // Bytes left from before the reopen are dropped so they do not join the new port's
                // first line.
                lines.Clear();
            }
            std::string bytes;
            if (port.Read(bytes, devices_limits::ScaleReadTimeout) == TPortRead::Closed) {
                LogEvent(TEventLevel::Error, "Scale: port " + port_ + " closed");
                // Set so the open failures after a close are not logged again.
                failureLogged = true;
                // The pages see moving while the port is gone. lastWeight is kept, so the same
                // weight after a reconnect is not handed on again.
                if (stability.Clear()) HandOn(stability.Current());
                PauseUnlessStopped(stop, devices_limits::ScaleReopenPause);
                continue;
            }
            lines.Append(bytes);
            while (auto line = lines.TakeLine()) {
                auto reading = ScaleLineReading(*line, format_);
                // Lines holding only control characters and blanks are skipped and never reach the
                // stability check.
                if (!reading) continue;
                // The weight first, so a page told "stable" already reads that weight.
                if (reading->Text != lastWeight) {
                    lastWeight = reading->Text;
                    HandOn(lastWeight);
                }
                // Every reading goes to the check, changed or not, because it times how long the
                // weight has held.
                if (stability.Add(*reading, TStabilityCheck::TClock::now()))
                    HandOn(stability.Current());
            }
        }
    } catch (const std::exception& error) {
        // The thread ends here, and nothing in this code restarts it.
        LogEvent(TEventLevel::Error, std::string("Scale reader stopped: ") + error.what());
    } catch (...) {
        LogEvent(TEventLevel::Error, "Scale reader stopped by an unknown error");
    }
}

std::unique_ptr<TScaleThread> StartScaleReader(const TSettings& settings, TWeightHandler onWeight) {
    ResetScaleState();
    if (!settings.SCALEACTIVE) {
        // Only when the scale is inactive is the weight text set to NoScaleWeight; when the port
        // is missing, the text is left as it was.
        SetScaleWeightText(NoScaleWeight);
        return nullptr;
    }
    if (settings.SCALEPORT.empty()) {
        LogEvent(TEventLevel::Error, "Scale: active but no port is set");
        return nullptr;
    }
    // The stored weight text is updated before onWeight runs, so the caller's handler already
    // reads the new value.
    auto keepState = [onWeight = std::move(onWeight)](const std::string& weightText) {
        SetScaleWeightText(weightText);
        if (onWeight) onWeight(weightText);
    };
    // The format is always A12E here.
    return std::make_unique<TScaleThread>(settings.SCALEPORT, ScaleFormatA12E, keepState,
                                          PublishScaleStability);
}

} // namespace ws
