// The pages of tavrin-serve, made without a socket: the day's board, the
// working week, the calendar addresses, the login form, and their style sheet
// and live-refresh script. Every text from the data files is escaped here.
// Pages load nothing but /style.css and /live.js of the server itself (the
// Content-Security-Policy allows nothing else, not even inline styles), and
// work without JavaScript but for live refresh.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "folder/office_file.h"
#include "model/office.h"

namespace tavrin::serve {

// Text (UTF-8) made safe inside HTML text and attribute values.
std::string HtmlEscape(std::string_view utf8);
// A model text (Windows-1252) as escaped HTML.
std::string HtmlOf(std::string_view cp1252);

// "2026-12-17" is IsoDate of folder/office_file.h. Back to a day: nullopt for
// anything but a date of the calendar (any year from 1 on, unlike the store's
// reading of Office.Dat).
std::optional<int64_t> ParseIsoDate(std::string_view text);

// Percent-encoding of one path segment or query value (UTF-8 in).
std::string UrlEncode(std::string_view utf8);

// What every page shows besides its content.
struct PageFrame {
  std::string userKey;      // the person key of the logged-in user (model text); empty: not logged in
  uint64_t generation = 0;  // the data's generation, for live refresh
  std::string asOf;         // "as of 09:41:07"
};

std::string StyleSheet();
std::string LiveScript();

// GET /: the board of `date`, as the Who's Where window shows it.
// With `team` (UTF-8, a team of Office.Dat), only that team's people and counts.
std::string BoardPage(const Office& m, int64_t date, int64_t today, const PageFrame& frame, std::string_view team = {});
// GET /week: Monday to Friday of the week that holds `date`, every user a row,
// only those whose name holds `filter` when it is not empty, both folded as
// every typed name is (base/name_fold.h: letter case and accents ignored).
std::string WeekPage(const Office& m, int64_t date, int64_t today, std::string_view filter, const PageFrame& frame);
// GET /calendar: the user's own feed and the team's, as full addresses.
std::string CalendarPage(std::string_view ownUrl, std::string_view teamUrl, const PageFrame& frame);
// GET /login, and the answer to a refused login (message empty: none), with
// the name as it was typed (UTF-8) in its field.
std::string LoginPage(std::string_view message, std::string_view name = {});
// A short page for a refusal or a fault: "Not found", "Too many attempts", ...
std::string MessagePage(std::string_view title, std::string_view text);

}  // namespace tavrin::serve
