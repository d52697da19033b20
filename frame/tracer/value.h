// An argument or result of a call as the tracer keeps it: library code's
// value (trace/value.h), its kind from the entry-point table.
#pragma once

#include "trace/value.h"

namespace systemepc::tracer {

using value = trace::value;

}  // namespace systemepc::tracer
