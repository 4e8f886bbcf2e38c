// The open report: the page shown, navigation (buttons, go to page, PgUp/PgDn/Home/End),
// zoom, and the marks of the last find and query. Search, export and notes act on it.
import { api } from "./api.js";
import { $, say, showAlert, showView } from "./ui.js";
import { renderPage } from "./page_render.js";
import { initSearch, resetSearch } from "./search.js";
import { initExport, resetExport } from "./export.js";
import { initNotes, loadNotes } from "./notes.js";

const zoomSteps = [50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300];

const state = {
  report: null, // {handle, path, pages, title, fields, blocked}
  page: 0,
  mark: null, // {page, line, col, length}
  hits: [], // [{page, lines}]
  zoom: 100,
};
let hooks = { back: () => {}, pageShown: () => {} };
let loadToken = 0;

export const viewer = {
  get report() {
    return state.report;
  },
  get page() {
    return state.page;
  },
  get hits() {
    return state.hits;
  },
  showPage,
  setMark(mark) {
    state.mark = mark;
    return showPage(mark.page);
  },
  clearMark() {
    if (!state.mark) return Promise.resolve();
    state.mark = null;
    return showPage(state.page);
  },
  setHits(hits) {
    state.hits = hits;
    return hits.length ? showPage(hits[0].page) : showPage(state.page);
  },
};

async function showPage(number) {
  const report = state.report;
  if (!report) return;
  const target = Math.min(Math.max(1, number), report.pages);
  const token = ++loadToken;
  let page;
  try {
    page = await api.page(report.handle, target);
  } catch (error) {
    showAlert(error.message);
    return;
  }
  // A later request won the race: its page is the one to show.
  if (token !== loadToken || state.report !== report) return;
  state.page = page.page;
  if (Number.isFinite(page.pages)) report.pages = page.pages;
  const mark = state.mark && state.mark.page === page.page ? state.mark : null;
  renderPage($("page"), page, mark);
  $("page-number").value = String(page.page);
  $("page-number").max = String(report.pages);
  $("page-count").textContent = `de ${report.pages}`;
  $("first").disabled = $("prev").disabled = page.page <= 1;
  $("next").disabled = $("last").disabled = page.page >= report.pages;
  say(`Página ${page.page} de ${report.pages}`);
  showAlert(page.message || "");
  hooks.pageShown(report.path, page.page);
  if (mark) {
    const found = $("page").querySelector("mark.found");
    if (found) found.scrollIntoView({ block: "nearest" });
  } else {
    $("page").scrollTop = 0;
  }
  loadNotes(report.handle, page.page);
}

function setZoom(percent) {
  state.zoom = percent;
  $("page").style.setProperty("--zoom", String(percent / 100));
  $("zoom-level").textContent = `${percent}%`;
}

function stepZoom(direction) {
  const index = zoomSteps.indexOf(state.zoom);
  const next = zoomSteps[Math.min(zoomSteps.length - 1, Math.max(0, index + direction))];
  setZoom(next);
}

function typingIn(target) {
  return target.closest("input, textarea, select, [contenteditable]") !== null;
}

function onKey(event) {
  if ($("report-view").hidden || !state.report || typingIn(event.target)) return;
  if (event.altKey || event.ctrlKey || event.metaKey) return;
  const moves = {
    PageUp: () => state.page - 1,
    PageDown: () => state.page + 1,
    Home: () => 1,
    End: () => state.report.pages,
  };
  const move = moves[event.key];
  if (!move) return;
  event.preventDefault();
  showPage(move());
}

export async function openReport(path, pageNumber) {
  if (state.report && state.report.path === path) {
    showView("report-view");
    return showPage(pageNumber);
  }
  await closeReport();
  showView("report-view");
  $("report-title").textContent = path;
  $("page").replaceChildren();
  performance.clearMarks("vm-open");
  performance.mark("vm-open");
  try {
    const opened = await api.open(path);
    state.report = {
      handle: opened.report,
      path: opened.path || path,
      pages: opened.pages,
      title: opened.title,
      fields: opened.fields || [],
      blocked: Boolean(opened.blocked),
    };
  } catch (error) {
    $("report-title").textContent = path;
    showAlert(error.message);
    return;
  }
  state.page = 0;
  state.mark = null;
  state.hits = [];
  $("report-title").textContent = state.report.title || path;
  document.title = `${state.report.title || path} – Vellumark`;
  resetSearch(state.report);
  resetExport(state.report);
  await showPage(pageNumber);
  // Time from the open to the first page on screen, for whoever measures the viewer.
  performance.clearMarks("vm-page-shown");
  performance.mark("vm-page-shown");
  performance.clearMeasures("vm-open-to-page");
  performance.measure("vm-open-to-page", "vm-open", "vm-page-shown");
  $("page").focus();
}

// Forgets the report without telling the server (its session is already gone).
export function dropReport() {
  const report = state.report;
  state.report = null;
  state.hits = [];
  state.mark = null;
  document.title = "Vellumark";
  $("page").replaceChildren();
  $("notes").replaceChildren();
  return report;
}

export async function closeReport() {
  const report = dropReport();
  if (!report) return;
  try {
    await api.close(report.handle);
  } catch {
    // the session may already be gone; the server drops its handles with it
  }
}

export function initReport(callbacks) {
  hooks = callbacks;
  $("back").addEventListener("click", () => hooks.back());
  $("first").addEventListener("click", () => showPage(1));
  $("prev").addEventListener("click", () => showPage(state.page - 1));
  $("next").addEventListener("click", () => showPage(state.page + 1));
  $("last").addEventListener("click", () => showPage(state.report ? state.report.pages : 1));
  $("goto-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const wanted = Number.parseInt($("page-number").value, 10);
    if (Number.isFinite(wanted)) showPage(wanted);
  });
  $("zoom-in").addEventListener("click", () => stepZoom(1));
  $("zoom-out").addEventListener("click", () => stepZoom(-1));
  document.addEventListener("keydown", onKey);
  setZoom(100);
  initSearch(viewer);
  initExport(viewer);
  initNotes(viewer);
}
