"""The web viewer in a real browser: headless Chromium driven through its driver.

Usage: web_viewer_test.py VELLUMARK_CLI VELLUMARK_SERVER ARTIFACT_DIR

The real server program serves the demo archive (built by scripts/demo-archive with the
archiver) and a report holding markup, over the demo catalogue, on a free loopback port. The
page view's screenshot and the page-1 timing of a large report are left in ARTIFACT_DIR.
"""

import glob
import json
import os
import pwd
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

try:
    from selenium import webdriver
    from selenium.common.exceptions import TimeoutException
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    print("python3-selenium is not installed: run scripts/install-deps")
    sys.exit(1)

CLI, SERVER, ARTIFACTS = sys.argv[1], sys.argv[2], sys.argv[3]
HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
PASSWORD = "senha-do-navegador"
VISITOR = "VISITANTE"
AUDITOR = "AUDITOR"
SCRIPT_LINE = "<script>window.vmInjected = true</script><b>negrito</b>"
# Pages of the large report whose first page is timed.
LARGE_PAGES = int(os.environ.get("VELLUMARK_WEB_LARGE_PAGES", "100000"))


def payroll_salaries(page):
    """The salaries of a payroll page as scripts/demo-archive writes them."""
    return [f"{2500 + (m * 137) % 9000:.2f}" for m in range((page - 1) * 30 + 1, page * 30 + 1)]


def free_chromium():
    for name in ("chromium", "chromium-browser"):
        if shutil.which(name):
            return shutil.which(name)
    return None


