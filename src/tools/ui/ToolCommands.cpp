#include "tools/ui/ToolCommands.h"

void RegisterToolCommands() {}
