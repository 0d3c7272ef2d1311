// SPDX-License-Identifier: MIT
#include "server/text.h"

#include <cstdio>
#include <ctime>

// Escapes text byte by byte for JSON and HTML, and turns seconds since 1970 into UTC text or the
// start of a week or month. Bytes from 0x80 up pass both escapers unchanged, so UTF-8 stays whole.
// The two period starts share a helper that cuts the time to midnight before timegm turns it back
// into seconds.
std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

std::string html_escape(std::string_view s) {
  std::string out;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        if (c >= 0x20 && c != 0x7F) out += ch;
    }
  }
  return out;
}

std::string utc_time(std::int64_t seconds) {
  const std::time_t t = seconds;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

namespace {
std::tm utc(std::int64_t now) {
  const std::time_t t = now;
  std::tm tm{};
  gmtime_r(&t, &tm);
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  return tm;
}
}  // namespace

std::int64_t week_start(std::int64_t now) {
  std::tm tm = utc(now);
  // tm_wday counts from Sunday as 0; adding 6 modulo 7 makes Monday 0 and Sunday 6, so on a Sunday
  // the week began six days back.
  const int since_monday = (tm.tm_wday + 6) % 7;
  return std::int64_t(timegm(&tm)) - std::int64_t(since_monday) * 86400;
}

std::int64_t month_start(std::int64_t now) {
  std::tm tm = utc(now);
  tm.tm_mday = 1;
  return timegm(&tm);
}
