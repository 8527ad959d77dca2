#pragma once
// Small procedures shared by the display, the data server and the log viewer.
//
// Text in this system carries one byte per character; numbers are signed 32-bit ("Long").
// Failures are RunErrors (5 invalid argument, 6 overflow, 9 index out of range, ...).
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ranges>
#include <type_traits>

#include "long_array_2d.h"

namespace Library {

// Shell folder numbers the programs pass to GetSpecialFolder.
inline constexpr int kCommonAppData = 0x8023;  // common application data, created if missing
inline constexpr int kLocalAppData = 0x801C;   // the user's own application data

// The folder's path without a trailing "/", or "" when it cannot be given.
QString GetSpecialFolder(int folder);

// Display form: the last `width` upper-case hex digits of value, "0"-padded; a negative value
// is taken as its 8-digit two's complement first.
QString HexPad(int32_t value, int width);
// Data server form: the whole hex text, "0"-padded to width, never cut; RunError(5) when the
// digits do not fit.
QString HexPadServer(int64_t value, int width);

// The last `width` characters of value's decimal text, padded with " " or "0".
QString PadNumber(int32_t value, int width, bool spaceFill);

// target += amount; RunError(6) outside the signed 32-bit range (target unchanged).
void AddTo(int32_t& target, int32_t amount);

// Create one folder (its parent must exist). Display and log viewer policy: a folder that is
// already there is fine; any other failure shows "Error <n>:" CR LF <description> and ends
// the program.
void MakeDir(const QString& path);
// Data server policy: an existing folder and a missing parent are ignored; any other failure
// shows "MakeDir Error <n>:" CR LF <description> (title "wandorel_server") and ends the program.
void MakeDirServer(const QString& path);

// Delete every file matching pattern; the last path part may hold "*" and "?". Nothing to
// delete is fine; any other failure shows the MakeDir message and ends the program.
void DeleteFiles(const QString& pattern);

// Blocks the calling thread; no events run meanwhile.
void Wait(int milliseconds);

// The first of the smallest (largest) of initial and values, in index order. Numbers compare
// numerically, so the result has the type both sides convert to (MaxOf(0, {0.5}) is 0.5).
template <typename T, typename Range, typename Better>
auto FirstBest(T initial, const Range& values, Better better)
    -> std::common_type_t<T, std::ranges::range_value_t<Range>> {
  std::common_type_t<T, std::ranges::range_value_t<Range>> result = initial;
  for (const auto& v : values)
    if (better(v, result)) result = v;
  return result;
}
template <typename T, typename Range>
auto MinOf(T initial, const Range& values) {
  return FirstBest(initial, values, [](const auto& v, const auto& best) { return v < best; });
}
template <typename T, typename Range>
auto MaxOf(T initial, const Range& values) {
  return FirstBest(initial, values, [](const auto& v, const auto& best) { return best < v; });
}
template <typename T, typename U>
std::common_type_t<T, U> MinOf(T initial, std::initializer_list<U> values) {
  return MinOf<T, std::initializer_list<U>>(initial, values);
}
template <typename T, typename U>
std::common_type_t<T, U> MaxOf(T initial, std::initializer_list<U> values) {
  return MaxOf<T, std::initializer_list<U>>(initial, values);
}

// Reads count bytes of text from the 1-based pos, most significant first, as a signed 32-bit
// value (4294967296 taken off above 2147483647). RunError(5) past the end of text, RunError(6)
// when more than four bytes do not fit.
int32_t Str2Long(QByteArrayView text, int pos, int count);

// "Ends the program at once" of the failure policies above. Tests replace it; when the hook
// returns, the procedure that called it returns too. nullptr restores the default (exit(1)).
using FatalExitHook = std::function<void(int exitCode)>;
void SetFatalExitHook(FatalExitHook hook);
void FatalExit(int exitCode);

}  // namespace Library
