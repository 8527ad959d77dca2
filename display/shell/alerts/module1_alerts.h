#pragma once
// Module1 variables of the alert sound.
#include <cstdint>

namespace Module1 {

inline int32_t AlertSound = 4;     // "AlertSound": 1..7
inline int32_t AlertEnabled = 1;   // "AlertEnabled": 0 Disabled, 1 Once, 2 Persistent
inline bool AlertPersist = false;  // a persistent alert is running
inline bool SoundDone = false;     // the notified play has finished
inline bool PersistTimerDone = false;

inline void ResetAlerts() {
  AlertSound = 4;
  AlertEnabled = 1;
  AlertPersist = false;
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
