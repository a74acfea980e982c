// A sound library that loads under the name GaugeSound but exports no
// TerminateSounds.
extern "C" __attribute__((visibility("default"))) int GaugeSoundVersion() { return 1; }
