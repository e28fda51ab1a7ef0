#pragma once

#include <cstdint>

// The update library and its result codes. The library lives in the program folder and is
// loaded from a shadow copy elsewhere, so that an update can replace the library file itself.

constexpr const char* UpdateLibraryFileName = "libvmupgcor.so";
constexpr const char* UpdateShadowExtension = ".shadow";

constexpr int upgInstalling = 100;        // InstallUpdates: the update is being installed
constexpr int upgUpdatesDownloaded = 101; // CheckForUpdates: updates are ready to install
constexpr int upgReloadLibrary = 102;     // CheckForUpdates: load the library afresh, call again
constexpr int upgFailed = 255;            // failure, also when the library cannot be loaded

// The fixed arguments the program passes.
constexpr int upgClientKind = 10;
constexpr int upgInstallMode = 3;
constexpr int upgInstallFlags = 0;

// Configuration of the check: fetched through the system's internet layer, one hour at most.
constexpr int upgUseWininet = 1;
constexpr int upgTimeout = 3600;

// The library's functions (C calling convention; the window is a native window id).
extern "C" {
using TInitDllApplication = void (*)(std::intptr_t mainWindow);
using TCheckForUpdates = int (*)(const char* productName, std::intptr_t mainWindow, int clientKind,
                                 std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                                 std::uint16_t build, const char* webHost, int country,
                                 const char* config, std::uint32_t* lastCheckValue);
using TInstallUpdates = int (*)(const char* productName, std::intptr_t mainWindow, int clientKind,
                                int mode, int flags);
}
