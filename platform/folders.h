#pragma once
#include <QString>

namespace Folders {

// The common application-data folder shared by the three programs:
// $WANDOREL_COMMON_APPDATA, else $XDG_DATA_HOME, else ~/.local/share. Created if missing.
// Empty when it cannot be found or created. The programs use <it>/wandorel/.
QString CommonAppData();
// Where the common folder is or would be, made or not (for messages about it).
QString CommonAppDataPlace();

// The user's own data folder (overlay tiles): $XDG_DATA_HOME or ~/.local/share.
QString UserAppData();

// The per-user configuration folder: $XDG_CONFIG_HOME/wandorel or ~/.config/wandorel.
QString UserConfig();

// The user's state folder of the service wrapper (its log, transcript and service record) for
// the common folder in use: $XDG_STATE_HOME/wandorel, else ~/.local/state/wandorel, then
// "ServiceName-" and a digest of the common folder's path. Created if missing; empty when it
// cannot be found or created.
QString ServiceState();

}  // namespace Folders
