// The JSON calls of the server. A failed call throws ApiError carrying the status and the
// server's own message, so every view shows what the server said.

export class ApiError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

let csrfToken = "";
let onSessionLost = () => {};

export function setCsrf(token) {
  csrfToken = token || "";
}

// Called when any call other than login answers 401: the session expired or was closed.
export function whenSessionLost(handler) {
  onSessionLost = handler;
}

async function errorOf(response) {
  let message = `${response.status} ${response.statusText}`;
  try {
    const body = await response.json();
    if (body && typeof body.error === "string") message = body.error;
  } catch {
    // not JSON: keep the status line
  }
  return new ApiError(response.status, message);
}

async function send(method, url, body, { login = false } = {}) {
  const headers = { Accept: "application/json" };
  if (body !== undefined) headers["Content-Type"] = "application/json";
  if (method !== "GET" && !login) headers["X-CSRF-Token"] = csrfToken;
  const response = await fetch(url, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
    credentials: "same-origin",
    cache: "no-store",
  });
  if (!response.ok) {
    const error = await errorOf(response);
    if (response.status === 401 && !login) onSessionLost(error);
    throw error;
  }
  return response;
}

async function json(method, url, body, options) {
  const response = await send(method, url, body, options);
  if (response.status === 204) return null;
  return response.json();
}

const enc = encodeURIComponent;
const reportUrl = (handle, rest) => `/api/reports/${enc(handle)}/${rest}`;

export const api = {
  login: (user, password) => json("POST", "/api/login", { user, password }, { login: true }),
  session: () => json("GET", "/api/session", undefined, { login: true }),
  logout: () => json("POST", "/api/logout"),
  // `filtered` false lists every report of the user's rules, not only those compiled.
  tree: (filtered) => json("GET", `/api/tree${filtered ? "" : "?filtered=0"}`),
  runs: (report, filtered) =>
    json("GET", `/api/runs?report=${enc(report)}${filtered ? "" : "&filtered=0"}`),
  open: (path) => json("POST", "/api/open", { path }),
  page: (handle, n) => json("GET", reportUrl(handle, `pages/${enc(n)}`)),
  find: (handle, params) => json("GET", reportUrl(handle, `find?${new URLSearchParams(params)}`)),
  fields: (handle) => json("GET", reportUrl(handle, "fields")),
  query: (handle, conditions) => json("POST", reportUrl(handle, "query"), { conditions }),
  notes: (handle, page) => json("GET", reportUrl(handle, `notes?page=${enc(page)}`)),
  addNote: (handle, note) => json("POST", reportUrl(handle, "notes"), note),
  close: (handle) => json("POST", reportUrl(handle, "close")),
  // The file as the server sends it, with the name from its Content-Disposition.
  async exportFile(handle, request) {
    const response = await send("POST", reportUrl(handle, "export"), request);
    const disposition = response.headers.get("Content-Disposition") || "";
    const utf8 = /filename\*=UTF-8''([^;]+)/i.exec(disposition);
    const plain = /filename="?([^";]+)"?/i.exec(disposition);
    const name = utf8 ? decodeURIComponent(utf8[1]) : plain ? plain[1] : `export.${request.format}`;
    return { blob: await response.blob(), name };
  },
};
