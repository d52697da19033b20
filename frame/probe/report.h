// The default run and --watch: the driver's title, detail and channel tables.
#pragma once

#include <string_view>
#include <vector>

#include "calls.h"
#include "os.h"

namespace systemepc::probe {

// The entry points the tables read; a driver missing one cannot be shown.
const std::vector<std::string_view>& report_entry_points();

void print_report(const driver& d);
// Redraws the input tables in place twice a second until interrupted.
void watch_inputs(const driver& d, console_session& console);

}  // namespace systemepc::probe
