#include "reports/ui/ReportCommands.h"

void RegisterReportCommands() {}
