// The login form: user and password, Enter submits; the server's refusal (wrong password,
// too many attempts) is shown as it comes.
import { api } from "./api.js";
import { $, showView } from "./ui.js";

export function initLogin(loggedIn) {
  $("login-form").addEventListener("submit", async (event) => {
    event.preventDefault();
    const user = $("login-user").value.trim();
    const password = $("login-password").value;
    const error = $("login-error");
    error.textContent = "";
    try {
      const session = await api.login(user, password);
      $("login-password").value = "";
      await loggedIn(session);
    } catch (failure) {
      error.textContent = failure.message;
      $("login-password").select();
    }
  });
}

export function showLogin(message) {
  showView("login-view");
  $("login-error").textContent = message || "";
  const user = $("login-user");
  (user.value ? $("login-password") : user).focus();
}
