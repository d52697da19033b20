// An argument or result of a call as the tracer keeps it: the trace
// notation's value, its kind from the entry-point table.
#pragma once

#include "trace/notation.h"

namespace systemepc::tracer {

using value = trace::value;

}  // namespace systemepc::tracer
