#pragma once
// The scale reader: a background thread that reads the scale's lines from a serial port and
// hands on every weight that differs from the one before.
#include "devices/scale_stability.h"
#include "support/settings.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

namespace ws {

// Runs on the reader thread, which waits until it returns. A window that shows the weight
// marshals it to its own thread.
using TWeightHandler = std::function<void(const std::string& weightText)>;
// Told each time the scale settles or starts moving again; runs on the reader thread too.
using TStabilityHandler = std::function<void(const TStability& stability)>;

class TScaleThread {
  public:
    // Starts reading at once. The port is any serial device path; the format is one of
    // ScaleFormatA12E or ScaleFormatGbkGfk (another name reads every line as 0.000). The weight
    // handler hears each changed weight; the stability check sees every reading.
    TScaleThread(std::string port, std::string format, TWeightHandler onWeight,
                 TStabilityHandler onStability = {});
    // Stops the thread and waits for it (at most one read time-out).
    ~TScaleThread();
    TScaleThread(const TScaleThread&) = delete;
    TScaleThread& operator=(const TScaleThread&) = delete;

    // Asks the thread to stop and returns at once; it ends after its current read.
    void Terminate();

    const std::string& Port() const { return port_; }
    const std::string& Format() const { return format_; }

  private:
    void Run(std::stop_token stop);
    void HandOn(const std::string& weightText);
    void HandOn(const TStability& stability);

    const std::string port_;
    const std::string format_;
    const TWeightHandler onWeight_;
    const TStabilityHandler onStability_;
    std::jthread thread_; // last, so it starts after the fields it reads
};

// What the station does at start-up: with SCALEACTIVE, a reader on SCALEPORT in the "A12E"
// format that keeps ScaleWeightText and the scale state (scale_state.h) current and then tells
// onWeight (optional); otherwise no reader, and ScaleWeightText reads "0.000". Also null when
// the port is not set. Either way the scale state starts moving, without a hold.
std::unique_ptr<TScaleThread> StartScaleReader(const TSettings& settings,
                                               TWeightHandler onWeight = {});

} // namespace ws
