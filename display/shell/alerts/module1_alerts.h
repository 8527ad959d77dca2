#pragma once
// Module1 variables of the alert sound beyond the shell's AlertSound, AlertEnabled and
// AlertPersist.
namespace Module1 {

inline bool SoundDone = false;         // the notified play has finished
inline bool PersistTimerDone = false;  // PersistTimer has run out since the last play

inline void ResetAlerts() {
  SoundDone = false;
  PersistTimerDone = false;
}

}  // namespace Module1

namespace AlertTags {
// Sound tags by index 1..7 (the files Alerts/<tag>.wav), mode tags by index 0..2.
inline constexpr const char* kSounds[] = {"", "Raucous", "Chord", "Pop", "Ding", "Shhh", "Tick", "SoftTick"};
inline constexpr const char* kModes[] = {"Disabled", "Once", "Persistent"};
inline constexpr int kPersistent = 2;
inline constexpr int kDisabled = 0;
}  // namespace AlertTags
