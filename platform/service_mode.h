#pragma once
// How the service wrapper (ServiceName) keeps the data server, as it names it in its transcript.
// The display's service control reads the transcript back to tell the user whether the server
// starts by itself, so both take the texts from here.
namespace ServiceMode {

inline constexpr char kSystemdUserUnit[] = "Mode: systemd user unit";
inline constexpr char kBackgroundProcess[] = "Mode: background process";

}  // namespace ServiceMode
