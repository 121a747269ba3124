/*
 * Builds every page of the server as one finished HTML string, plus the style sheet and the
 * live-refresh script those pages load. Head, MainOpen and Foot frame the board, week and calendar
 * pages; the login and message pages pass an empty PageFrame to Head and close their own main
 * element. Text from the model is Windows-1252 and goes through HtmlOf, while UTF-8 text goes
 * through HtmlEscape. The class names PlaceClass writes ("pN" and "ptN") match the rules
 * StyleSheet writes from kLocationPalette. The id "live" and the data-gen attribute that MainOpen
 * writes are what LiveScript reads to refresh a page in place.
 */
#include "tavrin-serve/serve_pages.h"

#include <cstdio>
#include <vector>

#include "base/calendar.h"
#include "base/name_fold.h"
#include "base/text.h"
#include "publish/board.h"
#include "publish/publish.h"
#include "publish/view_grid.h"
#include "viewer/grid_look.h"

namespace tavrin::serve {
namespace {

// Writes two lowercase hex digits of the low byte of v, so 200 gives "c8" and 300 is masked to 44,
// giving "2c". The buffer of 4 holds the two digits and the terminator.
std::string Hex2(unsigned v) {
  char b[4];
  std::snprintf(b, sizeof b, "%02x", v & 0xFFu);
  return b;
}

// Builds "#rrggbb", so {255, 0, 128} becomes "#ff0080". StyleSheet uses it to write the background
// of each palette class.
std::string CssColour(Rgb c) { return "#" + Hex2(c.r) + Hex2(c.g) + Hex2(c.b); }

// The class that paints location k: "p3" for palette entry 3 (with "t" in
// today's column), empty for no location.
std::string PlaceClass(const LocationColours& colours, int k, bool today) {
  // A negative palette index means the location gets no colour class, so the caller's markup falls
  // back to the uncoloured style. For example, palette index 3 gives "p3", or "pt3" in today's
  // column.
  const int p = colours.PaletteIndexOf(k);
  if (p < 0) return {};
  return (today ? "pt" : "p") + std::to_string(p);
}

// Escapes the title. Only a logged-in frame (non-empty userKey) loads live.js and gets the nav bar
// and logout form. The nav link whose label equals current gets aria-current, which the style
// sheet underlines; an empty current marks none.
std::string Head(std::string_view title, const PageFrame& frame, std::string_view current) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>";
  out += HtmlEscape(title);
  out += " - Tavrin</title><link rel=\"stylesheet\" href=\"/style.css\">";
  if (!frame.userKey.empty()) out += "<script src=\"/live.js\" defer></script>";
  out += "</head><body>";
  if (!frame.userKey.empty()) {
    out += "<header><nav>";
    for (auto [href, label] :
         {std::pair<std::string_view, std::string_view>{"/", "Board"}, {"/week", "Week"}, {"/calendar", "Calendar"}}) {
      out += "<a href=\"";
      out += href;
      out += '"';
      if (label == current) out += " aria-current=\"page\"";
      out += '>';
      out += label;
      out += "</a>";
    }
    // The user key is model text, so it goes through HtmlOf, not HtmlEscape.
    out += "</nav><form method=\"post\" action=\"/logout\"><span class=\"who\">" + HtmlOf(frame.userKey) +
           "</span> <button type=\"submit\">Log out</button></form></header>";
  }
  return out;
}

// LiveScript looks up id "live" in both the open page and the freshly fetched one. data-gen holds
// the generation it compares with each "state" event. Every MainOpen needs a matching Foot to
// close the main element.
std::string MainOpen(const PageFrame& frame) {
  return "<main id=\"live\" data-gen=\"" + std::to_string(frame.generation) + "\">";
}

// The "as of" line appears only when asOf is set. It sits inside main, so a live refresh replaces
// it with the fresh page's time.
std::string Foot(const PageFrame& frame) {
  std::string out;
  if (!frame.asOf.empty()) out += "<p class=\"asof\">" + HtmlEscape(frame.asOf) + "</p>";
  out += "</main></body></html>\n";
  return out;
}

// Joins the users' names with ", ", and an empty list gives an empty string. Each index must be a
// valid position in m.UserNames.
std::string NamesHtml(const Office& m, const std::vector<int16_t>& users) {
  std::string out;
  for (size_t i = 0; i < users.size(); ++i) {
    if (i) out += ", ";
    out += HtmlOf(m.UserNames[static_cast<size_t>(users[i])]);
  }
  return out;
}

// Neither label nor extra is escaped, so callers pass them already written as HTML. For example,
// DateLink("/week", d, "Next week &gt;", "&amp;q=Ann") gives href
// "/week?date=YYYY-MM-DD&amp;q=Ann".
std::string DateLink(std::string_view path, int64_t date, std::string_view label, std::string_view extra = {}) {
  return "<a href=\"" + std::string(path) + "?date=" + IsoDate(date) + std::string(extra) + "\">" + std::string(label) +
         "</a>";
}

}  // namespace