class WebViewer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not free_chromium() or not shutil.which("chromedriver"):
            raise unittest.SkipTest("chromium or chromium-driver is not installed")
        cls.folder = tempfile.TemporaryDirectory()
        root = cls.folder.name
        cls.env = dict(os.environ, XDG_CONFIG_HOME=root + "/config", XDG_DATA_HOME=root + "/data",
                       VELLUMARK_CLI=CLI)
        cls.archive = root + "/archive"
        run = lambda *args, **kw: subprocess.run(args, env=cls.env, check=True, **kw)
        run(REPO + "/scripts/demo-archive", cls.archive, stdout=subprocess.DEVNULL)
        with open(root + "/markup.txt", "w") as f:
            f.write("MARCACAO01   LINHAS COM MARCAS\n\n" + SCRIPT_LINE + "\n&lt;b&gt; & fim\n")
        run(CLI, "archive", root + "/markup.txt", "--out", cls.archive + "/MARCACAO/MARCACAO01.DAT",
            stdout=subprocess.DEVNULL)
        run(CLI, "catalog", "demo", "--archive", cls.archive, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        cls.user = pwd.getpwuid(os.geteuid()).pw_name.upper()
        cls.users = root + "/users"
        for user in (cls.user, VISITOR, AUDITOR):
            run(SERVER, "passwd", user, "--users", cls.users, input=(PASSWORD + "\n").encode(),
                stdout=subprocess.DEVNULL)
        cls.server, cls.base, cls.log = cls.start_server(root + "/server.log")

        cls.downloads = root + "/downloads"
        os.makedirs(cls.downloads)
        options = webdriver.ChromeOptions()
        options.binary_location = free_chromium()
        for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                         "--window-size=1280,720", "--disable-gpu"):
            options.add_argument(argument)
        options.add_experimental_option("prefs", {
            "download.default_directory": cls.downloads,
            "download.prompt_for_download": False,
        })
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        cls.driver = webdriver.Chrome(options=options)
        cls.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                   {"behavior": "allow", "downloadPath": cls.downloads})
        cls.driver.execute_cdp_cmd("Network.enable", {})
        with open(os.path.join(HERE, "vendor", "axe.min.js")) as f:
            cls.axe_source = f.read()

    @classmethod
    def start_server(cls, log_path, *extra):
        log = open(log_path, "w+")
        server = subprocess.Popen(
            [SERVER, "--archive", cls.archive, "--listen", "127.0.0.1:0", "--users", cls.users,
             *extra], env=cls.env, stderr=log)
        for _ in range(400):
            log.seek(0)
            found = re.search(r"em 127\.0\.0\.1:(\d+)", log.read())
            if found:
                base = f"http://127.0.0.1:{found.group(1)}"
                return server, base, log
            time.sleep(0.05)
        server.kill()
        log.seek(0)
        raise RuntimeError("the server did not start:\n" + log.read())

    @classmethod
    def tearDownClass(cls):
        if getattr(cls, "driver", None):
            cls.driver.quit()
        if getattr(cls, "server", None):
            cls.server.send_signal(signal.SIGTERM)
            cls.server.wait(timeout=30)
            cls.log.seek(0)
            log = cls.log.read()
            if "AddressSanitizer" in log or "runtime error" in log:
                raise AssertionError("the server reported a memory or undefined-behaviour fault:\n"
                                     + log)
            cls.log.close()
        if getattr(cls, "folder", None):
            cls.folder.cleanup()

    # --- helpers -------------------------------------------------------------------------

    def setUp(self):
        self.driver.delete_all_cookies()
        self.driver.get("about:blank")
        self.driver.get_log("performance")  # drop what earlier tests left
        self.driver.get_log("browser")
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))

    def wait(self, condition, timeout=15, message=""):
        try:
            return WebDriverWait(self.driver, timeout, poll_frequency=0.1).until(
                lambda d: condition())
        except TimeoutException:
            self.fail(message or "the page did not get there in time")

    def by_id(self, name):
        return self.driver.find_element(By.ID, name)

    def text_of(self, name):
        return self.by_id(name).text

    def shown(self, name):
        return self.by_id(name).is_displayed()

    def login(self, user, password=PASSWORD, path="/"):
        if path is not None:
            self.driver.get(self.base + path)
        self.wait(lambda: self.shown("login-view"), message="no login form")
        field = self.by_id("login-user")
        field.clear()
        field.send_keys(user)
        secret = self.by_id("login-password")
        secret.clear()
        secret.send_keys(password, Keys.ENTER)  # Enter submits

    def login_to_catalogue(self, user=None):
        self.login(user or self.user)
        self.wait(lambda: self.driver.find_elements(By.CSS_SELECTOR, '#tree [role="treeitem"]'),
                  message="no catalogue tree after login")

    def page_number(self):
        return int(self.by_id("page-number").get_attribute("value") or 0)

    def open_link(self, path, page=1, user=None):
        self.login(user or self.user, path=f"/r/{path}?page={page}")
        self.wait_page(page)

    def wait_page(self, page):
        self.wait(lambda: self.page_number() == page and self.by_id("page").text.strip(),
                  message=f"page {page} not shown; alert: {self.alert_text()}")

    def alert_text(self):
        alert = self.driver.find_elements(By.ID, "alert")
        return alert[0].text if alert else ""

    def page_lines(self):
        """The lines shown, without the blanks that pad them to the report's width."""
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#page .line')].map(l => l.textContent.trimEnd())")

    def press(self, key):
        self.by_id("page").send_keys(key)

    def api_bodies(self):
        """Every /api/ response body the browser received since the last call."""
        bodies = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] != "Network.responseReceived":
                continue
            if "/api/" not in message["params"]["response"]["url"]:
                continue
            try:
                body = self.driver.execute_cdp_cmd(
                    "Network.getResponseBody", {"requestId": message["params"]["requestId"]})
            except Exception:  # a body the browser no longer keeps (e.g. a 204)
                continue
            bodies.append((message["params"]["response"]["url"], body["body"]))
        return bodies

    def browser_fetch(self, method, url, headers=None):
        """A request made by the page itself, with its session cookie: [status, body]."""
        return self.driver.execute_async_script(
            """const [method, url, headers, done] = arguments;
               fetch(url, {method, headers, credentials: 'same-origin'})
                 .then(async r => done([r.status, await r.text()]))
                 .catch(e => done([0, String(e)]));""", method, url, headers or {})

    def axe(self, view):
        self.driver.execute_script(self.axe_source)
        result = self.driver.execute_async_script(
            "const done = arguments[0];"
            "axe.run(document, {resultTypes: ['violations']}).then(r => done(r.violations))"
            ".catch(e => done([{id: 'axe-error', impact: 'critical', help: String(e)}]));")
        bad = [f"{v['id']} ({v['impact']}): {v['help']}" for v in result
               if v.get("impact") in ("serious", "critical")]
        self.assertEqual(bad, [], f"axe-core on the {view} view")

    def csp_reports(self):
        return [entry["message"] for entry in self.driver.get_log("browser")
                if "Content Security Policy" in entry["message"]]

    def expand_tree(self):
        while True:
            closed = [item for item in self.driver.find_elements(
                By.CSS_SELECTOR, '#tree [role="treeitem"][aria-expanded="false"]')
                if item.is_displayed()]
            if not closed:
                return
            closed[0].find_element(By.CSS_SELECTOR, ".tree-label").click()

    def leaf(self, label):
        """The report leaf under the tree item labelled `label` (the report's code)."""
        for item in self.driver.find_elements(By.CSS_SELECTOR, '#tree [role="treeitem"]'):
            own = item.find_element(By.CSS_SELECTOR, ":scope > .tree-label").text
            if label in own:
                if "leaf" in (item.get_attribute("class") or ""):
                    return item
                leaves = item.find_elements(By.CSS_SELECTOR, ".leaf")
                if leaves:
                    return leaves[0]
        self.fail(f"no report {label} in the tree: {self.text_of('tree')}")

    def downloaded(self, suffix):
        def ready():
            files = [f for f in glob.glob(os.path.join(self.downloads, "*" + suffix))]
            return files[0] if files else None
        return self.wait(ready, timeout=30, message=f"no {suffix} download")

    def export(self, fmt, scope, first=None, last=None):
        box = self.by_id("export-box")
        if not box.get_attribute("open"):
            box.find_element(By.TAG_NAME, "summary").click()
        self.driver.find_element(By.CSS_SELECTOR, f'#export-format option[value="{fmt}"]').click()
        self.driver.find_element(By.CSS_SELECTOR, f'#export-scope option[value="{scope}"]').click()
        if first is not None:
            for name, value in (("export-from", first), ("export-to", last)):
                self.by_id(name).clear()
                self.by_id(name).send_keys(str(value))
        self.driver.find_element(By.CSS_SELECTOR, "#export-form button[type=submit]").click()

    # --- logging in -------------------------------------------------------------------------

    def test_login_wrong_password_then_right_one(self):
        self.driver.get(self.base + "/")
        self.wait(lambda: self.shown("login-view"))
        self.assertEqual(self.csp_reports(), [])
        self.axe("login")
        self.login(self.user, "errada", path=None)
        self.wait(lambda: self.text_of("login-error"), message="no message for a wrong password")
        self.assertEqual(self.text_of("login-error"), "Usuário ou senha inválidos")
        self.login(self.user.lower(), path=None)
        self.wait(lambda: self.shown("catalogue-view"))
        self.assertEqual(self.text_of("who"), self.user)
        self.by_id("logout").click()
        self.wait(lambda: self.shown("login-view"))
        self.assertEqual(self.browser_fetch("GET", "/api/session")[0], 401)

    def test_throttled_login_says_so(self):
        wrong = json.dumps({"user": AUDITOR, "password": "errada"}).encode()

        def fail_once():
            request = urllib.request.Request(self.base + "/api/login", data=wrong,
                                             headers={"Content-Type": "application/json"})
            try:
                urllib.request.urlopen(request)
            except urllib.error.HTTPError as error:
                return error.code
            return 200

        # Seven failures from this address make the next attempt wait the longest (4 s); the
        # form, sent at once, must show the server's wait, not the wrong-password message.
        self.driver.get(self.base + "/")
        self.wait(lambda: self.shown("login-view"))
        try:
            failures = 0
            while failures < 7:
                code = fail_once()
                self.assertIn(code, (401, 429))
                if code == 401:
                    failures += 1
                else:
                    time.sleep(0.1)
            self.login(AUDITOR, "errada", path=None)
            self.wait(lambda: self.text_of("login-error"))
            self.assertNotEqual(self.text_of("login-error"), "Usuário ou senha inválidos")
            self.assertRegex(self.text_of("login-error"), r"\d")  # how long to wait
        finally:
            # Let the address's wait run out before the other tests log in.
            time.sleep(4.5)
        self.login(AUDITOR)
        self.wait(lambda: self.shown("catalogue-view"), message="no login after the wait")

    # --- finding and reading a report ----------------------------------------------------

    def test_tree_runs_open_and_page_keys(self):
        self.login_to_catalogue()
        first = self.driver.find_element(By.CSS_SELECTOR, '#tree [role="treeitem"]')
        first.click()
        expanded = first.get_attribute("aria-expanded")
        first.send_keys(Keys.ARROW_LEFT if expanded == "true" else Keys.ARROW_RIGHT)
        self.assertNotEqual(first.get_attribute("aria-expanded"), expanded,
                            "the arrow keys do not open and close a folder")
        # Unfiltered, the tree also lists reports not compiled under their codes.
        self.by_id("tree-filtered").click()
        self.wait(lambda: self.driver.find_elements(By.CSS_SELECTOR, '#tree [role="treeitem"]'))
        self.assertEqual(self.alert_text(), "")
        self.expand_tree()
        self.axe("tree")
        leaf = self.leaf("VENDAS")
        leaf.find_element(By.CSS_SELECTOR, ".tree-label").click()
        leaf.send_keys(Keys.ENTER)
        self.wait(lambda: self.driver.find_elements(By.CSS_SELECTOR, "#runs tbody tr"),
                  message=f"no runs: {self.text_of('runs-hint')}")
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#runs tbody tr")
        self.driver.save_screenshot(os.path.join(ARTIFACTS, "web_catalogue_view.png"))
        cells = [[td.text for td in row.find_elements(By.TAG_NAME, "td")] for row in rows]
        dates = [cell[0] for cell in cells]
        self.assertEqual(dates, sorted(dates, reverse=True), "runs are not newest first")
        vendas = [cell for cell in cells if cell[2].endswith("VENDAS01.DAT")]
        self.assertEqual(vendas[0][1], "12")
        row = rows[[cell[2] for cell in cells].index(vendas[0][2])]
        row.find_element(By.TAG_NAME, "button").send_keys(Keys.ENTER)
        self.wait_page(1)
        self.assertRegex(self.driver.current_url, r"/r/([A-Z]+/)+VENDAS01\.DAT\?page=1$")
        self.assertIn("RELATORIO DE VENDAS POR CLIENTE", self.by_id("page").text)
        self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, "#page .line"))

        self.press(Keys.PAGE_DOWN)
        self.wait_page(2)
        self.assertRegex(self.page_lines()[0], r"PAGINA +2$")
        self.press(Keys.END)
        self.wait_page(12)
        self.assertTrue(self.driver.current_url.endswith("?page=12"))
        self.press(Keys.PAGE_UP)
        self.wait_page(11)
        self.press(Keys.HOME)
        self.wait_page(1)
        box = self.by_id("page-number")
        box.clear()
        box.send_keys("7", Keys.ENTER)
        self.wait_page(7)
        self.by_id("next").click()
        self.wait_page(8)
        self.driver.save_screenshot(os.path.join(ARTIFACTS, "web_page_view.png"))
        zoom = self.driver.execute_script(
            "return getComputedStyle(document.getElementById('page')).fontSize")
        self.by_id("zoom-in").click()
        self.assertNotEqual(zoom, self.driver.execute_script(
            "return getComputedStyle(document.getElementById('page')).fontSize"))
        # Selection and copy take the page's text as shown.
        selected = self.driver.execute_script(
            "const r = document.createRange(); r.selectNodeContents(document.getElementById('page'));"
            "getSelection().removeAllRanges(); getSelection().addRange(r);"
            "return getSelection().toString()")
        self.assertIn("TOTAL DA PAGINA", selected)
        self.assertEqual(self.csp_reports(), [])
        self.driver.execute_script("getSelection().removeAllRanges()")
        self.axe("page")

        # 200 % zoom on a 1280x720 screen leaves 640x360 CSS pixels: the controls reflow
        # into them and only the page's own box scrolls sideways.
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 640, "height": 360, "deviceScaleFactor": 2, "mobile": False})
        try:
            overflow = self.driver.execute_script(
                "const w = document.documentElement.clientWidth;"
                "const out = [...document.querySelectorAll('button, input, select, summary')]"
                "  .filter(e => e.offsetParent && e.getBoundingClientRect().right > w + 1)"
                "  .map(e => e.id || e.textContent);"
                "return [document.documentElement.scrollWidth - w, out]")
            self.assertLessEqual(overflow[0], 1, "the view scrolls sideways at 200 %")
            self.assertEqual(overflow[1], [], "controls fall outside the view at 200 %")
            self.press(Keys.PAGE_DOWN)
            self.wait_page(9)
            self.driver.save_screenshot(os.path.join(ARTIFACTS, "web_page_view_200.png"))
        finally:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_deep_link_asks_for_login_first_then_opens_the_page(self):
        self.driver.get(self.base + "/r/VENDAS/VENDAS01.DAT?page=3")
        self.wait(lambda: self.shown("login-view"))
        self.assertNotIn("RELATORIO DE VENDAS", self.driver.page_source)
        self.login(self.user, path=None)
        self.wait_page(3)
        self.assertRegex(self.page_lines()[0], r"PAGINA +3$")

    def test_report_line_holding_markup_shows_as_text(self):
        self.open_link("MARCACAO/MARCACAO01.DAT")
        self.assertIn(SCRIPT_LINE, self.page_lines())
        self.assertIn("&lt;b&gt; & fim", self.page_lines())
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#page script, #page b"), [])
        self.assertIsNone(self.driver.execute_script("return window.vmInjected"))

    # --- searching ----------------------------------------------------------------------------

    def test_find_marks_the_hit_and_steps_both_ways(self):
        self.open_link("VENDAS/VENDAS01.DAT")
        self.by_id("find-text").send_keys("TOTAL DA PAGINA", Keys.ENTER)
        self.wait(lambda: self.driver.find_elements(By.CSS_SELECTOR, "#page mark.found"))
        self.assertEqual(self.page_number(), 1)
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "#page mark.found").text,
                         "TOTAL DA PAGINA")
        self.by_id("find-next").click()
        self.wait_page(2)
        self.wait(lambda: self.driver.find_elements(By.CSS_SELECTOR, "#page mark.found"))
        # Another range starts the search again.
        for name, value in (("find-from", 5), ("find-to", 6)):
            self.by_id(name).clear()
            self.by_id(name).send_keys(str(value))
        self.by_id("find-next").click()
        self.wait_page(5)
        self.wait(lambda: self.driver.find_elements(By.CSS_SELECTOR, "#page mark.found"))
        self.by_id("find-text").clear()
        self.by_id("find-text").send_keys("NADA DISSO AQUI", Keys.ENTER)
        self.wait(lambda: self.text_of("find-result") and
                  not self.text_of("find-result").startswith("Página"),
                  message="no message when nothing is found")
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#page mark.found"), [])

    def run_query(self, conditions):
        self.by_id("query-box").find_element(By.TAG_NAME, "summary").click()
        for index, (field, op, value, join) in enumerate(conditions):
            if index:
                self.by_id("query-add").click()
            row = self.driver.find_elements(By.CSS_SELECTOR, "#query-rows tbody tr")[index]
            selects = row.find_elements(By.TAG_NAME, "select")
            for select, wanted in ((selects[0], field), (selects[1], op), (selects[2], join)):
                if wanted:
                    select.find_element(By.XPATH, f'option[@value="{wanted}"]').click()
            row.find_element(By.TAG_NAME, "input").send_keys(value)
        self.driver.find_element(By.CSS_SELECTOR, "#query-form button[type=submit]").click()
        self.wait(lambda: self.text_of("query-result"))

    def test_easy_query_lists_hits_and_marks_every_hit_page(self):
        self.open_link("EXTRATO/EXTRATO01.DAT")
        self.run_query([("CONTA", "=", "10005-5", "OR"), ("CONTA", "=", "10007-7", None)])
        hits = [b.text for b in self.driver.find_elements(By.CSS_SELECTOR, "#hit-list button")]
        self.assertEqual(len(hits), 2, self.text_of("query-result"))
        first, second = (int(re.search(r"\d+", h).group()) for h in hits)
        self.wait_page(first)
        marked = self.driver.find_elements(By.CSS_SELECTOR, "#page .hit-line")
        self.assertTrue(marked and any("10005-5" in line.text for line in marked))
        self.by_id("hit-next").click()
        self.wait_page(second)
        marked = self.driver.find_elements(By.CSS_SELECTOR, "#page .hit-line")
        self.assertTrue(marked and any("10007-7" in line.text for line in marked))
        self.by_id("hit-prev").click()
        self.wait_page(first)

        # The hit pages as a PDF, read back by another program.
        self.export("pdf", "hits")
        pdf = self.downloaded(".pdf")
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True,
                              capture_output=True, text=True).stdout
        self.assertIn("10005-5", text)
        self.assertIn("10007-7", text)
        self.assertNotIn("10006-6", text)

    # --- taking data out ----------------------------------------------------------------

    def test_export_downloads_read_back(self):
        self.open_link("VENDAS/VENDAS01.DAT", page=2)
        self.export("txt", "page")
        with open(self.downloaded(".txt"), encoding="cp1252", errors="replace") as f:
            text = f.read()
        self.assertRegex(text, r"PAGINA +2")
        self.assertNotRegex(text, r"PAGINA +3")

        self.export("xlsx", "range", 3, 4)
        import openpyxl
        book = openpyxl.load_workbook(self.downloaded(".xlsx"), read_only=True)
        cells = " ".join(str(v) for sheet in book.worksheets
                         for row in sheet.iter_rows(values_only=True) for v in row if v)
        self.assertRegex(cells, r"PAGINA +3")
        self.assertRegex(cells, r"PAGINA +4")
        self.assertNotRegex(cells, r"PAGINA +5")

        self.export("docx", "page")
        import docx
        document = docx.Document(self.downloaded(".docx"))
        self.assertRegex("\n".join(p.text for p in document.paragraphs), r"PAGINA +2")

    # --- notes ----------------------------------------------------------------------------

    def test_notes_beside_the_page_public_and_private(self):
        self.open_link("VENDAS/VENDAS01.DAT", page=4)
        for text, public in (("nota pública <i>do navegador</i>", True),
                             ("nota privada do navegador", False)):
            self.by_id("note-text").send_keys(text)
            if self.by_id("note-public").is_selected() != public:
                self.by_id("note-public").click()
            self.driver.find_element(By.CSS_SELECTOR, "#note-form button[type=submit]").click()
            self.wait(lambda: text in self.text_of("notes"), message=self.text_of("note-result"))
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#notes i"), [])
        self.by_id("logout").click()
        # Another user sees the public note only.
        self.open_link("VENDAS/VENDAS01.DAT", page=4, user=VISITOR)
        self.wait(lambda: "nota pública" in self.text_of("notes"))
        self.assertNotIn("nota privada", self.text_of("notes"))

    # --- access rules ------------------------------------------------------------------

    def test_masked_value_never_reaches_the_browser(self):
        salaries = payroll_salaries(1) + payroll_salaries(2)
        self.open_link("FOLHA/FOLHA01.DAT")
        self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, "#page .masked"),
                        "the masked spans are not marked")
        self.driver.save_screenshot(os.path.join(ARTIFACTS, "web_masked_page.png"))
        self.press(Keys.PAGE_DOWN)
        self.wait_page(2)
        self.by_id("find-text").send_keys(salaries[0], Keys.ENTER)
        self.wait(lambda: self.text_of("find-result"))
        self.export("txt", "page")
        self.wait(lambda: self.text_of("export-result"))
        self.assertFalse(os.listdir(self.downloads), "a masked user got an export")
        status, body = self.browser_fetch("POST", "/api/reports/" + "0" * 32 + "/export")
        if not (status == 404 and "desconhecida" in body):  # once the export call is served
            self.assertEqual(self.text_of("export-result"),
                             "Você tem bloqueio de campos neste relatório, não poderá exportar "
                             "dados...")
        source = self.driver.page_source
        bodies = self.api_bodies()
        self.assertTrue(any("/pages/2" in url for url, _ in bodies), "no page body was captured")
        for salary in salaries:
            self.assertNotIn(salary, source)
            for url, body in bodies:
                self.assertNotIn(salary, body, url)
        # The same calls made again outside the browser, with its session cookie.
        cookie = {c["name"]: c["value"] for c in self.driver.get_cookies()}["vm_session"]
        for url, _ in bodies:
            if "/pages/" not in url:
                continue
            request = urllib.request.Request(url, headers={"Cookie": f"vm_session={cookie}"})
            body = urllib.request.urlopen(request).read().decode()
            for salary in salaries:
                self.assertNotIn(salary, body, url)

    def test_refused_report_shows_the_refusal_and_no_text(self):
        self.login(VISITOR, path="/r/FOLHA/FOLHA01.DAT?page=1")
        self.wait(lambda: self.alert_text(), message="no refusal shown")
        self.assertEqual(self.page_lines(), [])
        self.assertNotIn("FOLHA DE PAGAMENTO", self.driver.page_source)

    def test_missing_csrf_token_is_refused(self):
        self.open_link("VENDAS/VENDAS01.DAT")
        status, body = self.browser_fetch("POST", "/api/logout")
        self.assertEqual(status, 403)
        self.assertTrue(json.loads(body)["error"])
        self.assertEqual(self.browser_fetch("GET", "/api/session")[0], 200)
        status, _ = self.browser_fetch("POST", "/api/logout", {"X-CSRF-Token": "0" * 64})
        self.assertEqual(status, 403)

    def test_expired_session_goes_back_to_login(self):
        self.open_link("VENDAS/VENDAS01.DAT")
        self.expire_sessions()
        self.by_id("next").click()
        self.wait(lambda: self.shown("login-view"), message="an expired session kept the page")
        self.assertTrue(self.text_of("login-error"))
        self.assertEqual(self.page_lines(), [])
        self.login(self.user, path=None)
        self.wait_page(1)

    def expire_sessions(self):
        """Moves every web session's start and last use back past both limits."""
        moved = 0
        for path in glob.glob(os.path.join(self.env["XDG_DATA_HOME"], "**", "*"), recursive=True):
            if not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                if f.read(16) != b"SQLite format 3\x00":
                    continue
            with sqlite3.connect(path) as db:
                tables = {r[0] for r in db.execute("SELECT name FROM sqlite_master")}
                if "SESSOESWEB" in tables:
                    moved += db.execute("UPDATE SESSOESWEB SET INICIO = '2000-01-01 00:00:00', "
                                        "ULTIMOUSO = '2000-01-01 00:00:00'").rowcount
        self.assertTrue(moved, "no web session row found to expire")

    # --- speed ---------------------------------------------------------------------------

    def test_page_one_of_a_large_report_timing(self):
        path = self.large_report()
        self.open_link(os.path.relpath(path, self.archive))
        duration = self.driver.execute_script(
            "const m = performance.getEntriesByName('vm-open-to-page');"
            "return m.length ? m[m.length - 1].duration : null")
        # Where the time went: every request made from the open on, as [call, ms after the
        # open started, ms it took].
        resources = self.driver.execute_script(
            "const open = performance.getEntriesByName('vm-open').pop();"
            "return performance.getEntriesByType('resource')"
            ".filter(e => open && e.startTime >= open.startTime)"
            ".map(e => [e.name.replace(/.*\\/api\\//, '').replace(/[0-9a-f]{32}/, 'H'),"
            " Math.round(e.startTime - open.startTime), Math.round(e.duration)])")
        self.assertIsNotNone(duration, "the page did not measure its first page")
        print(f"\npage 1 of a {LARGE_PAGES}-page report shown {duration:.0f} ms after the open "
              f"(requests: {resources})", file=sys.stderr)
        with open(os.path.join(ARTIFACTS, "web_page1_timing.txt"), "w") as f:
            f.write(f"pages={LARGE_PAGES} open_to_page1_ms={duration:.1f} requests={resources}\n")

    def large_report(self):
        """A report of LARGE_PAGES short pages, archived once and kept under ARTIFACTS."""
        kept = os.path.join(ARTIFACTS, f"web-large-{LARGE_PAGES}", "GRANDE01.DAT")
        if not os.path.exists(kept):
            os.makedirs(os.path.dirname(kept), exist_ok=True)
            spool = kept + ".txt"
            with open(spool, "w") as f:
                for page in range(1, LARGE_PAGES + 1):
                    f.write(("\f" if page > 1 else "") +
                            f"GRANDE01   RELATORIO GRANDE   PAGINA {page:6d}\n\nLINHA {page}\n")
            subprocess.run([CLI, "archive", spool, "--out", kept], env=self.env, check=True,
                           stdout=subprocess.DEVNULL)
            os.remove(spool)
        target = os.path.join(self.archive, "GRANDE")
        if not os.path.exists(target):
            shutil.copytree(os.path.dirname(kept), target)
        return os.path.join(target, "GRANDE01.DAT")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)  # then test names, if any
