// Reads every calendar named on the command line with ical.js and checks what
// a calendar client would take from it: UIDs of printable ASCII only, made of
// the date and the person's name in hex; names and summaries without control
// characters; in a team calendar each summary starts with the name the UID
// carries. Prints each problem; exit status 1 when there is any.
import { readFileSync } from "node:fs";
import ICAL from "ical.js";

const control = /[\u0000-\u001f\u007f-\u009f]/;
let problems = 0;
const problem = (file, text) => {
  problems++;
  console.log(`${file}: ${text}`);
};

let events = 0;
for (const file of process.argv.slice(2)) {
  let cal;
  try {
    cal = new ICAL.Component(ICAL.parse(readFileSync(file, "utf8")));
  } catch (e) {
    problem(file, `not read: ${e.message}`);
    continue;
  }
  for (const name of ["name", "x-wr-calname"]) {
    const value = String(cal.getFirstPropertyValue(name) ?? "");
    if (!value.startsWith("Tavrin: ") || control.test(value)) problem(file, `${name} ${JSON.stringify(value)}`);
  }
  for (const ev of cal.getAllSubcomponents("vevent")) {
    events++;
    const uid = String(ev.getFirstPropertyValue("uid") ?? "");
    const summary = String(ev.getFirstPropertyValue("summary") ?? "");
    const m = /^\d{8}-((?:[0-9a-f]{2})+)(-team)?@tavrin$/.exec(uid);
    if (!m) {
      problem(file, `UID ${JSON.stringify(uid)}`);
      continue;
    }
    if (control.test(summary)) problem(file, `SUMMARY ${JSON.stringify(summary)}`);
    const person = Buffer.from(m[1], "hex").toString("utf8");
    if (m[2] && !summary.startsWith(person + ": ")) problem(file, `SUMMARY ${JSON.stringify(summary)} of UID ${uid}`);
  }
}
if (events === 0) problem("(all)", "no events read");
console.log(`${process.argv.length - 2} calendars, ${events} events read by ical.js, ${problems} problems`);
process.exit(problems ? 1 : 0);
