// Find over a page range (next/previous from the last hit) and the easy query over the
// report's index fields, with its hit list and stepping through the hit pages.
import { api } from "./api.js";
import { $, element, numberIn } from "./ui.js";

let viewer = null;
let fieldInfo = { fields: [], operators: [], joins: [] };
let lastFind = null; // {text, case, page, line}

function option(value, text) {
  const node = element("option", { text: text ?? value });
  node.value = value;
  return node;
}

// `values`: plain strings, or operators as {symbol, caption}.
function select(label, values) {
  const node = element("select", { attrs: { "aria-label": label } });
  node.append(
    ...(values || []).map((value) =>
      typeof value === "string" ? option(value) : option(value.symbol, `${value.symbol}  ${value.caption || ""}`),
    ),
  );
  return node;
}

function addRow() {
  const body = $("query-rows").querySelector("tbody");
  const number = body.rows.length + 1;
  const row = element("tr");
  const names = fieldInfo.fields.map((field) => (typeof field === "string" ? field : field.name));
  const value = element("input", { attrs: { "aria-label": `Valor da condição ${number}` } });
  const cells = [
    select(`Campo da condição ${number}`, names),
    select(`Operador da condição ${number}`, fieldInfo.operators),
    value,
    select(`Conector da condição ${number}`, fieldInfo.joins),
  ];
  for (const cell of cells) {
    const td = element("td");
    td.append(cell);
    row.append(td);
  }
  body.append(row);
  return cells[0];
}

// The server keeps the find per report: the same text over the same pages goes on after the
// last hit, anything else starts again.
async function find() {
  const report = viewer.report;
  const text = $("find-text").value;
  if (!report || !text) return;
  const from = numberIn("find-from", 1);
  const to = numberIn("find-to", report.pages);
  const sameSearch = lastFind && lastFind.text === text && lastFind.from === from && lastFind.to === to;
  const result = $("find-result");
  result.textContent = "";
  try {
    const answer = await api.find(report.handle, { text, from, to, fresh: sameSearch ? 0 : 1 });
    if (!answer.found) {
      result.textContent = answer.message || "";
      lastFind = null;
      await viewer.clearMark();
      return;
    }
    lastFind = { text, from, to };
    result.textContent = `Página ${answer.page}, linha ${answer.line}, coluna ${answer.col}`;
    await viewer.setMark({
      page: answer.page,
      line: answer.line,
      col: answer.col,
      length: answer.length,
    });
  } catch (error) {
    result.textContent = error.message;
  }
}

function showHits(hits) {
  const list = $("hit-list");
  list.replaceChildren(
    ...hits.map((hit) => {
      const item = element("li");
      const lines = Array.isArray(hit.lines) ? hit.lines.length : 0;
      const button = element("button", {
        text: `Página ${hit.page}` + (lines ? ` (${lines} linhas)` : ""),
        attrs: { type: "button" },
      });
      button.addEventListener("click", () => viewer.showPage(hit.page));
      item.append(button);
      return item;
    }),
  );
  $("hits-nav").hidden = hits.length === 0;
}

function stepHit(direction) {
  const pages = viewer.hits.map((hit) => hit.page);
  const current = viewer.page;
  const target =
    direction > 0 ? pages.find((page) => page > current) : pages.filter((page) => page < current).pop();
  if (target !== undefined) viewer.showPage(target);
}

async function runQuery(event) {
  event.preventDefault();
  const report = viewer.report;
  if (!report) return;
  const conditions = [...$("query-rows").querySelector("tbody").rows]
    .map((row) => {
      const [field, op, value, join] = row.querySelectorAll("select, input");
      return { field: field.value, op: op.value, value: value.value, join: join.value };
    })
    .filter((condition) => condition.field);
  // The connector joins a row to the next: the last row has none.
  if (conditions.length) conditions[conditions.length - 1].join = "";
  const result = $("query-result");
  result.textContent = "";
  try {
    const answer = await api.query(report.handle, conditions);
    const hits = Array.isArray(answer.hits) ? answer.hits : [];
    result.textContent = `${answer.count} ocorrências em ${hits.length} páginas`;
    showHits(hits);
    await viewer.setHits(hits);
  } catch (error) {
    result.textContent = error.message;
    showHits([]);
  }
}

export function initSearch(theViewer) {
  viewer = theViewer;
  $("find-form").addEventListener("submit", (event) => {
    event.preventDefault();
    find();
  });
  $("query-add").addEventListener("click", () => addRow().focus());
  $("query-form").addEventListener("submit", runQuery);
  $("hit-prev").addEventListener("click", () => stepHit(-1));
  $("hit-next").addEventListener("click", () => stepHit(1));
}

export async function resetSearch(report) {
  lastFind = null;
  $("find-result").textContent = "";
  $("query-result").textContent = "";
  $("find-from").value = "1";
  $("find-to").value = String(report.pages);
  showHits([]);
  $("query-rows").querySelector("tbody").replaceChildren();
  fieldInfo = { fields: [], operators: [], joins: [] };
  try {
    fieldInfo = await api.fields(report.handle);
  } catch (error) {
    $("query-result").textContent = error.message;
  }
  $("query-box").hidden = !fieldInfo.fields || fieldInfo.fields.length === 0;
  if (!$("query-box").hidden) addRow();
}
