// Real-time pacing of the host's frames in the live window: frame n is due
// n / (fps x acceleration) real seconds after the pacing started (or last
// changed speed), so the simulated time keeps pace with the clock on the
// wall at 1x and runs 4, 16 or 64 times as fast on request. Drawing keeps to
// the panel's frame rate in real time: every frame at 1x, about fps pictures
// a second when faster.
#pragma once

#include <chrono>
#include <cstdint>

namespace host::window {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    FramePacer(double framesPerSecond, Clock::time_point now);

    double acceleration() const { return acceleration_; }
    bool paused() const { return paused_; }
    void setAcceleration(double times, Clock::time_point now);
    void setPaused(bool paused, Clock::time_point now);

    // A frame has been run at `now`. A host that cannot keep up (a slow
    // machine, a long pause in a callback) is not raced to catch up: once
    // more than kMaxLag behind, the pacing starts again from now.
    void frameRun(Clock::time_point now);
    // When the next frame is due (meaningless while paused).
    Clock::time_point nextDue() const;

    bool drawDue(Clock::time_point now) const;
    void drawn(Clock::time_point now);

    static constexpr std::chrono::milliseconds kMaxLag{250};

private:
    void anchor(Clock::time_point now);

    double framesPerSecond_;
    double acceleration_ = 1.0;
    bool paused_ = false;
    Clock::time_point anchorTime_;
    int64_t framesSinceAnchor_ = 0;
    Clock::time_point lastDraw_{};
    bool drawnSinceFrame_ = false;
};

}  // namespace host::window
