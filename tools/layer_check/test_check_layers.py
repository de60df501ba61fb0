#!/usr/bin/env python3
"""The layer check on small trees made for each case."""

import tempfile
import unittest
from pathlib import Path

import check_layers


def tree(files):
    """A temporary app tree: {relative path: [included paths]}."""
    holder = tempfile.TemporaryDirectory()
    root = Path(holder.name)
    for rel, targets in files.items():
        path = root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        body = "".join(f'#include "{t}"\n' for t in targets)
        path.write_text("#pragma once\n#include <QString>\n" + body, encoding="utf-8")
    return holder, root


class LayerCheckTest(unittest.TestCase):
    def faults(self, files):
        holder, root = tree(files)
        with holder:
            return check_layers.check(root)

    def test_a_tree_that_points_one_way_passes(self):
        self.assertEqual(self.faults({
            "main_entry.h": [],
            "main_entry.cpp": ["main_entry.h", "startup/boot.h"],
            "startup/boot.h": ["main_entry.h", "shell/gate.h"],
            "shell/gate.h": ["features/sales/presentation/pos.h", "shared/label.h"],
            "features/sales/presentation/pos.h": [
                "features/sales/domain/cart.h", "features/products/domain/product.h",
                "features/products/providers/products.h", "shared/label.h", "core/clock.h"],
            "features/sales/domain/cart.h": ["features/products/domain/product.h"],
            "features/sales/data/repo.h": ["features/sales/domain/cart.h", "core/db.h"],
            "features/products/domain/product.h": [],
            "features/products/providers/products.h": ["features/products/data/repo.h"],
            "features/products/data/repo.h": ["core/db.h"],
            "shared/label.h": ["core/clock.h"],
            "core/clock.h": [],
            "core/db.h": ["core/clock.h", "Qt/not_in_the_tree.h"],
        }), [])

    def test_a_cycle_between_two_folders_fails_and_names_its_edges(self):
        faults = self.faults({
            "shared/kit.cpp": ["shell/menu.h"],
            "shell/menu.h": ["shared/kit.h"],
            "shared/kit.h": [],
        })
        self.assertEqual(len(faults), 1)
        self.assertIn("include cycle between shared, shell", faults[0])
        self.assertIn("shared/kit.cpp -> shell/menu.h", faults[0])
        self.assertIn("shell/menu.h -> shared/kit.h", faults[0])

    def test_a_long_cycle_through_features_fails(self):
        faults = self.faults({
            "features/a/providers/p.h": ["features/b/providers/p.h"],
            "features/b/providers/p.h": ["features/c/domain/d.h"],
            "features/c/domain/d.h": ["features/a/providers/p.h"],
        })
        self.assertEqual(len(faults), 1)
        self.assertIn("features/a, features/b, features/c", faults[0])

    def test_core_including_a_feature_fails_even_without_a_cycle(self):
        faults = self.faults({
            "core/receipt.h": ["features/business/domain/business.h"],
            "features/business/domain/business.h": [],
        })
        self.assertEqual(faults, ["core includes a feature: core/receipt.h -> "
                                  "features/business/domain/business.h"])

    def test_a_domain_including_data_fails(self):
        faults = self.faults({
            "features/staff/domain/role.h": ["features/staff/data/mapper.h"],
            "features/staff/data/mapper.h": [],
        })
        self.assertEqual(faults, ["domain includes data: features/staff/domain/role.h -> "
                                  "features/staff/data/mapper.h"])

    def test_another_features_internals_fail_its_domain_and_providers_do_not(self):
        faults = self.faults({
            "features/sales/presentation/pos.cpp": [
                "features/auth/data/session.h", "features/auth/presentation/menu.h",
                "features/auth/providers/session.h", "features/auth/domain/staff.h"],
            "features/auth/data/session.h": [],
            "features/auth/presentation/menu.h": [],
            "features/auth/providers/session.h": [],
            "features/auth/domain/staff.h": [],
        })
        self.assertEqual(sorted(faults), [
            "features/sales includes internals of features/auth: "
            "features/sales/presentation/pos.cpp -> features/auth/data/session.h",
            "features/sales includes internals of features/auth: "
            "features/sales/presentation/pos.cpp -> features/auth/presentation/menu.h",
        ])

    def test_an_include_beside_the_file_counts_like_a_rooted_one(self):
        faults = self.faults({
            "diagnostics/hooks.cpp": ["startup_flag.h"],
            "diagnostics/startup_flag.h": ["startup/boot.h"],
            "startup/boot.h": ["diagnostics/hooks.h"],
            "diagnostics/hooks.h": [],
        })
        self.assertEqual(len(faults), 1)
        self.assertIn("include cycle between diagnostics, startup", faults[0])


if __name__ == "__main__":
    unittest.main()
