// The catalogue tree the server builds for the user, then the runs of the chosen report,
// newest first, each opened with its button. The tree follows the usual tree keys: Up and
// Down move, Right opens or enters a folder, Left closes it or goes to its parent, Enter picks.
import { api } from "./api.js";
import { $, element, say, showAlert, showView } from "./ui.js";

let openRun = () => {};
let loaded = false;

function treeItems() {
  return [...$("tree").querySelectorAll('[role="treeitem"]')].filter(
    (item) => !item.closest('[role="group"][hidden]'),
  );
}

function focusItem(item) {
  for (const other of $("tree").querySelectorAll('[tabindex="0"]')) other.tabIndex = -1;
  item.tabIndex = 0;
  item.focus();
}

function setExpanded(item, expanded) {
  item.setAttribute("aria-expanded", String(expanded));
  item.querySelector(':scope > [role="group"]').hidden = !expanded;
}

function buildNode(node, level) {
  const item = element("li", { attrs: { role: "treeitem", "aria-level": String(level) } });
  item.tabIndex = -1;
  const label = element("span", { className: "tree-label", text: node.label });
  item.append(label);
  const children = Array.isArray(node.children) ? node.children : [];
  if (children.length) {
    const group = element("ul", { attrs: { role: "group" } });
    for (const child of children) group.append(buildNode(child, level + 1));
    item.append(group);
    setExpanded(item, false);
  } else if (node.report !== undefined) {
    item.dataset.report = String(node.report);
    item.classList.add("leaf");
  }
  return item;
}

let runsRequest = 0;

async function showRuns(item) {
  const report = item.dataset.report;
  const table = $("runs");
  const body = table.querySelector("tbody");
  const request = ++runsRequest;
  // The group leaf names its report through its parent node.
  const parent = item.parentElement.closest('[role="treeitem"]');
  const labels = [parent, item].filter(Boolean).map((node) => node.querySelector(".tree-label").textContent.trim());
  $("runs-caption").textContent = labels.join(" – ");
  for (const selected of $("tree").querySelectorAll('[aria-selected="true"]'))
    selected.removeAttribute("aria-selected");
  item.setAttribute("aria-selected", "true");
  try {
    const { runs } = await api.runs(report, $("tree-filtered").checked);
    // Only the last report picked fills the table.
    if (request !== runsRequest) return;
    body.replaceChildren();
    for (const run of runs) {
      const row = element("tr");
      row.append(element("td", { text: run.date }));
      row.append(element("td", { className: "number", text: String(run.pages) }));
      row.append(element("td", { className: "path", text: run.path }));
      const cell = element("td");
      const button = element("button", {
        text: "Abrir",
        attrs: { type: "button", "aria-label": `Abrir ${run.date} (${run.pages} páginas)` },
      });
      button.addEventListener("click", () => openRun(run.path));
      cell.append(button);
      row.append(cell);
      body.append(row);
    }
    table.hidden = runs.length === 0;
    $("runs-hint").textContent = runs.length ? "" : "Nenhuma geração encontrada.";
    $("runs-hint").hidden = runs.length !== 0;
    say(`${runs.length} gerações`);
  } catch (error) {
    if (request !== runsRequest) return;
    table.hidden = true;
    $("runs-hint").hidden = false;
    $("runs-hint").textContent = error.message;
  }
}

function activate(item) {
  if (item.hasAttribute("aria-expanded")) {
    setExpanded(item, item.getAttribute("aria-expanded") !== "true");
  } else if (item.dataset.report !== undefined) {
    showRuns(item);
  }
}

function onTreeKey(event) {
  const item = event.target.closest('[role="treeitem"]');
  if (!item) return;
  const items = treeItems();
  const index = items.indexOf(item);
  const expanded = item.getAttribute("aria-expanded");
  const move = (to) => {
    event.preventDefault();
    if (to) focusItem(to);
  };
  switch (event.key) {
    case "ArrowDown":
      return move(items[index + 1]);
    case "ArrowUp":
      return move(items[index - 1]);
    case "Home":
      return move(items[0]);
    case "End":
      return move(items[items.length - 1]);
    case "ArrowRight":
      if (expanded === "false") {
        event.preventDefault();
        return setExpanded(item, true);
      }
      return move(expanded === "true" ? items[index + 1] : null);
    case "ArrowLeft":
      if (expanded === "true") {
        event.preventDefault();
        return setExpanded(item, false);
      }
      return move(item.parentElement.closest('[role="treeitem"]'));
    case "Enter":
    case " ":
      event.preventDefault();
      return activate(item);
  }
}

export function initCatalogue({ open }) {
  openRun = open;
  const tree = $("tree");
  tree.addEventListener("keydown", onTreeKey);
  $("tree-filtered").addEventListener("change", () => {
    const keepFocus = document.activeElement;
    forgetCatalogue();
    showCatalogue().then(() => keepFocus.focus());
  });
  tree.addEventListener("click", (event) => {
    const item = event.target.closest('[role="treeitem"]');
    if (!item) return;
    event.stopPropagation();
    focusItem(item);
    activate(item);
  });
}

export async function showCatalogue() {
  showView("catalogue-view");
  if (!loaded) {
    try {
      const { nodes } = await api.tree($("tree-filtered").checked);
      const tree = $("tree");
      tree.replaceChildren(...nodes.map((node) => buildNode(node, 1)));
      const first = tree.querySelector('[role="treeitem"]');
      if (first) first.tabIndex = 0;
      loaded = true;
    } catch (error) {
      showAlert(error.message);
      return;
    }
  }
  const current = $("tree").querySelector('[tabindex="0"]');
  if (current) current.focus();
}

// After logout the next user sees their own tree.
export function forgetCatalogue() {
  loaded = false;
  $("tree").replaceChildren();
  $("runs").hidden = true;
  $("runs").querySelector("tbody").replaceChildren();
  $("runs-hint").hidden = false;
  $("runs-hint").textContent = "Escolha um relatório no catálogo.";
}
