/*
 * Paces frames against an anchor: a time and a count of frames run since it. nextDue adds count /
 * (fps × acceleration) seconds to the anchor. Changing speed, pausing and falling behind all
 * re-anchor at `now`, so the schedule never jumps or tries to catch up. Drawing is throttled on
 * its own through lastDraw_ and drawnSinceFrame_: at most one picture per frame run, and draws at
 * least 0.75 of a frame apart.
 */
#include "host/window/pacer.h"

#include <algorithm>

namespace host::window {

FramePacer::FramePacer(double framesPerSecond, Clock::time_point now) : framesPerSecond_(framesPerSecond) {
    anchor(now);
}

void FramePacer::anchor(Clock::time_point now) {
    anchorTime_ = now;
    framesSinceAnchor_ = 0;
}

void FramePacer::setAcceleration(double times, Clock::time_point now) {
    // The floor keeps the divisor in nextDue positive, whatever is asked.
    acceleration_ = std::max(times, 1e-3);
    anchor(now);
}

void FramePacer::setPaused(bool paused, Clock::time_point now) {
    paused_ = paused;
    anchor(now);
}

void FramePacer::frameRun(Clock::time_point now) {
    ++framesSinceAnchor_;
    drawnSinceFrame_ = false;
    // At 18 fps, frame 1 is due 55.6 ms after the anchor. If it runs 300 ms late, the count
    // restarts at 0 and the next frame is due at once.
    if (now - nextDue() > kMaxLag) anchor(now);
}

FramePacer::Clock::time_point FramePacer::nextDue() const {
    // For example, 36 frames at 18 fps and 4x are due 0.5 s after the anchor.
    const double seconds = static_cast<double>(framesSinceAnchor_) / (framesPerSecond_ * acceleration_);
    return anchorTime_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// A little under one frame's time apart, so that at 1x the clock's jitter
// never makes a frame go undrawn.
bool FramePacer::drawDue(Clock::time_point now) const {
    if (drawnSinceFrame_) return false;
    // At 18 fps this is about 41.7 ms. At 64x, frames fall due about every 0.87 ms, yet no more
    // than about 24 pictures a second are drawn.
    const auto interval = std::chrono::duration<double>(0.75 / framesPerSecond_);
    return now - lastDraw_ >= interval;
}

void FramePacer::drawn(Clock::time_point now) {
    // lastDraw_ starts at the clock's epoch, so the first check finds a draw due.
    lastDraw_ = now;
    drawnSinceFrame_ = true;
}

}  // namespace host::window
