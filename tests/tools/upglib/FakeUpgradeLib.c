/* A stand-in for the update library, built by the tests. Its behaviour comes from the
 * environment, because the program unloads and reloads it between calls:
 *   FAKEUPG_LOG            file that receives one line per event
 *   FAKEUPG_CHECK_RESULTS  comma-separated results of the 1st, 2nd ... CheckForUpdates call
 *                          (the last one repeats); counted through the log's "Check" lines
 *   FAKEUPG_CHECK_VALUE    value delivered through CheckForUpdates' last parameter
 *   FAKEUPG_INSTALL_RESULT result of InstallUpdates
 * Built with -DFAKEUPG_INCOMPLETE it lacks FilesWaitingToBeInstalled. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void LogLine(const char* line) {
    const char* name = getenv("FAKEUPG_LOG");
    if (!name) return;
    FILE* f = fopen(name, "a");
    if (!f) return;
    fprintf(f, "%s\n", line);
    fclose(f);
}

static int CountChecks(void) {
    const char* name = getenv("FAKEUPG_LOG");
    if (!name) return 0;
    FILE* f = fopen(name, "r");
    if (!f) return 0;
    char line[2048];
    int count = 0;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, "Check ", 6) == 0) ++count;
    fclose(f);
    return count;
}

static int NthResult(const char* list, int n, int fallback) {
    if (!list || !*list) return fallback;
    int result = fallback;
    const char* p = list;
    for (int i = 0; i <= n && *p; ++i) {
        result = atoi(p);
        const char* comma = strchr(p, ',');
        if (!comma) break;
        p = comma + 1;
    }
    return result;
}

/* The file this code was loaded from. */
static const char* OwnPath(void) {
    Dl_info info;
    if (dladdr((void*)&OwnPath, &info) && info.dli_fname) return info.dli_fname;
    return "?";
}

__attribute__((constructor)) static void OnLoad(void) {
    char cwd[1024];
    char line[1200];
    if (!getcwd(cwd, sizeof cwd)) strcpy(cwd, "?");
    snprintf(line, sizeof line, "Load %s", cwd);
    LogLine(line);
}

void InitDllApplication(intptr_t mainWindow) {
    char line[64];
    snprintf(line, sizeof line, "Init %ld", (long)mainWindow);
    LogLine(line);
}

int CheckForUpdates(const char* productName, intptr_t mainWindow, int clientKind,
                    uint16_t major, uint16_t minor, uint16_t release, uint16_t build,
                    const char* webHost, int country, const char* config,
                    uint32_t* lastCheckValue) {
    int n = CountChecks();
    char line[2048];
    snprintf(line, sizeof line, "Check %s|%ld|%d|%u.%u.%u.%u|%s|%d|%s|%s", productName,
             (long)mainWindow, clientKind, major, minor, release, build, webHost, country,
             config, OwnPath());
    LogLine(line);
    const char* value = getenv("FAKEUPG_CHECK_VALUE");
    if (lastCheckValue) *lastCheckValue = value ? (uint32_t)strtoul(value, NULL, 10) : 0;
    return NthResult(getenv("FAKEUPG_CHECK_RESULTS"), n, 0);
}

int InstallUpdates(const char* productName, intptr_t mainWindow, int clientKind, int mode,
                   int flags) {
    char line[512];
    snprintf(line, sizeof line, "Install %s|%ld|%d|%d|%d", productName, (long)mainWindow,
             clientKind, mode, flags);
    LogLine(line);
    const char* result = getenv("FAKEUPG_INSTALL_RESULT");
    return result ? atoi(result) : 0;
}

#ifndef FAKEUPG_INCOMPLETE
int FilesWaitingToBeInstalled(void) {
    return 0;
}
#endif

/* Looked up by the program but never called. */
int CheckForUpdatesEx(void) {
    LogLine("CheckForUpdatesEx");
    return 255;
}
int InstallUpdatesEx(void) {
    LogLine("InstallUpdatesEx");
    return 255;
}
int GetLastError(void) {
    LogLine("GetLastError");
    return 0;
}
int ReportFirstRun(void) {
    LogLine("ReportFirstRun");
    return 0;
}
