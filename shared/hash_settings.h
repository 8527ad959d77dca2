#pragma once
#include "hash_code.h"

namespace Hash {

// HashSeed and HashMask from the settings "Hash Seed" and "Hash Mask" (8 hex digits each); a
// value that is not 8 hex digits gives the built-in default.
HashKeys KeysFromSettings();

}  // namespace Hash
