// SPDX-License-Identifier: MIT
// The direction letters. The game's are the movement keys as typed, and the serpent tables, the
// rings and the frog store and compare the letters themselves, so the names keep the bytes.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t DIR_UP = 'a';
inline constexpr std::uint8_t DIR_DOWN = 'z';
inline constexpr std::uint8_t DIR_LEFT = 'k';
inline constexpr std::uint8_t DIR_RIGHT = 'l';

// The title's own letters, those of its frog route and its serpents' path tables.
inline constexpr std::uint8_t TITLE_UP = 'u';
inline constexpr std::uint8_t TITLE_DOWN = 'd';
inline constexpr std::uint8_t TITLE_LEFT = 'l';
inline constexpr std::uint8_t TITLE_RIGHT = 'r';