// Turns the five characters that could end an attribute value (quoted either way) or open a tag
// into entities. Any byte below 0x20 except tab, newline and CR included, becomes the three UTF-8
// bytes of U+FFFD. Bytes from 0x80 up pass unchanged, so multi-byte UTF-8 sequences stay whole.
std::string HtmlEscape(std::string_view utf8) {
  std::string out;
  // The output is never shorter than the input, so this reserve is its least size.
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // Control characters have no business in a page.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
          out += "\xEF\xBF\xBD";
        else
          out += c;
    }
  }
  return out;
}

// Converts to UTF-8 first, because the page declares charset utf-8, and escapes afterwards.
std::string HtmlOf(std::string_view cp1252) { return HtmlEscape(Cp1252ToUtf8(cp1252)); }

// Accepts only exactly "YYYY-MM-DD", 10 characters with dashes at positions 4 and 7 and digits
// everywhere else. Year 0000, month 00 or 13, and day 00 are refused. DaysInMonth also refuses a
// 29th of February in a year that is not leap, and DaysFromCivil turns what remains into a day
// number.
std::optional<int64_t> ParseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  // Reads n digits starting at at. At most four digits are read, so the value stays at or below
  // 9999.
  auto num = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  const int year = num(0, 4), month = num(5, 2), day = num(8, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  return DaysFromCivil(year, month, day);
}

