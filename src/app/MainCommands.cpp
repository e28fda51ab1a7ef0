/*
 * Keeps one process-wide table of main-window commands keyed by action name, plus one
 * company-shown hook. Both live in function-local statics, created on first use whatever the order
 * of static initialisation. Setting an empty command removes the name.
 */
#include "app/MainCommands.h"

#include <map>

namespace {

std::map<std::string, TMainCommand>& Commands() {
    static std::map<std::string, TMainCommand> commands;
    return commands;
}

TCompanyShownHook& ShownHook() {
    static TCompanyShownHook hook;
    return hook;
}

} // namespace

void SetMainCommand(const std::string& actionName, TMainCommand command) {
    if (command)
        Commands()[actionName] = std::move(command);
    else
        Commands().erase(actionName);
}

bool HasMainCommand(const std::string& actionName) {
    return Commands().count(actionName) > 0;
}

bool RunMainCommand(const std::string& actionName, TCompanySession& session) {
    auto it = Commands().find(actionName);
    if (it == Commands().end()) return false;
    // Copied before the call: if the command replaces or erases its own entry, the function object
    // in the map would be destroyed while it is still running.
    TMainCommand command = it->second; // the command may replace itself
    command(session);
    return true;
}

void ClearMainCommands() {
    Commands().clear();
}

void SetCompanyShownHook(TCompanyShownHook hook) {
    ShownHook() = std::move(hook);
}

const TCompanyShownHook& CompanyShownHook() {
    return ShownHook();
}
