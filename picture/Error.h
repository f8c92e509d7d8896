#pragma once

// The error value is the one every layer throws: see messages/UserError.h.
#include "UserError.h"
