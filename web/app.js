// Start-up and routing: the login form first, then the catalogue or the deep-linked report
// (/r/<path inside the archive>?page=N).
import { api, setCsrf, whenSessionLost } from "./api.js";
import { $, say, showAlert, showView } from "./ui.js";
import { initLogin, showLogin } from "./login.js";
import { forgetCatalogue, initCatalogue, showCatalogue } from "./catalogue.js";
import { closeReport, dropReport, initReport, openReport } from "./report.js";

const deepLinkPrefix = "/r/";

function requestedReport() {
  const path = location.pathname;
  if (!path.startsWith(deepLinkPrefix)) return null;
  const reportPath = path
    .slice(deepLinkPrefix.length)
    .split("/")
    .map((part) => decodeURIComponent(part))
    .join("/");
  const page = Number.parseInt(new URLSearchParams(location.search).get("page") || "1", 10);
  return reportPath ? { path: reportPath, page: Number.isFinite(page) && page > 0 ? page : 1 } : null;
}

export function reportLink(path, page) {
  const encoded = path.split("/").map(encodeURIComponent).join("/");
  return `${deepLinkPrefix}${encoded}?page=${page}`;
}

async function route() {
  const wanted = requestedReport();
  if (wanted) {
    await openReport(wanted.path, wanted.page);
  } else {
    await closeReport();
    await showCatalogue();
  }
}

function signedIn(session) {
  setCsrf(session.csrf);
  $("who").textContent = session.user;
  $("who").hidden = false;
  $("logout").hidden = false;
}

function signedOut(message) {
  setCsrf("");
  dropReport();
  forgetCatalogue();
  $("who").hidden = true;
  $("logout").hidden = true;
  showLogin(message);
}

async function start() {
  initLogin(async (session) => {
    signedIn(session);
    await route();
  });
  initCatalogue({
    open: (path) => {
      history.pushState(null, "", reportLink(path, 1));
      route();
    },
  });
  initReport({
    back: () => {
      history.pushState(null, "", "/");
      route();
    },
    pageShown: (path, page) => history.replaceState(null, "", reportLink(path, page)),
  });
  whenSessionLost((error) => signedOut(error.message));
  $("logout").addEventListener("click", async () => {
    try {
      await closeReport();
      await api.logout();
    } catch (error) {
      say(error.message);
    }
    signedOut("");
  });
  window.addEventListener("popstate", () => route().catch((error) => showAlert(error.message)));

  let session = null;
  try {
    session = await api.session();
  } catch {
    // no session: the login form comes first, then the link asked for
  }
  if (session) {
    signedIn(session);
    await route();
  } else {
    showLogin("");
  }
}

start().catch((error) => {
  showView("login-view");
  showAlert(error.message);
});
