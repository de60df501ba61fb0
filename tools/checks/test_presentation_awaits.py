#!/usr/bin/env python3
"""The presentation awaits check on small trees made for each case."""

import tempfile
import unittest
from pathlib import Path

import presentation_awaits


class PresentationAwaitsTest(unittest.TestCase):
    def faults(self, files, allowed=()):
        """files: {path below app/: body of a step}."""
        with tempfile.TemporaryDirectory() as holder:
            app = Path(holder) / "app"
            for rel, body in files.items():
                path = app / rel
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text("Task<void> Screen::step() {\n" + body + "}\n")
            return presentation_awaits.check(app, set(allowed))

    def test_a_context_free_await_in_a_screen_fails(self):
        for body in ("    co_await awaitFuture(repo->update(entity));\n",
                     "    const auto rows =\n        co_await awaitFuture(\n"
                     "            repo->list(std::vector<int>{1, 2}, pick<A, B>(x)));\n",
                     "    return awaitFuture(std::move(f));\n"):
            with self.subTest(body=body):
                faults = self.faults({"features/a/presentation/screen.cpp": body})
                self.assertEqual(len(faults), 1)
                self.assertIn("app/features/a/presentation/screen.cpp:", faults[0])

    def test_a_context_other_than_the_screen_fails(self):
        for body in ("    co_await awaitFuture(read(a < b, c), view_.data());\n",
                     "    co_await awaitFuture(pick<A, B>(x), context);\n",
                     "    co_await awaitFuture(f,\n        container_.context());\n",
                     "    co_await awaitFuture(f, QCoreApplication::instance());\n"):
            with self.subTest(body=body):
                faults = self.faults({"features/a/presentation/screen.cpp": body})
                self.assertEqual(len(faults), 1)
                self.assertIn("awaitBeyondScreen", faults[0])

    def test_awaits_with_the_screen_and_code_outside_presentation_pass(self):
        self.assertEqual(self.faults({
            "features/a/presentation/screen.cpp":
                "    co_await awaitFuture(repo->update(entity), this);\n"
                "    co_await awaitFuture(read(a < b, c), this);\n"
                "    co_await awaitOnScreen(pick<A, B>(x), view_.data());\n"
                "    co_await awaitBeyondScreen(f, road);\n"
                "    // co_await awaitFuture(f);\n"
                "    log(\"awaitFuture(f)\");\n",
            "features/a/domain/service.cpp": "    co_await awaitFuture(repo->update(entity));\n",
            "core/sync/pass.cpp": "    co_await awaitFuture(db.run(job));\n",
        }), [])

    def test_the_allow_list_passes_its_files_and_refuses_a_stale_entry(self):
        offending = {"features/a/presentation/screen.cpp": "    co_await awaitFuture(f);\n",
                     "features/b/presentation/clean.cpp": "    co_await awaitFuture(f, this);\n"}
        self.assertEqual(self.faults(offending, ["features/a/presentation/screen.cpp"]), [])
        faults = self.faults(offending, ["features/a/presentation/screen.cpp",
                                         "features/b/presentation/clean.cpp"])
        self.assertEqual(len(faults), 1)
        self.assertIn("features/b/presentation/clean.cpp is in the allow-list", faults[0])

    def test_the_allow_list_reads_paths_and_skips_comments(self):
        with tempfile.TemporaryDirectory() as holder:
            listed = Path(holder) / "allowed.txt"
            listed.write_text("# ports to come\nfeatures/a/presentation/s.cpp  # soon\n\n")
            self.assertEqual(presentation_awaits.read_allowed(listed),
                             {"features/a/presentation/s.cpp"})


if __name__ == "__main__":
    unittest.main()
