// The notes beside the page: its public notes and the user's private ones, and a form to add.
import { api } from "./api.js";
import { $, element } from "./ui.js";

let viewer = null;

export async function loadNotes(handle, page) {
  const list = $("notes");
  try {
    const { notes } = await api.notes(handle, page);
    if (!viewer.report || viewer.report.handle !== handle || viewer.page !== page) return;
    list.replaceChildren(
      ...notes.map((note) => {
        const item = element("li", { className: note.public ? "note public" : "note private" });
        const head = `${note.author || ""} · ${note.public ? "pública" : "privada"}`;
        item.append(element("p", { className: "note-head", text: head }));
        item.append(element("p", { className: "note-text", text: note.text }));
        return item;
      }),
    );
    if (!notes.length) list.replaceChildren(element("li", { className: "empty", text: "Sem notas nesta página." }));
  } catch (error) {
    list.replaceChildren(element("li", { className: "error", text: error.message }));
  }
}

async function addNote(event) {
  event.preventDefault();
  const report = viewer.report;
  const text = $("note-text").value.trim();
  if (!report || !text) return;
  const result = $("note-result");
  try {
    await api.addNote(report.handle, { page: viewer.page, text, public: $("note-public").checked });
    $("note-text").value = "";
    result.textContent = "Nota gravada";
    await loadNotes(report.handle, viewer.page);
  } catch (error) {
    result.textContent = error.message;
  }
}

export function initNotes(theViewer) {
  viewer = theViewer;
  $("note-form").addEventListener("submit", addNote);
}
