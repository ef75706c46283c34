// Runtime support library: messages, allocation, process environment and
// file I/O.
#pragma once

#include "jx/jx_alloc.h"
#include "jx/jx_env.h"
#include "jx/jx_file.h"
#include "jx/jx_message.h"
