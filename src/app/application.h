// The application's names, set once before the first window exists.
#pragma once

namespace brenvale {

// Names the application and its version for Qt. No display name is set: the platform would add
// it to every window title, and each title must read exactly as the window sets it.
void name_application();

}  // namespace brenvale
