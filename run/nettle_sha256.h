// SPDX-License-Identifier: MIT
// The trace digest's SHA-256 in the programs: Nettle's, which runs on the CPU's SHA
// instructions where it has them (Debian's Nettle picks them at run time).
#pragma once

#include <memory>

#include "core/pc/trace_digest.h"

std::unique_ptr<Sha256Stream> nettle_sha256();
