// Downloads through the server's export engine: the page shown, a range, the hit pages or the
// hit lines of the last query, in the chosen format.
import { api } from "./api.js";
import { $, element, numberIn } from "./ui.js";

let viewer = null;

function syncRange() {
  const range = $("export-scope").value === "range";
  $("export-from").disabled = $("export-to").disabled = !range;
}

async function download(event) {
  event.preventDefault();
  const report = viewer.report;
  if (!report) return;
  const request = {
    format: $("export-format").value,
    scope: $("export-scope").value,
    page: viewer.page,
    from: numberIn("export-from", 1),
    to: numberIn("export-to", report.pages),
  };
  const result = $("export-result");
  result.textContent = "";
  try {
    const { blob, name } = await api.exportFile(report.handle, request);
    const url = URL.createObjectURL(blob);
    const link = element("a", { attrs: { href: url, download: name } });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    result.textContent = `${name} baixado`;
  } catch (error) {
    result.textContent = error.message;
  }
}

export function initExport(theViewer) {
  viewer = theViewer;
  $("export-scope").addEventListener("change", syncRange);
  $("export-form").addEventListener("submit", download);
}

export function resetExport(report) {
  $("export-from").value = "1";
  $("export-to").value = String(report.pages);
  $("export-result").textContent = "";
  syncRange();
}