// Letters, digits and "-._~" pass through, and every other byte becomes %XX with uppercase hex. A
// space gives "%20", and "é" (two UTF-8 bytes) gives "%C3%A9".
std::string UrlEncode(std::string_view utf8) {
  std::string out;
  for (char ch : utf8) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // The high nibble and then the low nibble of the byte pick the two hex digits.
      static const char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Fixed rules are followed by one ".pN" and one ".ptN" rule per palette entry, and both get that
// entry's colour. Today's column is marked by the red outline of the ".today" rules instead. Below
// 600px the week table becomes a grid of five columns with the name spanning the row. Below 480px
// the board hides its count columns and shows the ".k" badges.
std::string StyleSheet() {
  std::string css = R"css(*{box-sizing:border-box}
body{margin:0;font-family:system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;font-size:16px;color:#111;background:#fafafa}
header{display:flex;flex-wrap:wrap;justify-content:space-between;align-items:center;gap:.5em;padding:.5em .75em;background:#2f3e4e;color:#fff}
header nav a{color:#fff;margin-right:1em;text-decoration:none;font-weight:600}
header nav a[aria-current]{text-decoration:underline}
header form{margin:0}
main{padding:.75em;max-width:100%}
h1{font-size:1.4em;margin:.2em 0 .5em}
.days{display:flex;flex-wrap:wrap;gap:.5em;align-items:center;margin-bottom:.75em}
.days form{display:flex;flex-wrap:wrap;gap:.3em;margin:0}
.days input[type=search]{width:10em}
button,input{font:inherit;padding:.3em .5em}
a{color:#0645ad}
.heading{font-weight:600;font-size:1.15em}
.heading.today::after{content:" (today)";color:#7a5b00}
table{border-collapse:collapse;background:#fff}
th,td{border:1px solid #bbb;padding:.35em .5em;text-align:left;vertical-align:top}
thead th{background:#ececec}
table.board{width:100%;max-width:60em}
table.board td.n{text-align:right;width:3em}
table.board tr.none th{background:#ececec;font-style:italic}
.scroll{overflow-x:auto;max-width:100%}
table.week th.name{white-space:nowrap;position:sticky;left:0;background:#fff;z-index:1}
table.week thead th:first-child{position:sticky;left:0;z-index:1}
table.week td span.none{background:#fff}
table.week td{min-width:7em;padding:0}
table.week td span{display:block;padding:.25em .4em}
table.week td span.both{padding:.6em .4em}
table.week th.today{font-weight:800;outline:3px solid #c80000;outline-offset:-3px}
table.week td.today{outline:3px solid #c80000;outline-offset:-3px}
.legend span{display:inline-block;padding:.2em .5em;margin:.15em;border:1px solid #bbb}
.asof{color:#555;font-size:.9em}
.msg{color:#a00000;font-weight:600}
.login{max-width:22em;margin:3em auto;background:#fff;padding:1.5em;border:1px solid #ccc}
.login label{display:block;margin-top:.75em}
.login input{width:100%}
.login button{margin-top:1em}
.feeds input{width:100%;font-family:monospace;font-size:.9em}
@media (min-width:1000px){body{font-size:19px}table.week td{min-width:9em}}
table.board .k{display:none}
@media (max-width:600px){table.week,table.week thead,table.week tbody{display:block}table.week tr{display:grid;grid-template-columns:repeat(5,minmax(0,1fr))}table.week thead th:first-child{display:none}table.week th.name{grid-column:1/-1;position:static;white-space:normal;background:#ececec}table.week td{min-width:0}table.week th,table.week td{font-size:.85em;overflow-wrap:anywhere}table.week td span{padding:.25em .25em}}
@media (max-width:480px){table.board td.n,table.board th.n{display:none}table.board .k{display:inline-block;min-width:1.4em;margin-right:.3em;padding:0 .3em;border-radius:.6em;background:#2f3e4e;color:#fff;font-size:.85em;text-align:center}}
)css";
  // With three palette entries this writes .p0, .pt0, .p1, .pt1, .p2 and .pt2, one pair per line.
  for (size_t i = 0; i < kLocationPalette.size(); ++i) {
    const std::string n = std::to_string(i);
    css += ".p" + n + "{background:" + CssColour(kLocationPalette[i]) + "}";
    // Today keeps the location's own colour; its frame marks it, as in the grid.
    css += ".pt" + n + "{background:" + CssColour(kLocationPalette[i]) + "}\n";
  }
  return css;
}

// refresh fetches the page's own address, takes the #live element of the answer, merges it into
// the open one and copies its data-gen. While a fetch runs, further calls set again, so exactly
// one more fetch follows. A 401 or a redirected answer reloads the whole page. A "state" event
// with a generation other than data-gen, or a plain "changed" message, starts a refresh. The html
// element's data-live attribute records "open" or "lost". Typing in q of the /week form is
// debounced by 250 ms and then rewrites the address.
std::string LiveScript() {
  // A refresh lays the fresh page's data into the open one and leaves every
  // form where it is: a name half typed into the filter, a date or team
  // chosen and not yet shown, and the focus stay as they are. The week's
  // name filter asks the server as it is typed, so the server's folding of
  // names (letter case, accents) is the only one.
  return R"js((function () {
  var main = document.getElementById('live');
  if (!main || !window.EventSource || !window.fetch) return;
  var busy = false, again = false;
  function holdsControl(node) {
    return node.nodeType === 1 &&
        (/^(FORM|INPUT|SELECT|TEXTAREA|BUTTON)$/.test(node.nodeName) ||
         node.querySelector('form,input,select,textarea,button') !== null);
  }
  function sameKind(a, b) {
    return a.nodeName === b.nodeName && a.getAttribute('name') === b.getAttribute('name') &&
        a.getAttribute('action') === b.getAttribute('action') && a.className === b.className;
  }
  // Makes the children of into those of fresh. What holds a form control
  // and has its like in into is kept in place (its own children merged the
  // same way; a control itself is kept whole); the rest comes from fresh.
  // A kept node is never moved, so it keeps its focus and what is typed.
  function merge(into, fresh) {
    var old = Array.prototype.slice.call(into.childNodes);
    var plan = [], from = 0;
    Array.prototype.slice.call(fresh.childNodes).forEach(function (f) {
      var keep = null;
      if (holdsControl(f)) {
        for (var i = from; i < old.length; ++i) {
          if (holdsControl(old[i]) && sameKind(old[i], f)) { keep = old[i]; from = i + 1; break; }
        }
      }
      plan.push({keep: keep, fresh: f});
    });
    var kept = plan.map(function (p) { return p.keep; });
    old.forEach(function (o) { if (kept.indexOf(o) < 0) into.removeChild(o); });
    var next = null;
    for (var j = plan.length - 1; j >= 0; --j) {
      var p = plan[j];
      if (p.keep) {
        if (!/^(INPUT|SELECT|TEXTAREA|BUTTON)$/.test(p.keep.nodeName)) merge(p.keep, p.fresh);
        next = p.keep;
      } else {
        into.insertBefore(p.fresh, next);
        next = p.fresh;
      }
    }
  }
  function refresh() {
    if (busy) { again = true; return; }
    busy = true;
    fetch(location.href, {credentials: 'same-origin', cache: 'no-store'}).then(function (r) {
      if (r.status === 401 || r.redirected) { location.reload(); return null; }
      return r.ok ? r.text() : null;
    }).then(function (text) {
      if (!text) return;
      var fresh = new DOMParser().parseFromString(text, 'text/html').getElementById('live');
      if (!fresh) return;
      merge(main, fresh);
      main.setAttribute('data-gen', fresh.getAttribute('data-gen'));
    }).catch(function () {}).then(function () {
      busy = false;
      if (again) { again = false; refresh(); }
    });
  }
  // The week's name filter, as it is typed: the address takes the text, and
  // the rows come from the server.
  var typing = null;
  main.addEventListener('input', function (e) {
    var box = e.target;
    if (box.name !== 'q' || !box.form || box.form.getAttribute('action') !== '/week') return;
    clearTimeout(typing);
    typing = setTimeout(function () {
      var url = new URL(location.href);
      if (box.value) url.searchParams.set('q', box.value); else url.searchParams.delete('q');
      history.replaceState(history.state, '', url.pathname + url.search);
      refresh();
    }, 250);
  });
  var events = new EventSource('/events');
  events.onopen = function () { document.documentElement.setAttribute('data-live', 'open'); };
  events.onerror = function () { document.documentElement.setAttribute('data-live', 'lost'); };
  events.addEventListener('state', function (e) {
    if (e.data !== main.getAttribute('data-gen')) refresh();
  });
  events.onmessage = function (e) { if (e.data === 'changed') refresh(); };
})();
)js";
}

// An empty team means no filter. When TeamFilter yields no value, the board is built as for
// everyone. The team name is converted to Windows-1252 to match the model.
std::string BoardPage(const Office& m, int64_t date, int64_t today, const PageFrame& frame, std::string_view team) {
  const std::optional<std::vector<bool>> only = team.empty() ? std::nullopt : TeamFilter(m, Utf8ToCp1252(team));
  // The pointer points into only, which lives until the function returns.
  const DayBoard b = MakeDayBoard(m, date, only ? &*only : nullptr);
  const LocationColours colours(m.Locations, m.LocationCount);
  std::string out = Head("Who's Where", frame, "Board");
  out += MainOpen(frame);
  out += "<h1>Who's Where</h1><nav class=\"days\">";
  // StepBoardDate picks the previous or next board day from m.StartDate. The "Today" link appears
  // only when another day is shown.
  out += DateLink("/", StepBoardDate(m.StartDate, date, -1), "&lt; Previous");
  out += "<form method=\"get\" action=\"/\"><input type=\"date\" name=\"date\" aria-label=\"Day\" value=\"" +
         IsoDate(date) + "\"><button type=\"submit\">Show</button></form>";
  out += DateLink("/", StepBoardDate(m.StartDate, date, +1), "Next &gt;");
  if (date != today) out += "<a href=\"/\">Today</a>";
  out += "</nav>";
  // The class "today" makes the style sheet append " (today)" after the heading.
  out += std::string("<p class=\"heading") + (date == today ? " today" : "") + "\">" +
         HtmlEscape(BoardHeading(m.StartDate, date)) + "</p>";
  // The team choice (when the office has teams), the closure and the counts.
  if (!m.Calendar.teams.empty()) {
    // The hidden date keeps the shown day when the team changes. Options carry the UTF-8 team
    // name, and the one equal to team is selected.
    out += "<form method=\"get\" action=\"/\" class=\"team\"><input type=\"hidden\" name=\"date\" value=\"" +
           IsoDate(date) + "\"><select name=\"team\" aria-label=\"Team\"><option value=\"\">Everyone</option>";
    for (const Team& t : m.Calendar.teams) {
      const std::string name = Cp1252ToUtf8(t.name);
      out += "<option value=\"" + HtmlEscape(name) + "\"" + (name == team ? " selected" : "") + ">" + HtmlEscape(name) +
             "</option>";
    }
    out += "</select><button type=\"submit\">Show</button></form>";
  }
  // The closure text comes from the model, so it goes through HtmlOf.
  if (!b.closed.empty()) out += "<p class=\"closed\"><strong>Closed: " + HtmlOf(b.closed) + "</strong></p>";
  // Counts, the over-booking warning and the table appear only on a working day. Other days show
  // just the heading and any closure.
  if (b.workingDay >= 0) {
    out += "<ul class=\"counts\">";
    for (const auto& [half, h] : {std::pair<const char*, const Headcount*>{"AM", &b.headcountAm},
                                  std::pair<const char*, const Headcount*>{"PM", &b.headcountPm}}) {
      std::string line;
      // The parts are joined with a middle dot, and the line is escaped as a whole.
      for (const std::string& part : HeadcountLines(*h)) line += (line.empty() ? "" : " \u00b7 ") + part;
      out += "<li>" + std::string(half) + ": " + HtmlEscape(line) + "</li>";
    }
    out += "</ul>";
    // An over-booked office, in the colour of the page's warnings.
    if (const std::string flag = OverbookedText(b); !flag.empty())
      out += "<p class=\"msg overbooked\"><strong>" + HtmlEscape(flag) + "</strong></p>";
  }
  if (b.workingDay >= 0) {
    out +=
        "<table class=\"board\"><thead><tr><th>Location</th><th class=\"n\">AM</th><th>Morning</th>"
        "<th class=\"n\">PM</th><th>Afternoon</th></tr></thead><tbody>";
    // name arrives already as HTML. Each count is written twice: as a ".n" cell for wide screens
    // and as a ".k" badge before the names, and the style sheet shows one or the other by width.
    auto row = [&](std::string_view cls, const std::string& name, const std::vector<int16_t>& am,
                   const std::vector<int16_t>& pm, bool none) {
      out += none ? "<tr class=\"none\">" : "<tr>";
      out += cls.empty() ? std::string("<th>") : "<th class=\"" + std::string(cls) + "\">";
      // The counts have columns of their own on wide screens, a badge before
      // the names on a phone.
      const std::string amCount = std::to_string(am.size()), pmCount = std::to_string(pm.size());
      out += name + "</th><td class=\"n\">" + amCount + "</td><td><span class=\"k\">" + amCount + "</span>" +
             NamesHtml(m, am) + "</td><td class=\"n\">" + pmCount + "</td><td><span class=\"k\">" + pmCount +
             "</span>" + NamesHtml(m, pm) + "</td></tr>";
    };
    // One row per board location, in the colour PlaceClass gives it, followed by the grey "Not
    // recorded" row.
    for (const BoardLocation& l : b.locations)
      row(PlaceClass(colours, l.location, false), HtmlOf(LocationName(m.Locations, l.location)), l.am, l.pm, false);
    row({}, "Not recorded", b.notRecordedAm, b.notRecordedPm, true);
    out += "</tbody></table>";
  }
  out += Foot(frame);
  return out;
}

// keep carries the filter into the previous and next links. It is URL-encoded for the query and
// then HTML-escaped for the href, so "Ann Lee" gives "&amp;q=Ann%20Lee".
std::string WeekPage(const Office& m, int64_t date, int64_t today, std::string_view filter, const PageFrame& frame) {
  const int64_t monday = MondayOf(date);
  const LocationColours colours(m.Locations, m.LocationCount);
  const std::string keep = filter.empty() ? std::string() : "&amp;q=" + HtmlEscape(UrlEncode(filter));
  std::string out = Head("Week", frame, "Week");
  out += MainOpen(frame);
  out += "<h1>Week of " + HtmlEscape(ShortDate(monday)) + "</h1><nav class=\"days\">";
  out += DateLink("/week", monday - 7, "&lt; Previous week", keep);
  out += "<form method=\"get\" action=\"/week\"><input type=\"date\" name=\"date\" aria-label=\"Week of\" value=\"" +
         IsoDate(monday) +
         "\"><input type=\"search\" name=\"q\" placeholder=\"Name\" aria-label=\"Name filter\" value=\"" +
         HtmlEscape(filter) + "\"><button type=\"submit\">Show</button></form>";
  out += DateLink("/week", monday + 7, "Next week &gt;", keep);
  // The "This week" link appears only when today lies outside the shown week.
  if (MondayOf(today) != monday) out += "<a href=\"/week\">This week</a>";
  out += "</nav>";

  // dayOf holds the working-day index of each weekday, negative when it is not a working day. Such
  // a day's cells get empty DayPlaces and so stay blank.
  int dayOf[5];
  bool isToday[5];
  for (int i = 0; i < 5; ++i) {
    dayOf[i] = WorkingDayIndexOf(m.StartDate, monday + i);
    isToday[i] = monday + i == today;
  }
  // The filter is converted to Windows-1252 so FoldedNameHolds compares it with model names in one
  // encoding.
  const std::string want = Utf8ToCp1252(filter);
  out += "<div class=\"scroll\"><table class=\"week\"><thead><tr><th>Name</th>";
  for (int i = 0; i < 5; ++i)
    out += std::string(isToday[i] ? "<th class=\"today\">" : "<th>") + std::string(WeekdayAbbrev(monday + i)) + " " +
           HtmlEscape(ShortDate(monday + i).substr(0, 5)) + "</th>";
  out += "</tr></thead><tbody>";
  int shown = 0;
  // shown counts the rows written, so the "No one" note appears only when no row was written.
  for (int16_t u : UsersInNameOrder(m)) {
    const std::string& name = m.UserNames[static_cast<size_t>(u)];
    if (!FoldedNameHolds(name, want)) continue;
    ++shown;
    out += "<tr><th class=\"name\">" + HtmlOf(name) + "</th>";
    for (int i = 0; i < 5; ++i) {
      // The afternoon's colour fills the cell below the morning's line, so
      // the cell is coloured to its bottom whatever the row's height.
      const DayPlaces p = dayOf[i] >= 0 ? PlacesOf(m, u, dayOf[i]) : DayPlaces{};
      // The cell takes its PM location's class, and today adds "today". PM palette entry 2 in
      // today's column gives class="pt2 today".
      std::string cls = p.pm > 0 ? PlaceClass(colours, p.pm, isToday[i]) : std::string();
      if (isToday[i]) cls += cls.empty() ? "today" : " today";
      out += cls.empty() ? std::string("<td>") : "<td class=\"" + cls + "\">";
      // The same location for both halves gives one taller "both" span and no class of its own, so
      // the cell's colour shows through.
      if (p.am > 0 && p.am == p.pm) {
        out += "<span class=\"both\">" + HtmlOf(LocationName(m.Locations, p.am)) + "</span>";
      } else if (p.am > 0 || p.pm > 0) {
        // With no AM location, or one without a palette class, the AM span gets "none", which is
        // white. The PM span has no class, so it shows the cell's PM colour.
        const std::string amClass = p.am > 0 ? PlaceClass(colours, p.am, isToday[i]) : "none";
        out += "<span class=\"am " + (amClass.empty() ? std::string("none") : amClass) + "\">" +
               (p.am > 0 ? HtmlOf(LocationName(m.Locations, p.am)) : std::string("&nbsp;")) + "</span>";
        if (p.pm > 0) out += "<span class=\"pm\">" + HtmlOf(LocationName(m.Locations, p.pm)) + "</span>";
      }
      out += "</td>";
    }
    out += "</tr>";
  }
  out += "</tbody></table></div>";
  // Shown when no row was written.
  if (shown == 0) out += "<p>No one's name holds \"" + HtmlEscape(filter) + "\".</p>";
  out += "<p class=\"legend\">";
  // The legend gives each location from colours.Legend() its name on its plain (non-today) palette
  // class.
  for (int16_t k : colours.Legend())
    out += "<span class=\"" + PlaceClass(colours, k, false) + "\">" + HtmlOf(LocationName(m.Locations, k)) + "</span>";
  out += "</p>";
  out += Foot(frame);
  return out;
}

// The own feed appears only when ownUrl is non-empty, and the team feed always appears. Each
// address is escaped both in the read-only field and in the Download link. Labels are written
// unescaped.
std::string CalendarPage(std::string_view ownUrl, std::string_view teamUrl, const PageFrame& frame) {
  std::string out = Head("Calendar", frame, "Calendar");
  out += MainOpen(frame);
  out +=
      "<h1>Calendar feeds</h1><div class=\"feeds\">"
      "<p>Paste an address into your calendar program (\"subscribe\", \"add calendar from URL\"). "
      "Anyone who has an address can read that calendar: keep it to yourself.</p>";
  auto feed = [&](std::string_view label, std::string_view url) {
    out += "<h2>" + std::string(label) + "</h2><p><input readonly aria-label=\"" + std::string(label) + "\" value=\"" +
           HtmlEscape(url) + "\"></p><p><a href=\"" + HtmlEscape(url) + "\">Download</a></p>";
  };
  if (!ownUrl.empty()) feed("Your own days", ownUrl);
  feed("The whole team", teamUrl);
  out += "</div>";
  out += Foot(frame);
  return out;
}

// The empty PageFrame means no script and no nav. main has no id "live" and Foot is not used, so
// the page closes its own tags. Focus goes to the name field when name is empty, otherwise to the
// password.
std::string LoginPage(std::string_view message, std::string_view name) {
  std::string out = Head("Log in", PageFrame{}, {});
  out += "<main><form class=\"login\" method=\"post\" action=\"/login\"><h1>Tavrin</h1>";
  if (!message.empty()) out += "<p class=\"msg\" role=\"alert\">" + HtmlEscape(message) + "</p>";
  // A name kept from a refused attempt stays; the password is typed again.
  const std::string nameFocus = name.empty() ? " autofocus" : "";
  const std::string passwordFocus = name.empty() ? "" : " autofocus";
  out += "<label for=\"name\">User name</label><input id=\"name\" name=\"name\" autocomplete=\"username\" value=\"" +
         HtmlEscape(name) + "\" required" + nameFocus +
         "><label for=\"password\">Password</label><input id=\"password\" name=\"password\" type=\"password\" "
         "autocomplete=\"current-password\" required" +
         passwordFocus +
         "><button type=\"submit\">Log in</button></form></main>"
         "</body></html>\n";
  return out;
}

// Like LoginPage, this page has no script, no nav and no #live. The title is escaped separately
// for the title element and for the h1.
std::string MessagePage(std::string_view title, std::string_view text) {
  std::string out = Head(title, PageFrame{}, {});
  out += "<main><h1>" + HtmlEscape(title) + "</h1><p>" + HtmlEscape(text) +
         "</p><p><a href=\"/\">Tavrin</a></p></main></body></html>\n";
  return out;
}

}  // namespace tavrin::serve
