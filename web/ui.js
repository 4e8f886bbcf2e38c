// Small helpers shared by the views: element lookup, messages and view switching.

export const $ = (id) => document.getElementById(id);

export function element(tag, { className, text, attrs } = {}) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  // Report and catalogue text always goes in as text, never as markup.
  if (text !== undefined) node.textContent = text;
  for (const [name, value] of Object.entries(attrs || {})) node.setAttribute(name, value);
  return node;
}

export function say(text) {
  $("status").textContent = text;
}

export function showAlert(text) {
  const alert = $("alert");
  alert.textContent = text;
  alert.hidden = !text;
}

const views = ["login-view", "catalogue-view", "report-view"];

export function showView(id) {
  for (const view of views) $(view).hidden = view !== id;
  showAlert("");
}

export function visibleView() {
  return views.find((view) => !$(view).hidden);
}

// A whole number from a form field, or `fallback` when it holds none.
export function numberIn(id, fallback) {
  const value = Number.parseInt($(id).value, 10);
  return Number.isFinite(value) ? value : fallback;
}
