#pragma once

// The operator's error as core's users name it; the type lives in errors/, below core and
// las alike.
#include "errors/operator_error.h"
