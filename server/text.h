// SPDX-License-Identifier: MIT
// Text the score server writes for others: JSON strings, HTML and UTC times.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The JSON string of `s`, quotes included; control bytes and anything that could close a
// script element in a page become escapes.
std::string json_string(std::string_view s);
// `s` with &, <, >, " and ' as HTML entities, and control bytes left out.
std::string html_escape(std::string_view s);
// "2027-01-03T01:40:07Z".
std::string utc_time(std::int64_t seconds);
// The first second of the week (from Monday) and of the month that `now` is in, in UTC.
std::int64_t week_start(std::int64_t now);
std::int64_t month_start(std::int64_t now);
