// SPDX-License-Identifier: MIT
// The owner of the precompiled standard headers (cmake/build_time.cmake); nothing of its own.
