#!/usr/bin/env python3
"""The co_await temporaries check on small sources made for each case."""

import tempfile
import unittest
from pathlib import Path

import coawait_temporaries


class CoawaitTemporariesTest(unittest.TestCase):
    def faults(self, body):
        with tempfile.TemporaryDirectory() as holder:
            app = Path(holder) / "app"
            app.mkdir()
            (app / "step.cpp").write_text("Task<void> step() {\n" + body + "}\n")
            return coawait_temporaries.faults_in(app / "step.cpp", Path(holder))

    def test_a_change_set_or_a_lambda_built_in_the_expression_fails(self):
        for body in ("    co_await awaitFuture(db.update(ProductsCompanion{fields}));\n",
                     "    co_await awaitFuture(db.run([x](DbSession& s) { return 1; }));\n",
                     "    const auto rows =\n        co_await awaitFuture(load({.id = id}));\n"):
            faults = self.faults(body)
            self.assertEqual(len(faults), 1, body)
            self.assertIn("app/step.cpp:", faults[0])

    def test_named_locals_conditions_comments_and_strings_pass(self):
        self.assertEqual(self.faults(
            "    ProductsCompanion change(fields);\n"
            "    co_await awaitFuture(db.update(change));\n"
            "    if (co_await isEnabledNow(id)) { log(); }\n"
            "    // co_await awaitFuture(f({1}));\n"
            "    co_await awaitFuture(g(\"{\"));\n"
            "    co_return co_await next;\n"), [])


if __name__ == "__main__":
    unittest.main()
