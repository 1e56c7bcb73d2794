#!/usr/bin/env python3
"""tools/serve-web as a browser meets it: gzip to a client that accepts it
(and only then), the headers a cache needs to keep the right copy, a 304 for
an unchanged file and the new bytes for a changed one, nothing outside the
folder. Usage: serve_web_test.py (run by ctest)."""
import gzip
import http.client
import os
import random
import subprocess
import sys
import tempfile
import time
import unittest

SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "serve-web")


class ServeWebTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.site = cls.dir.name
        cls.text = b"".join(b"function f%d() { return %d; }\n" % (i, i * 7) for i in range(2000))
        cls.noise = random.Random(1).randbytes(4096)  # does not compress
        cls.write("index.html", b"<!doctype html><title>t</title>" * 50)
        cls.write("game.js", cls.text)
        cls.write("icon.png", cls.noise)
        cls.server = subprocess.Popen([sys.executable, SERVE, "--port", "0", cls.site], stdout=subprocess.PIPE, text=True)
        line = cls.server.stdout.readline()
        cls.port = int(line.rsplit(":", 1)[1].strip().rstrip("/"))

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait()
        cls.dir.cleanup()

    @classmethod
    def write(cls, name, data):
        with open(os.path.join(cls.site, name), "wb") as f:
            f.write(data)

    def get(self, path, headers=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        conn.request("GET", path, headers=headers or {})
        res = conn.getresponse()
        body = res.read()
        conn.close()
        return res, body

    def test_gzip_only_where_accepted_and_smaller(self):
        cases = [
            # path, Accept-Encoding, sent gzipped, the file's bytes
            ("/game.js", "gzip, deflate, br", True, self.text),
            ("/game.js", "br;q=1.0, gzip;q=0.5", True, self.text),
            ("/game.js", "*", True, self.text),
            ("/game.js", None, False, self.text),
            ("/game.js", "gzip;q=0", False, self.text),
            ("/game.js", "br", False, self.text),
            ("/icon.png", "gzip", False, self.noise),
        ]
        for path, accept, zipped, data in cases:
            with self.subTest(path=path, accept=accept):
                res, body = self.get(path, {"Accept-Encoding": accept} if accept else {})
                self.assertEqual(res.status, 200)
                self.assertEqual(res.getheader("Vary"), "Accept-Encoding")
                self.assertEqual(res.getheader("Cache-Control"), "no-cache")
                self.assertEqual(int(res.getheader("Content-Length")), len(body))
                if zipped:
                    self.assertEqual(res.getheader("Content-Encoding"), "gzip")
                    self.assertEqual(gzip.decompress(body), data)
                    self.assertLess(len(body), len(data) // 4)
                else:
                    self.assertIsNone(res.getheader("Content-Encoding"))
                    self.assertEqual(body, data)

    def test_revalidation_gives_304_until_the_file_changes(self):
        for accept in ("gzip", None):
            with self.subTest(accept=accept):
                headers = {"Accept-Encoding": accept} if accept else {}
                first, _ = self.get("/", headers)
                tag = first.getheader("ETag")
                self.assertEqual(first.getheader("Content-Type"), "text/html; charset=utf-8")
                again, body = self.get("/index.html", {**headers, "If-None-Match": f'"other", {tag}'})
                self.assertEqual((again.status, body), (304, b""))
                self.assertEqual(again.getheader("ETag"), tag)
        # The other encoding's tag is another representation: not a match.
        plain, _ = self.get("/game.js")
        res, _ = self.get("/game.js", {"Accept-Encoding": "gzip", "If-None-Match": plain.getheader("ETag")})
        self.assertEqual(res.status, 200)
        # A new build of the file: its old tag no longer matches and the new bytes come.
        old, _ = self.get("/game.js", {"Accept-Encoding": "gzip"})
        changed = self.text + b"// rebuilt\n"
        self.write("game.js", changed)
        os.utime(os.path.join(self.site, "game.js"), ns=(time.time_ns(), time.time_ns() + 10**9))
        try:
            res, body = self.get("/game.js", {"Accept-Encoding": "gzip", "If-None-Match": old.getheader("ETag")})
            self.assertEqual(res.status, 200)
            self.assertEqual(gzip.decompress(body), changed)
        finally:
            self.write("game.js", self.text)

    def test_nothing_outside_the_folder(self):
        for path in ("/missing.js", "/%2e%2e/etc/passwd", "/../../../../etc/passwd", "/..%2f..%2fetc%2fpasswd"):
            with self.subTest(path=path):
                res, _ = self.get(path)
                self.assertEqual(res.status, 404)


if __name__ == "__main__":
    unittest.main()
