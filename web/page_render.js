// Draws one page as the server sent it: a line per element in a fixed-pitch block, bands and
// the query's hit lines as the server marks them, masked spans hatched, the find hit marked.
// Text goes in through text nodes only, so a report line holding markup shows as the
// characters it is. Lines and columns from the server count from 1.
import { element } from "./ui.js";

// Splits `text` at the edges of `ranges` ({start, end, className}, 0-based, end exclusive);
// each piece carries the classes of the ranges covering it.
function pieces(text, ranges) {
  const edges = new Set([0, text.length]);
  for (const range of ranges) {
    edges.add(Math.max(0, Math.min(text.length, range.start)));
    edges.add(Math.max(0, Math.min(text.length, range.end)));
  }
  const sorted = [...edges].sort((a, b) => a - b);
  const result = [];
  for (let i = 0; i + 1 < sorted.length; i++) {
    const [start, end] = [sorted[i], sorted[i + 1]];
    const classes = ranges.filter((r) => r.start <= start && r.end >= end).map((r) => r.className);
    result.push({ text: text.slice(start, end), classes });
  }
  return result;
}

// `page`: the server's page; `mark`: the find hit {line, col, length} on it or null.
export function renderPage(container, page, mark) {
  const lines = Array.isArray(page.lines) ? page.lines : [];
  const masked = Array.isArray(page.masked) ? page.masked : [];
  const rows = lines.map((line, index) => {
    const number = index + 1;
    const text = String(line.text ?? "");
    const row = element("div", { className: "line" });
    if (line.band === true) row.classList.add("band");
    if (line.mark === true) row.classList.add("hit-line");
    const ranges = masked
      .filter(([maskLine]) => maskLine === number)
      .map(([, col, len]) => ({ start: col - 1, end: col - 1 + len, className: "masked" }));
    if (mark && mark.line === number)
      ranges.push({ start: mark.col - 1, end: mark.col - 1 + mark.length, className: "found" });
    for (const piece of pieces(text, ranges)) {
      if (!piece.text) continue;
      if (!piece.classes.length) {
        row.append(document.createTextNode(piece.text));
        continue;
      }
      const tag = piece.classes.includes("found") ? "mark" : "span";
      row.append(element(tag, { className: piece.classes.join(" "), text: piece.text }));
    }
    // An empty line keeps its height and still copies as a line.
    if (!text) row.append(document.createTextNode(" "));
    return row;
  });
  container.replaceChildren(...rows);
}
