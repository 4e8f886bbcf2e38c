"""A SOAP library not written here reads the server's WSDL and calls every operation.

Usage: zeep_interop_test.py VELLUMARK_CLI VELLUMARK_SERVER

The real server program serves an archiver-made payroll report over the demo catalogue on a
free loopback port; python3-zeep (Debian) builds every request from the WSDL alone.
"""

import os
import pwd
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

try:
    import zeep
    import zeep.exceptions
except ImportError:
    print("python3-zeep is not installed; skipped")
    sys.exit(77)

CLI, SERVER = sys.argv[1], sys.argv[2]
PASSWORD = "senha-do-zeep"


def unpack(text):
    """Packed text: hex digits of a zlib stream of Windows-1252 text."""
    return zlib.decompress(bytes.fromhex(text or "")).decode("cp1252") if text else ""


class ZeepInterop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        root = cls.folder.name
        env = dict(os.environ, XDG_CONFIG_HOME=root + "/config", XDG_DATA_HOME=root + "/data")
        cls.archive = root + "/archive"
        spool = "FOLHA01    FOLHA DE PAGAMENTO\n\nMATRICULA  NOME\n"
        for i in range(1, 4):
            spool += f"00050{i}     NOME {i}{' ' * 19} CARGO{' ' * 9}    1234.5{i}\n"
        with open(root + "/spool.txt", "w") as f:
            f.write(spool)
        payroll = cls.archive + "/FOLHA/FOLHA01.DAT"
        run = lambda *args, **kw: subprocess.run(args, env=env, check=True, **kw)
        run(CLI, "archive", root + "/spool.txt", "--out", payroll, "--index", "iapx", "--code",
            "FOLHA", "--access", "on", "--system", "2", "--field", "MATRICULA:4-40:1:6",
            stdout=subprocess.DEVNULL)
        run(CLI, "catalog", "demo", "--archive", cls.archive, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        cls.user = pwd.getpwuid(os.geteuid()).pw_name.upper()
        run(SERVER, "passwd", cls.user, "--users", root + "/users",
            input=(PASSWORD + "\n").encode())
        cls.payroll = os.path.realpath(payroll)

        cls.log = open(root + "/server.log", "w+")
        cls.server = subprocess.Popen(
            [SERVER, "--archive", cls.archive, "--listen", "127.0.0.1:0", "--users",
             root + "/users"], env=env, stderr=cls.log)
        port = None
        for _ in range(200):
            cls.log.seek(0)
            found = re.search(r"em 127\.0\.0\.1:(\d+)", cls.log.read())
            if found:
                port = found.group(1)
                break
            time.sleep(0.05)
        if port is None:
            cls.server.kill()
            raise RuntimeError("the server did not start")
        wsdl = f"http://127.0.0.1:{port}/vellumark/VellumarkServer.exe/wsdl/IVellumarkServer"
        cls.client = zeep.Client(wsdl)
        cls.service = cls.client.service
        login = cls.service.LogIn(Usuario=cls.user, Senha=PASSWORD)
        cls.connection = login["ConnectionID"]
        cls.catalogue = unpack(login["return"])

    @classmethod
    def tearDownClass(cls):
        cls.server.send_signal(signal.SIGTERM)
        cls.exit_code = cls.server.wait(timeout=30)
        cls.log.close()
        cls.folder.cleanup()
        assert cls.exit_code == 0, "the server did not stop cleanly on SIGTERM"

    def credentials(self):
        return {"Usuario": self.user, "Senha": PASSWORD, "ConnectionID": self.connection}

    def test_login_gives_a_connection_and_the_catalogue(self):
        self.assertNotEqual(self.connection, 0)
        self.assertIn("FOLHA", self.catalogue.split("\r\n"))
        refused = self.service.LogIn(Usuario=self.user, Senha="errada")
        self.assertEqual(refused["ConnectionID"], 0)
        self.assertEqual(unpack(refused["return"]), "Usuário ou senha inválidos")

    def test_runs_open_and_a_masked_page(self):
        # The catalogue folder of FOLHA: system, group and subgroup names, then the code.
        folder = None
        for here, dirs, _ in os.walk(self.archive):
            for name in dirs:
                parts = os.path.relpath(os.path.join(here, name), self.archive).split(os.sep)
                if len(parts) == 4 and name == "FOLHA":
                    folder = "\\".join(parts) + "\\"
        self.assertIsNotNone(folder)
        runs = self.service.GetRelatorio(**self.credentials(), ListaCodRel="FOLHA\r\n",
                                         FullPaths=folder)
        self.assertIn(" FOLHA01.DAT ->       1 Pgns", unpack(runs["return"]))
        self.assertTrue(unpack(runs["FullPaths"]).strip().endswith("FOLHA01.DAT"))

        opened = self.service.AbreRelatorio(**self.credentials(), FullPath=self.payroll)
        self.assertEqual(opened["return"], 0)
        self.assertEqual(opened["QtdPaginas"], 1)
        self.assertEqual(len(opened["StrCampos"].splitlines()), 11)

        page = self.service.GetPagina(**self.credentials(), Relatorio=self.payroll, PagNum=1)
        self.assertEqual(page["QtdBytes"], len(page["Pagina"]))
        text = unpack(page["Pagina"])
        self.assertIn("000501     NOME 1", text)
        self.assertNotIn("1234.5", text)  # the demo rule blocks the salaries

    def test_refusals_are_soap_faults(self):
        with self.assertRaises(zeep.exceptions.Fault) as refused:
            self.service.GetPagina(Usuario=self.user, Senha="errada",
                                   ConnectionID=self.connection, Relatorio=self.payroll,
                                   PagNum=1)
        self.assertIn("não autorizado", refused.exception.message)

    def test_the_easy_query_with_its_credentials_header(self):
        grid = "001A009MATRICULA0014006000502000"
        answer = self.service.ExecutaNovaQueryFacil(
            gridXML=grid, fileName=self.payroll, usuario="zeep", mensagem="(A)", xmlData="",
            _soapheaders={"Credenciais": self.credentials()})
        self.assertTrue(answer["return"])
        packet = unpack(answer["xmlData"])
        self.assertIn("<DATAPACKET", packet)
        self.assertRegex(packet, r'<ROW CAMPO="A" PAGINA="1" RELATIVO="\d+" LINHA="5"\s*/>')

        with self.assertRaises(zeep.exceptions.Fault):
            self.service.ExecutaNovaQueryFacil(gridXML=grid, fileName=self.payroll,
                                               usuario="zeep", mensagem="(A)", xmlData="")

    def test_the_sql_query_runs_nothing(self):
        answer = self.service.ExecutaQueryFacil(comandoSql="DELETE FROM DFN", PathDB="/",
                                                eBDE=True)
        self.assertIn(answer, ("", None))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
